/*
  The band split: juce::dsp::LinkwitzRileyFilter's lowpass and highpass, run together in one
  pass over the block.
*/
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "VectorKernels.h"

#include <array>
#include <vector>

/** A fourth-order Linkwitz-Riley lowpass and highpass at one cutoff, with the arithmetic of
    juce::dsp::LinkwitzRileyFilter, so both bands come out as the two JUCE filters give them.

    Written out because the JUCE filters run channel after channel, each through a call per
    sample with its state in memory, and each filter computes the same first section again. Here
    the first section (identical in both filters) runs once, the state stays in registers, and
    two channels and both second sections run side by side in the lanes of one vector, so their
    dependency chains overlap.

    The fast path's band split only: the scalar reference is the processor's two JUCE filters.
    The compressor has its gains computed inside this pass (SimpleCompressor::splitComputingGains
    calls processWithGainComputer), handing over only its gain computer's pass. */
class LinkwitzRileyCrossover
{
public:
    LinkwitzRileyCrossover() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void setCutoffFrequency (float newCutoffFrequencyHz) noexcept;

    /** low and high receive the two bands of input: at least as many channels as input, and room
        for its samples. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                  juce::AudioBuffer<float>& high) noexcept;

    /** process() with a vector pass of the compressor's gain computer on the low band (see
        VectorKernels::crossoverCompressor), for one or two channels: levels is scratch, gains
        receives one linear gain per sample. False, with nothing done, for more channels. */
    bool processWithGainComputer (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                  juce::AudioBuffer<float>& high, float* levels, float* gains,
                                  VectorKernels::GainComputerPass& pass) noexcept;

private:
    void updateCoefficients() noexcept;
    /** The inputs and bands of channel and the next one, or of channel alone in both places. */
    VectorKernels::CrossoverChannels channelPair (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                                  juce::AudioBuffer<float>& high, int channel, int numUsedChannels) const noexcept;
    static void snapToZero (std::array<float, VectorKernels::crossoverStateSize>& state) noexcept;

    // The state of each channel pair (VectorKernels::crossoverPair's layout); a lone last
    // channel has a pair of its own, both halves the same.
    struct PairState
    {
        std::array<float, VectorKernels::crossoverStateSize> values {};
    };

    double sampleRate = 44100.0;
    float cutoffFrequency = 2000.0f;
    float g = 0.0f, R2 = 0.0f, h = 0.0f;
    std::vector<PairState> pairStates;
    int numChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkwitzRileyCrossover)
};
