/*
  KestruneAudioProcessor::createParameterLayout: the 22 parameters' types, ranges and defaults.
  Their IDs, names and version hints come from the table in ParameterIDs.h.
*/
#include "PluginProcessor.h"

#include "ParameterIDs.h"

namespace
{
/** A parameter with the ID, version hint and name the table gives for parameterId. */
template <typename Parameter, typename... Arguments>
std::unique_ptr<Parameter> makeParameter (const char* parameterId, Arguments&&... arguments)
{
    const auto* entry = ParameterIDs::find (parameterId);
    jassert (entry != nullptr); // only the table's own constants are passed in below

    return std::make_unique<Parameter> (juce::ParameterID { entry->id, ParameterIDs::versionHint (*entry) },
                                        entry->name, std::forward<Arguments> (arguments)...);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout KestruneAudioProcessor::createParameterLayout()
{
    using juce::AudioParameterBool;
    using juce::AudioParameterChoice;
    using juce::AudioParameterFloat;
    using juce::NormalisableRange;
    namespace ID = ParameterIDs;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // In the table's order, so each version hint is also the position in this list.
    layout.add (makeParameter<AudioParameterFloat> (ID::masterInput, -12.0f, 12.0f, 0.0f));
    layout.add (makeParameter<AudioParameterBool> (ID::bypass, false));
    layout.add (makeParameter<AudioParameterBool> (ID::makeup, true));
    layout.add (makeParameter<AudioParameterBool> (ID::solo, false));
    layout.add (makeParameter<AudioParameterBool> (ID::sync, false));
    layout.add (makeParameter<AudioParameterBool> (ID::manual, false));
    layout.add (makeParameter<AudioParameterBool> (ID::compBypass, false));
    layout.add (makeParameter<AudioParameterBool> (ID::attack, true));
    layout.add (makeParameter<AudioParameterBool> (ID::release, true));
    layout.add (makeParameter<AudioParameterFloat> (ID::threshold, 0.0f, 100.0f, 0.0f));
    layout.add (makeParameter<AudioParameterFloat> (ID::ratio, 1.0f, 20.0f, 4.0f));
    layout.add (makeParameter<AudioParameterFloat> (ID::lowPassComp, NormalisableRange<float> (40.0f, 250.0f, 1.0f, 1.0f), 200.0f));
    layout.add (makeParameter<AudioParameterFloat> (ID::lowEndMakeup, NormalisableRange<float> (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f));
    layout.add (makeParameter<AudioParameterFloat> (ID::bpm, NormalisableRange<float> (1.0f, 250.0f, 1.0f, 1.0f), 120.0f));
    layout.add (makeParameter<AudioParameterBool> (ID::distortionBypass, false));
    layout.add (makeParameter<AudioParameterFloat> (ID::drive, 0.0f, 100.0f, 0.0f));
    layout.add (makeParameter<AudioParameterBool> (ID::od, true));
    layout.add (makeParameter<AudioParameterBool> (ID::softClip, false));
    layout.add (makeParameter<AudioParameterBool> (ID::saturation, false));

    // Sixteenth-note counts; the compressor parses these texts back into numbers.
    juce::StringArray noteValues;
    for (auto sixteenths : { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f })
        noteValues.add (juce::String (sixteenths));

    layout.add (makeParameter<AudioParameterChoice> (ID::releaseSync, noteValues, 2));
    layout.add (makeParameter<AudioParameterFloat> (ID::masterOutput, -12.0f, 12.0f, 0.0f));
    layout.add (makeParameter<AudioParameterBool> (ID::showOutput, true));

    return layout;
}
