/*
  Input that is no audio: NaN, the infinities and finite samples so large that they would
  overflow inside the chain. None of them may reach the output or the meters, and none may leave
  a trace in any state: from the next block on the processor sounds as a fresh one does. On both
  paths, mono and stereo, and on every instruction set.
*/
#include "InstructionSets.h"
#include "ProcessorTestRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct BadValue
{
    const char* name;
    float value;
};

const BadValue badValues[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
    { "1e30", 1.0e30f },
    { "FLT_MAX", std::numeric_limits<float>::max() },
};

struct Setup
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    bool reduces;
};

const Setup setups[] = {
    { "defaults", {}, false },
    { "compressor reducing", { { "threshold", 80.0f }, { "drive", 50.0f } }, true },
};

struct Instance
{
    TestRig::Rig rig;

    Instance (int channels, bool scalarReference, const Setup& setup)
        : rig (sampleRate, blockSize, channels)
    {
        rig.processor.setScalarReference (scalarReference);
        rig.processor.prepareToPlay (sampleRate, blockSize);

        for (const auto& [id, value] : setup.settings)
            rig.set (id, value);
    }

    float reductionDb() const { return rig.processor.compressor.gainReductionComputer.maxGainReduction.load(); }

    /** True when both meter snapshots that wait (if any) hold only finite samples. */
    bool meterSnapshotsFinite()
    {
        auto finite = true;

        for (auto* fifo : { &rig.processor.inputFifo, &rig.processor.outputFifo })
            if (fifo->pull (snapshot))
                finite = finite && TestRig::allFiniteAndNormal (snapshot);

        return finite;
    }

    juce::AudioBuffer<float> snapshot;
};

/** Clean audio, a block holding the bad value (one sample or all of them), then one and a
    quarter seconds of clean audio beside a fresh instance fed the same. */
void checkRecovery (int channels, bool scalarReference)
{
    constexpr double warmUpSeconds = 0.25, recoverySeconds = 1.0, comparedSeconds = 0.25;
    constexpr float tolerance = 1.0e-3f;

    for (const auto& setup : setups)
    {
        for (const auto& bad : badValues)
        {
            for (const auto wholeBlock : { false, true })
            {
                SCOPED_TRACE (testing::Message() << setup.name << ", " << bad.name << (wholeBlock ? " as a whole block" : " as one sample")
                                                 << ", " << channels << " channels, " << (scalarReference ? "scalar" : "fast") << " path");

                Instance damaged (channels, scalarReference, setup);
                TestRig::Sine sine { 60.0, sampleRate, 0.5f };
                damaged.rig.runSine (sine, (int) (warmUpSeconds * sampleRate / blockSize));
                damaged.meterSnapshotsFinite(); // takes what waits, so the next snapshots are the bad block's

                if (setup.reduces)
                    ASSERT_LT (damaged.reductionDb(), -6.0f);
                else
                    ASSERT_EQ (damaged.reductionDb(), 0.0f);

                auto block = damaged.rig.makeBlock();
                sine.fill (block);

                if (wholeBlock)
                    for (int channel = 0; channel < channels; ++channel)
                        juce::FloatVectorOperations::fill (block.getWritePointer (channel), bad.value, blockSize);
                else
                    block.setSample (channels - 1, blockSize / 3, bad.value);

                damaged.rig.process (block);
                EXPECT_TRUE (TestRig::allFiniteAndNormal (block)) << "the block with the bad input";
                EXPECT_TRUE (damaged.meterSnapshotsFinite());
                EXPECT_TRUE (std::isfinite (damaged.reductionDb()));

                Instance fresh (channels, scalarReference, setup);
                auto freshBlock = fresh.rig.makeBlock();
                auto allFinite = true;
                auto worst = 0.0f;
                const auto recoveryBlocks = (int) (recoverySeconds * sampleRate / blockSize);
                const auto comparedBlocks = (int) (comparedSeconds * sampleRate / blockSize);

                for (int index = 0; index < recoveryBlocks + comparedBlocks; ++index)
                {
                    sine.fill (block);
                    freshBlock.makeCopyOf (block);
                    damaged.rig.process (block);
                    fresh.rig.process (freshBlock);
                    allFinite = allFinite && TestRig::allFiniteAndNormal (block);

                    if (index >= recoveryBlocks)
                        for (int channel = 0; channel < channels; ++channel)
                            for (int i = 0; i < blockSize; ++i)
                                worst = std::max (worst, std::abs (block.getSample (channel, i) - freshBlock.getSample (channel, i)));
                }

                EXPECT_TRUE (allFinite) << "after the bad block";
                EXPECT_LE (worst, tolerance) << "one second after the bad block, against a fresh instance";
                EXPECT_NEAR (damaged.reductionDb(), fresh.reductionDb(), 1.0e-3f);
            }
        }
    }
}

TEST (UnusableInput, HostBypassPassesTheBlockLessWhatIsNoAudio)
{
    for (auto channels : { 1, 2 })
    {
        TestRig::Rig rig (sampleRate, blockSize, channels);
        TestRig::Sine sine { 60.0, sampleRate, 0.5f };
        auto block = rig.makeBlock();
        sine.fill (block);
        const auto clean = block;

        for (size_t k = 0; k < std::size (badValues); ++k)
            block.setSample ((int) k % channels, 10 + 50 * (int) k, badValues[k].value);

        rig.processor.processBlockBypassed (block, rig.midi);

        for (int channel = 0; channel < channels; ++channel)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // A clean sample passes as it was; a bad one becomes silence.
                const auto changed = block.getSample (channel, i) != clean.getSample (channel, i);
                ASSERT_TRUE (! changed || block.getSample (channel, i) == 0.0f) << channels << " channels, sample " << i;
            }
        }

        EXPECT_TRUE (TestRig::allFiniteAndNormal (block)) << channels << " channels";
    }
}

TEST (UnusableInput, ScalarPathRecoversAfterTheBlock)
{
    for (auto channels : { 1, 2 })
        checkRecovery (channels, true);
}

void checkFastPathRecovery()
{
    for (auto channels : { 1, 2 })
        checkRecovery (channels, false);
}

TEST (UnusableInput, FastPathRecoversAfterTheBlockOnEveryInstructionSet)
{
    TestRig::onEveryInstructionSet (checkFastPathRecovery);
}
} // namespace
