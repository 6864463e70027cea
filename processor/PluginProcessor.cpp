/*
  KestruneAudioProcessor: construction, preparation, state, the block chain and the meter level
  smoothing. The parameter layout is in ParameterLayout.cpp, the state checks in
  StateRestoreGuards.cpp.
*/
#include "PluginProcessor.h"
#include "PluginEditor.h"

#include "ParameterIDs.h"
#include "SmoothedTarget.h"
#include "StateRestoreGuards.h"

#include <cmath>

namespace
{
constexpr double meterFallSeconds = 0.3;
constexpr float meterFloorDb = -60.0f;
constexpr double gainRampSeconds = 0.02;

// Below this the highest crossover (250 Hz) would reach Nyquist; above it the ramp step counts
// leave int. Far outside what any audio interface runs at.
constexpr double lowestUsableSampleRate = 1000.0;
constexpr double highestUsableSampleRate = 1.0e7;

// Longer blocks are processed in pieces of this size: it bounds every buffer sized in
// prepareToPlay (4 bytes per sample and channel).
constexpr int largestProcessedBlock = 8192;

constexpr float thresholdRangeDb = -60.0f; // "threshold" 0..100 onto 0..-60 dB
constexpr float thresholdParameterRange = 100.0f;
constexpr float compressorRatio = 4.0f; // the curve's ratio; "ratio" only feeds the make-up estimate
constexpr float fastAttackMs = 1.2f;
constexpr float fastAttackKneeDb = 12.0f;
constexpr float slowAttackMs = 20.0f;
constexpr float slowAttackKneeDb = 0.0f;

// A sample beyond this (+100 dBFS) is no audio but a fault upstream, as is NaN or infinity. Below
// it no gain in the chain (at most about +60 dB together) comes near the float range.
constexpr float largestUsableSample = 1.0e5f;

bool isUsableSample (float sample) noexcept
{
    return std::abs (sample) <= largestUsableSample; // false for NaN
}

/** Replaces with silence every sample that is not a number, infinite or beyond
    largestUsableSample, so no filter, compressor or ramp state ever takes in such a value and no
    block ever passes one on. A clean channel is only read (the compiler vectorises the look). */
void silenceUnusableSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        int unusable = 0;

        for (int i = 0; i < numSamples; ++i)
            unusable |= isUsableSample (samples[i]) ? 0 : 1;

        if (unusable == 0)
            continue;

        auto* writable = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            writable[i] = isUsableSample (writable[i]) ? writable[i] : 0.0f;
    }
}

template <typename ParameterType>
ParameterType* findParameter (juce::AudioProcessorValueTreeState& tree, const char* parameterId)
{
    auto* typed = dynamic_cast<ParameterType*> (tree.getParameter (parameterId));
    jassert (typed != nullptr); // every ID below is defined with this type in createParameterLayout
    return typed;
}
} // namespace

//==============================================================================
KestruneAudioProcessor::KestruneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "parameters", createParameterLayout())
{
    masterInputParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::masterInput);
    compressor.bypassParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::bypass);
    compressor.compBypassParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::compBypass);
    compressor.makeupParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::makeup);
    compressor.soloParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::solo);
    compressor.syncParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::sync);
    compressor.manualParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::manual);
    compressor.attackParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::attack);
    compressor.releaseParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::release);
    compressor.ratioParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::ratio);
    compressor.thresholdParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::threshold);
    lowPassCompParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::lowPassComp);
    lowEndMakeupParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::lowEndMakeup);
    compressor.bpmParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::bpm);
    distortion.distortionBypassParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::distortionBypass);
    distortion.driveParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::drive);
    distortion.odParam = findParameter<juce::AudioParameterBool> (apvts, ParameterIDs::od);
    releaseSyncParam = findParameter<juce::AudioParameterChoice> (apvts, ParameterIDs::releaseSync);
    masterOutputParam = findParameter<juce::AudioParameterFloat> (apvts, ParameterIDs::masterOutput);

    lowPassFilter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    highPassFilter.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
}

KestruneAudioProcessor::~KestruneAudioProcessor() = default;

//==============================================================================
const juce::String KestruneAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

void KestruneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (! (sampleRate >= lowestUsableSampleRate && sampleRate <= highestUsableSampleRate) || samplesPerBlock <= 0)
    {
        preparedBlockSize = 0;
        return;
    }

    const auto processedBlockSize = juce::jmin (samplesPerBlock, largestProcessedBlock);
    const auto numChannels = getTotalNumOutputChannels();
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) processedBlockSize, (juce::uint32) numChannels };

    {
        const juce::ScopedLock lock (meterLock);

        for (auto* level : { &outputLevelLeft, &outputLevelRight, &inputLevelLeft, &inputLevelRight })
        {
            level->reset (sampleRate, meterFallSeconds);
            SmoothedTarget::set (*level, meterFloorDb);
        }

        // Pushes on the audio thread then reuse this storage and never allocate.
        inputFifo.reserve (numChannels, processedBlockSize);
        outputFifo.reserve (numChannels, processedBlockSize);
    }

    compressor.prepare (spec);
    lowEndMakeupGain.prepare (spec);
    outputGain.prepare (spec);
    distortion.prepare (sampleRate);
    inputGain.prepare (spec);
    lowPassFilter.prepare (spec);
    highPassFilter.prepare (spec);
    crossover.prepare (spec);

    for (auto& band : bandBuffers)
        band.setSize (numChannels, processedBlockSize);

    parallelCopy.setSize (numChannels, processedBlockSize);

    preparedChannels = numChannels;
    preparedBlockSize = processedBlockSize;
}

void KestruneAudioProcessor::releaseResources()
{
}

void KestruneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ignoreUnused (midiMessages);
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto bufferChannels = buffer.getNumChannels();

    for (auto channel = getTotalNumInputChannels(); channel < juce::jmin (getTotalNumOutputChannels(), bufferChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (preparedBlockSize <= 0)
    {
        buffer.clear();
        return;
    }

    // Channels beyond the prepared layout have no filter state or band storage.
    const auto numChannels = juce::jmin (bufferChannels, preparedChannels);

    for (auto channel = numChannels; channel < bufferChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numChannels == bufferChannels && numSamples <= preparedBlockSize)
    {
        processPreparedBlock (buffer);
        return;
    }

    // A block longer than prepared (or wider) runs as consecutive blocks of the prepared size,
    // each a view onto the host's buffer, so no storage is overrun and nothing is allocated.
    int start = 0;

    do
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
        processPreparedBlock (piece);
        start += length;
    } while (start < numSamples);
}

void KestruneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    AudioProcessor::processBlockBypassed (buffer, midiMessages);
    silenceUnusableSamples (buffer);
}

void KestruneAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    // Before any state: a state that took in a NaN or an infinity would stay so for good.
    silenceUnusableSamples (buffer);

    // The input gain's target was set by the previous block, so "masterInput" acts one block late.
    inputGain.process (buffer);
    inputFifo.push (buffer);

    compressor.updateReleaseTime (getPlayHead(), releaseSyncParam);

    // Unchanged parameters give the gains of the last block without a pow each.
    const auto gainFor = [] (LastResult<1>& last, float levelDb)
    {
        // At or below -100 dB the gain is 0.
        return last.get ({ levelDb }, [levelDb]
                         { return juce::Decibels::decibelsToGain (levelDb); });
    };

    inputGain.setGainLinear (gainFor (lastInputGain, masterInputParam->get()));
    inputGain.setRampDurationSeconds (gainRampSeconds);
    outputGain.setGainLinear (gainFor (lastOutputGain, masterOutputParam->get()));
    outputGain.setRampDurationSeconds (gainRampSeconds);
    lowEndMakeupGain.setGainLinear (gainFor (lastManualMakeupGain, lowEndMakeupParam->get()));
    lowEndMakeupGain.setRampDurationSeconds (gainRampSeconds);

    auto& computer = compressor.gainReductionComputer;
    computer.setThreshold ((thresholdRangeDb * compressor.thresholdParam->get()) / thresholdParameterRange);
    computer.setRatio (compressorRatio);

    if (compressor.attackParam->get())
    {
        computer.setAttackTime (fastAttackMs);
        computer.setKnee (fastAttackKneeDb);
    }
    else
    {
        computer.setAttackTime (slowAttackMs);
        computer.setKnee (slowAttackKneeDb);
    }

    distortion.updateFromParameters();
    splitIntoBands (buffer);

    // Bypassed: the block leaves with only the input gain; the settings above keep following
    // the parameters.
    if (compressor.bypassParam->get())
        return;

    auto& lowBand = bandBuffers[0];
    parallelCopy.makeCopyOf (lowBand, true);

    const auto compressorRuns = ! compressor.compBypassParam->get();

    if (compressorRuns)
    {
        juce::dsp::AudioBlock<float> lowBlock (lowBand);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (lowBlock));
    }

    const auto automaticMakeup = [&]
    {
        const auto ratio = compressor.ratioParam->get();
        const std::array<float, 4> inputs { computer.attackTime, computer.releaseTime, computer.threshold, ratio };
        return lastAutomaticMakeupDb.get (inputs, [&]
                                          { return automaticMakeupDb (inputs[0], inputs[1], inputs[2], inputs[3]); });
    };

    const auto makeupDb = compressorRuns && compressor.makeupParam->get() ? automaticMakeup() : lowEndMakeupParam->get();
    lowEndMakeupGain.setGainLinear (gainFor (lastMakeupGain, makeupDb));
    lowEndMakeupGain.process (lowBand);

    if (! distortion.distortionBypassParam->get())
        distortion.process (parallelCopy);

    sumBands (buffer);
    outputGain.process (buffer);
    outputFifo.push (buffer);
}

