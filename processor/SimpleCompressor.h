/*
  The low-band compressor: peak side chain over all channels, the gain computer, and the
  tempo logic of its release.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "GainReductionComputer.h"
#include "LastResult.h"

#include <atomic>
#include <optional>

namespace juce
{
class Font;
class TextEditor;
} // namespace juce

/** Feed-forward compressor of the low band; also holds the tempo logic of its release. */
class SimpleCompressor : private juce::dsp::ProcessorBase
{
public:
    SimpleCompressor() = default;
    ~SimpleCompressor() override = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Compresses the block in place; every channel gets the same per-sample gain. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override {}

    /** The second half of process(), for gains that the gain computer has already written into
        side-chain channel 1 for this block (the fused band split does). */
    void applyComputedGains (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Audio thread, once per block: picks the release from the host tempo ("sync"), the
        working tempo ("manual") or the "Release" switch. Without a usable host tempo while
        "sync" is on the release stays as it was. */
    void updateReleaseTime (juce::AudioPlayHead* playHead, juce::AudioParameterChoice* releaseSync);

    /** Message thread, every editor tick: while "sync" is on the field shows tempoBpm read-only,
        as text that fits it; otherwise the typed number becomes tempoBpm and, when it changed,
        is written to "bpm" inside a change gesture. An idle field writes nothing. */
    void updateBpmField (juce::TextEditor& field);

    /** A tempo as the field shows it: the integer part whole, rounded to two decimals at most,
        fewer where they would not fit `width` pixels in `font`, no trailing zeros. A width of
        0 or less sets no limit. */
    static juce::String getTempoText (float tempo, const juce::Font& font, float width);

    float releaseMs = 500.0f;
    std::atomic<float> tempoBpm { 120.0f };

    juce::AudioParameterBool* bypassParam = nullptr;
    juce::AudioParameterBool* compBypassParam = nullptr;
    juce::AudioParameterBool* makeupParam = nullptr;
    juce::AudioParameterFloat* thresholdParam = nullptr;
    juce::AudioParameterFloat* ratioParam = nullptr;
    juce::AudioParameterBool* soloParam = nullptr;
    juce::AudioParameterBool* attackParam = nullptr;
    juce::AudioParameterBool* releaseParam = nullptr;
    juce::AudioParameterBool* syncParam = nullptr;
    juce::AudioParameterBool* manualParam = nullptr;
    juce::AudioParameterFloat* bpmParam = nullptr;

    GainReductionComputer gainReductionComputer;

    /** True: process() uses the gain computer's scalar computeLinearGain (the exact reference);
        false: its vectorised form. */
    bool useScalarReference = false;

    /** Channel 0: side-chain level; channel 1: scratch magnitudes, then the per-sample gains. */
    juce::AudioBuffer<float> sidechainBuffer;

private:
    LastResult<1> lastSixteenths; // the parsed "releaseSync" text for its item index

    // Message thread only (updateBpmField). The field shows a rounded text for the exact tempo
    // it stands for, so that an untouched text hands back the exact tempo; the tempo last
    // handed over tells a typed change from an idle tick.
    juce::String shownTempoText;
    float shownTempo = 0.0f;
    std::optional<float> handedOverTempo;
};
