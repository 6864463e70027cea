/*
  The fused Linkwitz-Riley band split: coefficients as juce::dsp::LinkwitzRileyFilter (JUCE 7)
  computes them, the per-sample work in VectorKernels::crossoverPair.
*/
#include "LinkwitzRileyCrossover.h"

#include <cmath>

void LinkwitzRileyCrossover::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    updateCoefficients();
    numChannels = (int) spec.numChannels;
    pairStates.assign ((size_t) (numChannels + 1) / 2, {});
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

VectorKernels::CrossoverChannels LinkwitzRileyCrossover::channelPair (const juce::AudioBuffer<float>& input,
                                                                      juce::AudioBuffer<float>& low,
                                                                      juce::AudioBuffer<float>& high, int channel,
                                                                      int numUsedChannels) const noexcept
{
    // A lone last channel runs as both channels of its pair.
    const auto second = juce::jmin (channel + 1, numUsedChannels - 1);
    return { { input.getReadPointer (channel), input.getReadPointer (second) },
             { low.getWritePointer (channel), low.getWritePointer (second) },
             { high.getWritePointer (channel), high.getWritePointer (second) } };
}

void LinkwitzRileyCrossover::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                      juce::AudioBuffer<float>& high) noexcept
{
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);

    for (int channel = 0; channel < channels; channel += 2)
    {
        auto& state = pairStates[(size_t) channel / 2].values;
        VectorKernels::crossoverPair (channelPair (input, low, high, channel, channels), state.data(), { g, R2, h },
                                      input.getNumSamples());
        snapToZero (state);
    }
}

bool LinkwitzRileyCrossover::processWithGainComputer (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                                      juce::AudioBuffer<float>& high, float* levels, float* gains,
                                                      VectorKernels::GainComputerPass& pass) noexcept
{
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);

    if (channels < 1 || channels > 2)
        return false;

    auto& state = pairStates[0].values;
    VectorKernels::crossoverCompressor (channelPair (input, low, high, 0, channels), state.data(), { g, R2, h },
                                        input.getNumSamples(), levels, gains, pass);
    snapToZero (state);
    return true;
}

void LinkwitzRileyCrossover::snapToZero (std::array<float, VectorKernels::crossoverStateSize>& state) noexcept
{
    // As the JUCE filter does after every block.
    for (auto& value : state)
        juce::dsp::util::snapToZero (value);
}
