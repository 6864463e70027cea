/*
  The band split: juce::dsp::LinkwitzRileyFilter's lowpass and highpass, run together in one
  pass over the block.
*/
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A fourth-order Linkwitz-Riley lowpass and highpass at one cutoff, with the arithmetic of
    juce::dsp::LinkwitzRileyFilter, so both bands come out as the two JUCE filters give them.

    Written out because the JUCE filters run channel after channel, each through a call per
    sample with its state in memory, and each filter computes the same first section again. Here
    the first section (identical in both filters) runs once, its state stays in registers, and
    the channels of a pair run side by side, so their dependency chains overlap. */
class LinkwitzRileyCrossover
{
public:
    LinkwitzRileyCrossover() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void setCutoffFrequency (float newCutoffFrequencyHz) noexcept;

    /** low and high receive the two bands of input: at least as many channels as input, and room
        for its samples. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                  juce::AudioBuffer<float>& high) noexcept;

private:
    struct Section
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    struct ChannelState
    {
        Section first, low, high;
    };

    void updateCoefficients() noexcept;

    template <size_t numChannels>
    void processChannels (const float* const* input, float* const* low, float* const* high, ChannelState* states,
                          int numSamples) const noexcept;

    double sampleRate = 44100.0;
    float cutoffFrequency = 2000.0f;
    float g = 0.0f, R2 = 0.0f, h = 0.0f;
    std::vector<ChannelState> channelStates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkwitzRileyCrossover)
};
