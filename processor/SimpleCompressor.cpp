/*
  SimpleCompressor's side chain and release derivation (the audio-thread side).
*/
#include "SimpleCompressor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float fastReleaseMs = 80.0f;
constexpr float slowReleaseMs = 500.0f;
constexpr float defaultTempoBpm = 120.0f;
constexpr float millisecondsPerMinute = 60000.0f;
constexpr float quarterNotesPerSixteenth = 0.25f;
} // namespace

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
        const auto count = juce::jmin (capacity, numSamples - start);

        juce::FloatVectorOperations::abs (level, block.getChannelPointer (0) + start, count);

        for (size_t channel = 1; channel < numChannels; ++channel)
        {
            juce::FloatVectorOperations::abs (scratch, block.getChannelPointer (channel) + start, count);
            juce::FloatVectorOperations::max (level, level, scratch, count);
        }

        if (useScalarReference)
            gainReductionComputer.computeLinearGain (level, scratch, count);
        else
            gainReductionComputer.computeLinearGainVectorised (level, scratch, count);

        for (size_t channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (channel) + start, scratch, count);
    }
}

void SimpleCompressor::applyComputedGains (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numSamples = juce::jmin ((int) block.getNumSamples(), sidechainBuffer.getNumSamples());
    const auto* gains = sidechainBuffer.getReadPointer (1);

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), gains, numSamples);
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

        if (! (hostTempo > 0.0 && hostTempo <= (double) std::numeric_limits<float>::max()))
            return;

        tempo = (float) hostTempo;

        if (! (tempo > 0.0f))
            return;

        tempoBpm.store (tempo);
    }
    else if (manualParam->get())
    {
        tempo = tempoBpm.load();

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

    releaseMs = millisecondsPerMinute / tempo;

    // The choice texts are counts of sixteenth notes ("0.5" ... "16").
    const auto sixteenths = lastSixteenths.get ({ (float) releaseSync->getIndex() },
                                                [releaseSync] { return releaseSync->getCurrentChoiceName().getFloatValue(); });
    releaseMs = releaseMs * (sixteenths * quarterNotesPerSixteenth);
    gainReductionComputer.setReleaseTime (releaseMs);
}
