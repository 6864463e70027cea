/*
  The low-band compressor: peak side chain over all channels, the gain computer, and the
  tempo logic of its release.

  Both ways of compressing live here, and process() is the one place where gains are applied
  and the gain computer's state moves on. The scalar reference computes the gains in process()
  with computeLinearGain. The fast path has them computed earlier, right after the band split,
  from its low band (splitComputingGains), and process() takes them over; without such gains it
  computes them with the gain computer's vector form.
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

class LinkwitzRileyCrossover;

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

    /** True: the gains come from the gain computer's scalar computeLinearGain (the exact
        reference); false: the fast path. Set before prepare. */
    void setScalarReference (bool shouldUseScalarReference) noexcept { scalarReference = shouldUseScalarReference; }

    /** The fast path's band split: crossover splits input into low and high, and right after
        it this block's gains are computed from low as side chain. The next process() call
        takes them over (state, deepest reduction, gains) when it comes with a block of that
        length; until then the gain computer is left as it was, so a block in which the
        compressor does not run leaves no trace. On the scalar reference, or where the split
        cannot carry the gains, this is crossover.process() alone. */
    void splitComputingGains (LinkwitzRileyCrossover& crossover, const juce::AudioBuffer<float>& input,
                              juce::AudioBuffer<float>& low, juce::AudioBuffer<float>& high) noexcept;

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

    /** Channel 0: side-chain level; channel 1: scratch magnitudes, then the per-sample gains. */
    juce::AudioBuffer<float> sidechainBuffer;

private:
    LastResult<1> lastSixteenths; // the parsed "releaseSync" text for its item index

    bool scalarReference = false;

    // The gains that the band split left in side-chain channel 1 for the next process() call
    // (0: none), and the gain computer's pass that gave them.
    int splitGainsLength = 0;
    VectorKernels::GainComputerPass splitPass {};

    // Message thread only (updateBpmField). The field shows a rounded text for the exact tempo
    // it stands for, so that an untouched text hands back the exact tempo; the tempo last
    // handed over tells a typed change from an idle tick.
    juce::String shownTempoText;
    float shownTempo = 0.0f;
    std::optional<float> handedOverTempo;
};
