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

    /** Prepares the drive ramp for the given sample rate. */
    void prepare (double sampleRate);

    /** Reads "drive" and "od" into the drive target and the curve for the next block. */
    void updateFromParameters();

    /** Shapes every sample of the buffer in place, sample by sample across channels. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float processSoftClip (float sample) noexcept;
    float processOverdrive (float sample) noexcept;

    juce::AudioParameterBool* distortionBypassParam = nullptr;
    juce::AudioParameterBool* odParam = nullptr;
    juce::AudioParameterFloat* driveParam = nullptr;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> driveSmoothed;
    int mode = overdriveMode;
};
