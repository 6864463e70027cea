/*
  Loads a VST3 bundle through JUCE's plug-in hosting, as a DAW does. Shared by the offline
  host and the host-level tests.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace PluginLoader
{
/** Where the README's install command puts the plug-in. */
juce::File defaultInstalledBundle();

struct Loaded
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error; // empty on success
};

/** Loads the first plug-in in the bundle; the message manager must exist on this thread. */
Loaded loadVst3 (const juce::File& bundle, double sampleRate, int blockSize);

/** Finds a hosted parameter by its display name; through the VST3 host the IDs are numbers. */
juce::AudioProcessorParameter* findParameterByName (juce::AudioProcessor& processor, const juce::String& name);
} // namespace PluginLoader