void KestruneAudioProcessor::setScalarReference (bool shouldUseScalarReference) noexcept
{
    scalarReference = shouldUseScalarReference;
    compressor.setScalarReference (shouldUseScalarReference);
    distortion.setScalarReference (shouldUseScalarReference);

    for (auto* gainStage : { &inputGain, &lowEndMakeupGain, &outputGain })
        gainStage->setScalarReference (shouldUseScalarReference);
}

void KestruneAudioProcessor::splitIntoBands (const juce::AudioBuffer<float>& buffer)
{
    if (! scalarReference)
    {
        // Sized as a copy of the block would size them, within the prepared storage.
        for (auto& band : bandBuffers)
            band.setSize (buffer.getNumChannels(), buffer.getNumSamples(), false, false, true);

        crossover.setCutoffFrequency (lowPassCompParam->get());

        // When the compressor is about to run, its gains are computed right after the split, on
        // the low band; it takes them over only when it does run.
        if (! compressor.bypassParam->get() && ! compressor.compBypassParam->get())
            compressor.splitComputingGains (crossover, buffer, bandBuffers[0], bandBuffers[1]);
        else
            crossover.process (buffer, bandBuffers[0], bandBuffers[1]);

        return;
    }

    for (auto& band : bandBuffers)
        band.makeCopyOf (buffer, true); // within the prepared size, so the storage is reused

    const auto crossoverHz = lowPassCompParam->get();
    lowPassFilter.setCutoffFrequency (crossoverHz);
    highPassFilter.setCutoffFrequency (crossoverHz);

    juce::dsp::AudioBlock<float> lowBlock (bandBuffers[0]);
    juce::dsp::AudioBlock<float> highBlock (bandBuffers[1]);
    lowPassFilter.process (juce::dsp::ProcessContextReplacing<float> (lowBlock));
    highPassFilter.process (juce::dsp::ProcessContextReplacing<float> (highBlock));
}

void KestruneAudioProcessor::sumBands (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto& lowBand = bandBuffers[0];

    if (scalarReference)
    {
        buffer.clear();

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.addFrom (channel, 0, lowBand, channel, 0, numSamples);

        if (! compressor.soloParam->get())
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.addFrom (channel, 0, bandBuffers[1], channel, 0, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.addFrom (channel, 0, parallelCopy, channel, 0, numSamples);

        return;
    }

    // The same sums in the same order, two passes instead of a clear and three.
    const auto solo = compressor.soloParam->get();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* output = buffer.getWritePointer (channel);

        if (solo)
            juce::FloatVectorOperations::copy (output, lowBand.getReadPointer (channel), numSamples);
        else
            juce::FloatVectorOperations::add (output, lowBand.getReadPointer (channel),
                                              bandBuffers[1].getReadPointer (channel), numSamples);

        juce::FloatVectorOperations::add (output, parallelCopy.getReadPointer (channel), numSamples);
    }
}

float KestruneAudioProcessor::automaticMakeupDb (float attackTime, float releaseTime, float threshold, float ratio) noexcept
{
    // Fitted curve; every constant is the single-precision value it was fitted with, so some are
    // written as the float differences they came from (0.15f - 0.1f is not 0.05f).
    constexpr float shortestAttack = 0.0001f;
    constexpr float attackSpan = 0.1f - 0.0001f;
    constexpr float shortestRelease = 0.001f;
    constexpr float releaseSpan = 1.5f - 0.001f;
    constexpr float lowMix = 0.1f;
    constexpr float mixSpan = 0.15f - 0.1f;
    constexpr float smallestRatio = 1.0001f;
    constexpr float reductionShare = 0.75f;
    constexpr float calibration = 1.0864406824111938f; // the float with the bits 0x3f8b107d

    const auto attack = attackTime - shortestAttack;
    const auto attackCurve = std::exp ((attack / attackSpan) * -10.0f);

    auto attackWeight = (1.0f - attackCurve) * -8.0f + 10.0f; // 10 falling towards 2
    if (2.0f > attackWeight)
        attackWeight = 2.0f;

    const auto mix = ((attack * mixSpan) / attackSpan) + lowMix;
    const auto releasePosition = (releaseTime - shortestRelease) / releaseSpan;
    const auto releaseMix = std::pow (mix / lowMix, releasePosition) * lowMix;
    const auto chosenMix = mix < releaseMix ? mix : releaseMix;

    const auto usedRatio = ratio > 1.0f ? ratio : smallestRatio;
    const auto depth = std::abs (threshold);
    const auto halfReduction = (depth - (depth / usedRatio - 1.0f)) * 0.5f;
    const auto reduction = halfReduction > 1.0f ? reductionShare * halfReduction : 0.0f;

    return ((reduction * attackWeight) * chosenMix) * calibration;
}

