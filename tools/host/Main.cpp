/*
  varnholt-host: loads the installed plug-in (or a bundle given on the command line) through
  JUCE's VST3 hosting and describes what a host sees.
*/
#include "PluginLoader.h"

#include <iostream>

namespace
{
juce::String describeLayout (const juce::AudioProcessor::BusesLayout& layout)
{
    return layout.getMainInputChannelSet().getDescription() + " in, "
           + layout.getMainOutputChannelSet().getDescription() + " out";
}

int describe (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description)
{
    std::cout << description.name << " " << description.version << " by " << description.manufacturerName
              << " (" << description.category << ")\n";

    std::cout << "Buses: " << describeLayout (plugin.getBusesLayout()) << "\n";

    const auto parameters = plugin.getParameters();
    std::cout << "Parameters (" << parameters.size() << "):\n";

    for (auto* parameter : parameters)
        std::cout << "  " << parameter->getName (64) << " = " << parameter->getCurrentValueAsText() << "\n";

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto bundle = args.isEmpty() ? PluginLoader::defaultInstalledBundle()
                                       : juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto loaded = PluginLoader::loadVst3 (bundle, sampleRate, blockSize);

    if (loaded.instance == nullptr)
    {
        std::cerr << "varnholt-host: " << loaded.error << "\n";
        return 1;
    }

    return describe (*loaded.instance, loaded.description);
}
