/*
  What a DAW sees of the built VST3 bundle, loaded through JUCE's own VST3 hosting: identity,
  parameters, bus layouts and the state that a project saves.
*/
#include "BusLayoutCases.h"
#include "PluginLoader.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (juce::PluginDescription* description = nullptr)
{
    auto loaded = PluginLoader::loadVst3 (juce::File (VARNHOLT_BUILT_BUNDLE), sampleRate, blockSize);
    // Reported with EXPECT because ASSERT needs a function returning void. The caller therefore
    // gets null on failure and has to check for it before using the plug-in.
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;

    if (description != nullptr)
        *description = loaded.description;

    // A member of a local variable is not moved implicitly, and a unique_ptr cannot be copied, so
    // the move has to be spelled out.
    return std::move (loaded.instance);
}

TEST (HostedPlugin, ReportsItsIdentity)
{
    juce::PluginDescription description;
    auto plugin = loadBuiltPlugin (&description);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (description.name, "Varnholt");
    EXPECT_EQ (description.manufacturerName, "Qel");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (plugin->getName(), "Varnholt");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    // An exact comparison: with no latency and no tail, a host neither shifts the track nor runs
    // on past its end.
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

// One row of the expected parameter list, matched by position because the name "Bypass" occurs
// twice.
struct HostedParameter
{
    const char* name;
    const char* defaultText;
};

// Host order; the VST3 wrapper adds its own "Bypass" after ours.
const HostedParameter hostedParameters[] = {
    { "Master Input", "0.00" },
    { "Bypass", "Off" },
    { "Makeup", "On" },
    { "Solo", "Off" },
    { "Sync", "Off" },
    { "Manual", "Off" },
    { "Compressor Bypass", "Off" },
    { "Attack", "On" },
    { "Release", "On" },
    { "Threshold", "0.00" },
    { "Ratio", "4.00" },
    { "LowPassComp", "200" },
    { "LowEndMakeup", "0.0" },
    { "Bpm", "120" },
    { "DistortionBypass", "Off" },
    { "Drive", "0.00" },
    { "OD", "On" },
    { "SoftClip", "Off" },
    { "Saturation", "Off" },
    { "ReleaseSync", "2" },
    { "Master Output", "0.00" },
    { "Show Output", "On" },
    { "Bypass", "Off" },
};

TEST (HostedPlugin, ExposesTheParametersInOrderWithTheWrappersBypassLast)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto parameters = plugin->getParameters();
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ (parameters.size(), (int) std::size (hostedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), hostedParameters[i].name) << i;
        // Nothing has been changed since loading, so the current value is the default, compared as
        // the text a host would display.
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), hostedParameters[i].defaultText) << i;
        EXPECT_TRUE (parameters[i]->isAutomatable()) << i;
    }

    // Only the wrapper's own parameter is the host bypass.
    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast());
}

TEST (HostedPlugin, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    for (const auto& c : BusLayoutCases::all())
    {
        // Cases not marked as giving the same answer through the VST3 wrapper are left out here.
        if (c.sameThroughVst3)
        {
            EXPECT_EQ (plugin->checkBusesLayoutSupported (c.layout()), c.accepted) << c.name;
        }
    }
}

TEST (HostedPlugin, StateSavedFromOneInstanceRestoresIntoAnother)
{
    auto source = loadBuiltPlugin();
    auto destination = loadBuiltPlugin();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (destination, nullptr);

    // The values are normalised to 0..1, as a host sends them, and not in the parameters' own
    // units: 0.615 for Drive reads "61.50". OD goes to 0 since it is on by default, so that every
    // entry differs from a fresh instance.
    const std::pair<const char*, float> changes[] = {
        { "Threshold", 0.4225f },
        { "Drive", 0.615f },
        { "OD", 0.0f },
        { "ReleaseSync", 0.8f },
        { "Solo", 1.0f },
    };

    for (const auto& [name, value] : changes)
    {
        auto* parameter = PluginLoader::findParameterByName (*source, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    juce::MemoryBlock state;
    source->getStateInformation (state);
    // The second instance receives nothing but these bytes, so whatever matches afterwards
    // travelled through the saved state.
    destination->setStateInformation (state.getData(), (int) state.getSize());

    const auto sourceParameters = source->getParameters();
    const auto destinationParameters = destination->getParameters();

    // Covers all parameters, including those left at their defaults, so a restore that disturbs an
    // untouched one fails too.
    for (int i = 0; i < sourceParameters.size(); ++i)
        EXPECT_EQ (destinationParameters[i]->getCurrentValueAsText(), sourceParameters[i]->getCurrentValueAsText())
            << sourceParameters[i]->getName (100);

    // Pins one known value. Without it the loop above would also pass if neither instance had
    // taken the changes.
    EXPECT_EQ (PluginLoader::findParameterByName (*destination, "Drive")->getCurrentValueAsText(), "61.50");
}

TEST (HostedPlugin, ProcessesAudioInBothLayouts)
{
    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        auto plugin = loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // The layout has to be settled before prepareToPlay, which sets the plug-in up for the
        // channel count then in force.
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        plugin->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (set.size(), blockSize);
        juce::MidiBuffer midi;

        constexpr int blocks = 20;
        for (int block = 0; block < blocks; ++block)
        {
            // The sine's argument uses the sample's position in the whole run, so block 1 starts
            // at sample 512 and the wave has no jump between blocks. A step of 0.01 radians is
            // about 76 Hz at 48 kHz.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.5f * std::sin (0.01f * (float) (block * blockSize + i)));

            plugin->processBlock (buffer, midi);

            // The ASSERT ends the test at the first bad sample, where an EXPECT could print up to
            // 10240 failures per channel.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
        }

        plugin->releaseResources();
    }
}
} // namespace
