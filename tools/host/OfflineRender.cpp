/*
  The offline render: reads the WAV file block by block, runs it through the hosted plug-in,
  writes the result beside the target and moves it into place at the end.
*/
#include "OfflineRender.h"

#include "HostParameters.h"
#include "ParameterIDs.h"
#include "PluginLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace OfflineRender
{
namespace
{
// Outside this range a WAV header is more likely damaged than meant.
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 384000.0;

// Shorter files render in a blink; a bar would only flicker.
constexpr double progressFromSeconds = 10.0;
constexpr int progressBarWidth = 40;

constexpr int beatsPerBar = 4;
constexpr double secondsPerMinute = 60.0;

void printError (const juce::String& message)
{
    std::cerr << "varnholt-host: " << message << std::endl;
}

juce::String formatDb (double gain, const char* unit)
{
    if (! (gain > 0.0))
        return juce::String ("-inf ") + unit;

    const auto db = 20.0 * std::log10 (gain);
    const auto rounded = juce::String (db, 1);
    return (rounded.getDoubleValue() > 0.0 ? "+" : "") + rounded + " " + unit;
}

/** Peak and RMS over every sample of every channel. */
struct LevelStatistics
{
    void add (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto magnitude = std::abs ((double) samples[i]);
                peak = juce::jmax (peak, magnitude);
                sumOfSquares += magnitude * magnitude;
            }

            numValues += numSamples;
        }
    }

    juce::String describe() const
    {
        const auto rms = numValues > 0 ? std::sqrt (sumOfSquares / (double) numValues) : 0.0;
        return "peak " + formatDb (peak, "dBFS") + ", RMS " + formatDb (rms, "dBFS");
    }

    double peak = 0.0;
    double sumOfSquares = 0.0;
    juce::int64 numValues = 0;
};

/** A bar on stderr for long files, redrawn only when the percentage moves. */
class Progress
{
public:
    Progress (bool enabled, juce::int64 total)
        : shown (enabled && total > 0)
        , totalSamples (total)
    {
    }

    void update (juce::int64 done)
    {
        if (! shown)
            return;

        const auto percent = (int) (done * 100 / totalSamples);

        if (percent == lastPercent)
            return;

        lastPercent = percent;
        const auto filled = percent * progressBarWidth / 100;
        std::cerr << "\r[" << juce::String::repeatedString ("#", filled)
                  << juce::String::repeatedString (" ", progressBarWidth - filled) << "] " << percent << "%"
                  << std::flush;
    }

    /** Wipes the bar, so that a message or the summary starts on a clean line. */
    void clear()
    {
        if (shown && lastPercent >= 0)
            std::cerr << "\r" << juce::String::repeatedString (" ", progressBarWidth + 8) << "\r" << std::flush;

        lastPercent = -1;
    }

    ~Progress() { clear(); }

private:
    const bool shown;
    const juce::int64 totalSamples;
    int lastPercent = -1;
};

using Settings = std::vector<std::pair<juce::String, juce::String>>;

struct Prepared
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
    int exitCode = success;
};

/** Loads the bundle, gives it the file's layout and the play head, prepares it as a DAW does
    before an offline bounce and applies the settings. */
Prepared prepareInstance (const Options& options, double sampleRate, int numChannels, PlayHead& playHead,
                          const Settings& settings)
{
    Prepared result;
    auto loaded = PluginLoader::loadVst3 (options.bundle, sampleRate, options.blockSize);

    if (loaded.instance == nullptr)
    {
        result.error = loaded.error;
        result.exitCode = failure;
        return result;
    }

    auto& plugin = *loaded.instance;
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! plugin.setBusesLayout (layout))
    {
        result.error = "the plug-in does not accept a " + channelSet.getDescription().toLowerCase() + " layout";
        result.exitCode = failure;
        return result;
    }

    plugin.setNonRealtime (true);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (sampleRate, options.blockSize);

    for (const auto& [parameterId, valueText] : settings)
    {
        const auto resolved = HostParameters::resolve (plugin, parameterId, valueText);

        if (resolved.error.isNotEmpty())
        {
            result.error = resolved.error;
            result.exitCode = badArguments;
            return result;
        }

        resolved.parameter->setValue (resolved.normalisedValue);
    }

    result.instance = std::move (loaded.instance);
    return result;
}

bool isOn (juce::AudioPluginInstance& plugin, const char* parameterId)
{
    constexpr float switchThreshold = 0.5f; // a switch counts as on from half way
    auto* parameter = HostParameters::findById (plugin, parameterId);
    return parameter != nullptr && parameter->getValue() >= switchThreshold;
}

