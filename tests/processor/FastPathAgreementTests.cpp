/*
  The vectorised block chain against its exact scalar arithmetic: long random
  signals through every setting that changes the path, mid-run changes of every parameter the
  chain reads (the host tempo too), 44.1, 48 and 96 kHz, input that is no audio, drive ramps,
  and every block size from 1 to 4096; then the gain computer and the shaper on their own, with
  the inputs that send the vector passes to their special cases, on every instruction set the
  CPU has. The band split on its own is checked in BlockCrossoverTests.
*/
#include "InstructionSets.h"
#include "ProcessorTestRig.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// The rate is the default for signals and variants, which may bring their own. Both processors are
// prepared for the largest block, so no block size in these tests may exceed it.
constexpr double sampleRate = 48000.0;
constexpr int largestBlock = 4096;

/** Within 1e-5 (-100 dB): absolute up to magnitude 1 (0 dBFS), relative above. The band split
    alone lies a few 1e-6 from JUCE's float filters, as those lie from an exact evaluation (see
    BlockCrossoverTests); the rest of the chain adds far less. */
constexpr double tolerance = 1.0e-5;

// Keeps the single largest deviation of a run and where it happened, so that a failure reports one
// sample instead of thousands. Only a larger error replaces the record, so the first of equal ones
// stays, and position stays -1 while no sample has differed.
struct Worst
{
    double error = 0.0;
    long long position = -1;
    float expected = 0.0f, actual = 0.0f;

    void compare (float expectedValue, float actualValue, long long at)
    {
        // NaN on both sides counts as agreement here. Pair::allFinite is what fails a whole-chain
        // run that produces NaN on both paths.
        const auto bothNaN = std::isnan (expectedValue) && std::isnan (actualValue);
        // An expected 0.5 is judged by its plain difference, since the scale stays 1. An expected
        // 4.0 with a difference of 2e-5 gives 5e-6.
        const auto scale = std::max (1.0, std::abs ((double) expectedValue));
        const auto difference = bothNaN ? 0.0 : std::abs ((double) actualValue - (double) expectedValue) / scale;

        if (! (difference <= error)) // NaN against a number counts as the worst
        {
            // NaN is stored as infinity. A stored NaN would make every later comparison fail, so
            // each following sample would overwrite the record, while infinity stays and exceeds
            // the tolerance. Two equal infinities end up here too, as their difference is NaN.
            error = std::isnan (difference) ? std::numeric_limits<double>::infinity() : difference;
            position = at;
            expected = expectedValue;
            actual = actualValue;
        }
    }
};

std::ostream& operator<< (std::ostream& stream, const Worst& worst)
{
    return stream << "worst error " << worst.error << " at sample " << worst.position << ": expected " << worst.expected
                  << ", got " << worst.actual;
}

/** Bass-heavy test material in segments: silence, low sines, noise and square waves, at levels
    from -60 dBFS to 0 dBFS and now and then above it. */
class RandomSignal
{
public:
    // The same seed and rate give the same signal. No segment is drawn yet: remaining starts at 0,
    // so the first sample filled starts one.
    explicit RandomSignal (unsigned seed, double rate = sampleRate)
        : random (seed)
        , signalRate (rate)
    {
    }

    // Overwrites every sample of the buffer. Segment, phase and random state carry over between
    // calls, so the signal does not depend on how it is cut into blocks.
    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The sample that starts a segment is not counted in remaining, so a drawn length of
            // 50 gives 51 samples.
            if (remaining-- <= 0)
                startSegment();

            // The phase is kept across segments. A new frequency therefore changes the slope of
            // the tone and not its position.
            phase += increment;
            const auto tone = std::sin (phase);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto channelLevel = level * (channel == 0 ? 1.0f : balance);
                float value = 0.0f;

                switch (kind)
                {
                    case 0:
                        value = 0.0f;
                        break;
                    case 1:
                        value = (float) tone;
                        break;
                    case 2:
                        // Noise is drawn per channel, so left and right are independent. The sine
                        // and the square wave differ between channels only in level.
                        value = uniform (random);
                        break;
                    default:
                        value = tone >= 0.0 ? 1.0f : -1.0f;
                        break;
                }

                buffer.setSample (channel, i, channelLevel * value);
            }
        }
    }

