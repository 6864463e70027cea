/*
  VST3 bundle loading for the offline host and the host-level tests.
*/
#include "PluginLoader.h"

namespace PluginLoader
{
juce::File defaultInstalledBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Varnholt.vst3");
}

// On failure the instance stays null and error says why.
Loaded loadVst3 (const juce::File& bundle, double sampleRate, int blockSize)
{
    Loaded result;

    if (! bundle.exists())
    {
        result.error = "no plug-in bundle at " + bundle.getFullPathName();
        return result;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        result.error = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return result;
    }

    // The array owns the descriptions and deletes them on return, so the first one is copied.
    result.description = *types.getFirst();
    juce::String error;
    result.instance = format.createInstanceFromDescription (result.description, sampleRate, blockSize, error);

    // A null instance with an empty error would look like success to a caller that tests only the
    // text, hence the fallback.
    if (result.instance == nullptr)
        result.error = error.isNotEmpty() ? error : juce::String ("the plug-in could not be instantiated");

    return result;
}

// Matches the whole name, case included; the first of equal names wins. The length of 1024 keeps
// long names from being cut.
juce::AudioProcessorParameter* findParameterByName (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
} // namespace PluginLoader
