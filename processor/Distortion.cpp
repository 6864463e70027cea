/*
  The parallel shaper's curves, preparation and per-block settings. The mix of single and
  double precision in the curves is deliberate: it fixes the exact shaped values.
*/
#include "Distortion.h"

#include "SmoothedTarget.h"

#include <cmath>

namespace
{
constexpr double driveRampSeconds = 0.02;
constexpr float maxDriveDb = 24.0f;
constexpr float driveParameterRange = 100.0f;

constexpr double softClipFold = 1.8;          // sine drive into tanh, and its compensation
constexpr double softClipLevelPerDriveDb = -0.7; // output level drops 0.7 dB per dB of drive
constexpr float overdriveLevelPerDriveDb = -0.9f;
constexpr float overdriveDriveSpan = 101.0f;  // (drive + 1) / 101 maps 0..24 dB into 0..~0.25
constexpr float halfPi = 1.5707964f;
constexpr double overdriveHeadroom = 0.97;
} // namespace

void Distortion::prepare (double sampleRate)
{
    const auto rate = (float) sampleRate;

    if (rate > 0.0f)
        driveSmoothed.reset ((int) std::floor (driveRampSeconds * (double) rate));

    SmoothedTarget::set (driveSmoothed, 0.0f);
}

void Distortion::updateFromParameters()
{
    SmoothedTarget::set (driveSmoothed, (maxDriveDb * driveParam->get()) / driveParameterRange);
    mode = odParam->get() ? overdriveMode : softClipMode;
}

void Distortion::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels < 1 || numSamples < 1)
        return;

    const auto curve = mode;
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            sample = curve == overdriveMode ? processOverdrive (sample) : processSoftClip (sample);
        }
    }
}

float Distortion::processSoftClip (float sample) noexcept
{
    const auto inputGain = juce::Decibels::decibelsToGain (driveSmoothed.getNextValue());
    const auto outputDrive = (double) driveSmoothed.getNextValue();
    const auto outputGain = juce::Decibels::decibelsToGain (softClipLevelPerDriveDb * outputDrive);

    const auto folded = std::sin (inputGain * sample);
    const auto clipped = (float) (std::tanh (softClipFold * (double) folded) / softClipFold);
    return (float) ((double) clipped * outputGain);
}

float Distortion::processOverdrive (float sample) noexcept
{
    const auto drive = driveSmoothed.getNextValue();
    const auto inputGain = juce::Decibels::decibelsToGain (drive);
    const auto outputGain = juce::Decibels::decibelsToGain (overdriveLevelPerDriveDb * driveSmoothed.getNextValue());

    const auto shape = std::sin (((drive + 1.0f) / overdriveDriveSpan) * halfPi);
    const auto hardness = 2.0f * shape / (1.0f - shape);

    const auto driven = inputGain * sample;
    auto shaped = (1.0f + hardness) * driven / (1.0f + hardness * std::abs (driven));
    shaped = (float) ((double) shaped * overdriveHeadroom);
    return shaped * outputGain;
}