private:
    void startSegment()
    {
        // Must match the switch in fill, where kind 3 is the square wave under default.
        constexpr int kinds = 4;
        constexpr float hotLevel = 1.5f; // above 0 dBFS
        constexpr double lowestHz = 20.0, highestHz = 400.0;

        remaining = std::uniform_int_distribution<int> (50, 30000) (random);
        kind = std::uniform_int_distribution<int> (0, kinds - 1) (random);
        const auto levelDb = std::uniform_real_distribution<float> (-60.0f, 0.0f) (random);
        // One segment in ten on average is hot. The level in dB was drawn before this choice, so
        // both outcomes are scaled by the same balance and differ in level alone.
        level = std::bernoulli_distribution (0.1) (random) ? hotLevel : juce::Decibels::decibelsToGain (levelDb);
        balance = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
        const auto frequency = std::uniform_real_distribution<double> (lowestHz, highestHz) (random);
        // Radians per sample: 20 Hz at 48 kHz gives about 0.002618. Using the signal's own rate
        // keeps the frequency range in Hz the same at 44.1 and 96 kHz.
        increment = juce::MathConstants<double>::twoPi * frequency / signalRate;
    }

    std::mt19937 random;
    double signalRate;
    std::uniform_real_distribution<float> uniform { -1.0f, 1.0f };
    int remaining = 0, kind = 0;
    float level = 0.0f, balance = 1.0f;
    double phase = 0.0, increment = 0.0;
};

// A parameter ID with a plain value as Rig::set takes it, unlike the normalised 0 to 1 of the
// automated parameters.
struct Setting
{
    const char* id;
    float value;
};

// One row of the table below. The rows are filled by position, so the order of these fields is
// fixed by the table, and a new field with a default belongs at the end.
struct Variant
{
    const char* name;
    std::vector<Setting> settings;
    int channels = 2;
    bool automateDrive = false;            // a new drive every few blocks: the ramp runs often
    std::vector<const char*> automated {}; // every few blocks one of these takes a random value
    double rate = sampleRate;
    bool hostTempoChanges = false; // a play head whose tempo changes every few blocks
    bool unusableInput = false;    // now and then a block with NaN, an infinity or a huge sample
};

/** Samples that are no audio; the processor silences them on both paths alike. */
const float unusableSamples[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1.0e30f, std::numeric_limits<float>::max() };

/** The same processor twice, one on the scalar reference, fed the same blocks. */
struct Pair
{
    TestRig::Rig fast, reference;

    // Rate, block size and channel count are the same for both rigs. The switch to the scalar path
    // is the one difference between them, so any deviation in the output comes from the vectorised
    // path.
    explicit Pair (int channels, double rate = sampleRate)
        : fast (rate, largestBlock, channels)
        , reference (rate, largestBlock, channels)
    {
        reference.processor.setScalarReference (true);
    }

    // Every change has to reach both rigs before the same block. A change given to one alone would
    // show up as a false difference.
    void set (const char* id, float value)
    {
        fast.set (id, value);
        reference.set (id, value);
    }

    // Takes 0 to 1 whatever the parameter's range, so runVariant can automate any ID without
    // knowing its limits.
    void setNormalised (const char* id, float value)
    {
        for (auto* rig : { &fast, &reference })
            rig->processor.apvts.getParameter (id)->setValueNotifyingHost (value);
    }

    // The processors keep the bare pointer and do not own the play head, so it has to live until
    // the last block has been processed.
    void setPlayHead (juce::AudioPlayHead* playHead)
    {
        fast.processor.setPlayHead (playHead);
        reference.processor.setPlayHead (playHead);
    }

    /** Processes the block through both and folds the differences into worst. */
    void process (const juce::AudioBuffer<float>& input, Worst& worst, long long& position)
    {
        // Processing works in place, so each rig gets its own copy and the caller's input stays as
        // it was.
        fastBlock.makeCopyOf (input);
        referenceBlock.makeCopyOf (input);
        fast.process (fastBlock);
        reference.process (referenceBlock);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                worst.compare (referenceBlock.getSample (channel, i), fastBlock.getSample (channel, i), position + i);
                // Once false it stays false for the run. This is checked apart from the worst
                // error because compare accepts NaN on both sides.
                allFinite = allFinite && std::isfinite (referenceBlock.getSample (channel, i)) && std::isfinite (fastBlock.getSample (channel, i));
            }
        }

        // Moves on after all channels are compared, so both channels of a frame report the same
        // sample position.
        position += input.getNumSamples();
    }

    // Reads the gain reduction that the compressor publishes for the meter. It is compared as well
    // as the audio, because the meter value could drift without changing a sample.
    float reduction (TestRig::Rig& rig) const { return rig.processor.compressor.gainReductionComputer.maxGainReduction.load(); }

    juce::AudioBuffer<float> fastBlock, referenceBlock;
    bool allFinite = true;
};

