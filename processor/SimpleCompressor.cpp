/*
  SimpleCompressor's side chain and release derivation (the audio-thread side).
*/
#include "SimpleCompressor.h"

#include "LinkwitzRileyCrossover.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
// The two fixed releases apply only while both "sync" and "manual" are off; otherwise the release
// is derived from a tempo.
constexpr float fastReleaseMs = 80.0f;
constexpr float slowReleaseMs = 500.0f;
constexpr float defaultTempoBpm = 120.0f;
constexpr float millisecondsPerMinute = 60000.0f;
constexpr float quarterNotesPerSixteenth = 0.25f;

// The gains array starts at the piece, not at the block: gains[0] belongs to sample `start`. Every
// channel is multiplied by the same values, so the level ratio between channels is kept.
void applyGains (const juce::dsp::AudioBlock<float>& block, int start, const float* gains, int count) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (channel) + start, gains, count);
}
} // namespace

// The side-chain length set here is the capacity that process() cuts its pieces to and that
// splitComputingGains() checks before it writes gains ahead.
void SimpleCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    gainReductionComputer.prepare (spec.sampleRate);
    sidechainBuffer.setSize (2, (int) spec.maximumBlockSize);
}

void SimpleCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const auto numSamples = numChannels > 0 ? (int) block.getNumSamples() : 0;
    const auto capacity = sidechainBuffer.getNumSamples();

    // Taking the length and zeroing it in one step means gains from the split serve one call at
    // most. If the block length differs, they are dropped and computed afresh below.
    if (const auto computed = std::exchange (splitGainsLength, 0); computed > 0 && computed == numSamples)
    {
        gainReductionComputer.finishVectorPass (splitPass);
        applyGains (block, 0, sidechainBuffer.getReadPointer (1), numSamples);
        return;
    }

    if (numSamples == 0 || capacity == 0)
    {
        gainReductionComputer.computeLinearGain (nullptr, nullptr, 0);
        return;
    }

    auto* level = sidechainBuffer.getWritePointer (0);
    auto* scratch = sidechainBuffer.getWritePointer (1);

    // The side chain holds the prepared block size; a longer block (which the processor never
    // passes) is compressed piece by piece instead of overrunning it.
    for (int start = 0; start < numSamples; start += capacity)
    {
        // With a capacity of 512, a block of 1200 samples runs as pieces of 512, 512 and 176.
        const auto count = juce::jmin (capacity, numSamples - start);

        juce::FloatVectorOperations::abs (level, block.getChannelPointer (0) + start, count);

        for (size_t channel = 1; channel < numChannels; ++channel)
        {
            // The side chain takes the loudest channel per sample: -0.5 and 0.3 give a level of
            // 0.5. Scratch is free again after the last channel, so the gains can overwrite it.
            juce::FloatVectorOperations::abs (scratch, block.getChannelPointer (channel) + start, count);
            juce::FloatVectorOperations::max (level, level, scratch, count);
        }

        if (scalarReference)
            gainReductionComputer.computeLinearGain (level, scratch, count);
        else
            gainReductionComputer.computeLinearGainVectorised (level, scratch, count);

        applyGains (block, start, scratch, count);
    }
}

void SimpleCompressor::splitComputingGains (LinkwitzRileyCrossover& crossover, const juce::AudioBuffer<float>& input,
                                            juce::AudioBuffer<float>& low, juce::AudioBuffer<float>& high) noexcept
{
    // Gains left by a block whose process() never ran must not reach a later block, so they are
    // discarded first.
    splitGainsLength = 0;
    const auto numSamples = input.getNumSamples();

    if (! scalarReference && numSamples > 0 && numSamples <= sidechainBuffer.getNumSamples())
    {
        auto pass = gainReductionComputer.startVectorPass();

        if (crossover.processWithGainComputer (input, low, high, sidechainBuffer.getWritePointer (0),
                                               sidechainBuffer.getWritePointer (1), pass))
        {
            // The pass is only kept here; process() commits it to the gain computer.
            splitPass = pass;
            splitGainsLength = numSamples;
            return;
        }
    }

    // This also runs after processWithGainComputer returns false, so that call must not have
    // advanced the crossover's filters by then.
    crossover.process (input, low, high);
}

void SimpleCompressor::updateReleaseTime (juce::AudioPlayHead* playHead, juce::AudioParameterChoice* releaseSync)
{
    float tempo = 0.0f;

    if (syncParam->get())
    {
        const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
        const auto hostBpm = position.hasValue() ? position->getBpm() : juce::Optional<double>();

        if (! hostBpm.hasValue())
            return;

        // A tempo of 0, below 0, NaN or infinity would make the release infinite or NaN and
        // freeze the gain reduction or poison the output: it counts as no tempo. So does one
        // that a float cannot hold.
        const auto hostTempo = *hostBpm;

        // The condition is negated as a whole because NaN fails every comparison and so returns
        // here too.
        if (! (hostTempo > 0.0 && hostTempo <= (double) std::numeric_limits<float>::max()))
            return;

        tempo = (float) hostTempo;

        // A tiny positive double such as 1e-60 becomes 0 as a float, which would make the division
        // below infinite.
        if (! (tempo > 0.0f))
            return;

        // Storing the host tempo lets "manual" carry on from it once "sync" is switched off, until
        // another value is stored.
        tempoBpm.store (tempo);
    }
    else if (manualParam->get())
    {
        tempo = tempoBpm.load();

        // An empty or non-numeric tempo field reads as 0, so the default replaces it before the
        // division.
        if (tempo <= 1.0f)
        {
            tempo = defaultTempoBpm;
            tempoBpm.store (tempo);
        }
    }
    else
    {
        gainReductionComputer.setReleaseTime (releaseParam->get() ? fastReleaseMs : slowReleaseMs);
        return;
    }

    // This is the length of a quarter note: 500 ms at 120 bpm.
    releaseMs = millisecondsPerMinute / tempo;

    // The choice texts are counts of sixteenth notes ("0.5" ... "16").
    const auto sixteenths = lastSixteenths.get ({ (float) releaseSync->getIndex() },
                                                [releaseSync]
                                                { return releaseSync->getCurrentChoiceName().getFloatValue(); });
    // At 120 bpm, the choice "0.5" gives 500 * (0.5 * 0.25) = 62.5 ms and "16" gives 2000 ms.
    releaseMs = releaseMs * (sixteenths * quarterNotesPerSixteenth);
    gainReductionComputer.setReleaseTime (releaseMs);
}
