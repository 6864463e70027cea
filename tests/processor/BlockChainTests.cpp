/*
  The block chain: bypass, band sum, solo, make-up, gain timing, tempo sources, and blocks
  and rates that hosts may send.
*/
#include "ProcessorTestRig.h"

#include <gtest/gtest.h>

namespace
{
using TestRig::Rig;
using TestRig::Sine;

// Reads the value back as the processor sees it, so an expected gain is computed from the very
// float the chain uses. The id must exist, since the pointer is not checked.
float parameterValue (Rig& rig, const char* id)
{
    return rig.processor.apvts.getRawParameterValue (id)->load();
}

// The test parameter is the channel count handed to the Rig: 1 for mono, 2 for stereo.
class ChainInBothLayouts : public ::testing::TestWithParam<int>
{
};

// Drive and output gain are set far from neutral on purpose: if either still acted under bypass,
// the exact comparison below would fail.
TEST_P (ChainInBothLayouts, BypassLeavesOnlyTheInputGainAndFeedsOnlyTheInputMeter)
{
    Rig rig (48000.0, 512, GetParam());
    rig.set ("bypass", 1.0f);
    rig.set ("masterInput", 6.0f);
    rig.set ("masterOutput", -12.0f);
    rig.set ("drive", 80.0f);

    Sine sine { 60.0, rig.sampleRate, 0.5f };
    rig.runSine (sine, 1); // the first block passes at gain 0 and sets the input gain

    juce::AudioBuffer<float> pulled;
    // Takes the silent first block out of the queue, so that the next pull delivers the block
    // measured below.
    ASSERT_TRUE (rig.processor.inputFifo.pull (pulled));

    auto block = rig.makeBlock();
    sine.fill (block);
    // Processing happens in place, so the input has to be copied before the call.
    const auto input = block;
    rig.process (block);

    // 6 dB is a factor of about 1.995. The comparison is exact, so the bypassed path may do
    // nothing but this one multiplication per sample.
    const auto gain = juce::Decibels::decibelsToGain (parameterValue (rig, "masterInput"));

    for (int channel = 0; channel < rig.channels; ++channel)
        for (int i = 0; i < rig.blockSize; ++i)
            ASSERT_EQ (block.getSample (channel, i), input.getSample (channel, i) * gain) << channel << " " << i;

    ASSERT_TRUE (rig.processor.inputFifo.pull (pulled));
    // The input meter is fed after the input gain, so its sample equals the processed block and
    // not the raw sine.
    EXPECT_EQ (pulled.getSample (0, 100), block.getSample (0, 100));
    // Both blocks so far ran bypassed, so an entry here could only come from the bypassed path.
    EXPECT_FALSE (rig.processor.outputFifo.pull (pulled));
}

TEST_P (ChainInBothLayouts, FirstBlockIsSilentWhetherBypassedOrNot)
{
    for (auto bypass : { 0.0f, 1.0f })
    {
        Rig rig (44100.0, 256, GetParam());
        rig.set ("bypass", bypass);
        Sine sine { 80.0, rig.sampleRate, 0.9f };
        const auto first = rig.runSine (sine, 1);
        EXPECT_EQ (first.getMagnitude (0, first.getNumSamples()), 0.0f) << bypass;

        // The second block shows that the silence was only the input gain's start from 0 and not a
        // dead chain.
        const auto second = rig.runSine (sine, 1);
        EXPECT_GT (second.getMagnitude (0, second.getNumSamples()), 0.1f) << bypass;
    }
}

// Two equal copies of the low band add up to a factor of 2, or 20 * log10 (2) = 6.02 dB, while a
// tone in the high band enters once and stays at 0 dB. A sine's RMS is its amplitude divided by
// the square root of 2, which gives the reference level in each comparison.
TEST_P (ChainInBothLayouts, LowBandEntersTheSumTwice)
{
    Rig rig (48000.0, 512, GetParam());
    rig.passBands();

    Sine low { 40.0, rig.sampleRate, 0.25f };
    const auto out = rig.runSine (low, 100);

    for (int channel = 0; channel < rig.channels; ++channel)
        EXPECT_NEAR (TestRig::rmsDb (out, channel) - juce::Decibels::gainToDecibels (0.25f / std::sqrt (2.0f)), 6.02f, 0.3f);

    Sine high { 5000.0, rig.sampleRate, 0.25f };
    const auto highOut = rig.runSine (high, 20);
    EXPECT_NEAR (TestRig::rmsDb (highOut) - juce::Decibels::gainToDecibels (0.25f / std::sqrt (2.0f)), 0.0f, 0.3f);
}

TEST_P (ChainInBothLayouts, SoloRemovesTheHighBand)
{
    Rig rig (48000.0, 512, GetParam());
    rig.passBands();
    rig.set ("solo", 1.0f);

    Sine high { 5000.0, rig.sampleRate, 0.5f };
    const auto out = rig.runSine (high, 20);
    // -40 dB is a hundredth of the amplitude, which leaves room for what the crossover lets
    // through to the low band at 5 kHz.
    EXPECT_LT (TestRig::rmsDb (out) - juce::Decibels::gainToDecibels (0.5f / std::sqrt (2.0f)), -40.0f);

    // Solo must leave both entries of the low band in the sum, so the gain is the same 6.02 dB as
    // without it.
    Sine low { 40.0, rig.sampleRate, 0.25f };
    const auto lowOut = rig.runSine (low, 100);
    EXPECT_NEAR (TestRig::rmsDb (lowOut) - juce::Decibels::gainToDecibels (0.25f / std::sqrt (2.0f)), 6.02f, 0.3f);
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, ChainInBothLayouts, ::testing::Values (1, 2));

//==============================================================================
TEST (MakeupEstimate, WorkedValues)
{
    // Attack and release are in seconds, the threshold in dB.
    struct Case
    {
        const char* name;
        float attack, release, threshold, ratio, expectedDb;
    };

    // In the last row a full-scale signal lies 2 dB over the threshold and 2:1 brings it down to 1
    // dB over, a reduction of 1 dB, for which the estimate is still 0. A ratio of 1 or a threshold
    // of 0 reduces nothing at full scale.
    const Case cases[] = {
        { "fast attack, fast release", 0.0012f, 0.08f, -60.0f, 4.0f, 17.18f },
        { "slow attack, slow release", 0.02f, 0.5f, -60.0f, 4.0f, 5.98f },
        { "threshold 0", 0.0012f, 0.08f, 0.0f, 20.0f, 0.0f },
        { "ratio 1, threshold -60", 0.0012f, 0.08f, -60.0f, 1.0f, 0.0f },
        { "ratio 1, threshold -30", 0.02f, 0.5f, -30.0f, 1.0f, 0.0f },
        { "reduction of exactly 1 dB", 0.0012f, 0.08f, -2.0f, 2.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ProcessorInspector::automaticMakeupDb (c.attack, c.release, c.threshold, c.ratio), c.expectedDb, 0.005f) << c.name;

    // The same first row as a linear factor: 10 to the power of 17.18 / 20 is about 7.23.
    EXPECT_NEAR (juce::Decibels::decibelsToGain (ProcessorInspector::automaticMakeupDb (0.0012f, 0.08f, -60.0f, 4.0f)), 7.23f, 0.01f);
}

TEST (MakeupEstimate, NeverNegativeAndGrowsWithThresholdDepth)
{
    auto previous = 0.0f;

    // Steps of 0.5 are exact in a float, so the loop does reach -60 and covers 121 thresholds. The
    // same holds for the ratio loop and its end at 20.
    for (float threshold = 0.0f; threshold >= -60.0f; threshold -= 0.5f)
    {
        for (float ratio = 1.0f; ratio <= 20.0f; ratio += 0.5f)
            for (auto release : { 0.0625f, 0.08f, 0.5f, 2.0f, 8.0f })
                EXPECT_GE (ProcessorInspector::automaticMakeupDb (0.02f, release, threshold, ratio), 0.0f);

        const auto estimate = ProcessorInspector::automaticMakeupDb (0.0012f, 0.08f, threshold, 4.0f);
        // The estimate may stay level from one threshold to the next, as it does while it is still
        // 0, but may not fall.
        EXPECT_GE (estimate, previous);
        previous = estimate;
    }
}

TEST (MakeupEstimate, TheChainUsesItOnlyWhileTheCompressorRunsWithMakeupOn)
{
    struct Case
    {
        const char* name;
        float attack, release, compBypass, makeup, lowEndMakeup, expectedDb;
    };

    // The auto rows expect the first two results of WorkedValues. The manual gain of 3 dB differs
    // from both, so a wrong choice of source shows. The last row is negative, which the estimate
    // never is in the sweep above, so -4.5 has to come from the manual control.
    const Case cases[] = {
        { "auto, fast", 1.0f, 1.0f, 0.0f, 1.0f, 3.0f, 17.18f },
        { "auto, slow", 0.0f, 0.0f, 0.0f, 1.0f, 3.0f, 5.98f },
        { "manual", 1.0f, 1.0f, 0.0f, 0.0f, 3.0f, 3.0f },
        { "compressor bypassed", 1.0f, 1.0f, 1.0f, 1.0f, -4.5f, -4.5f },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set ("threshold", 100.0f);
        rig.set ("Attack", c.attack);
        rig.set ("Release", c.release);
        rig.set ("compBypass", c.compBypass);
        rig.set ("makeup", c.makeup);
        rig.set ("lowEndMakeup", c.lowEndMakeup);

        Sine sine { 50.0, rig.sampleRate, 0.5f };
        rig.runSine (sine, 3);
        EXPECT_NEAR (rig.processor.lowEndMakeupGain.getGainDecibels(), c.expectedDb, 0.01f) << c.name;
    }
}

TEST (BlockChain, CompressorBypassFreezesTheGainReductionReading)
{
    Rig rig;
    rig.set ("threshold", 80.0f);
    Sine sine { 50.0, rig.sampleRate, 0.8f };
    rig.runSine (sine, 10);

    const auto reading = rig.processor.compressor.gainReductionComputer.maxGainReduction.load();
    // The reading is in dB and negative under reduction. It has to be well away from 0 here, or a
    // frozen reading could not be told from an idle one.
    ASSERT_LT (reading, -10.0f);

    rig.set ("compBypass", 1.0f);
    // A far quieter sine would give another reading if the detector still ran, so exact equality
    // shows that the value was not touched.
    sine.amplitude = 0.01f;
    rig.runSine (sine, 10);
    EXPECT_EQ (rig.processor.compressor.gainReductionComputer.maxGainReduction.load(), reading);
}

TEST (BlockChain, CompressorReducesALoudLowBand)
{
    Rig rig;
    rig.set ("distortionBypass", 1.0f);
    rig.set ("makeup", 0.0f);
    rig.set ("threshold", 50.0f); // -30 dB

    Sine sine { 40.0, rig.sampleRate, 0.5f };
    const auto out = rig.runSine (sine, 100);

    // Compressed low band plus the dry copy: quieter than the 6 dB of the plain doubled band.
    const auto gainDb = TestRig::rmsDb (out) - juce::Decibels::gainToDecibels (0.5f / std::sqrt (2.0f));
    // The dry copy alone gives 0 dB, the plain doubled band 6.02 dB. A compressed copy at a
    // quarter of the level, for example, gives 1 + 0.25 = 1.25, or 1.9 dB. Staying under 4 dB
    // means the compressed copy adds less than about 0.58.
    EXPECT_LT (gainDb, 4.0f);
    EXPECT_GT (gainDb, 0.0f);
    EXPECT_LT (rig.processor.compressor.gainReductionComputer.maxGainReduction.load(), -10.0f);
}

TEST (BlockChain, MasterInputActsOneBlockLateAndTheOtherGainsWithinTheBlock)
{
    constexpr int block = 2048; // longer than the 960-sample ramp at 48 kHz
    constexpr int tail = 1024;  // the block's second half, after any ramp

    Rig rig (48000.0, block);
    rig.passBands();
    // 48000 / 1024 = 46.875 Hz, so the tail holds one period and the block two. The RMS then does
    // not depend on the phase at which a block starts.
    Sine sine { 48000.0 / tail, rig.sampleRate, 0.25f }; // whole periods in block and tail
    // Lets the start-up ramp and the filters settle before the reference level is taken.
    rig.runSine (sine, 50);
    const auto steadyDb = TestRig::rmsDb (rig.runSine (sine, 1));

    rig.set ("masterInput", -12.0f);
    // The block that first sees the new setting still has to run at the old level.
    EXPECT_NEAR (TestRig::rmsDb (rig.runSine (sine, 1)), steadyDb, 0.05f);
    // The change is under way in this block, so it is left out of the measurement and the one
    // after it is compared.
    rig.runSine (sine, 1);
    EXPECT_NEAR (TestRig::rmsDb (rig.runSine (sine, 1)), steadyDb - 12.0f, 0.05f);

    rig.set ("masterInput", 0.0f);
    // One block for the delay and one for the ramp bring the chain back to the steady level before
    // the next cases.
    rig.runSine (sine, 2);

    struct Case
    {
        const char* id;
        float expectedChangeDb;
    };

    // The make-up gain acts on one of the low band's two entries: 2 becomes 1 + 1/4.
    for (const auto& c : { Case { "masterOutput", -12.0f }, Case { "lowEndMakeup", 20.0f * std::log10 (1.25f / 2.0f) } })
    {
        // Each case must start from and return to 0 dB, or its change would add to the next one's.
        rig.set (c.id, -12.0f);
        const auto out = rig.runSine (sine, 1);
        rig.set (c.id, 0.0f);
        rig.runSine (sine, 2);

        // Only samples 1024 to 2047 are measured. The ramp ends after 960 samples, so they carry
        // the final gain. For the make-up case that is 1.25 / 2 = 0.625, or about -4.1 dB.
        const auto tailDb = juce::Decibels::gainToDecibels (out.getRMSLevel (0, block - tail, tail));
        EXPECT_NEAR (tailDb, steadyDb + c.expectedChangeDb, 0.1f) << c.id;
    }
}

TEST (BlockChain, ReleaseFollowsTheHostTempoThroughTheChain)
{
    Rig rig;
    TestRig::ScriptedPlayHead playHead;
    playHead.bpm = 120.0;
    // The processor is given a plain pointer to this local object and reads the tempo from it
    // during the blocks below.
    rig.processor.setPlayHead (&playHead);
    rig.set ("sync", 1.0f);
    rig.set ("releaseSync", 3.0f);
    rig.set ("bypass", 1.0f); // the release keeps following while bypassed

    Sine sine { 50.0, rig.sampleRate, 0.5f };
    rig.runSine (sine, 2);
    // At 120 bpm a beat lasts 60 / 120 = 0.5 s, which is the release expected for this choice.
    EXPECT_NEAR (rig.processor.compressor.gainReductionComputer.releaseTime, 0.5f, 1.0e-6f);

    // The play head is still there but reports no tempo. The new note choice then has nothing to
    // be computed from, and the last release time must stay.
    playHead.bpm = {};
    rig.set ("releaseSync", 5.0f);
    rig.runSine (sine, 2);
    EXPECT_NEAR (rig.processor.compressor.gainReductionComputer.releaseTime, 0.5f, 1.0e-6f);

    // With no play head at all the release must hold as well, now with the full chain running
    // instead of the bypass.
    rig.processor.setPlayHead (nullptr);
    rig.set ("bypass", 0.0f);
    const auto out = rig.runSine (sine, 5);
    EXPECT_NEAR (rig.processor.compressor.gainReductionComputer.releaseTime, 0.5f, 1.0e-6f);
    EXPECT_TRUE (TestRig::allFiniteAndNormal (out));
}

// The slow switch position sets 0.5 s while sync is off. Once sync is on, the switch no longer
// decides, and without a tempo nothing else does, so moving it to fast must leave 0.5 s in place.
TEST (BlockChain, WithoutPlayHeadSyncKeepsWhatTheReleaseSwitchLeft)
{
    Rig rig;
    rig.set ("Release", 0.0f);
    Sine sine { 50.0, rig.sampleRate, 0.5f };
    rig.runSine (sine, 1);
    ASSERT_NEAR (rig.processor.compressor.gainReductionComputer.releaseTime, 0.5f, 1.0e-7f);

    rig.set ("sync", 1.0f);
    rig.set ("Release", 1.0f);
    const auto out = rig.runSine (sine, 10);
    EXPECT_NEAR (rig.processor.compressor.gainReductionComputer.releaseTime, 0.5f, 1.0e-7f);
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.1f);
}

//==============================================================================
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    // nextFloat lies in 0 to 1 with 1 excluded, so the samples run from -amplitude up to just
    // below +amplitude. The channels are filled one after the other, each with its own noise.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

TEST (BlockChain, BlockLongerThanPreparedSoundsLikeThePreparedBlocksInTurn)
{
    constexpr int prepared = 512;
    constexpr int hostBlock = 2000;

    Rig longBlocks (48000.0, prepared);
    Rig preparedBlocks (48000.0, prepared);

    for (auto* rig : { &longBlocks, &preparedBlocks })
    {
        rig->set ("threshold", 70.0f);
        rig->set ("drive", 60.0f);
    }

    // The storage addresses are kept to be compared at the end: a longer host block must not make
    // the processor allocate larger buffers.
    const auto* bandStorage = ProcessorInspector::band (longBlocks.processor, 0).getReadPointer (0);
    const auto* copyStorage = ProcessorInspector::parallelCopy (longBlocks.processor).getReadPointer (0);

    juce::Random random (42);

    // Filter, envelope and ramp state carries over from round to round, so a difference at one
    // split would also show in later rounds.
    for (int round = 0; round < 4; ++round)
    {
        juce::AudioBuffer<float> whole (2, hostBlock);
        fillNoise (whole, random, 0.8f);
        // The second rig needs the untouched noise, and process() overwrites the buffer.
        const auto input = whole;
        longBlocks.process (whole);

        juce::AudioBuffer<float> expected (2, hostBlock);
        for (int start = 0; start < hostBlock; start += prepared)
        {
            // 2000 samples split into three pieces of 512 and a last one of 464. The next round
            // starts again with a full piece, so the short one falls in mid-stream.
            const auto length = juce::jmin (prepared, hostBlock - start);
            juce::AudioBuffer<float> piece (2, length);
            for (int channel = 0; channel < 2; ++channel)
                piece.copyFrom (channel, 0, input, channel, start, length);
            preparedBlocks.process (piece);
            for (int channel = 0; channel < 2; ++channel)
                expected.copyFrom (channel, start, piece, channel, 0, length);
        }

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < hostBlock; ++i)
                ASSERT_EQ (whole.getSample (channel, i), expected.getSample (channel, i)) << round << " " << i;
    }

