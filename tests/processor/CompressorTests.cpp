/*
  The low-band compressor: static curve, smoothing, side chain, deepest reduction, release
  derivation and the tempo field.
*/
#include "ProcessorTestRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives the low-band compressor from the inside out: first the gain computer alone, then the
// compressor that applies its gains to audio, then the release time and tempo it takes from
// parameters and the host. Levels go in as linear values, while the computer's state and deepest
// reduction are in dB, zero or negative. The later fixtures use a whole processor, because the
// release and the tempo field depend on its parameters. GoogleTest builds a new fixture for each
// test, so no state passes between tests.
constexpr double rate = 48000.0;

/** Feeds a steady level for two seconds and returns the settled gain reduction in dB. */
float settledReductionDb (float kneeDb, float thresholdDb, float levelDb)
{
    GainReductionComputer computer;
    computer.prepare (rate);
    computer.setThreshold (thresholdDb);
    computer.setRatio (4.0f);
    computer.setKnee (kneeDb);
    // With time constants of 1 ms, two seconds are 2000 of them, so the smoothing has settled and
    // the result shows the static curve alone.
    computer.setAttackTime (1.0f);
    computer.setReleaseTime (1.0f);

    const auto numSamples = (int) rate * 2;
    std::vector<float> levels ((size_t) numSamples, juce::Decibels::decibelsToGain (levelDb));
    std::vector<float> gains ((size_t) numSamples);
    computer.computeLinearGain (levels.data(), gains.data(), numSamples);

    // From rest the reduction grows steadily towards its target, so the deepest value of the block
    // is also the last one.
    EXPECT_NEAR (computer.maxGainReduction.load(), computer.state, 1.0e-4f);
    // The floor of -300 dB lies far below any gain expected here, so the conversion does not clip
    // the result.
    return juce::Decibels::gainToDecibels (gains.back(), -300.0f);
}

