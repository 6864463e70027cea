/*
  KestruneAudioProcessor: construction, preparation, parameters, state, the block chain and
  the meter level smoothing.
*/
#include "PluginProcessor.h"
#include "PluginEditor.h"

#include "SmoothedTarget.h"

#include <cmath>
#include <string_view>
#include <vector>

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
constexpr float compressorRatio = 4.0f;    // the curve's ratio; "ratio" only feeds the make-up estimate
constexpr float fastAttackMs = 1.2f;
constexpr float fastAttackKneeDb = 12.0f;
constexpr float slowAttackMs = 20.0f;
constexpr float slowAttackKneeDb = 0.0f;

float decibelsToGain (float levelDb) noexcept
{
    return juce::Decibels::decibelsToGain (levelDb); // at or below -100 dB gives 0
}

template <typename ParameterType>
ParameterType* findParameter (juce::AudioProcessorValueTreeState& tree, const char* parameterId)
{
    auto* typed = dynamic_cast<ParameterType*> (tree.getParameter (parameterId));
    jassert (typed != nullptr); // every ID below is defined with this type in createParameterLayout
    return typed;
}

/** True when the bytes, up to the first zero byte, are well-formed UTF-8. JUCE's own check
    does not look at continuation bytes, and its XML parser reads past the end of the text on
    a malformed sequence, so a saved state is checked here before it is parsed. */
bool isWellFormedUtf8 (const juce::uint8* bytes, size_t count) noexcept
{
    constexpr juce::uint32 minimumForLength[] = { 0, 0x80, 0x800, 0x10000 }; // no overlong forms
    constexpr juce::uint32 lastCodePoint = 0x10ffff;
    constexpr juce::uint32 surrogatesStart = 0xd800, surrogatesEnd = 0xdfff;

    size_t i = 0;

    while (i < count && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        size_t extra = 0;
        juce::uint32 codePoint = 0;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07u;
        }
        else
        {
            return false;
        }

        if (count - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        if (codePoint < minimumForLength[extra] || codePoint > lastCodePoint
            || (codePoint >= surrogatesStart && codePoint <= surrogatesEnd))
            return false;

        i += extra + 1;
    }

    return true;
}

/** True when a processing instruction follows the XML declaration. JUCE's XML parser loops
    for ever on one inside an element that is followed by text, and the plug-in never writes
    one, so such a block is refused instead of hanging the host. */
bool hasProcessingInstructionAfterDeclaration (const juce::uint8* bytes, size_t count) noexcept
{
    const auto* begin = reinterpret_cast<const char*> (bytes);
    const auto* end = begin + count;
    const auto* text = begin;

    while (text < end && juce::CharacterFunctions::isWhitespace (*text))
        ++text;

    const std::string_view declarationStart ("<?xml");
    if ((size_t) (end - text) >= declarationStart.size()
        && std::string_view (text, declarationStart.size()) == declarationStart)
    {
        const std::string_view rest (text, (size_t) (end - text));
        const auto declarationEnd = rest.find ("?>");

        if (declarationEnd == std::string_view::npos)
            return false; // unterminated: the parser refuses it on its own
        text += declarationEnd + 2;
    }

    return std::string_view (text, (size_t) (end - text)).find ("<?") != std::string_view::npos;
}

/** XML forbids an attribute twice on one element; JUCE's parser keeps both, and the
    parameter and the tree would then disagree on a value, so such a block is refused. */
bool hasDuplicateAttributes (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        juce::StringArray names;
        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (! names.addIfNotAlreadyThere (element->getAttributeName (i)))
                return true;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return false;
}
} // namespace

//==============================================================================
KestruneAudioProcessor::KestruneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "parameters", createParameterLayout())
{
    masterInputParam = findParameter<juce::AudioParameterFloat> (apvts, "masterInput");
    compressor.bypassParam = findParameter<juce::AudioParameterBool> (apvts, "bypass");
    compressor.compBypassParam = findParameter<juce::AudioParameterBool> (apvts, "compBypass");
    compressor.makeupParam = findParameter<juce::AudioParameterBool> (apvts, "makeup");
    compressor.soloParam = findParameter<juce::AudioParameterBool> (apvts, "solo");
    compressor.syncParam = findParameter<juce::AudioParameterBool> (apvts, "sync");
    compressor.manualParam = findParameter<juce::AudioParameterBool> (apvts, "manual");
    compressor.attackParam = findParameter<juce::AudioParameterBool> (apvts, "Attack");
    compressor.releaseParam = findParameter<juce::AudioParameterBool> (apvts, "Release");
    compressor.ratioParam = findParameter<juce::AudioParameterFloat> (apvts, "ratio");
    compressor.thresholdParam = findParameter<juce::AudioParameterFloat> (apvts, "threshold");
    lowPassCompParam = findParameter<juce::AudioParameterFloat> (apvts, "lowPassComp");
    lowEndMakeupParam = findParameter<juce::AudioParameterFloat> (apvts, "lowEndMakeup");
    compressor.bpmParam = findParameter<juce::AudioParameterFloat> (apvts, "bpm");
    distortion.distortionBypassParam = findParameter<juce::AudioParameterBool> (apvts, "distortionBypass");
    distortion.driveParam = findParameter<juce::AudioParameterFloat> (apvts, "drive");
    distortion.odParam = findParameter<juce::AudioParameterBool> (apvts, "od");
    releaseSyncParam = findParameter<juce::AudioParameterChoice> (apvts, "releaseSync");
    masterOutputParam = findParameter<juce::AudioParameterFloat> (apvts, "masterOutput");

    lowPassFilter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    highPassFilter.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
}

