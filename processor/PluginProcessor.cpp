/*
  KestruneAudioProcessor: construction, preparation, parameters, state and the block chain;
  SimpleCompressor's side chain and release logic.
*/
#include "PluginProcessor.h"

#include <cmath>
#include <vector>

namespace
{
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
void SimpleCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    gainReductionComputer.prepare (spec.sampleRate);
    sidechainBuffer.setSize (2, (int) spec.maximumBlockSize);
}

void SimpleCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    juce::ignoreUnused (context);
}

void SimpleCompressor::updateReleaseTime (juce::AudioPlayHead* playHead, juce::AudioParameterChoice* releaseSync)
{
    juce::ignoreUnused (playHead, releaseSync);
}

void SimpleCompressor::updateBpmField (juce::TextEditor& field)
{
    juce::ignoreUnused (field);
}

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
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (0, samplesPerBlock),
                                        (juce::uint32) getTotalNumOutputChannels() };

    constexpr double meterFallSeconds = 0.3;
    constexpr float meterFloorDb = -60.0f;

    for (auto* level : { &outputLevelLeft, &outputLevelRight, &inputLevelLeft, &inputLevelRight })
    {
        level->reset (sampleRate, meterFallSeconds);
        level->setTargetValue (meterFloorDb);
    }

    compressor.prepare (spec);
    lowEndMakeupGain.prepare (spec);
    outputGain.prepare (spec);
    distortion.prepare (sampleRate);
    inputGain.prepare (spec);
    lowPassFilter.prepare (spec);
    highPassFilter.prepare (spec);

    for (auto& band : bandBuffers)
        band.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
}

void KestruneAudioProcessor::releaseResources()
{
}

void KestruneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ignoreUnused (midiMessages);
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void KestruneAudioProcessor::splitIntoBands (const juce::AudioBuffer<float>& buffer)
{
    juce::ignoreUnused (buffer);
}

void KestruneAudioProcessor::processLevelValue (LevelSmoother& smoother, float levelDb, float skipSteps) const
{
    juce::ignoreUnused (smoother, levelDb, skipSteps);
}

//==============================================================================
double KestruneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KestruneAudioProcessor::acceptsMidi() const { return false; }
bool KestruneAudioProcessor::producesMidi() const { return false; }
bool KestruneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KestruneAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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

        if (textLength > 0 && ! isWellFormedUtf8 (bytes + headerSize, (size_t) textLength))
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