// Built once on the first call and returned by reference, so iterators and references into it stay
// valid between calls.
const std::vector<Variant>& variants()
{
    // After name and settings come channels, automateDrive, automated, rate, hostTempoChanges and
    // unusableInput. LongRandomSignalsInEverySetting counts its seed up row by row, so a row
    // inserted in the middle gives all later rows another signal. EveryBlockSizeFrom1To4096 finds
    // two rows by their exact names.
    static const std::vector<Variant> all {
        { "default", {} },
        { "default mono", {}, 1 },
        { "overdrive, fast attack, soft knee",
          { { "masterInput", 3.0f }, { "threshold", 60.0f }, { "drive", 60.0f }, { "od", 1.0f }, { "masterOutput", -3.0f } } },
        { "soft clip, slow attack, hard knee, slow release",
          { { "threshold", 80.0f }, { "drive", 60.0f }, { "od", 0.0f }, { "Attack", 0.0f }, { "Release", 0.0f } } },
        { "soft clip at full drive, synced release, manual make-up",
          { { "threshold", 100.0f }, { "drive", 100.0f }, { "od", 0.0f }, { "sync", 1.0f }, { "releaseSync", 0.0f }, { "makeup", 0.0f }, { "lowEndMakeup", 12.0f }, { "lowPassComp", 40.0f } } },
        { "overdrive mono, drive automated", { { "threshold", 50.0f }, { "od", 1.0f } }, 1, true },
        { "soft clip, drive automated", { { "threshold", 50.0f }, { "od", 0.0f }, { "lowPassComp", 250.0f } }, 2, true },
        { "overdrive, drive automated, solo", { { "threshold", 70.0f }, { "solo", 1.0f } }, 2, true },
        { "compressor bypassed", { { "compBypass", 1.0f }, { "drive", 40.0f }, { "od", 0.0f } } },
        { "shaper bypassed", { { "distortionBypass", 1.0f }, { "threshold", 60.0f } } },
        { "bypassed", { { "bypass", 1.0f }, { "masterInput", -6.0f } } },
        { "compressor settings changing", { { "threshold", 60.0f }, { "drive", 30.0f } }, 2, false, { "threshold", "Attack", "Release", "lowPassComp", "compBypass", "makeup", "lowEndMakeup", "ratio" } },
        { "bypass, solo and shaper curve changing, mono", { { "threshold", 70.0f }, { "drive", 50.0f } }, 1, false, { "bypass", "solo", "od", "makeup", "lowEndMakeup", "masterInput", "masterOutput", "distortionBypass" } },
        { "release synced to a changing host tempo, then manual", { { "threshold", 80.0f }, { "sync", 1.0f } }, 2, false, { "sync", "manual", "releaseSync", "Release" }, sampleRate, true },
        { "soft clip mono", { { "threshold", 60.0f }, { "drive", 70.0f }, { "od", 0.0f } }, 1 },
        { "overdrive at 44.1 kHz, settings changing", { { "threshold", 60.0f }, { "od", 1.0f } }, 2, true, { "threshold", "Attack", "lowPassComp", "solo" }, 44100.0 },
        { "soft clip at 96 kHz, settings changing", { { "threshold", 90.0f }, { "od", 0.0f } }, 2, true, { "Release", "lowPassComp", "compBypass", "bypass" }, 96000.0 },
        { "soft clip mono at 96 kHz", { { "threshold", 50.0f }, { "drive", 40.0f }, { "od", 0.0f } }, 1, false, {}, 96000.0 },
        { "unusable input now and then", { { "threshold", 70.0f }, { "drive", 40.0f } }, 2, true, {}, sampleRate, false, true },
        { "unusable input now and then, mono soft clip", { { "threshold", 70.0f }, { "drive", 60.0f }, { "od", 0.0f } }, 1, false, { "bypass", "compBypass" }, sampleRate, false, true },
    };

    return all;
}

