/*
  The block-form Linkwitz-Riley band split, with the compressor's side chain taken from its low
  band.
*/
#include "LinkwitzRileyCrossover.h"

#include <algorithm>
#include <cmath>

void LinkwitzRileyCrossover::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    matrices.build (BlockCrossover::Coefficients::forCutoff (cutoffFrequency, sampleRate));
    numChannels = (int) spec.numChannels;
    states.assign ((size_t) numChannels, {});
}

void LinkwitzRileyCrossover::setCutoffFrequency (float newCutoffFrequencyHz) noexcept
{
    // The JUCE filter recomputes its coefficients on every call; the same cutoff gives the same
    // values, so the matrices (about a microsecond) are built only when it moves.
    if (newCutoffFrequencyHz == cutoffFrequency)
        return;

    cutoffFrequency = newCutoffFrequencyHz;
    matrices.build (BlockCrossover::Coefficients::forCutoff (cutoffFrequency, sampleRate));
}

void LinkwitzRileyCrossover::split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                    juce::AudioBuffer<float>& high, int channels) noexcept
{
    // Two channels at a time: the pairs BlockCrossover runs side by side.
    constexpr int pairSize = 2;

    for (int first = 0; first < channels; first += pairSize)
    {
        const auto count = std::min (pairSize, channels - first);
        const float* inputs[pairSize] {};
        float* lows[pairSize] {};
        float* highs[pairSize] {};

        for (int c = 0; c < count; ++c)
        {
            inputs[c] = input.getReadPointer (first + c);
            lows[c] = low.getWritePointer (first + c);
            highs[c] = high.getWritePointer (first + c);
        }

        BlockCrossover::process (inputs, lows, highs, states.data() + first, count, matrices, input.getNumSamples());
    }
}

void LinkwitzRileyCrossover::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                      juce::AudioBuffer<float>& high) noexcept
{
    split (input, low, high, juce::jmin (input.getNumChannels(), numChannels));
}

bool LinkwitzRileyCrossover::processWithGainComputer (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                                      juce::AudioBuffer<float>& high, float* levels, float* gains,
                                                      VectorKernels::GainComputerPass& pass) noexcept
{
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);

    if (channels < 1 || channels > 2)
        return false;

    split (input, low, high, channels);

    // The side chain: the peak magnitude over the low band's channels.
    const auto numSamples = input.getNumSamples();
    const auto* low0 = low.getReadPointer (0);
    const auto* low1 = low.getReadPointer (channels - 1);

    for (int i = 0; i < numSamples; ++i)
        levels[i] = std::max (std::abs (low0[i]), std::abs (low1[i]));

    VectorKernels::compressorGains (levels, gains, numSamples, pass);
    return true;
}