TEST (GainReductionComputer, StaticCurveWithHardAndSoftKnee)
{
    struct Case
    {
        float knee, threshold, level, expectedDb;
    };

    // Inside a knee of width W the reduction is -0.75 (overshoot + W/2)² / (2 W). At the threshold
    // with W = 12 that is -0.75 * 36 / 24 = -1.125; at +6 it is -0.75 * 144 / 24 = -4.5, equal to
    // -0.75 * 6, so curve and line join. The last case has an overshoot of 20 and gives -15.
    const Case cases[] = {
        { 0.0f, -30.0f, -20.0f, -7.5f }, // slope -0.75 above a hard knee
        { 0.0f, -30.0f, -30.0f, 0.0f },
        { 0.0f, -30.0f, -45.0f, 0.0f },
        { 12.0f, -30.0f, -36.0f, 0.0f },    // overshoot -6: below the knee
        { 12.0f, -30.0f, -30.0f, -1.125f }, // overshoot 0: middle of the knee
        { 12.0f, -30.0f, -24.0f, -4.5f },   // overshoot +6: the knee meets the line
        { 12.0f, -30.0f, -10.0f, -15.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (settledReductionDb (c.knee, c.threshold, c.level), c.expectedDb, 1.0e-3f)
            << "knee " << c.knee << " level " << c.level;
}

TEST (GainReductionComputer, SilenceGivesExactlyUnityGain)
{
    GainReductionComputer computer;
    computer.prepare (rate);
    computer.setThreshold (-60.0f);
    computer.setRatio (4.0f);

    // The gains start at -1, so an element that was not written would fail the test. A level of
    // zero has no finite value in dB, yet it must leave no trace in gain, meter or state.
    std::vector<float> levels (256, 0.0f), gains (256, -1.0f);
    computer.computeLinearGain (levels.data(), gains.data(), (int) levels.size());

    for (auto gain : gains)
        EXPECT_EQ (gain, 1.0f);

    EXPECT_EQ (computer.maxGainReduction.load(), 0.0f);
    EXPECT_EQ (computer.state, 0.0f);
}

TEST (GainReductionComputer, AttackDeepensAndReleaseRecoversWithTheirOwnTimeConstants)
{
    GainReductionComputer computer;
    computer.prepare (rate);
    computer.setThreshold (-30.0f);
    computer.setRatio (4.0f);
    computer.setAttackTime (10.0f);
    computer.setReleaseTime (100.0f);

    // One time constant of a step into -7.5 dB reaches 1 - 1/e of it.
    const auto attackSamples = (int) (rate * 0.01);
    // A level of 0.1 is -20 dB, 10 dB over the threshold, which makes the target -7.5 dB. The 480
    // samples are one attack time of 10 ms.
    std::vector<float> loud ((size_t) attackSamples, 0.1f), gains ((size_t) attackSamples);
    computer.computeLinearGain (loud.data(), gains.data(), attackSamples);
    // Expected is -7.5 * 0.632 = -4.74 dB.
    EXPECT_NEAR (computer.state, -7.5f * (1.0f - std::exp (-1.0f)), 0.01f);

    // Twenty more attack times leave about e^(-20) of the distance, so the release starts from the
    // full reduction. The state carries over from call to call.
    for (int i = 0; i < 20; ++i)
        computer.computeLinearGain (loud.data(), gains.data(), attackSamples);

    const auto settled = computer.state;
    const auto releaseSamples = (int) (rate * 0.1);
    std::vector<float> quiet ((size_t) releaseSamples, 0.0f), releaseGains ((size_t) releaseSamples);
    // Silence sets the target to 0 dB. After 4800 samples, one release time, 1/e of the reduction
    // is left: -7.5 * 0.368 = -2.76 dB.
    computer.computeLinearGain (quiet.data(), releaseGains.data(), releaseSamples);
    EXPECT_NEAR (computer.state, settled * std::exp (-1.0f), 0.01f);
}

// A stereo compressor prepared for blocks of 512. Tests that build a second compressor for
// comparison must repeat these same three settings, or the two would differ for reasons of their
// own.
struct CompressorFixture : ::testing::Test
{
    SimpleCompressor compressor;

    void SetUp() override
    {
        compressor.prepare ({ rate, 512, 2 });
        compressor.gainReductionComputer.setThreshold (-30.0f);
        compressor.gainReductionComputer.setRatio (4.0f);
        compressor.gainReductionComputer.setAttackTime (1.2f);
    }

    // Works in place: the buffer holds the compressed signal afterwards, so a test that needs the
    // input must keep a copy.
    void run (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
};

TEST_F (CompressorFixture, LoudLeftQuietRightAreReducedEqually)
{
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);

    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The phase runs on across blocks, so there is no jump at a boundary.
            const auto phase = (float) (block * 512 + i) * 0.01f;
            input.setSample (0, i, 0.9f * std::sin (phase));
            // The offset keeps the right channel between 0.009 and 0.011, so the gain can be found
            // by division at every sample. On its own it would lie below the threshold; any
            // reduction it gets comes from the left channel.
            input.setSample (1, i, 0.01f + 0.001f * std::sin (phase));
        }

        buffer.makeCopyOf (input);
        run (buffer);
    }

    // Rules out an empty success, since two channels that were not compressed would also have
    // equal gains.
    EXPECT_LT (compressor.gainReductionComputer.maxGainReduction.load(), -3.0f);

    for (int i = 0; i < 512; ++i)
    {
        const auto rightGain = buffer.getSample (1, i) / input.getSample (1, i);

        // Near the left channel's zero crossings the division would magnify rounding errors, so
        // those samples are skipped.
        if (std::abs (input.getSample (0, i)) > 0.01f)
        {
            EXPECT_NEAR (buffer.getSample (0, i) / input.getSample (0, i), rightGain, 1.0e-5f) << i;
        }
    }
}

