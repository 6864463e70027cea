/*
  The meter hand-over: the two-slot FIFO and the level smoothing of processLevelValue.
*/
#include "ProcessorTestRig.h"

#include <gtest/gtest.h>

namespace
{
using BlockFifo = Fifo<juce::AudioBuffer<float>, 2>;

// A new AudioBuffer has undefined contents, so every channel is written. Taking the write pointer
// also marks the buffer as not cleared, which holds even for a value of 0.
juce::AudioBuffer<float> filled (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, samples);
    return buffer;
}

// While one block waits, push returns false and the new block is lost. The reader therefore gets
// the oldest block and not the latest.
TEST (Fifo, OneBlockWaitsAndLaterPushesAreDropped)
{
    BlockFifo fifo;
    fifo.reserve (2, 64);
    juce::AudioBuffer<float> pulled;

    EXPECT_FALSE (fifo.pull (pulled));
    EXPECT_TRUE (fifo.push (filled (2, 64, 1.0f)));
    EXPECT_FALSE (fifo.push (filled (2, 64, 2.0f)));
    EXPECT_FALSE (fifo.push (filled (2, 64, 3.0f)));

    ASSERT_TRUE (fifo.pull (pulled));
    EXPECT_EQ (pulled.getSample (1, 63), 1.0f);
    EXPECT_FALSE (fifo.pull (pulled));
    EXPECT_EQ (pulled.getSample (1, 63), 1.0f); // a failed pull leaves the buffer alone

    // After the pull the next block pushed is the one that arrives, round after round.
    for (int round = 0; round < 5; ++round)
    {
        // Each round has its own value, so a block left over from an earlier round would be
        // noticed. Five rounds go through the two slots more than once.
        const auto value = 10.0f + (float) round;
        EXPECT_TRUE (fifo.push (filled (2, 64, value)));
        EXPECT_FALSE (fifo.push (filled (2, 64, -value)));
        ASSERT_TRUE (fifo.pull (pulled));
        EXPECT_EQ (pulled.getSample (0, 0), value);
    }
}

// The pulled buffer takes on the shape of the item, smaller or larger. The reservation is an upper
// limit and not a fixed size.
TEST (Fifo, ItemsTakeTheirOwnSizeWithinTheReservation)
{
    BlockFifo fifo;
    fifo.reserve (2, 512);
    juce::AudioBuffer<float> pulled (2, 512);

    ASSERT_TRUE (fifo.push (filled (1, 100, 0.5f)));
    ASSERT_TRUE (fifo.pull (pulled));
    EXPECT_EQ (pulled.getNumChannels(), 1);
    EXPECT_EQ (pulled.getNumSamples(), 100);
    EXPECT_EQ (pulled.getSample (0, 99), 0.5f);

    ASSERT_TRUE (fifo.push (filled (2, 512, 0.25f)));
    ASSERT_TRUE (fifo.pull (pulled));
    EXPECT_EQ (pulled.getNumChannels(), 2);
    EXPECT_EQ (pulled.getNumSamples(), 512);
    EXPECT_EQ (pulled.getSample (1, 511), 0.25f);
}

TEST (Fifo, ItemsBeyondTheReservationAreDroppedWithoutTakingASlot)
{
    BlockFifo fifo;
    fifo.reserve (2, 64);
    juce::AudioBuffer<float> pulled;

    // One sample too many, then one channel too many. The failed pull after them shows that
    // neither left an item behind.
    EXPECT_FALSE (fifo.push (filled (2, 65, 1.0f)));
    EXPECT_FALSE (fifo.push (filled (3, 64, 1.0f)));
    EXPECT_FALSE (fifo.pull (pulled));

    // Without a reservation the limit is zero channels and zero samples, so even a single sample
    // is refused while an empty buffer still fits.
    BlockFifo unreserved;
    EXPECT_FALSE (unreserved.push (filled (1, 1, 1.0f)));
    EXPECT_TRUE (unreserved.push (juce::AudioBuffer<float> (0, 0)));
}

TEST (Fifo, ClearedBlockArrivesCleared)
{
    BlockFifo fifo;
    fifo.reserve (2, 32);

    auto silent = filled (2, 32, 1.0f);
    // clear() sets the buffer's cleared flag, which filling with zeros would not do. The flag has
    // to arrive with the block.
    silent.clear();
    ASSERT_TRUE (fifo.push (silent));

    // Starts at 7 so that a pull that left the old samples in place would fail the checks.
    auto pulled = filled (2, 32, 7.0f);
    ASSERT_TRUE (fifo.pull (pulled));
    EXPECT_TRUE (pulled.hasBeenCleared());
    EXPECT_EQ (pulled.getMagnitude (0, 32), 0.0f);
}

// Reserving again must not discard or resize the item that waits.
TEST (Fifo, ReserveKeepsTheWaitingBlock)
{
    BlockFifo fifo;
    fifo.reserve (2, 16);
    ASSERT_TRUE (fifo.push (filled (2, 16, 0.75f)));

    fifo.reserve (2, 4096);
    // Refused because of the waiting block and not because of its size: the same push succeeds at
    // the end, once the slot is free.
    EXPECT_FALSE (fifo.push (filled (2, 4096, 1.0f)));

    juce::AudioBuffer<float> pulled;
    ASSERT_TRUE (fifo.pull (pulled));
    EXPECT_EQ (pulled.getNumSamples(), 16);
    EXPECT_EQ (pulled.getSample (1, 15), 0.75f);

    EXPECT_TRUE (fifo.push (filled (2, 4096, 1.0f)));
}