/** Runs the variant over blockSizes (cycling) for totalSamples; returns the worst difference. */
Worst runVariant (const Variant& variant, const std::vector<int>& blockSizes, long long totalSamples, unsigned seed)
{
    // A fresh pair for each run, so no filter, ramp or gain state comes over from the variant
    // before.
    Pair pair (variant.channels, variant.rate);

    for (const auto& setting : variant.settings)
        pair.set (setting.id, setting.value);

    // Attached only for variants with a changing tempo. The others run with no play head set here.
    TestRig::ScriptedPlayHead playHead;
    playHead.bpm = 120.0;

    if (variant.hostTempoChanges)
        pair.setPlayHead (&playHead);

    // Signal, drive automation and the other changes each have an engine of their own, seeded for
    // example with 21, 22 and 23. A draw added to one leaves the other two sequences alone.
    RandomSignal signal (seed, variant.rate);
    std::mt19937 random (seed + 1);
    std::mt19937 changes (seed + 2); // its own stream, so the drive automation stays as it was
    auto blocksUntilChange = 0;
    juce::AudioBuffer<float> input (variant.channels, largestBlock);
    Worst worst;
    long long position = 0;
    size_t next = 0;
    auto blocksUntilNewDrive = 0;
    auto reductionsDiffer = false;

    // Works in whole blocks, so the run may go past totalSamples by part of the last one.
    while (position < totalSamples)
    {
        const auto blockSize = blockSizes[next++ % blockSizes.size()];
        // The last argument lets smaller blocks reuse the memory allocated for the largest. The
        // old samples are not kept, which is fine because fill writes all of them.
        input.setSize (variant.channels, blockSize, false, false, true);
        signal.fill (input);

        if (variant.automateDrive && blocksUntilNewDrive-- <= 0)
        {
            pair.set ("drive", std::uniform_real_distribution<float> (0.0f, 100.0f) (random));
            // A drawn 0 means a change at the very next block and 8 means eight blocks without
            // one, so a new drive arrives every 1 to 9 blocks.
            blocksUntilNewDrive = std::uniform_int_distribution<int> (0, 8) (random);
        }

        // Automated parameters, tempo and unusable input share this countdown. It starts at 0, so
        // the first block already has a change, and the next follows after 1 to 13 blocks.
        if ((! variant.automated.empty() || variant.hostTempoChanges || variant.unusableInput) && blocksUntilChange-- <= 0)
        {
            blocksUntilChange = std::uniform_int_distribution<int> (0, 12) (changes);

            if (! variant.automated.empty())
            {
                // One parameter moves at a time, and the others keep their last random values, so
                // the combinations drift over the run.
                const auto which = std::uniform_int_distribution<size_t> (0, variant.automated.size() - 1) (changes);
                pair.setNormalised (variant.automated[which], std::uniform_real_distribution<float> (0.0f, 1.0f) (changes));
            }

            if (variant.hostTempoChanges)
                playHead.bpm = std::uniform_real_distribution<double> (40.0, 240.0) (changes);

            // This has to come after signal.fill, which would overwrite the bad samples.
            if (variant.unusableInput)
            {
                const auto value = unusableSamples[std::uniform_int_distribution<size_t> (0, std::size (unusableSamples) - 1) (changes)];

                // About three times in ten the value fills the whole block in all channels.
                // Otherwise it is one sample at a random place in one channel, with normal signal
                // around it.
                if (std::bernoulli_distribution (0.3) (changes))
                    for (int channel = 0; channel < variant.channels; ++channel)
                        juce::FloatVectorOperations::fill (input.getWritePointer (channel), value, blockSize);
                else
                    input.setSample (std::uniform_int_distribution<int> (0, variant.channels - 1) (changes),
                                     std::uniform_int_distribution<int> (0, blockSize - 1) (changes), value);
            }
        }

        pair.process (input, worst, position);

        // The gain reduction shown by the meter, in dB.
        constexpr float reductionToleranceDb = 1.0e-4f;
        // Compared after every block and latched, since the next block brings a new meter value
        // and a difference in the middle of a run would be lost.
        reductionsDiffer = reductionsDiffer || std::abs (pair.reduction (pair.fast) - pair.reduction (pair.reference)) > reductionToleranceDb;
    }

    EXPECT_FALSE (reductionsDiffer) << variant.name;
    EXPECT_TRUE (pair.allFinite) << variant.name;
    return worst;
}

