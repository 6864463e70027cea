/*
  The fused Linkwitz-Riley band split. The expressions, their order and their types are those
  of juce::dsp::LinkwitzRileyFilter (JUCE 7), so the bands are the same bits; the source is built
  with -ffp-contract=off so no fused multiply-add rounds differently.
*/
#include "LinkwitzRileyCrossover.h"

#include <cmath>

void LinkwitzRileyCrossover::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    updateCoefficients();
    channelStates.assign (spec.numChannels, {});
}

void LinkwitzRileyCrossover::reset() noexcept
{
    std::fill (channelStates.begin(), channelStates.end(), ChannelState{});
}

void LinkwitzRileyCrossover::setCutoffFrequency (float newCutoffFrequencyHz) noexcept
{
    // The JUCE filter recomputes these on every call; the same cutoff gives the same values.
    if (newCutoffFrequencyHz == cutoffFrequency)
        return;

    cutoffFrequency = newCutoffFrequencyHz;
    updateCoefficients();
}

void LinkwitzRileyCrossover::updateCoefficients() noexcept
{
    g = (float) std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate);
    R2 = (float) std::sqrt (2.0);
    h = (float) (1.0 / (1.0 + R2 * g + g * g));
}

template <size_t numChannels>
void LinkwitzRileyCrossover::processChannels (const float* const* input, float* const* low, float* const* high,
                                              ChannelState* states, int numSamples) const noexcept
{
    // One state-variable section: takes x, returns its highpass, bandpass and lowpass outputs.
    const auto gain = g;
    const auto damping = h;
    const auto feedback = R2 + gain;

    struct Outputs
    {
        float high, band, low;
    };

    const auto section = [&] (Section& s, float x) noexcept
    {
        const auto yH = (x - feedback * s.s1 - s.s2) * damping;
        const auto yB = gain * yH + s.s1;
        s.s1 = gain * yH + yB;
        const auto yL = gain * yB + s.s2;
        s.s2 = gain * yB + yL;
        return Outputs{ yH, yB, yL };
    };

    ChannelState local[numChannels];

    for (size_t c = 0; c < numChannels; ++c)
        local[c] = states[c];

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            const auto first = section (local[c].first, input[c][i]);
            low[c][i] = section (local[c].low, first.low).low;
            high[c][i] = section (local[c].high, first.high).high;
        }
    }

    for (size_t c = 0; c < numChannels; ++c)
    {
        for (auto* s : { &local[c].first, &local[c].low, &local[c].high })
        {
            juce::dsp::util::snapToZero (s->s1);
            juce::dsp::util::snapToZero (s->s2);
        }

        states[c] = local[c];
    }
}

void LinkwitzRileyCrossover::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                      juce::AudioBuffer<float>& high) noexcept
{
    const auto numChannels = juce::jmin (input.getNumChannels(), (int) channelStates.size());
    const auto numSamples = input.getNumSamples();
    const auto* const* in = input.getArrayOfReadPointers();
    auto* const* lowOut = low.getArrayOfWritePointers();
    auto* const* highOut = high.getArrayOfWritePointers();
    auto channel = 0;

    // Pairs, as the plug-in's stereo layout gives them; an odd last channel alone.
    for (; channel + 2 <= numChannels; channel += 2)
        processChannels<2> (in + channel, lowOut + channel, highOut + channel, channelStates.data() + channel, numSamples);

    if (channel < numChannels)
        processChannels<1> (in + channel, lowOut + channel, highOut + channel, channelStates.data() + channel, numSamples);
}
