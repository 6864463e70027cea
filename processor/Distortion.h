/*
  The parallel shaper: a soft-clip and an overdrive curve driven through a linear ramp.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Distortion
{
public:
    static constexpr int softClipMode = 1;
    static constexpr int overdriveMode = 2;

    /** Gives the drive ramp its 20 ms length at this rate and ramps the drive to 0 dB. */
    void prepare (double sampleRate);

    /** Per block: reads "drive" and "od" into the drive target and the curve. */
    void updateFromParameters();

    /** Shapes the buffer in place, sample by sample and within each sample channel by channel;
        every shaped sample advances the drive ramp twice. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float processSoftClip (float sample) noexcept;
    float processOverdrive (float sample) noexcept;

    juce::AudioParameterBool* distortionBypassParam = nullptr;
    juce::AudioParameterBool* odParam = nullptr;
    juce::AudioParameterFloat* driveParam = nullptr;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> driveSmoothed;
    int mode = overdriveMode;
};