TEST_F (CompressorFixture, DeepestReductionIsPerBlock)
{
    juce::AudioBuffer<float> buffer (1, 512);

    buffer.clear();
    run (buffer);
    EXPECT_EQ (compressor.gainReductionComputer.maxGainReduction.load(), 0.0f);

    juce::AudioBuffer<float> loud (1, 512);
    // 0.5 is about -6 dB, 24 dB over the threshold, so the target is near -18 dB. The block lasts
    // almost nine attack times and gets close to it.
    for (int i = 0; i < 512; ++i)
        loud.setSample (0, i, 0.5f);

    buffer.makeCopyOf (loud);
    run (buffer);

    auto deepestDb = 0.0f;
    // Recovers each sample's gain from the known input of 0.5. Reductions are negative, so the
    // minimum is the deepest.
    for (int i = 0; i < 512; ++i)
        deepestDb = juce::jmin (deepestDb, juce::Decibels::gainToDecibels (buffer.getSample (0, i) / 0.5f));

    EXPECT_LT (deepestDb, -1.0f);
    EXPECT_NEAR (compressor.gainReductionComputer.maxGainReduction.load(), deepestDb, 1.0e-3f);

    // A block without samples must also reset the reading; otherwise the meter would still show
    // the loud block before it.
    juce::AudioBuffer<float> empty (1, 0);
    run (empty);
    EXPECT_EQ (compressor.gainReductionComputer.maxGainReduction.load(), 0.0f);
}

TEST_F (CompressorFixture, BlockLongerThanTheSideChainIsCompressedWhole)
{
    // 1500 samples are almost three times the prepared size and not a multiple of it, so the end
    // of the block is an uneven remainder.
    juce::AudioBuffer<float> longBlock (2, 1500), reference (2, 1500);

    for (int i = 0; i < 1500; ++i)
        for (int channel = 0; channel < 2; ++channel)
            longBlock.setSample (channel, i, 0.8f * std::sin ((float) i * 0.05f));

    reference.makeCopyOf (longBlock);

    // The reference is prepared for the full length, so the block fits its side chain in one
    // piece.
    SimpleCompressor wide;
    wide.prepare ({ rate, 1500, 2 });
    wide.gainReductionComputer.setThreshold (-30.0f);
    wide.gainReductionComputer.setRatio (4.0f);
    wide.gainReductionComputer.setAttackTime (1.2f);
    juce::dsp::AudioBlock<float> referenceBlock (reference);
    wide.process (juce::dsp::ProcessContextReplacing<float> (referenceBlock));

    run (longBlock);

    // The side chain must keep its prepared size and not grow to fit the long block.
    EXPECT_EQ (compressor.sidechainBuffer.getNumSamples(), 512);

    // Equality is exact: the gain state has to run on through the long block without a jump. Both
    // channels carry the same signal, so one is enough to compare, and ASSERT stops at the first
    // mismatch.
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ (longBlock.getSample (1, i), reference.getSample (1, i)) << i;
}

TEST_F (CompressorFixture, GainsFromTheBandSplitCountOnlyOnceProcessTakesThem)
{
    // The fast path computes the gains inside the band split; the gain computer must not move on
    // until process() takes them, since in a block in which the compressor does not run it must
    // keep its state and its meter reading.
    const juce::dsp::ProcessSpec spec { rate, 512, 2 };
    LinkwitzRileyCrossover crossover;
    crossover.prepare (spec);
    crossover.setCutoffFrequency (120.0f);

    juce::AudioBuffer<float> input (2, 512), low (2, 512), high (2, 512), expected;

    for (int i = 0; i < 512; ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i, 0.8f * std::sin ((float) i * 0.01f));

    // Produces both bands and the gains in one pass. The expectations after it show that the gains
    // are merely held ready: neither state nor meter has moved.
    compressor.splitComputingGains (crossover, input, low, high);
    EXPECT_EQ (compressor.gainReductionComputer.state, 0.0f);
    EXPECT_EQ (compressor.gainReductionComputer.maxGainReduction.load(), 0.0f);

    // Not taken: the next split starts from the same state, and its gains are the ones process()
    // would compute itself.
    compressor.splitComputingGains (crossover, input, low, high);
    // Copied after the second split and before run() changes the low band. The crossover's filters
    // did move on in the first split, so the band from that split would not match.
    expected.makeCopyOf (low);
    run (low);

    SimpleCompressor plain;
    plain.prepare (spec);
    plain.gainReductionComputer.setThreshold (-30.0f);
    plain.gainReductionComputer.setRatio (4.0f);
    plain.gainReductionComputer.setAttackTime (1.2f);
    juce::dsp::AudioBlock<float> expectedBlock (expected);
    // This compressor is given a finished low band and no split, so it must compute the gains
    // itself, from the same starting state.
    plain.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));

    EXPECT_LT (compressor.gainReductionComputer.maxGainReduction.load(), -3.0f);
    // The two routes may round differently, so state and samples are compared within small
    // tolerances and not for equality.
    EXPECT_NEAR (compressor.gainReductionComputer.state, plain.gainReductionComputer.state, 1.0e-4f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (low.getSample (channel, i), expected.getSample (channel, i), 1.0e-6f) << i;
}