    // The sidechain buffer keeps the prepared length too, though each host block was almost four
    // times as long.
    EXPECT_EQ (longBlocks.processor.compressor.sidechainBuffer.getNumSamples(), prepared);
    EXPECT_EQ (ProcessorInspector::band (longBlocks.processor, 0).getReadPointer (0), bandStorage);
    EXPECT_EQ (ProcessorInspector::parallelCopy (longBlocks.processor).getReadPointer (0), copyStorage);
}

TEST (BlockChain, ChannelsBeyondThePreparedLayoutAreCleared)
{
    Rig rig (48000.0, 256, 1);
    juce::Random random (7);

    for (int i = 0; i < 3; ++i)
    {
        // Three channels against one prepared, and 300 samples against 256, so the extra channels
        // have to be cleared in the second piece of 44 samples as well.
        juce::AudioBuffer<float> wide (3, 300);
        fillNoise (wide, random, 0.5f);
        rig.process (wide);

        // The input gain starts at 0, so sound is only required from the second call on.
        if (i > 0)
        {
            EXPECT_GT (wide.getMagnitude (0, 0, 300), 0.0f);
        }
        // Both channels came in full of noise, so a level of 0 means they were cleared and not
        // merely skipped.
        EXPECT_EQ (wide.getMagnitude (1, 0, 300), 0.0f);
        EXPECT_EQ (wide.getMagnitude (2, 0, 300), 0.0f);
        EXPECT_TRUE (TestRig::allFiniteAndNormal (wide));
    }
}

