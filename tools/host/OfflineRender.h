/*
  Runs a hosted VST3 plug-in over a WAV file, as a DAW's offline bounce does.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace OfflineRender
{
enum ExitCode
{
    success = 0,
    failure = 1, // a file, the plug-in or the rendering failed
    badArguments = 2
};

struct Options
{
    juce::File bundle;
    juce::File input;
    juce::File output;
    std::vector<std::pair<juce::String, juce::String>> settings; // parameter ID, value text
    std::optional<double> tempoBpm;
    int blockSize = 512;
    bool showProgress = false;
};

/** Renders input into output through the plug-in; prints errors to stderr and the one-line
    summary to stdout; returns an ExitCode. The output is written beside the target and moved
    into place only once it is complete, so a failure never replaces a good file. */
int run (const Options& options);

/** Reports the host's transport as a DAW's offline bounce does: playing from the start,
    with the tempo only when one was given. */
class PlayHead final : public juce::AudioPlayHead
{
public:
    PlayHead (double sampleRate, std::optional<double> tempoBpm);

    juce::Optional<PositionInfo> getPosition() const override;
    void advance (int numSamples) { timeInSamples += numSamples; }

private:
    double sampleRate;
    std::optional<double> tempoBpm;
    juce::int64 timeInSamples = 0;
};
} // namespace OfflineRender