void KestruneAudioProcessor::processLevelValue (LevelSmoother& smoother, float levelDb, float skipSteps) const
{
    // Truncated towards zero; a negative or NaN count skips nothing, and anything beyond any
    // ramp length finishes the ramp (so the cast cannot overflow).
    constexpr float longestSkip = 1.0e9f;
    const auto steps = skipSteps >= 1.0f ? (int) juce::jmin (skipSteps, longestSkip) : 0;

    // JUCE's skip is exactly this rule: past the end the ramp finishes, otherwise it moves on
    // by step size x steps.
    smoother.skip (steps);

    if (compressor.bypassParam->get())
        SmoothedTarget::set (smoother, meterFloorDb);
    else if (smoother.getCurrentValue() > levelDb)
        SmoothedTarget::set (smoother, levelDb);
    else
        smoother.setCurrentAndTargetValue (levelDb);
}

//==============================================================================
double KestruneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KestruneAudioProcessor::acceptsMidi() const { return false; }
bool KestruneAudioProcessor::producesMidi() const { return false; }
bool KestruneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KestruneAudioProcessor::createEditor()
{
    return new KestruneAudioProcessorEditor (*this);
}

bool KestruneAudioProcessor::hasEditor() const { return true; }

int KestruneAudioProcessor::getNumPrograms() { return 1; }
int KestruneAudioProcessor::getCurrentProgram() { return 0; }
void KestruneAudioProcessor::setCurrentProgram (int) {}

const juce::String KestruneAudioProcessor::getProgramName (int index)
{
    // JUCE's VST3 wrapper publishes a one-entry program list, and VST3 hosts refuse a
    // program without a name.
    return index == 0 ? juce::String ("Default") : juce::String();
}

void KestruneAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void KestruneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KestruneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    constexpr int headerSize = 8; // magic and length
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (sizeInBytes > headerSize)
    {
        const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto textLength = juce::jmin (storedLength, sizeInBytes - headerSize);

        if (textLength > 0
            && (! StateRestoreGuards::isWellFormedUtf8 (bytes + headerSize, (size_t) textLength)
                || StateRestoreGuards::hasProcessingInstructionAfterDeclaration (bytes + headerSize, (size_t) textLength)))
            return;
    }

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()) || StateRestoreGuards::hasDuplicateAttributes (*xml))
        return;

    apvts.replaceState (withUsableParameterValues (juce::ValueTree::fromXml (*xml)));
}

juce::ValueTree KestruneAudioProcessor::withUsableParameterValues (juce::ValueTree newState) const
{
    return StateRestoreGuards::withUsableParameterValues (std::move (newState), getParameters());
}

//==============================================================================
namespace
{
bool isStereoInMonoOut (const juce::AudioProcessor::BusesLayout& layouts)
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo() && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::mono();
}
} // namespace

bool KestruneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Ardour asks a stereo plug-in on a mono track with strict I/O for stereo in and mono out, yet
    // keeps handing it the two inputs and two outputs it had when loaded. Refused outright, the
    // request makes JUCE's VST3 wrapper switch to its next best layout, mono in and out, which those
    // buffers never match: every block turns to silence. Taken as supported, it reaches
    // canApplyBusesLayout, which refuses it and leaves the buses stereo. Ardour then feeds the track
    // into the first input (the second stays silent) and plays the first output: the mono
    // processing of the track, as the channels share nothing but the compressor's peak detector.
    if (wrapperType == wrapperType_VST3 && isStereoInMonoOut (layouts))
        return true;

    return layouts.getMainInputChannelSet() == output;
}

bool KestruneAudioProcessor::canApplyBusesLayout (const BusesLayout& layouts) const
{
    return isBusesLayoutSupported (layouts) && ! isStereoInMonoOut (layouts);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestruneAudioProcessor();
}