// Twenty seconds are 960000 samples at 48 kHz and 1920000 at 96 kHz, so every variant runs equally
// long in time.
TEST (FastPathAgreement, LongRandomSignalsInEverySetting)
{
    constexpr long long seconds = 20;
    // One cycle is 8034 samples. Sizes such as 1, 7, 17 and 33 do not fill whole vectors, and
    // putting them between large blocks checks the state handed from one block to the next.
    const std::vector<int> blockSizes { 512, 64, 1, 4096, 33, 256, 17, 1000, 2048, 7 };
    auto seed = 1u;

    for (const auto& variant : variants())
    {
        const auto worst = runVariant (variant, blockSizes, seconds * (long long) variant.rate, seed++);
        EXPECT_LE (worst.error, tolerance) << variant.name << ": " << worst;
    }
}

TEST (FastPathAgreement, EveryBlockSizeFrom1To4096)
{
    std::vector<int> blockSizes;

    for (int size = 1; size <= largestBlock; ++size)
        blockSizes.push_back (size);

    // The sum 1 + 2 + ... + 4096 = 8390656. The loop in runVariant therefore ends exactly after
    // the largest block, with each size used once.
    const auto everySizeOnce = (long long) largestBlock * (largestBlock + 1) / 2;

    // These must match names in variants() to the letter, because the search result is used
    // directly. Whoever renames a row there has to change it here.
    for (const auto* name : { "soft clip, drive automated", "overdrive mono, drive automated" })
    {
        const auto& variant = *std::find_if (variants().begin(), variants().end(),
                                             [name] (const Variant& v)
                                             { return juce::String (v.name) == name; });
        const auto worst = runVariant (variant, blockSizes, everySizeOnce, 7u);
        EXPECT_LE (worst.error, tolerance) << variant.name << ": " << worst;
    }
}

// Feeds the same levels to the vectorised and the scalar gain computer. It takes no arguments, so
// onEveryInstructionSet can repeat it for each target with the same fixed seed.
void checkGainComputerAtItsEdges()
{
    struct Case
    {
        const char* name;
        float thresholdDb, kneeDb, attackMs, releaseMs;
    };

    // With the threshold at -30 dB and a knee of 12 dB, the knee runs from -36 to -24 dB. As
    // linear levels these are 0.0158489 and 0.0630957, which is why both are in the list below.
    const Case cases[] = {
        { "hard knee", -30.0f, 0.0f, 20.0f, 500.0f },
        { "soft knee", -30.0f, 12.0f, 1.2f, 80.0f },
        { "threshold 0 dB", 0.0f, 12.0f, 1.2f, 62.5f },
        { "threshold -60 dB", -60.0f, 0.0f, 20.0f, 2000.0f },
    };

    // Levels that reach the special cases: silence, subnormals, the smallest normal, exact powers
    // of ten, 0 dBFS and beyond, and the knee's edges around -30 dB.
    std::vector<float> levels { 0.0f, 1.0e-40f, std::numeric_limits<float>::min(), 1.0e-3f, 0.01f, 0.1f, 1.0f, 10.0f, 1.0e30f,
                                0.0158489f, 0.0316228f, 0.0630957f };
    std::mt19937 random (3);

    while (levels.size() < 20000)
    {
        const auto levelDb = std::uniform_real_distribution<float> (-120.0f, 20.0f) (random);
        // The floor of -200 dB is needed because the default of -100 dB would turn every level
        // between -120 and -100 dB into 0. Exact zeros are mixed in on purpose, about one in
        // twenty.
        levels.push_back (std::bernoulli_distribution (0.05) (random) ? 0.0f : juce::Decibels::decibelsToGain (levelDb, -200.0f));
    }

    for (const auto& c : cases)
    {
        // New computers for each case start without gain reduction, which the check for exact
        // unity at the end relies on.
        GainReductionComputer fast, reference;

        for (auto* computer : { &fast, &reference })
        {
            computer->prepare (sampleRate);
            computer->setThreshold (c.thresholdDb);
            computer->setKnee (c.kneeDb);
            computer->setRatio (4.0f);
            computer->setAttackTime (c.attackMs);
            computer->setReleaseTime (c.releaseMs);
        }

        // The vectorised call works on a copy, so whatever it does with its input, the reference
        // still reads the original levels.
        std::vector<float> scratch (levels), fastGains (levels.size()), referenceGains (levels.size());
        Worst worst;
        // Each call takes a full piece, so the piece must divide the number of levels: 20000 /
        // 1000 = 20 calls.
        constexpr int piece = 1000; // several calls, so the state carries over

        for (int start = 0; start < (int) levels.size(); start += piece)
        {
            fast.computeLinearGainVectorised (scratch.data() + start, fastGains.data() + start, piece);
            reference.computeLinearGain (levels.data() + start, referenceGains.data() + start, piece);
            EXPECT_NEAR (fast.maxGainReduction.load(), reference.maxGainReduction.load(), 1.0e-4f) << c.name;
        }

        for (size_t i = 0; i < levels.size(); ++i)
            worst.compare (referenceGains[i], fastGains[i], (long long) i);

        EXPECT_LE (worst.error, tolerance) << c.name << ": " << worst;
        EXPECT_EQ (fastGains[0], 1.0f) << c.name; // silence without reduction: exactly unity
    }
}

