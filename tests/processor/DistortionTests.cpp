/*
  The parallel shaper: both curves at both ends of the drive range, their symmetry, and the
  drive ramp's two steps per shaped sample.
*/
#include "ProcessorTestRig.h"

#include <gtest/gtest.h>

namespace
{
// Sets the drive in dB without a ramp and runs one sample through the chosen curve. Writing
// current and target together puts each call at a steady drive, whatever the call before left
// behind, so one Distortion can serve a whole table.
float shape (Distortion& distortion, int mode, float drive, float input)
{
    distortion.driveSmoothed.setCurrentAndTargetValue (drive);
    return mode == Distortion::overdriveMode ? distortion.processOverdrive (input) : distortion.processSoftClip (input);
}

// Rows are expected values at 0 and 24 dB. The tolerance of 1e-6 matches the six decimals they are
// written with.
TEST (Distortion, CurvesAtZeroAndFullDrive)
{
    struct Case
    {
        int mode;
        float driveDb, input, expected;
    };

    const Case cases[] = {
        { Distortion::softClipMode, 0.0f, 0.1f, 0.098773f },
        { Distortion::softClipMode, 0.0f, 0.5f, 0.387657f },
        { Distortion::softClipMode, 0.0f, 1.0f, 0.504311f },
        { Distortion::softClipMode, 24.0f, 0.5f, 0.075993f }, // the sine folds driven peaks back
        { Distortion::softClipMode, 24.0f, 1.0f, -0.019887f },
        { Distortion::overdriveMode, 0.0f, 0.1f, 0.099750f },
        { Distortion::overdriveMode, 0.0f, 0.5f, 0.492543f },
        { Distortion::overdriveMode, 0.0f, 1.0f, 0.97f },
        { Distortion::overdriveMode, 24.0f, 0.1f, 0.096758f },
        { Distortion::overdriveMode, 24.0f, 0.5f, 0.133009f },
        { Distortion::overdriveMode, 24.0f, 1.0f, 0.139545f },
    };

    Distortion distortion;

    for (const auto& c : cases)
        EXPECT_NEAR (shape (distortion, c.mode, c.driveDb, c.input), c.expected, 1.0e-6f)
            << "mode " << c.mode << " drive " << c.driveDb << " input " << c.input;
}

// The input is the inverse of the drive gain, so the driven sample is 1. At 6 dB it is 0.501187,
// and the result is 0.97 times the gain of -5.4 dB, about 0.520921.
TEST (Distortion, OverdriveOfAUnitDrivenInputIsExactly097TimesTheOutputGain)
{
    Distortion distortion;

    for (auto drive : { 0.0f, 6.0f, 24.0f })
    {
        const auto unitInput = 1.0f / juce::Decibels::decibelsToGain (drive);
        const auto expected = (float) (1.0 * 0.97) * juce::Decibels::decibelsToGain (-0.9f * drive);
        EXPECT_NEAR (shape (distortion, Distortion::overdriveMode, drive, unitInput), expected, 1.0e-7f) << drive;
    }
}

// The comparison is exact, so a curve may not treat the two signs differently even in the last
// bit. Input 0 passes as well, because -0.0f equals 0.0f.
TEST (Distortion, BothCurvesAreOddAtASteadyDrive)
{
    Distortion distortion;

    for (auto mode : { Distortion::softClipMode, Distortion::overdriveMode })
        for (auto drive : { 0.0f, 7.5f, 24.0f })
            for (auto input : { 0.0f, 0.01f, 0.3f, 0.99f, 1.7f, 4.0f })
                EXPECT_EQ (shape (distortion, mode, drive, -input), -shape (distortion, mode, drive, input))
                    << mode << " " << drive << " " << input;
}

TEST (Distortion, PrepareGivesA20MillisecondRampAndAimsAtZero)
{
    Distortion distortion;
    // A start value other than 0 is needed: aiming a smoothed value at the target it already has
    // starts no ramp, and there would be no steps to count.
    distortion.driveSmoothed.setCurrentAndTargetValue (12.0f);
    distortion.prepare (48000.0);

    EXPECT_EQ (distortion.driveSmoothed.getTargetValue(), 0.0f);
    EXPECT_EQ (distortion.driveSmoothed.getCurrentValue(), 12.0f);

    int steps = 0;
    while (distortion.driveSmoothed.isSmoothing())
    {
        distortion.driveSmoothed.getNextValue();
        ++steps;
    }

    // 20 ms at 48 kHz are 0.02 * 48000 = 960 steps.
    EXPECT_EQ (steps, 960);
}

// Each channel's sample takes two of the 960 ramp steps. Stereo uses four per sample frame and is
// done after 240 frames, mono uses two and needs 480.
TEST (Distortion, DriveJumpReachesFullDriveAfterAQuarterRampInStereoAndHalfInMono)
{
    struct Case
    {
        int channels, samplesToFullDrive;
    };

    for (const auto& c : { Case { 2, 240 }, Case { 1, 480 } })
    {
        KestruneAudioProcessor processor;
        processor.distortion.prepare (48000.0);
        processor.distortion.driveParam->setValueNotifyingHost (1.0f); // 100: 24 dB
        processor.distortion.updateFromParameters();
        ASSERT_EQ (processor.distortion.driveSmoothed.getTargetValue(), 24.0f);

        // Stops one frame short: 239 * 4 = 956 steps in stereo, 479 * 2 = 958 in mono. The buffers
        // hold silence, which moves the ramp on like any other signal.
        juce::AudioBuffer<float> buffer (c.channels, c.samplesToFullDrive - 1);
        buffer.clear();
        processor.distortion.process (buffer);
        EXPECT_LT (processor.distortion.driveSmoothed.getCurrentValue(), 24.0f) << c.channels;

        juce::AudioBuffer<float> oneMore (c.channels, 1);
        oneMore.clear();
        processor.distortion.process (oneMore);
        // Exact equality holds because the last step of a ramp assigns the target itself instead
        // of adding another increment.
        EXPECT_EQ (processor.distortion.driveSmoothed.getCurrentValue(), 24.0f) << c.channels;
    }
}

TEST (Distortion, PerBlockSettingsPickTheCurveFromOd)
{
    KestruneAudioProcessor processor;
    auto& distortion = processor.distortion;

    distortion.odParam->setValueNotifyingHost (0.0f);
    // Parameters take normalised values here: 0.25 of the 24 dB range is 6 dB.
    distortion.driveParam->setValueNotifyingHost (0.25f);
    distortion.updateFromParameters();
    EXPECT_EQ (distortion.mode, Distortion::softClipMode);
    EXPECT_EQ (distortion.driveSmoothed.getTargetValue(), 6.0f); // no ramp before preparation

    distortion.odParam->setValueNotifyingHost (1.0f);
    distortion.updateFromParameters();
    EXPECT_EQ (distortion.mode, Distortion::overdriveMode);
}

// Both channels share one ramp and run one after the other within a frame, so equal inputs come
// out different while the drive moves.
TEST (Distortion, ChannelsOfOneSampleSeeSuccessiveRampValues)
{
    Distortion distortion;
    distortion.prepare (48000.0);
    distortion.driveSmoothed.setTargetValue (24.0f);
    distortion.mode = Distortion::overdriveMode;

    juce::AudioBuffer<float> buffer (2, 1);
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, 0.5f);
    distortion.process (buffer);

    // Same input, but the right channel ran two ramp steps later.
    EXPECT_NE (buffer.getSample (0, 0), buffer.getSample (1, 0));
    // One stereo frame takes four steps: 24 * 4 / 960 = 0.1 dB.
    EXPECT_NEAR (distortion.driveSmoothed.getCurrentValue(), 24.0f * 4.0f / 960.0f, 1.0e-6f);
}
} // namespace