TEST (BlockChain, UnusablePreparationGivesSilenceInsteadOfGarbage)
{
    struct Case
    {
        double rate;
        int block;
    };

    // NaN needs a row of its own because each ordered comparison with it is false, so a test such
    // as rate <= 0 alone would let it through.
    const Case cases[] = {
        { 0.0, 512 },
        { -48000.0, 512 },
        { std::numeric_limits<double>::quiet_NaN(), 512 },
        { std::numeric_limits<double>::infinity(), 512 },
        { 48000.0, 0 },
        { 48000.0, -5 },
    };

    for (const auto& c : cases)
    {
        KestruneAudioProcessor processor;
        processor.prepareToPlay (c.rate, c.block);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        // The first block is silent even after a good preparation, so only the second and third
        // call show that the processor really stays silent.
        for (int i = 0; i < 3; ++i)
        {
            juce::Random random (i);
            fillNoise (buffer, random, 1.0f);
            processor.processBlock (buffer, midi);
            EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << c.rate << " " << c.block;
        }
    }

    // A good preparation afterwards brings the audio back.
    Rig rig;
    // The failed preparation comes directly before the good one on the same processor, so any
    // state it left behind would keep the output silent.
    rig.processor.prepareToPlay (0.0, 512);
    rig.processor.prepareToPlay (48000.0, 512);
    Sine sine { 100.0, 48000.0, 0.5f };
    EXPECT_GT (rig.runSine (sine, 3).getMagnitude (0, 512), 0.1f);
}

