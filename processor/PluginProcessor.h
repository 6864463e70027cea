/*
  The plug-in's processor, its low-band compressor and the lock-free block hand-over to the
  editor's meters.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "Distortion.h"
#include "GainReductionComputer.h"

#include <array>
#include <atomic>

namespace juce
{
class TextEditor;
}

//==============================================================================
/** Single-producer single-consumer hand-over with a fixed number of slots; a push into a
    full FIFO drops the item instead of replacing the one that waits. */
template <typename ItemType, int numSlots>
class Fifo
{
public:
    /** Audio thread: copies the item in when a slot is free; false when the item was dropped. */
    bool push (const ItemType& item)
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;

        buffers[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = item;
        return true;
    }

    /** Message thread: copies the waiting item out; false (and item untouched) when none waits. */
    bool pull (ItemType& item)
    {
        const auto scope = fifo.read (1);

        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;

        item = buffers[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        return true;
    }

private:
    juce::AbstractFifo fifo { numSlots };
    std::array<ItemType, (size_t) numSlots> buffers;
};

//==============================================================================
/** Feed-forward compressor of the low band; also holds the tempo logic of its release. */
class SimpleCompressor : private juce::dsp::ProcessorBase
{
public:
    SimpleCompressor() = default;
    ~SimpleCompressor() override = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override {}

    /** Audio thread, once per block: picks the release from the host tempo, the typed tempo
        or the "Release" switch. */
    void updateReleaseTime (juce::AudioPlayHead* playHead, juce::AudioParameterChoice* releaseSync);

    /** Message thread, every editor tick: keeps the tempo field, the working tempo and "bpm" in step. */
    void updateBpmField (juce::TextEditor& field);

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
    juce::AudioBuffer<float> sidechainBuffer;
};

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

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Message thread: advances a meter smoother by skipSteps, then rises at once or falls ramped. */
    void processLevelValue (LevelSmoother& smoother, float levelDb, float skipSteps) const;

    juce::AudioProcessorValueTreeState apvts;
    SimpleCompressor compressor;
    Distortion distortion;
    juce::dsp::Gain<float> outputGain;
    juce::dsp::Gain<float> lowEndMakeupGain;
    juce::dsp::Gain<float> inputGain;
    LevelSmoother outputLevelLeft { -60.0f };
    LevelSmoother outputLevelRight { -60.0f };
    LevelSmoother inputLevelLeft { -60.0f };
    LevelSmoother inputLevelRight { -60.0f };
    Fifo<juce::AudioBuffer<float>, 2> inputFifo;
    Fifo<juce::AudioBuffer<float>, 2> outputFifo;

private:
    friend class ProcessorInspector; // lets the tests look at the band buffers and filters

    void splitIntoBands (const juce::AudioBuffer<float>& buffer);
    /** A restored tree with every parameter present and every value a finite number. */
    juce::ValueTree withUsableParameterValues (juce::ValueTree newState) const;

    juce::AudioParameterFloat* masterInputParam = nullptr;
    juce::AudioParameterFloat* masterOutputParam = nullptr;
    juce::AudioParameterFloat* lowPassCompParam = nullptr;
    juce::AudioParameterFloat* lowEndMakeupParam = nullptr;
    juce::AudioParameterChoice* releaseSyncParam = nullptr;
    juce::dsp::LinkwitzRileyFilter<float> highPassFilter;
    juce::dsp::LinkwitzRileyFilter<float> lowPassFilter;
    std::array<juce::AudioBuffer<float>, 2> bandBuffers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneAudioProcessor)
};
