/*
  The parallel shaper's curves, preparation and per-block settings. The mix of single and
  double precision in the curves is deliberate: it fixes the exact shaped values.
*/
#include "Distortion.h"

#include "ShaperCurves.h"
#include "SmoothedTarget.h"
#include "VectorKernels.h"

#include <cmath>

namespace
{
constexpr double driveRampSeconds = 0.02;
constexpr float maxDriveDb = 24.0f;
constexpr float driveParameterRange = 100.0f;

using namespace ShaperCurves;
} // namespace

void Distortion::prepare (double sampleRate)
{
    const auto rate = (float) sampleRate;

    // The length counts getNextValue calls, not sample frames: at 48 kHz it is 960 steps, and a
    // stereo frame takes four, so a ramp is over after 240 frames.
    if (rate > 0.0f)
        driveSmoothed.reset ((int) std::floor (driveRampSeconds * (double) rate));

    SmoothedTarget::set (driveSmoothed, 0.0f);
    VectorKernels::warmUp();
}

void Distortion::updateFromParameters()
{
    // A parameter value of 50 becomes a 12 dB target; the ramp, not this call, moves the drive
    // there.
    SmoothedTarget::set (driveSmoothed, (maxDriveDb * driveParam->get()) / driveParameterRange);
    mode = odParam->get() ? overdriveMode : softClipMode;
}

void Distortion::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // Leaving here keeps the ramp where it is and guarantees processRamp a channel count it can
    // divide by.
    if (numChannels < 1 || numSamples < 1)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();

    if (scalarReference)
    {
        processScalar (channels, numChannels, 0, numSamples);
        return;
    }

    auto done = 0;

    // Each pass shapes at least one sample, so the loop ends. The last stretch may outlast the
    // ramp; getNextValue then keeps returning the target.
    while (done < numSamples && driveSmoothed.isSmoothing())
        done += processRamp (channels, numChannels, done, numSamples - done);

    if (done < numSamples)
        processSteady (channels, numChannels, done, numSamples - done);
}

void Distortion::processScalar (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    const auto curve = mode;

    for (int i = start; i < start + numSamples; ++i)
    {
        // Channels must stay the inner loop: they share one ramp, so this order decides which
        // drive values a sample gets, and processRamp reproduces it.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            sample = curve == overdriveMode ? processOverdrive (sample) : processSoftClip (sample);
        }
    }
}

int Distortion::processRamp (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    // Both tables hold 512 values for all channels together: 256 samples per channel in stereo.
    // With more than 512 channels the quotient is zero, and the scalar loop takes the rest.
    const auto stretch = juce::jmin (numSamples, (int) rampStretchValues / numChannels);

    if (stretch < 1)
    {
        processScalar (channels, numChannels, start, numSamples);
        return numSamples;
    }

    // The ramp's values in the order the scalar loop takes them: per sample, channel by channel,
    // two steps per call. Stored per channel, so each channel is then shaped in one pass.
    for (int i = 0; i < stretch; ++i)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            // In stereo with a stretch of 256, the second channel's values start at index 256.
            const auto index = (size_t) (channel * stretch + i);
            rampInputDrives[index] = driveSmoothed.getNextValue();
            rampOutputDrives[index] = driveSmoothed.getNextValue();
        }
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channels[channel] + start;
        const auto* inputDrives = rampInputDrives.data() + channel * stretch;
        const auto* outputDrives = rampOutputDrives.data() + channel * stretch;

        if (mode == overdriveMode)
        {
            VectorKernels::overdriveRamp (samples, stretch, inputDrives, outputDrives);
        }
        else if (! VectorKernels::softClipRamp (samples, stretch, inputDrives, outputDrives))
        {
            // The stored drives are used again because the ramp has already moved past them. This
            // needs the samples unshaped when softClipRamp returns false.
            for (int i = 0; i < stretch; ++i)
                samples[i] = softClipCurve (samples[i], inputDrives[i], outputDrives[i]);
        }
    }

    return stretch;
}

// Call this only once the ramp has ended: it reads the target and takes no steps.
void Distortion::processSteady (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    // Without a ramp every call sees the target, so the gains are constants of the block, and of
    // the blocks after it while the drive stays.
    const auto drive = driveSmoothed.getTargetValue();

    // NaN equals nothing, so the first call fills the cache. Both curves' constants are computed
    // whatever the mode, so switching curves at an unchanged drive finds them ready.
    if (! (drive == steadyDrive))
    {
        steadyDrive = drive;
        steadyOverdrive = overdriveGains (drive, drive);
        steadySoftClipInput = juce::Decibels::decibelsToGain (drive);
        steadySoftClipOutput = softClipOutputGain (drive);
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channels[channel] + start;

        if (mode == overdriveMode)
        {
            VectorKernels::overdrive (samples, numSamples, steadyOverdrive.input, steadyOverdrive.hardness,
                                      steadyOverdrive.output);
        }
        else if (! VectorKernels::softClip (samples, numSamples, steadySoftClipInput, steadySoftClipOutput))
        {
            for (int i = 0; i < numSamples; ++i)
                samples[i] = softClipCurve (samples[i], drive, drive);
        }
    }
}

float Distortion::processSoftClip (float sample) noexcept
{
    const auto inputDrive = driveSmoothed.getNextValue();
    const auto outputDrive = driveSmoothed.getNextValue();
    return softClipCurve (sample, inputDrive, outputDrive);
}

float Distortion::processOverdrive (float sample) noexcept
{
    const auto inputDrive = driveSmoothed.getNextValue();
    const auto outputDrive = driveSmoothed.getNextValue();
    return overdriveCurve (sample, inputDrive, outputDrive);
}

double Distortion::softClipOutputGain (float outputDrive) noexcept
{
    return juce::Decibels::decibelsToGain (softClipLevelPerDriveDb * (double) outputDrive);
}

// The sine folds: once the driven sample passes pi/2, more level lowers the result. At 24 dB (gain
// 15.85) that happens just below a sample of 0.1. Dividing by softClipFold undoes the tanh's slope
// at zero, so quiet samples see only the two gains.
float Distortion::softClipCurve (float sample, float inputDrive, float outputDrive) noexcept
{
    const auto inputGain = juce::Decibels::decibelsToGain (inputDrive);
    const auto outputGain = softClipOutputGain (outputDrive);

    const auto folded = std::sin (inputGain * sample);
    const auto clipped = (float) (std::tanh (softClipFold * (double) folded) / softClipFold);
    return (float) ((double) clipped * outputGain);
}

Distortion::OverdriveGains Distortion::overdriveGains (float inputDrive, float outputDrive) noexcept
{
    const auto shape = std::sin (((inputDrive + 1.0f) / overdriveDriveSpan) * halfPi);
    return { juce::Decibels::decibelsToGain (inputDrive), 2.0f * shape / (1.0f - shape),
             juce::Decibels::decibelsToGain (overdriveLevelPerDriveDb * outputDrive) };
}

float Distortion::overdriveCurve (float sample, float inputDrive, float outputDrive) noexcept
{
    const auto gains = overdriveGains (inputDrive, outputDrive);
    const auto driven = gains.input * sample;
    // A driven level of 1 maps to 1 at any hardness, while lower levels are lifted: with hardness
    // 2, 0.1 becomes 0.3 / 1.2 = 0.25. The sign is kept.
    auto shaped = (1.0f + gains.hardness) * driven / (1.0f + gains.hardness * std::abs (driven));
    shaped = (float) ((double) shaped * overdriveHeadroom);
    return shaped * gains.output;
}
