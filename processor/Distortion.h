/*
  The parallel shaper: a soft-clip and an overdrive curve driven through a linear ramp.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <limits>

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
        every shaped sample advances the drive ramp twice. On the fast path whole channels are
        shaped at once by the vector passes, with the same drive values. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True: process() runs the scalar curves sample by sample (the exact reference); false: the
        fast path. */
    void setScalarReference (bool shouldUseScalarReference) noexcept { scalarReference = shouldUseScalarReference; }

    float processSoftClip (float sample) noexcept;
    float processOverdrive (float sample) noexcept;

    /** The curves at given drive values (dB) of the call's two ramp steps. */
    static float softClipCurve (float sample, float inputDrive, float outputDrive) noexcept;
    static float overdriveCurve (float sample, float inputDrive, float outputDrive) noexcept;

    juce::AudioParameterBool* distortionBypassParam = nullptr;
    juce::AudioParameterBool* odParam = nullptr;
    juce::AudioParameterFloat* driveParam = nullptr;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> driveSmoothed;
    int mode = overdriveMode;

private:
    bool scalarReference = false;

    struct OverdriveGains
    {
        float input, hardness, output;
    };

    static OverdriveGains overdriveGains (float inputDrive, float outputDrive) noexcept;
    static double softClipOutputGain (float outputDrive) noexcept;

    void processScalar (float* const* channels, int numChannels, int start, int numSamples) noexcept;
    /** Shapes up to numSamples while the drive ramps; returns how many samples it shaped. */
    int processRamp (float* const* channels, int numChannels, int start, int numSamples) noexcept;
    void processSteady (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    // The curves' constants at the last steady drive (NaN: none yet).
    float steadyDrive = std::numeric_limits<float>::quiet_NaN();
    OverdriveGains steadyOverdrive {};
    float steadySoftClipInput = 0.0f;
    double steadySoftClipOutput = 0.0;

    // The ramp's drive values of one stretch of samples, channel after channel.
    static constexpr size_t rampStretchValues = 512;
    std::array<float, rampStretchValues> rampInputDrives {};
    std::array<float, rampStretchValues> rampOutputDrives {};
};