//==============================================================================
struct ReleaseFixture : ::testing::Test
{
    KestruneAudioProcessor processor;
    TestRig::ScriptedPlayHead playHead;
    // A reference into the processor above, which must therefore be declared first.
    SimpleCompressor& compressor = processor.compressor;

    // Prepares just the gain computer, which is enough here, as no audio is processed in these
    // tests.
    void SetUp() override { compressor.gainReductionComputer.prepare (rate); }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // The host interface takes values from 0 to 1, so the plain value is converted first. For
        // a choice parameter the plain value is the item's index.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void update (juce::AudioPlayHead* head)
    {
        // The head may be null, as it is when a host offers none. The note length is passed in as
        // the processor's own parameter.
        compressor.updateReleaseTime (head, ProcessorInspector::releaseSync (processor));
    }

    // In seconds, although setReleaseTime takes milliseconds: 333 there reads as 0.333 here.
    float releaseSeconds() const { return compressor.gainReductionComputer.releaseTime; }
};

TEST_F (ReleaseFixture, SyncFollowsTheHostTempoInSixteenths)
{
    struct Case
    {
        float choiceIndex;
        double bpm;
        float expectedSeconds;
    };

    // A sixteenth lasts 15 / bpm seconds and the item's label is the number of sixteenths. "4" at
    // 97.5 bpm gives 4 * 15 / 97.5 = 60 / 97.5 s, and "0.5" at 120 bpm gives 0.0625 s.
    const Case cases[] = {
        { 0.0f, 120.0, 0.0625f }, // "0.5": a thirty-second note
        { 1.0f, 120.0, 0.125f },
        { 3.0f, 120.0, 0.5f }, // "4": a quarter note
        { 5.0f, 120.0, 2.0f }, // "16": a whole note
        { 2.0f, 90.0, 1.0f / 3.0f },
        { 3.0f, 97.5, 60.0f / 97.5f },
    };

    set ("sync", 1.0f);

    for (const auto& c : cases)
    {
        set ("releaseSync", c.choiceIndex);
        playHead.bpm = c.bpm;
        update (&playHead);
        EXPECT_NEAR (releaseSeconds(), c.expectedSeconds, 1.0e-6f) << c.bpm << " bpm, item " << c.choiceIndex;
        // The host's tempo also becomes the working tempo.
        EXPECT_EQ (compressor.tempoBpm.load(), (float) c.bpm);
    }
}

TEST_F (ReleaseFixture, SyncWithoutAUsableHostTempoKeepsTheRelease)
{
    set ("sync", 1.0f);
    // A value that none of the tempo cases would give, so a recalculated release would show.
    compressor.gainReductionComputer.setReleaseTime (333.0f);
    const auto alphaBefore = compressor.gainReductionComputer.alphaRelease;

    TestRig::ScriptedPlayHead noPosition;
    noPosition.hasPosition = false;
    TestRig::ScriptedPlayHead noTempo;

    struct Case
    {
        const char* name;
        juce::AudioPlayHead* head;
        juce::Optional<double> bpm;
    };

    // The last entry is finite as a double but too large for a float, so testing the double for
    // infinity alone would let it through.
    const Case cases[] = {
        { "no play head", nullptr, {} },
        { "no position", &noPosition, {} },
        { "no tempo", &noTempo, {} },
        { "zero", &playHead, 0.0 },
        { "negative", &playHead, -120.0 },
        { "NaN", &playHead, std::numeric_limits<double>::quiet_NaN() },
        { "infinite", &playHead, std::numeric_limits<double>::infinity() },
        { "beyond float", &playHead, 1.0e300 },
    };

    for (const auto& c : cases)
    {
        playHead.bpm = c.bpm;
        update (c.head);
        // Compared exactly, together with the coefficient: the release must be left untouched, not
        // set again to nearly the same value. The working tempo likewise stays at its initial 120.
        EXPECT_EQ (releaseSeconds(), 0.333f) << c.name;
        EXPECT_EQ (compressor.gainReductionComputer.alphaRelease, alphaBefore) << c.name;
        EXPECT_EQ (compressor.tempoBpm.load(), 120.0f) << c.name;
    }
}