TEST (Fifo, ProcessorSnapshotsWaitForTheEditor)
{
    TestRig::Rig rig;
    rig.passBands();

    // Several blocks without an editor: the one that waits is the first after the last pull.
    for (int i = 0; i < 4; ++i)
    {
        // The levels rise from 0.1 to 0.4, so the block that waited can be told from the later
        // ones.
        auto block = filled (2, rig.blockSize, 0.1f * (float) (i + 1));
        rig.process (block);
    }

    juce::AudioBuffer<float> pulled;
    ASSERT_TRUE (rig.processor.inputFifo.pull (pulled));
    EXPECT_EQ (pulled.getMagnitude (0, rig.blockSize), 0.0f); // the first block passes at gain 0
    ASSERT_TRUE (rig.processor.outputFifo.pull (pulled));
    // The three later input blocks were dropped and not queued.
    EXPECT_FALSE (rig.processor.inputFifo.pull (pulled));

    auto block = filled (2, rig.blockSize, 0.5f);
    rig.process (block);
    ASSERT_TRUE (rig.processor.inputFifo.pull (pulled));
    EXPECT_FLOAT_EQ (pulled.getSample (0, 0), 0.5f);
}

//==============================================================================
using Smoother = KestruneAudioProcessor::LevelSmoother;
constexpr int rampSteps = 14400; // 0.3 s at 48 kHz

// GoogleTest builds a new fixture for each test, so each starts with a smoother resting at -60 and
// a ramp length of 14400 steps.
struct LevelFixture : ::testing::Test
{
    KestruneAudioProcessor processor;
    Smoother smoother { -60.0f };

    void SetUp() override { smoother.reset (rampSteps); }

