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

void LinkwitzRileyCrossover::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                      juce::AudioBuffer<float>& high) noexcept
{
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);
    const auto numSamples = input.getNumSamples();
    const VectorKernels::CrossoverCoefficients coefficients { g, R2, h };

    for (int channel = 0; channel < channels; channel += 2)
    {
        // A lone last channel runs as both channels of its pair.
        const auto second = juce::jmin (channel + 1, channels - 1);
        auto& state = pairStates[(size_t) channel / 2].values;
        VectorKernels::crossoverPair (input.getReadPointer (channel), input.getReadPointer (second),
                                      low.getWritePointer (channel), low.getWritePointer (second),
                                      high.getWritePointer (channel), high.getWritePointer (second), state.data(),
                                      coefficients, numSamples);

        // As the JUCE filter does after every block.
        for (auto& value : state)
            juce::dsp::util::snapToZero (value);
    }
}

bool LinkwitzRileyCrossover::processWithCompressor (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                                    juce::AudioBuffer<float>& high, float* levels, float* gains,
                                                    const VectorKernels::CompressorCurve& curve, float alphaAttack,
                                                    float alphaRelease, float& compressorState, float& deepest) noexcept
{
    const auto channels = juce::jmin (input.getNumChannels(), numChannels);

    if (channels < 1 || channels > 2)
        return false;

    const auto second = channels - 1;
    auto& state = pairStates[0].values;
    VectorKernels::crossoverCompressor (input.getReadPointer (0), input.getReadPointer (second), low.getWritePointer (0),
                                        low.getWritePointer (second), high.getWritePointer (0),
                                        high.getWritePointer (second), state.data(), { g, R2, h }, input.getNumSamples(),
                                        levels, gains, curve, alphaAttack, alphaRelease, compressorState, deepest);

    for (auto& value : state)
        juce::dsp::util::snapToZero (value);

    return true;
}