TEST_F (ReleaseFixture, SyncTakesPrecedenceOverManual)
{
    set ("sync", 1.0f);
    set ("manual", 1.0f);
    set ("releaseSync", 3.0f);
    // The two tempos tell the sources apart: a quarter note lasts 0.5 s at the host's 120 bpm, but
    // 1 s at the working tempo of 60.
    compressor.tempoBpm = 60.0f;
    playHead.bpm = 120.0;
    update (&playHead);
    EXPECT_NEAR (releaseSeconds(), 0.5f, 1.0e-6f);

    compressor.gainReductionComputer.setReleaseTime (333.0f);
    // With sync on and the host's tempo gone, the manual setting must not step in. It would give
    // 0.5 s from the working tempo of 120 that the first update stored.
    playHead.bpm = {};
    update (&playHead);
    EXPECT_EQ (releaseSeconds(), 0.333f);
}

TEST_F (ReleaseFixture, ManualUsesTheWorkingTempoAndReplacesOneOrLessBy120)
{
    struct Case
    {
        float tempo, expectedTempo, expectedSeconds;
    };

    // The release is 2 * 15 / tempo seconds, so 90 bpm gives 1/3 s. A tempo of exactly 1 is still
    // replaced.
    const Case cases[] = {
        { 0.0f, 120.0f, 0.25f },
        { 1.0f, 120.0f, 0.25f },
        { -5.0f, 120.0f, 0.25f },
        { 90.0f, 90.0f, 1.0f / 3.0f },
        { 240.0f, 240.0f, 0.125f },
    };

    set ("manual", 1.0f);
    set ("releaseSync", 2.0f); // "2": an eighth note

    for (const auto& c : cases)
    {
        compressor.tempoBpm = c.tempo;
        // Manual mode needs no play head.
        update (nullptr);
        // The replacement is written back to the working tempo and not just used for this
        // calculation.
        EXPECT_EQ (compressor.tempoBpm.load(), c.expectedTempo) << c.tempo;
        EXPECT_NEAR (releaseSeconds(), c.expectedSeconds, 1.0e-6f) << c.tempo;
        EXPECT_NEAR (compressor.releaseMs, c.expectedSeconds * 1000.0f, 1.0e-3f) << c.tempo;
    }
}

TEST_F (ReleaseFixture, ReleaseSwitchGivesFixedTimesAndLeavesTheTempoReleaseAlone)
{
    set ("manual", 1.0f);
    set ("releaseSync", 3.0f);
    compressor.tempoBpm = 100.0f;
    update (nullptr);
    // An ASSERT, because the end of the test relies on these 600 ms being in place: 4 * 15 / 100 =
    // 0.6 s.
    ASSERT_NEAR (compressor.releaseMs, 600.0f, 1.0e-3f);

    set ("manual", 0.0f);
    set ("Release", 1.0f);
    // Differs from the working tempo, so a host tempo taken over by mistake would show in the last
    // expectation.
    playHead.bpm = 140.0;
    update (&playHead);
    EXPECT_NEAR (releaseSeconds(), 0.08f, 1.0e-7f);

    set ("Release", 0.0f);
    update (&playHead);
    EXPECT_NEAR (releaseSeconds(), 0.5f, 1.0e-7f);
    // The tempo-based release keeps its 600 ms while the gain computer runs at 500 ms; the two
    // values are separate.
    EXPECT_NEAR (compressor.releaseMs, 600.0f, 1.0e-3f);
    EXPECT_EQ (compressor.tempoBpm.load(), 100.0f);
}