// Runs the shaper without the rest of the chain, for both curves in mono and stereo. The drive
// target is set directly in dB, with no parameters involved.
void checkShaperWithRampsAndSamplesBeyondTheVectorSine()
{
    // 5000 driven by 24 dB is beyond the vector sine's range: that stretch takes the scalar curve.
    const float specialSamples[] = { 0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 100.0f, 5000.0f, -5000.0f, 1.0e-30f };
    std::mt19937 random (5);

    for (auto mode : { Distortion::softClipMode, Distortion::overdriveMode })
    {
        for (auto numChannels : { 1, 2 })
        {
            Distortion fast, reference;
            reference.setScalarReference (true);

            for (auto* distortion : { &fast, &reference })
            {
                distortion->prepare (sampleRate);
                distortion->mode = mode;
            }

            Worst worst;
            long long position = 0;

            for (int block = 0; block < 200; ++block)
            {
                // A full ramp lasts 960 steps, which is 480 samples in mono and 240 in stereo.
                // With 1 to 700 samples a block, ramps end inside some blocks and run on across
                // others.
                const auto blockSize = std::uniform_int_distribution<int> (1, 700) (random);
                juce::AudioBuffer<float> fastBlock (numChannels, blockSize);

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        fastBlock.setSample (channel, i, std::uniform_real_distribution<float> (-1.0f, 1.0f) (random));

                // Blocks 3, 10, 17, 24 and so on take entries 3, 1, 8, 6 and so on. Since 7 and 9
                // share no factor, all nine entries come up. The index blockSize / 2 is valid even
                // for a block of one sample.
                if (block % 7 == 3)
                    fastBlock.setSample (numChannels - 1, blockSize / 2,
                                         specialSamples[(size_t) block % std::size (specialSamples)]);

                // Copied after the special sample is in place and before either shaper has changed
                // the block.
                juce::AudioBuffer<float> referenceBlock (fastBlock);

                // Block 0 qualifies, so the first block already ramps. Both shapers get the same
                // target before the same block.
                if (block % 5 == 0)
                {
                    const auto drive = std::uniform_real_distribution<float> (0.0f, 24.0f) (random);
                    fast.driveSmoothed.setTargetValue (drive);
                    reference.driveSmoothed.setTargetValue (drive);
                }

                fast.process (fastBlock);
                reference.process (referenceBlock);

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        worst.compare (referenceBlock.getSample (channel, i), fastBlock.getSample (channel, i), position + i);

                position += blockSize;
                // Exact, because both paths must take the same number of ramp steps in every
                // block. One step too many would shift the drive of all later blocks.
                EXPECT_EQ (fast.driveSmoothed.getCurrentValue(), reference.driveSmoothed.getCurrentValue());
            }

            EXPECT_LE (worst.error, tolerance) << "mode " << mode << ", " << numChannels << " channels: " << worst;
        }
    }
}
using TestRig::onEveryInstructionSet;

TEST (FastPathAgreement, GainComputerAtItsEdges)
{
    onEveryInstructionSet (checkGainComputerAtItsEdges);
}

TEST (FastPathAgreement, ShaperWithRampsAndSamplesBeyondTheVectorSine)
{
    onEveryInstructionSet (checkShaperWithRampsAndSamplesBeyondTheVectorSine);
}

// Seed 21 is used for every variant on every instruction set, so a failure on one target can be
// compared with the same signal on another. The runs are 3 seconds long because the whole table is
// repeated per target.
TEST (FastPathAgreement, WholeChainOnEveryInstructionSet)
{
    constexpr long long seconds = 3;
    const std::vector<int> blockSizes { 512, 1, 64, 4096, 17 };

    onEveryInstructionSet ([&]
                           {
        for (const auto& variant : variants())
        {
            const auto worst = runVariant (variant, blockSizes, seconds * (long long) variant.rate, 21u);
            EXPECT_LE (worst.error, tolerance) << variant.name << ": " << worst;
        } });
}
} // namespace