TEST (BlockChain, RepreparingAtAnotherSizeKeepsWorking)
{
    Rig rig (48000.0, 1024);
    Sine sine { 60.0, 48000.0, 0.5f };
    rig.runSine (sine, 4);

    rig.processor.prepareToPlay (96000.0, 64);
    // The sine has to follow the new rate to stay at 60 Hz; with the old one it would come out at
    // 120 Hz.
    sine.sampleRate = 96000.0;
    // The rig still sends its own 1024 samples, which makes 16 pieces for each block.
    const auto out = rig.runSine (sine, 8); // blocks of 1024 now run as 64-sample pieces
    EXPECT_TRUE (TestRig::allFiniteAndNormal (out));
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.1f);
    EXPECT_EQ (rig.processor.compressor.sidechainBuffer.getNumSamples(), 64);
}

TEST (BlockChain, HostileBlocksRatesTempiAndAutomationGiveFiniteOutput)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    // A beat lasts 60 / bpm seconds: 0 would divide by zero, 1.0e-30 gives 6.0e31 s and 1.0e30
    // gives 6.0e-29 s. The empty entry is a host that reports no tempo.
    const juce::Optional<double> tempi[] = { 120.0, 0.0, -90.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e-30, 1.0e30, {} };
    // The fixed seed repeats the same sequence on each run, so a failing block can be found again
    // from its message.
    juce::Random random (2024);

    for (auto rate : rates)
    {
        for (auto channels : { 1, 2 })
        {
            // The end of the range is excluded, so the exponent runs from 5 to 11.
            const auto prepared = 1 << random.nextInt ({ 5, 12 }); // 32 to 2048
            Rig rig (rate, prepared, channels);
            TestRig::ScriptedPlayHead playHead;
            rig.processor.setPlayHead (&playHead);
            auto& parameters = rig.processor.getParameters();

            for (int blockIndex = 0; blockIndex < 60; ++blockIndex)
            {
                // Each parameter jumps to a new normalised value before each block, switches such
                // as bypass and sync included, so modes change while the filters still hold their
                // state.
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (random.nextFloat());

                playHead.bpm = tempi[random.nextInt ((int) std::size (tempi))];
                // About one block in eight has no position at all, which is a different case from
                // a position without a tempo.
                playHead.hasPosition = random.nextInt (8) != 0;

                // The excluded end makes 2 * prepared the longest block, so lengths fall on both
                // sides of the prepared size.
                juce::AudioBuffer<float> buffer (channels, random.nextInt ({ 1, 2 * prepared + 1 }));
                fillNoise (buffer, random, 4.0f); // up to +12 dBFS
                rig.process (buffer);

                ASSERT_TRUE (TestRig::allFiniteAndNormal (buffer)) << rate << " Hz, prepared " << prepared << ", block " << blockIndex;
            }
        }
    }
}

