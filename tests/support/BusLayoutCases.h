/*
  The bus layouts a host may ask for, and whether the plug-in takes each: checked on the
  processor itself and on the built bundle through the VST3 host.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace BusLayoutCases
{
struct Case
{
    const char* name;
    juce::AudioChannelSet input, output;
    bool accepted;
    bool sameThroughVst3 = true; // false where the VST3 host cannot put the layout as it is

    juce::AudioProcessor::BusesLayout layout() const
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (input);
        result.outputBuses.add (output);
        return result;
    }
};

inline std::vector<Case> all()
{
    using juce::AudioChannelSet;

    return {
        { "stereo/stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { "mono/mono", AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { "mono/stereo", AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        // Refused, but the VST3 plug-in keeps its buses rather than going mono (Ardour's mono tracks).
        { "stereo/mono", AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { "5.1/5.1", AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
        { "stereo/5.1", AudioChannelSet::stereo(), AudioChannelSet::create5point1(), false },
        // VST3 has no disabled bus in an arrangement: JUCE's host deactivates the bus instead.
        { "disabled input", AudioChannelSet::disabled(), AudioChannelSet::stereo(), false, false },
        { "disabled output", AudioChannelSet::stereo(), AudioChannelSet::disabled(), false, false },
    };
}
} // namespace BusLayoutCases