KestruneAudioProcessor::~KestruneAudioProcessor() = default;

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout KestruneAudioProcessor::createParameterLayout()
{
    using juce::AudioParameterBool;
    using juce::AudioParameterChoice;
    using juce::AudioParameterFloat;
    using juce::NormalisableRange;
    using juce::ParameterID;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The version hint of each parameter is its position in this list.
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "masterInput", 1 }, "Master Input", -12.0f, 12.0f, 0.0f));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "bypass", 2 }, "Bypass", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "makeup", 3 }, "Makeup", true));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "solo", 4 }, "Solo", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "sync", 5 }, "Sync", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "manual", 6 }, "Manual", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "compBypass", 7 }, "Compressor Bypass", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "Attack", 8 }, "Attack", true));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "Release", 9 }, "Release", true));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "threshold", 10 }, "Threshold", 0.0f, 100.0f, 0.0f));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "ratio", 11 }, "Ratio", 1.0f, 20.0f, 4.0f));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "lowPassComp", 12 }, "LowPassComp",
                                                       NormalisableRange<float> (40.0f, 250.0f, 1.0f, 1.0f), 200.0f));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "lowEndMakeup", 13 }, "LowEndMakeup",
                                                       NormalisableRange<float> (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "bpm", 14 }, "Bpm",
                                                       NormalisableRange<float> (1.0f, 250.0f, 1.0f, 1.0f), 120.0f));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "distortionBypass", 15 }, "DistortionBypass", false));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "drive", 16 }, "Drive", 0.0f, 100.0f, 0.0f));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "od", 17 }, "OD", true));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "softClip", 18 }, "SoftClip", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "saturation", 19 }, "Saturation", false));

    // Sixteenth-note counts; the compressor parses these texts back into numbers.
    juce::StringArray noteValues;
    for (auto sixteenths : { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f })
        noteValues.add (juce::String (sixteenths));

    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { "releaseSync", 20 }, "ReleaseSync", noteValues, 2));
    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { "masterOutput", 21 }, "Master Output", -12.0f, 12.0f, 0.0f));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "showOutput", 22 }, "Show Output", true));

    return layout;
}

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

void KestruneAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    // The input gain's target was set by the previous block, so "masterInput" acts one block late.
    inputGain.process (buffer);
    inputFifo.push (buffer);

    compressor.updateReleaseTime (getPlayHead(), releaseSyncParam);

    // Unchanged parameters give the gains of the last block without a pow each.
    const auto gainFor = [] (LastResult<1>& last, float levelDb)
    {
        return last.get ({ levelDb }, [levelDb] { return decibelsToGain (levelDb); });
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
        return lastAutomaticMakeupDb.get (inputs, [&] { return automaticMakeupDb (inputs[0], inputs[1], inputs[2], inputs[3]); });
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

        // When the compressor is about to run, its gains come out of the same pass; it takes them
        // over only when it does run.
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
            && (! isWellFormedUtf8 (bytes + headerSize, (size_t) textLength)
                || hasProcessingInstructionAfterDeclaration (bytes + headerSize, (size_t) textLength)))
            return;
    }

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()) || hasDuplicateAttributes (*xml))
        return;

    apvts.replaceState (withUsableParameterValues (juce::ValueTree::fromXml (*xml)));
}

juce::ValueTree KestruneAudioProcessor::withUsableParameterValues (juce::ValueTree newState) const
{
    static const juce::Identifier parameterType ("PARAM"), idProperty ("id"), valueProperty ("value");

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto currentValue = ranged->convertFrom0to1 (ranged->getValue());
        auto child = newState.getChildWithProperty (idProperty, ranged->getParameterID());

        // The framework would reset a parameter missing from the block to its default; an
        // older or partial block must leave it as it is instead.
        if (! child.isValid())
        {
            child = juce::ValueTree (parameterType);
            child.setProperty (idProperty, ranged->getParameterID(), nullptr);
            child.setProperty (valueProperty, currentValue, nullptr);
            newState.appendChild (child, nullptr);
            continue;
        }

        // A value that is no finite number would poison the audio path; keep the current one.
        if (child.hasProperty (valueProperty) && ! std::isfinite ((float) child.getProperty (valueProperty)))
            child.setProperty (valueProperty, currentValue, nullptr);
    }

    return newState;
}

//==============================================================================
bool KestruneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestruneAudioProcessor();
}