    void setBypass (bool on) { processor.compressor.bypassParam->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    /** Starts a fall from -20 towards -40 and returns its step size. */
    float startFall()
    {
        // The rise to -20 is immediate, so the fall starts exactly there. No ramp runs when the
        // second call comes in, so its 512 steps skip nothing, and the step is -20 / 14400, about
        // -0.00139 dB.
        processor.processLevelValue (smoother, -20.0f, 512.0f);
        processor.processLevelValue (smoother, -40.0f, 512.0f);
        return -20.0f / (float) rampSteps;
    }
};

TEST_F (LevelFixture, RiseIsImmediateAndStopsARunningRamp)
{
    processor.processLevelValue (smoother, -20.0f, 512.0f);
    EXPECT_EQ (smoother.getCurrentValue(), -20.0f);
    EXPECT_EQ (smoother.getTargetValue(), -20.0f);
    EXPECT_FALSE (smoother.isSmoothing());

    // A skip count of 0 starts the fall without moving along it.
    processor.processLevelValue (smoother, -50.0f, 0.0f);
    ASSERT_TRUE (smoother.isSmoothing());
    processor.processLevelValue (smoother, -10.0f, 0.0f);
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_EQ (smoother.getNextValue(), -10.0f);
}

TEST_F (LevelFixture, FallRampsOverTheWholeRampLength)
{
    const auto step = startFall();
    EXPECT_EQ (smoother.getCurrentValue(), -20.0f);
    EXPECT_EQ (smoother.getTargetValue(), -40.0f);
    EXPECT_NEAR (smoother.getNextValue(), -20.0f + step, 1.0e-6f);

    // A tick: skip 512, then one more step for the meter.
    processor.processLevelValue (smoother, -40.0f, 512.0f);
    // One step was taken above, 512 are skipped and one more is taken here: 514 steps, which gives
    // about -20.714.
    EXPECT_NEAR (smoother.getNextValue(), -20.0f + step * 514.0f, 1.0e-4f);
}

TEST_F (LevelFixture, FullFallTakesRampLengthOver513Ticks)
{
    startFall();
    int ticks = 0;

    // The limit of 1000 ends the loop if the value never reaches the target, so the test fails
    // instead of hanging.
    while (smoother.getCurrentValue() > -40.0f && ticks < 1000)
    {
        processor.processLevelValue (smoother, -40.0f, 512.0f);
        smoother.getNextValue();
        ++ticks;
    }

    EXPECT_EQ (ticks, rampSteps / 513 + 1); // 28.07 ticks, so the 29th lands on the target
}

TEST_F (LevelFixture, TargetEqualWithinToleranceLeavesTheRampRunning)
{
    const auto step = startFall();
    // The level is one float step above -40. A restart would begin a new full ramp, but the check
    // below finds 100 skipped steps and one more on the old one, about -20.140.
    processor.processLevelValue (smoother, std::nextafter (-40.0f, 0.0f), 100.0f);

    EXPECT_EQ (smoother.getTargetValue(), -40.0f);
    EXPECT_NEAR (smoother.getNextValue(), -20.0f + step * 101.0f, 1.0e-4f);
}

TEST_F (LevelFixture, DifferentLowerLevelRestartsTheFullRampFromTheCurrentValue)
{
    startFall();
    processor.processLevelValue (smoother, -45.0f, 1000.0f);
    // Read after the call, so the check holds wherever the 1000 skipped steps have left the value.
    // The new ramp covers the rest of the way to -45 in the full 14400 steps.
    const auto from = smoother.getCurrentValue();
    EXPECT_NEAR (smoother.getNextValue(), from + (-45.0f - from) / (float) rampSteps, 1.0e-5f);
}

TEST_F (LevelFixture, LevelEqualToTheCurrentValueHoldsIt)
{
    startFall();
    processor.processLevelValue (smoother, -40.0f, 512.0f);
    const auto current = smoother.getCurrentValue();

    // The value is about -20.711 on its way to -40. A level equal to it ends the ramp there, where
    // the next step would otherwise have gone lower.
    processor.processLevelValue (smoother, current, 0.0f);
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_EQ (smoother.getNextValue(), current);
}

TEST_F (LevelFixture, BypassFallsTowardsTheFloorWhateverTheLevel)
{
    processor.processLevelValue (smoother, -20.0f, 512.0f);
    setBypass (true);

    // A level of 0 is above the current -20 and would normally be taken at once. Under bypass it
    // is ignored and the meter starts to fall.
    processor.processLevelValue (smoother, 0.0f, 512.0f);
    EXPECT_EQ (smoother.getCurrentValue(), -20.0f);
    EXPECT_EQ (smoother.getTargetValue(), -60.0f);

    // Forty ticks of 513 steps are 20520, more than the 14400 of a full ramp.
    for (int tick = 0; tick < 40; ++tick)
    {
        processor.processLevelValue (smoother, 6.0f, 512.0f);
        smoother.getNextValue();
    }

    EXPECT_EQ (smoother.getCurrentValue(), -60.0f);
}

TEST_F (LevelFixture, SkipPastTheEndLandsOnTheTargetAndNoRampIsNotMoved)
{
    startFall();
    // The fraction is dropped: 14400.9 counts as 14400 steps, which is the whole ramp.
    processor.processLevelValue (smoother, -40.0f, (float) rampSteps + 0.9f);
    EXPECT_EQ (smoother.getCurrentValue(), -40.0f);
    EXPECT_FALSE (smoother.isSmoothing());

    // Nothing to skip: the held value stays, and a skip count below one skips nothing.
    processor.processLevelValue (smoother, -40.0f, 512.0f);
    EXPECT_EQ (smoother.getCurrentValue(), -40.0f);

    processor.processLevelValue (smoother, -50.0f, 0.0f);
    // The level repeats the running target, so these calls do not restart the ramp. It must still
    // be running after them, because the call with infinity needs something to skip.
    for (auto strange : { 0.99f, -512.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        const auto before = smoother.getCurrentValue();
        processor.processLevelValue (smoother, -50.0f, strange);
        EXPECT_EQ (smoother.getCurrentValue(), before) << strange;
    }

    processor.processLevelValue (smoother, -50.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ (smoother.getCurrentValue(), -50.0f);
}

// Before preparation the ramp length is zero, so a new target is taken over at once, in a fall as
// in a rise.
TEST (LevelSmoothers, BeforePreparationAFallIsImmediate)
{
    KestruneAudioProcessor processor;
    processor.processLevelValue (processor.inputLevelLeft, -10.0f, 512.0f);
    processor.processLevelValue (processor.inputLevelLeft, -30.0f, 512.0f);
    EXPECT_EQ (processor.inputLevelLeft.getCurrentValue(), -30.0f);
    EXPECT_FALSE (processor.inputLevelLeft.isSmoothing());
}

TEST (LevelSmoothers, PrepareGivesEachAThreeTenthsSecondRampTowardsTheFloor)
{
    struct Case
    {
        double rate;
        int steps;
    };

    for (const auto& c : { Case { 44100.0, 13230 }, Case { 48000.0, 14400 }, Case { 96000.0, 28800 } })
    {
        KestruneAudioProcessor processor;

        // All four are lifted to 0 dB first. A level already at the floor of -60 would have no way
        // to go, and the loop below would count no steps.
        for (auto* level : { &processor.outputLevelLeft, &processor.outputLevelRight, &processor.inputLevelLeft, &processor.inputLevelRight })
            processor.processLevelValue (*level, 0.0f, 0.0f);

        processor.prepareToPlay (c.rate, 256);

        for (auto* level : { &processor.outputLevelLeft, &processor.outputLevelRight, &processor.inputLevelLeft, &processor.inputLevelRight })
        {
            EXPECT_EQ (level->getTargetValue(), -60.0f);
            int steps = 0;
            while (level->isSmoothing())
            {
                level->getNextValue();
                ++steps;
            }
            // 0.3 s in samples, for example 0.3 * 44100 = 13230, so the fall takes the same time
            // at every rate.
            EXPECT_EQ (steps, c.steps) << c.rate;
        }
    }
}
} // namespace