/**
    A host sees only audio, not the plug-in's gain-reduction meter, so the deepest reduction is
    measured from two more instances with the user's settings: both solo the low band with the
    shaper bypassed and no make-up or output gain, one with the compressor and one without.
    Their outputs are L·g + L and L + L, where L is the low band and g the compressor's gain, so
    each sample where the low band is audible gives g exactly (the side chain, and with it g,
    depends only on the input gain and the crossover, which stay as the user set them).
*/
class GainReductionProbe
{
public:
    juce::String prepare (const Options& options, double sampleRate, int numChannels, PlayHead& playHead)
    {
        auto settings = options.settings;

        for (const auto& [parameterId, value] : { std::pair { ParameterIDs::solo, "On" }, { ParameterIDs::distortionBypass, "On" }, { ParameterIDs::makeup, "Off" }, { ParameterIDs::lowEndMakeup, "0" }, { ParameterIDs::masterOutput, "0" } })
            settings.emplace_back (parameterId, value);

        auto compressed = prepareInstance (options, sampleRate, numChannels, playHead, settings);
        settings.emplace_back (ParameterIDs::compBypass, "On");
        auto uncompressed = prepareInstance (options, sampleRate, numChannels, playHead, settings);

        if (compressed.instance == nullptr || uncompressed.instance == nullptr)
            return "could not set up the gain-reduction measurement: " + compressed.error + uncompressed.error;

        withCompressor = std::move (compressed.instance);
        withoutCompressor = std::move (uncompressed.instance);
        compressedBlock.setSize (numChannels, options.blockSize);
        uncompressedBlock.setSize (numChannels, options.blockSize);
        return {};
    }

    void process (const juce::AudioBuffer<float>& input, int numSamples)
    {
        const auto numChannels = input.getNumChannels();
        juce::AudioBuffer<float> compressed (compressedBlock.getArrayOfWritePointers(), numChannels, numSamples);
        juce::AudioBuffer<float> uncompressed (uncompressedBlock.getArrayOfWritePointers(), numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            compressed.copyFrom (channel, 0, input, channel, 0, numSamples);
            uncompressed.copyFrom (channel, 0, input, channel, 0, numSamples);
        }

        withCompressor->processBlock (compressed, midi);
        withoutCompressor->processBlock (uncompressed, midi);
        midi.clear();

        // Below about -120 dBFS the low band carries too few bits for a trustworthy ratio.
        constexpr float audibleLowBand = 1.0e-6f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* withGain = compressed.getReadPointer (channel);
            const auto* doubled = uncompressed.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto lowBand = 0.5 * (double) doubled[i];

                if (std::abs (lowBand) >= audibleLowBand)
                    deepestGain = juce::jmin (deepestGain, ((double) withGain[i] - lowBand) / lowBand);
            }
        }
    }

    /** The deepest reduction in dB (0 or less). */
    double deepestDb() const
    {
        constexpr double smallestGain = 1.0e-10; // -200 dB: far below anything the compressor reaches
        return deepestGain < 1.0 ? 20.0 * std::log10 (juce::jmax (deepestGain, smallestGain)) : 0.0;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> withCompressor, withoutCompressor;
    juce::AudioBuffer<float> compressedBlock, uncompressedBlock;
    juce::MidiBuffer midi;
    double deepestGain = 1.0;
};

juce::String describeOutputProblem (const juce::File& output)
{
    if (output.isDirectory())
        return output.getFullPathName() + " is a folder";

    if (! output.getParentDirectory().isDirectory())
        return "no folder " + output.getParentDirectory().getFullPathName() + " for the output";

    if (output.exists() && ! output.hasWriteAccess())
        return "cannot write " + output.getFullPathName() + " (read-only)";

    return {};
}
} // namespace

//==============================================================================
PlayHead::PlayHead (double rate, std::optional<double> tempo)
    : sampleRate (rate)
    , tempoBpm (tempo)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    PositionInfo position;
    const auto seconds = (double) timeInSamples / sampleRate;
    position.setTimeInSamples (timeInSamples);
    position.setTimeInSeconds (seconds);
    position.setIsPlaying (true);

    if (tempoBpm.has_value())
    {
        const auto quarterNotes = seconds * *tempoBpm / secondsPerMinute;
        position.setBpm (*tempoBpm);
        position.setTimeSignature (TimeSignature { beatsPerBar, 4 });
        position.setPpqPosition (quarterNotes);
        position.setPpqPositionOfLastBarStart (std::floor (quarterNotes / beatsPerBar) * beatsPerBar);
    }

    return position;
}