//==============================================================================
struct BpmFieldFixture : ::testing::Test
    , juce::AudioProcessorParameter::Listener
{
    KestruneAudioProcessor processor;
    juce::TextEditor field;
    // The values arrive normalised to 0 to 1, not in bpm.
    std::vector<float> notifications;
    std::vector<bool> gestures; // true: begun, false: ended

    void SetUp() override { processor.compressor.bpmParam->addListener (this); }
    // The listener is taken off before the fixture is destroyed, so the parameter is not left with
    // a pointer to a dead object.
    void TearDown() override { processor.compressor.bpmParam->removeListener (this); }

    void parameterValueChanged (int, float newValue) override { notifications.push_back (newValue); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    void setSync (bool on) { processor.compressor.syncParam->setValueNotifyingHost (on ? 1.0f : 0.0f); }
};

TEST_F (BpmFieldFixture, SyncShowsTheWorkingTempoReadOnly)
{
    setSync (true);
    processor.compressor.updateBpmField (field);

    EXPECT_EQ (field.getText(), "120");
    EXPECT_TRUE (field.isReadOnly());
    EXPECT_EQ (field.getJustificationType().getFlags(), juce::Justification::centred);
    // Showing the tempo must not write it back to the parameter, or the host would see a change
    // nobody made.
    EXPECT_TRUE (notifications.empty());

    processor.compressor.tempoBpm = 97.5f;
    processor.compressor.updateBpmField (field);
    EXPECT_EQ (field.getText(), "97.5");
}

TEST_F (BpmFieldFixture, TypedTempoIsWrittenToBpmOnceInsideAGesture)
{
    setSync (false);
    // Starts from read-only, as sync leaves the field, so the test shows that the update makes it
    // editable again.
    field.setReadOnly (true);
    field.setText ("90", false);

    // The text is set without a change message, so the update has to notice it by reading the
    // field. The repeated calls stand for later ticks with nothing new.
    for (int tick = 0; tick < 3; ++tick)
        processor.compressor.updateBpmField (field);

    EXPECT_FALSE (field.isReadOnly());
    EXPECT_EQ (field.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_EQ (processor.compressor.tempoBpm.load(), 90.0f);
    EXPECT_EQ (processor.compressor.bpmParam->get(), 90.0f);

    // Written once, when the text changed, between the gesture's begin and end; idle ticks
    // after it tell the host nothing.
    ASSERT_EQ (notifications.size(), 1u);
    // The parameter runs from 1 to 250 bpm, so 90 is (90 - 1) / 249, about 0.357.
    EXPECT_EQ (notifications.front(), (90.0f - 1.0f) / 249.0f);
    EXPECT_EQ (gestures, (std::vector<bool> { true, false }));

    // A field that shows the parameter's own value writes nothing either.
    notifications.clear();
    processor.compressor.bpmParam->setValueNotifyingHost (processor.compressor.bpmParam->convertTo0to1 (140.0f));
    // Setting the parameter directly has just notified the listener, so that entry is dropped
    // before the field is tried.
    notifications.clear();
    field.setText ("140", false);
    processor.compressor.updateBpmField (field);
    EXPECT_EQ (processor.compressor.tempoBpm.load(), 140.0f);
    EXPECT_TRUE (notifications.empty());
}

TEST_F (BpmFieldFixture, TextOutsideTheRangeKeepsParameterAndNotificationInRange)
{
    struct Case
    {
        const char* text;
        float tempo, parameterBpm, notified;
    };

    // The working tempo takes the number as typed, while the parameter holds it to 1 to 250: 999
    // stays 999 in one and becomes 250 in the other. The order matters: "1" straight after ""
    // would find the parameter already at 1 and notify nothing, so 999 stands between them.
    const Case cases[] = {
        { "", 0.0f, 1.0f, 0.0f }, // unparsable reads as 0
        { "999", 999.0f, 250.0f, 1.0f },
        { "1", 1.0f, 1.0f, 0.0f },
    };

    setSync (false);

    for (const auto& c : cases)
    {
        notifications.clear();
        field.setText (c.text, false);
        processor.compressor.updateBpmField (field);
        EXPECT_EQ (processor.compressor.tempoBpm.load(), c.tempo) << c.text;
        EXPECT_EQ (processor.compressor.bpmParam->get(), c.parameterBpm) << c.text;
        // An ASSERT, since front() on an empty vector would be undefined.
        ASSERT_EQ (notifications.size(), 1u) << c.text;
        EXPECT_EQ (notifications.front(), c.notified) << c.text;
    }
}
} // namespace
