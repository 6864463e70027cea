/*
  The fast path's band split: juce::dsp::LinkwitzRileyFilter's lowpass and highpass, both in one
  pass over the block, in the block form of BlockCrossover.
*/
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "BlockCrossover.h"
#include "VectorKernels.h"

#include <vector>

/** A fourth-order Linkwitz-Riley lowpass and highpass at one cutoff: the filters of
    juce::dsp::LinkwitzRileyFilter (its coefficients and state variables), advanced eight samples
    per step by BlockCrossover. The bands differ from the JUCE filters' by rounding only, and lie
    no farther than theirs from an exact evaluation of the same filters.

    The fast path's band split only: the scalar reference is the processor's two JUCE filters.
    The compressor has its gains computed right after the split (SimpleCompressor::
    splitComputingGains calls processWithGainComputer), handing over only its gain computer's
    pass. */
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

    /** process(), then the compressor's gain computer (VectorKernels::compressorGains) with the
        peak magnitude of the low band's channels as side chain, for one or two channels: levels is
        scratch, gains receives one linear gain per sample. False, with nothing done, for more
        channels. */
    bool processWithGainComputer (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                                  juce::AudioBuffer<float>& high, float* levels, float* gains,
                                  VectorKernels::GainComputerPass& pass) noexcept;

private:
    /** Splits the first channels channels of input. */
    void split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low, juce::AudioBuffer<float>& high,
                int channels) noexcept;

    double sampleRate = 44100.0;
    float cutoffFrequency = 2000.0f;
    BlockCrossover::Matrices matrices; // rebuilt only when the cutoff or the rate changes
    std::vector<BlockCrossover::ChannelState> states;
    int numChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkwitzRileyCrossover)
};
