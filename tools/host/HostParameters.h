/*
  Maps the plug-in's parameter IDs onto the parameters a VST3 host sees, and turns a value
  typed in the parameter's own units into the normalised value the host sends.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace HostParameters
{
/** The display name the plug-in publishes for one of its parameter IDs; empty when the ID is unknown. */
juce::String displayNameForId (const juce::String& parameterId);

/** Every parameter ID the plug-in has, in its layout order. */
juce::StringArray allIds();

/** Finds one of the plug-in's own parameters by its ID, never the host bypass the VST3 wrapper adds. */
juce::AudioProcessorParameter* findById (juce::AudioPluginInstance& plugin, const juce::String& parameterId);

struct Resolved
{
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalisedValue = 0.0f;
    juce::String error; // empty on success
};

/** Checks a value given as text in the parameter's own units (dB, Hz, "On", a choice item)
    against what the hosted parameter accepts, and converts it. */
Resolved resolve (juce::AudioPluginInstance& plugin, const juce::String& parameterId, const juce::String& valueText);

/** Parses a whole string as a finite number; false for anything else ("12abc", "", "nan"). */
bool parseNumber (const juce::String& text, double& value);
} // namespace HostParameters