TEST (BlockChain, EveryBlockSizeUpToTheLimitGivesFiniteOutput)
{
    Rig rig (44100.0, 4096);
    rig.set ("threshold", 90.0f);
    rig.set ("drive", 100.0f);
    juce::Random random (5);

    // Returns the verdict instead of asserting, so that the loops can stop the test and print the
    // size. The one rig serves all sizes, so its state passes from each size to the next.
    auto runSize = [&] (int size)
    {
        juce::AudioBuffer<float> buffer (2, size);
        fillNoise (buffer, random, 2.0f);
        rig.process (buffer);
        return TestRig::allFiniteAndNormal (buffer);
    };

    // Size 0 is included: an empty block must be accepted and leave the state usable for the next
    // one.
    for (int size = 0; size <= 130; ++size)
        ASSERT_TRUE (runSize (size)) << size;

    // The odd step of 97 keeps the sizes from all being multiples of a vector width.
    for (int size = 131; size <= 4096; size += 97)
        ASSERT_TRUE (runSize (size)) << size;

    // Sizes around powers of two and past the prepared 4096: 4097 leaves a piece of a single
    // sample, 12345 makes three full pieces and one of 57.
    for (auto size : { 1023, 1024, 1025, 4095, 4096, 4097, 12345 })
        ASSERT_TRUE (runSize (size)) << size;
}

