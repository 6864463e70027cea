/*
  The plug-in's processor: parameters, state, preparation, the block chain and the meter
  levels handed to the editor.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "Distortion.h"
#include "Fifo.h"
#include "GainStage.h"
#include "LastResult.h"
#include "LinkwitzRileyCrossover.h"
#include "SimpleCompressor.h"

#include <array>

//==============================================================================
class KestruneAudioProcessor : public juce::AudioProcessor
{
public:
    using LevelSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    KestruneAudioProcessor();
    ~KestruneAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    /** The host's own bypass: the block passes as it came, less the samples that are no audio. */
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Mono in and out, stereo in and out; and, in the VST3 plug-in only, stereo in with mono out
        as a request that is never applied (see canApplyBusesLayout). */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** True: the block chain runs its exact scalar arithmetic (JUCE's two Linkwitz-Riley filters,
        the scalar gain computer and shaper curves) instead of the block-form band split and the
        vectorised passes, which agree with it to within 1e-5 (relative above 1.0). For the
        agreement test and the benchmark; set it before prepareToPlay. The one place the path is
        chosen: every stage keeps both ways and follows it, and so do the block chain's own band
        split and band sum. */
    void setScalarReference (bool shouldUseScalarReference) noexcept;

    /** Message thread, under meterLock: advances a meter smoother by skipSteps (truncated), then
        takes levelDb at once when it is not below the current value, or ramps down to it; while
        "bypass" is on it ramps towards -60 dB instead. */
    void processLevelValue (LevelSmoother& smoother, float levelDb, float skipSteps) const;

    juce::AudioProcessorValueTreeState apvts;
    SimpleCompressor compressor;
    Distortion distortion;
    GainStage outputGain;
    GainStage lowEndMakeupGain;
    GainStage inputGain;

    // Meter levels in dB; touched only under meterLock.
    LevelSmoother outputLevelLeft { -60.0f };
    LevelSmoother outputLevelRight { -60.0f };
    LevelSmoother inputLevelLeft { -60.0f };
    LevelSmoother inputLevelRight { -60.0f };

    // Snapshots after the input gain and of the processed block; pull them under meterLock.
    Fifo<juce::AudioBuffer<float>, 2> inputFifo;
    Fifo<juce::AudioBuffer<float>, 2> outputFifo;

    /** Keeps prepareToPlay's reset of the four level smoothers and of the FIFO slots apart from
        the editor's meter work. The editor's timer holds it (juce::ScopedLock) around each tick's
        pulls of inputFifo and outputFifo, its processLevelValue calls and the smoothers'
        getNextValue calls. The audio thread never takes it: processBlock's pushes need no lock.
        Hold it only briefly: a host may call prepareToPlay from its audio thread. */
    juce::CriticalSection meterLock;

protected:
    /** Refuses stereo in with mono out, so the buses stay as they are. */
    bool canApplyBusesLayout (const BusesLayout& layouts) const override;

private:
    friend class ProcessorInspector; // lets the tests look at the band buffers and filters

    /** Steps after the denormal mode and channel clearing, on a block no longer than prepared. */
    void processPreparedBlock (juce::AudioBuffer<float>& buffer);
    void splitIntoBands (const juce::AudioBuffer<float>& buffer);
    /** The block becomes the sum of the processed low band, the high band (unless "solo") and
        the parallel copy. */
    void sumBands (juce::AudioBuffer<float>& buffer);
    /** A restored tree with every parameter present and every value a finite number. */
    juce::ValueTree withUsableParameterValues (juce::ValueTree newState) const;

    /** The automatic make-up in dB for the compressor's attack and release times (s), its
        threshold (dB) and the "ratio" value. */
    static float automaticMakeupDb (float attackTime, float releaseTime, float threshold, float ratio) noexcept;

    juce::AudioParameterFloat* masterInputParam = nullptr;
    juce::AudioParameterFloat* masterOutputParam = nullptr;
    juce::AudioParameterFloat* lowPassCompParam = nullptr;
    juce::AudioParameterFloat* lowEndMakeupParam = nullptr;
    juce::AudioParameterChoice* releaseSyncParam = nullptr;
    juce::dsp::LinkwitzRileyFilter<float> highPassFilter;
    juce::dsp::LinkwitzRileyFilter<float> lowPassFilter;
    LinkwitzRileyCrossover crossover; // both filters in block form, the fast path's band split
    bool scalarReference = false;
    std::array<juce::AudioBuffer<float>, 2> bandBuffers;

    juce::AudioBuffer<float> parallelCopy; // the shaper's copy of the low band, sized once in prepareToPlay
    LastResult<1> lastInputGain, lastOutputGain, lastManualMakeupGain, lastMakeupGain;
    LastResult<4> lastAutomaticMakeupDb;

    int preparedBlockSize = 0; // 0 until a usable prepareToPlay: blocks then come out silent
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneAudioProcessor)
};