//==============================================================================
int run (const Options& options)
{
    if (! options.input.existsAsFile())
    {
        printError ("no input file " + options.input.getFullPathName());
        return failure;
    }

    auto inputStream = std::make_unique<juce::FileInputStream> (options.input);

    if (! inputStream->openedOk())
    {
        printError ("cannot read " + options.input.getFullPathName() + ": " + inputStream->getStatus().getErrorMessage());
        return failure;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (inputStream.release(), true));

    if (reader == nullptr)
    {
        printError (options.input.getFullPathName() + " is not a readable WAV file");
        return failure;
    }

    const auto numChannels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;

    if (numChannels < 1 || numChannels > 2)
    {
        printError ("only mono and stereo files can be processed; " + options.input.getFileName() + " has "
                    + juce::String (numChannels) + " channels");
        return failure;
    }

    if (! (sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate))
    {
        printError ("unsupported sample rate " + juce::String (sampleRate) + " Hz in " + options.input.getFileName());
        return failure;
    }

    if (const auto problem = describeOutputProblem (options.output); problem.isNotEmpty())
    {
        printError (problem);
        return failure;
    }

    PlayHead playHead (sampleRate, options.tempoBpm);
    auto prepared = prepareInstance (options, sampleRate, numChannels, playHead, options.settings);

    if (prepared.instance == nullptr)
    {
        printError (prepared.error);
        return prepared.exitCode;
    }

    auto& plugin = *prepared.instance;
    const auto compressorRuns = ! isOn (plugin, ParameterIDs::bypass) && ! isOn (plugin, ParameterIDs::compBypass);
    GainReductionProbe probe;

    if (compressorRuns)
    {
        if (const auto error = probe.prepare (options, sampleRate, numChannels, playHead); error.isNotEmpty())
        {
            printError (error);
            return failure;
        }
    }

    // A hidden file beside the target, so the final rename stays on one file system.
    juce::TemporaryFile temporary (options.output, juce::TemporaryFile::useHiddenFile);
    auto outputStream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (! outputStream->openedOk())
    {
        printError ("cannot write " + options.output.getFullPathName() + ": " + outputStream->getStatus().getErrorMessage());
        return failure;
    }

    // Float input stays float; integer input keeps its word length.
    const auto bitsPerSample = reader->usesFloatingPointData ? 32 : (int) reader->bitsPerSample;
    auto* fileStream = outputStream.get();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (fileStream, sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        printError ("cannot write a " + juce::String (bitsPerSample) + "-bit WAV file");
        return failure;
    }

    outputStream.release(); // the writer owns it now

    const auto totalSamples = reader->lengthInSamples;
    const auto seconds = (double) totalSamples / sampleRate;
    juce::AudioBuffer<float> inputBlock (numChannels, options.blockSize);
    juce::AudioBuffer<float> outputBlock (numChannels, options.blockSize);
    juce::MidiBuffer midi;
    LevelStatistics inputLevels, outputLevels;

    {
        Progress progress (options.showProgress && seconds >= progressFromSeconds, totalSamples);

        for (juce::int64 position = 0; position < totalSamples;)
        {
            const auto numSamples = (int) juce::jmin ((juce::int64) options.blockSize, totalSamples - position);

            if (! reader->read (&inputBlock, 0, numSamples, position, true, true))
            {
                progress.clear();
                printError ("could not read " + options.input.getFullPathName());
                return failure;
            }

            inputLevels.add (inputBlock, numSamples);

            // The plug-in gets a buffer of exactly this block's length, as from a DAW.
            juce::AudioBuffer<float> block (outputBlock.getArrayOfWritePointers(), numChannels, numSamples);

            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, inputBlock, channel, 0, numSamples);

            plugin.processBlock (block, midi);
            midi.clear();
            outputLevels.add (block, numSamples);

            if (compressorRuns)
                probe.process (inputBlock, numSamples);

            if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
            {
                progress.clear();
                printError ("could not write " + options.output.getFullPathName());
                return failure;
            }

            playHead.advance (numSamples);
            position += numSamples;
            progress.update (position);
        }
    }

    writer->flush();
    fileStream->flush();
    const auto writeStatus = fileStream->getStatus();
    writer.reset();
    reader.reset();

    if (writeStatus.failed())
    {
        printError ("could not write " + options.output.getFullPathName() + ": " + writeStatus.getErrorMessage());
        return failure;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        printError ("could not move the result into place at " + options.output.getFullPathName());
        return failure;
    }

    if (bitsPerSample < 32 && outputLevels.peak > 1.0)
        std::cerr << "varnholt-host: warning: the output peaks above full scale and is clipped in the "
                  << bitsPerSample << "-bit file" << std::endl;

    // Rounded first, so a reduction of a few hundredths shows as 0.0 and not as -0.0.
    const auto deepestDb = std::round (probe.deepestDb() * 10.0) / 10.0;
    const auto gainReduction = compressorRuns ? juce::String (deepestDb < 0.0 ? deepestDb : 0.0, 1) + " dB"
                                              : juce::String ("0.0 dB (compressor off)");

    std::cout << options.input.getFileName() << " -> " << options.output.getFileName() << ": "
              << juce::String (seconds, 2) << " s, " << (numChannels == 1 ? "mono" : "stereo") << ", "
              << juce::String (sampleRate, 0) << " Hz; input " << inputLevels.describe() << "; output "
              << outputLevels.describe() << "; deepest gain reduction " << gainReduction << std::endl;

    return success;
}
} // namespace OfflineRender