TEST (BlockChain, SilenceAfterALoudPassageProducesNoSubnormals)
{
    for (auto od : { 0.0f, 1.0f })
    {
        Rig rig (48000.0, 512);
        rig.set ("threshold", 80.0f);
        rig.set ("drive", 50.0f);
        rig.set ("od", od);
        rig.set ("Release", 0.0f);
        juce::Random random (99);

        auto buffer = rig.makeBlock();

        // About one second of noise at up to +6 dBFS charges the filters and the envelope before
        // the silence.
        for (int i = 0; i < 100; ++i)
        {
            fillNoise (buffer, random, 2.0f);
            rig.process (buffer);
        }

        // 60 * 48000 / 512 = 5625 blocks.
        const auto minuteOfBlocks = (int) (60.0 * rig.sampleRate / rig.blockSize);
        auto quietest = 1.0f;

        for (int i = 0; i < minuteOfBlocks; ++i)
        {
            // The buffer holds the previous output, so it must be cleared each time or the chain
            // would be fed its own tail.
            buffer.clear();
            rig.process (buffer);
            ASSERT_TRUE (TestRig::allFiniteAndNormal (buffer)) << i;
            // Overwritten on each pass, so after the loop it holds the peak of the last block. The
            // blocks before it need only be free of subnormals, while this one has to be exactly
            // 0.
            quietest = buffer.getMagnitude (0, rig.blockSize);
        }

        EXPECT_EQ (quietest, 0.0f) << od; // the filters' tails die out completely
    }
}
} // namespace
