/*
  The built bundle in a real host: Ardour 7, headless. ardour7-lua builds the sessions on the
  "None (Dummy)" backend (ArdourSession.lua), the test writes the source and region of a
  generated WAV into the session file as Ardour stores them (its headless Lua cannot import
  audio), and ardour7-export renders the session. Every Ardour process runs in a private home
  folder, on a private copy of the built bundle, and under timeout.
*/
#include <juce_audio_formats/juce_audio_formats.h>

#include "CommandRun.h"

#include <gtest/gtest.h>

#include <complex>
#include <map>

namespace
{
constexpr int processSeconds = 120; // one Ardour process; a run takes about two seconds
constexpr double sampleRate = 48000.0;
constexpr double renderSeconds = 4.0;
constexpr double bassHz = 55.0, topHz = 2500.0; // the low band's tone and the high band's
constexpr double crossoverHz = 200.0;           // the plug-in's default crossover

const juce::File ardourLua ("/usr/bin/ardour7-lua");
const juce::File ardourExport ("/usr/bin/ardour7-export");
const juce::File vst3Scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
const juce::File builtBundle (VARNHOLT_BUILT_BUNDLE);

/** Threshold 60 and drive 40 as Ardour sets them: normalised values of the 0 to 100 ranges. */
const juce::StringArray engagedSettings { "Threshold=0.6", "Drive=0.4" };

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> samples;

    if (reader != nullptr)
    {
        samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    }

    return samples;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          (unsigned int) samples.getNumChannels(), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

/** A bass tone with a quieter tone far above the crossover; the right channel is quieter still. */
juce::AudioBuffer<float> bassWithTop (int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) (renderSeconds * sampleRate));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto scale = channel == 0 ? 1.0 : 0.7;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            buffer.setSample (channel, i, (float) (scale * (0.5 * std::sin (juce::MathConstants<double>::twoPi * bassHz * t) + 0.1 * std::sin (juce::MathConstants<double>::twoPi * topHz * t))));
        }
    }

    return buffer;
}

/** Levels over one second late in the render, when the compressor has long settled. Both tones
    and the shaper's harmonics of the bass fall on whole-hertz bins of that second. */
struct Bands
{
    double lowDb = 0.0;  // RMS of everything up to the crossover
    double highDb = 0.0; // RMS of the high tone
};

Bands measure (const juce::AudioBuffer<float>& samples, int channel)
{
    const auto start = (int) (2.0 * sampleRate), length = (int) sampleRate;
    const auto* data = samples.getReadPointer (channel, start);

    const auto binRms = [&] (int hz)
    {
        std::complex<double> sum;
        const auto step = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / length);
        std::complex<double> rotation (1.0, 0.0);

        for (int i = 0; i < length; ++i, rotation *= step)
            sum += (double) data[i] * rotation;

        return std::abs (sum) * std::sqrt (2.0) / length;
    };

    double lowEnergy = 0.0;

    for (int hz = 1; hz <= (int) crossoverHz; ++hz)
        lowEnergy += std::pow (binRms (hz), 2.0);

    return { juce::Decibels::gainToDecibels (std::sqrt (lowEnergy), -300.0),
             juce::Decibels::gainToDecibels (binRms ((int) topHz), -300.0) };
}

bool allFinite (const juce::AudioBuffer<float>& samples)
{
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            if (! std::isfinite (samples.getSample (channel, i)))
                return false;

    return true;
}

/** Parameter index to normalised value and label, from the "param" lines of the session script. */
struct Parameter
{
    double value;
    juce::String label;
};

std::map<int, Parameter> parametersIn (const juce::String& output)
{
    std::map<int, Parameter> result;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (! line.startsWith ("param "))
            continue;

        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        result[fields[1].getIntValue()] = { fields[2].getDoubleValue(), fields.joinIntoString (" ", 3) };
    }

    return result;
}

class Ardour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& file : { ardourLua, ardourExport, vst3Scanner })
            if (! file.existsAsFile())
                GTEST_SKIP() << "Ardour 7 is not installed (Debian package ardour): no " << file.getFullPathName();

        root = juce::File::createTempFile ("varnholt-ardour");
        ASSERT_TRUE (root.createDirectory());

        // Ardour hides its dummy backend unless its configuration says otherwise.
        const auto config = home().getChildFile (".config/ardour7/config");
        ASSERT_TRUE (config.getParentDirectory().createDirectory());
        ASSERT_TRUE (config.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<Ardour><Config><Option name=\"hide-dummy-backend\" value=\"0\"/></Config></Ardour>\n"));

        // Ardour takes a cached scan as stale unless the module is older than the cache, to the
        // second; the copy's module is dated back so a bundle linked just now is no exception.
        ASSERT_TRUE (builtBundle.copyDirectoryTo (bundle()));
        ASSERT_TRUE (module().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1)));

        // Ardour's headless session knows only scanned plug-ins; this fills the private cache.
        scan = run ({ "env", "LD_LIBRARY_PATH=/usr/lib/ardour7", vst3Scanner.getFullPathName(), "--force", bundle().getFullPathName() });
        ASSERT_EQ (scan.exitCode, 0) << scan.output;
    }

    void TearDown() override
    {
        if (root != juce::File())
            root.deleteRecursively();
    }

    juce::File home() const { return root.getChildFile ("home"); }
    juce::File bundle() const { return root.getChildFile ("vst3/Varnholt.vst3"); }
    juce::File module() const { return bundle().getChildFile ("Contents/x86_64-linux/Varnholt.so"); }

    /** Runs a command in the private home folder with every Ardour path pointed into it, bounded
        in time: `timeout` stops the process and what it started. */
    CommandRun run (const juce::StringArray& command) const
    {
        juce::StringArray arguments { "timeout", "--kill-after=10", juce::String (processSeconds), "env",
                                      "HOME=" + home().getFullPathName(),
                                      "XDG_CONFIG_HOME=" + home().getChildFile (".config").getFullPathName(),
                                      "XDG_CACHE_HOME=" + home().getChildFile (".cache").getFullPathName(),
                                      "XDG_DATA_HOME=" + home().getChildFile (".local/share").getFullPathName(),
                                      "VST3_PATH=" + bundle().getParentDirectory().getFullPathName() };
        arguments.addArray (command);
        return runCommand (arguments, (processSeconds + 20) * 1000);
    }

    juce::File sessionFolder (const juce::String& name) const { return root.getChildFile (name); }

    /** Builds a session with one track (see ArdourSession.lua) and returns the script's output. */
    CommandRun build (const juce::String& name, int channels, bool strictIo, bool withPlugin, const juce::StringArray& settings = {}) const
    {
        juce::StringArray command { ardourLua.getFullPathName(), VARNHOLT_ARDOUR_SESSION_SCRIPT, "build",
                                    sessionFolder (name).getFullPathName(), name, juce::String (channels),
                                    strictIo ? "1" : "0", withPlugin ? "1" : "0" };
        command.addArray (settings);
        return run (command);
    }

    CommandRun read (const juce::String& name) const
    {
        return run ({ ardourLua.getFullPathName(), VARNHOLT_ARDOUR_SESSION_SCRIPT, "read", sessionFolder (name).getFullPathName(), name });
    }

    /** Puts the source on the session's track as Ardour stores an imported file: one mono float
        WAV per channel in the session's audio folder, a whole-file region, the region on the
        track's playlist and the session range around it. */
    void placeSource (const juce::String& name, const juce::AudioBuffer<float>& source) const
    {
        const auto folder = sessionFolder (name);
        const auto sessionFile = folder.getChildFile (name + ".ardour");
        auto session = juce::parseXML (sessionFile);
        ASSERT_NE (session, nullptr);

        auto* sources = session->getChildByName ("Sources");
        auto* regions = session->getChildByName ("Regions");
        auto* locations = session->getChildByName ("Locations");
        auto* playlists = session->getChildByName ("Playlists");
        auto* tempoMap = session->getChildByName ("TempoMap");
        ASSERT_TRUE (sources != nullptr && regions != nullptr && locations != nullptr && playlists != nullptr && tempoMap != nullptr);
        auto* playlist = playlists->getChildByName ("Playlist");
        ASSERT_NE (playlist, nullptr);

        // Ardour keeps its timeline in superclock ticks; new objects take IDs from the counter.
        const auto ticksPerSample = tempoMap->getStringAttribute ("superclocks-per-second").getLargeIntValue() / (juce::int64) sampleRate;
        ASSERT_GT (ticksPerSample, 0);
        const auto length = "a" + juce::String (ticksPerSample * source.getNumSamples());
        auto nextId = session->getStringAttribute ("id-counter").getLargeIntValue();
        ASSERT_GT (nextId, 0);

        const auto audioFolder = folder.getChildFile ("interchange").getChildFile (name).getChildFile ("audiofiles");
        ASSERT_TRUE (audioFolder.isDirectory());
        juce::StringArray sourceIds;

        for (int channel = 0; channel < source.getNumChannels(); ++channel)
        {
            const auto fileName = "bass-" + juce::String (channel + 1) + ".wav";
            juce::AudioBuffer<float> mono (1, source.getNumSamples());
            mono.copyFrom (0, 0, source, channel, 0, source.getNumSamples());
            ASSERT_TRUE (writeWav (audioFolder.getChildFile (fileName), mono));

            auto* element = sources->createNewChildElement ("Source");
            element->setAttribute ("name", fileName);
            element->setAttribute ("type", "audio");
            element->setAttribute ("flags", "");
            element->setAttribute ("id", juce::String (nextId));
            element->setAttribute ("natural-position", "a0");
            element->setAttribute ("channel", "0");
            element->setAttribute ("origin", "");
            element->setAttribute ("gain", "1");
            sourceIds.add (juce::String (nextId++));
        }

        const auto region = [&] (juce::XmlElement& parent, const juce::String& regionName, bool wholeFile)
        {
            auto* element = parent.createNewChildElement ("Region");
            const std::pair<const char*, juce::String> attributes[] {
                { "name", regionName },
                { "muted", "0" },
                { "opaque", "1" },
                { "locked", "0" },
                { "video-locked", "0" },
                { "automatic", wholeFile ? "1" : "0" },
                { "whole-file", wholeFile ? "1" : "0" },
                { "import", "0" },
                { "external", "0" },
                { "sync-marked", "0" },
                { "left-of-split", "0" },
                { "right-of-split", "0" },
                { "hidden", "0" },
                { "position-locked", "0" },
                { "valid-transients", "0" },
                { "start", "a0" },
                { "length", length + "@a0" },
                { "sync-position", "a0" },
                { "ancestral-start", "a0" },
                { "ancestral-length", "a0@a0" },
                { "stretch", "1" },
                { "shift", "1" },
                { "layering-index", "0" },
                { "tags", "" },
                { "contents", "0" },
                { "envelope-active", "0" },
                { "default-fade-in", "0" },
                { "default-fade-out", "0" },
                { "fade-in-active", "1" },
                { "fade-out-active", "1" },
                { "scale-amplitude", "1" },
                { "id", juce::String (nextId++) },
                { "type", "audio" },
                { "first-edit", "nothing" },
            };

            for (const auto& [attribute, value] : attributes)
                element->setAttribute (attribute, value);

            for (int channel = 0; channel < sourceIds.size(); ++channel)
            {
                element->setAttribute ("source-" + juce::String (channel), sourceIds[channel]);
                element->setAttribute ("master-source-" + juce::String (channel), sourceIds[channel]);
            }

            element->setAttribute ("channels", sourceIds.size());
        };

        region (*regions, "bass", true);
        region (*playlist, "bass.1", false);

        auto* range = locations->createNewChildElement ("Location");
        range->setAttribute ("id", juce::String (nextId++));
        range->setAttribute ("name", "session");
        range->setAttribute ("start", "a0");
        range->setAttribute ("end", length);
        range->setAttribute ("flags", "IsSessionRange");
        range->setAttribute ("locked", "0");
        range->setAttribute ("timestamp", "0");
        range->setAttribute ("cue", "0");

        session->setAttribute ("id-counter", juce::String (nextId));
        ASSERT_TRUE (session->writeTo (sessionFile));
    }

    /** Builds the session, places the source on its track and renders it; empty on failure. */
    juce::AudioBuffer<float> render (const juce::String& name, const juce::AudioBuffer<float>& source, bool strictIo, bool withPlugin,
                                     const juce::StringArray& settings = {})
    {
        const auto built = build (name, source.getNumChannels(), strictIo, withPlugin, settings);
        EXPECT_EQ (built.exitCode, 0) << built.output;

        if (withPlugin)
        {
            // Strict I/O keeps the track's channel count through the plug-in; otherwise it is stereo.
            const auto outputs = strictIo ? source.getNumChannels() : 2;
            EXPECT_TRUE (built.output.contains ("io " + juce::String (source.getNumChannels()) + " " + juce::String (outputs))) << built.output;
        }

        if (built.exitCode != 0)
            return {};

        placeSource (name, source);
        const auto output = root.getChildFile (name + ".wav");
        const auto exported = run ({ ardourExport.getFullPathName(), "--bitdepth", "float", "--output", output.getFullPathName(),
                                     sessionFolder (name).getFullPathName(), name });
        EXPECT_EQ (exported.exitCode, 0) << exported.output;
        auto rendered = readWav (output);
        EXPECT_EQ (rendered.getNumChannels(), 2) << name; // the master bus
        EXPECT_EQ (rendered.getNumSamples(), source.getNumSamples()) << name;
        return rendered;
    }

    juce::File root;
    CommandRun scan;
};

TEST_F (Ardour, ScannerFindsTheBundleAndArdourSeesItsParameters)
{
    EXPECT_TRUE (scan.output.contains ("Found Plugin: Varnholt")) << scan.output;

    const auto caches = home().getChildFile (".cache/ardour7/vst").findChildFiles (juce::File::findFiles, false, "*.v3i");
    ASSERT_EQ (caches.size(), 1);
    const auto cache = juce::parseXML (caches[0]);
    ASSERT_NE (cache, nullptr);
    EXPECT_EQ (cache->getStringAttribute ("bundle"), bundle().getFullPathName());
    const auto* info = cache->getChildByName ("VST3Info");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getStringAttribute ("name"), "Varnholt");
    EXPECT_EQ (info->getStringAttribute ("n_inputs"), "2");
    EXPECT_EQ (info->getStringAttribute ("n_outputs"), "2");

    const auto built = build ("parameters", 2, true, true);
    ASSERT_EQ (built.exitCode, 0) << built.output;
    juce::StringArray found;

    for (const auto& line : juce::StringArray::fromLines (built.output))
        if (line.startsWith ("found "))
            found.add (line.fromFirstOccurrenceOf ("found ", false, false));

    EXPECT_EQ (found, juce::StringArray (module().getFullPathName())) << "Ardour knows one Varnholt, the built one";

    // The 22 parameters in host order, then the wrapper's own Bypass.
    const char* labels[] { "Master Input", "Bypass", "Makeup", "Solo", "Sync", "Manual", "Compressor Bypass", "Attack",
                           "Release", "Threshold", "Ratio", "LowPassComp", "LowEndMakeup", "Bpm", "DistortionBypass",
                           "Drive", "OD", "SoftClip", "Saturation", "ReleaseSync", "Master Output", "Show Output",
                           "Bypass" };
    const auto parameters = parametersIn (built.output);
    ASSERT_EQ (parameters.size(), std::size (labels)) << built.output;

    for (int index = 0; index < (int) std::size (labels); ++index)
        EXPECT_EQ (parameters.at (index).label, labels[index]) << index;
}

TEST_F (Ardour, StereoTrackRendersWithItsLowBandChangedAndItsHighBandKept)
{
    const auto source = bassWithTop (2);
    const auto rendered = render ("stereo", source, true, true, engagedSettings);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    EXPECT_TRUE (allFinite (rendered));

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto in = measure (source, channel), out = measure (rendered, channel);
        EXPECT_GT (std::abs (out.lowDb - in.lowDb), 1.0) << channel << ": low band " << in.lowDb << " -> " << out.lowDb << " dB";
        EXPECT_NEAR (out.highDb, in.highDb, 0.5) << channel;
    }
}

TEST_F (Ardour, MonoTrackWithStrictIoIsTheMonoProcessingOfTheTrack)
{
    const auto source = bassWithTop (1);
    const auto strict = render ("strict", source, true, true, engagedSettings);
    const auto loose = render ("loose", source, false, true, engagedSettings);
    ASSERT_EQ (strict.getNumChannels(), 2);
    ASSERT_EQ (loose.getNumChannels(), 2);
    EXPECT_TRUE (allFinite (strict));
    EXPECT_TRUE (allFinite (loose));

    // The offline host runs the plug-in in its mono layout.
    const auto sourceFile = root.getChildFile ("source.wav"), monoFile = root.getChildFile ("mono-layout.wav");
    ASSERT_TRUE (writeWav (sourceFile, source));
    const auto offline = run ({ VARNHOLT_HOST_EXECUTABLE, "--plugin", bundle().getFullPathName(), "--block-size", "1024",
                                "--set", "threshold=60", "--set", "drive=40", sourceFile.getFullPathName(), monoFile.getFullPathName() });
    ASSERT_EQ (offline.exitCode, 0) << offline.output;
    const auto monoLayout = readWav (monoFile);
    ASSERT_EQ (monoLayout.getNumChannels(), 1);

    const auto in = measure (source, 0), layout = measure (monoLayout, 0);

    // The bypassed panner gives the track's one channel to both sides of the master bus.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto onStrict = measure (strict, channel), onLoose = measure (loose, channel);
        EXPECT_GT (std::abs (onStrict.lowDb - in.lowDb), 1.0) << channel << ": low band " << in.lowDb << " -> " << onStrict.lowDb << " dB";
        EXPECT_NEAR (onStrict.highDb, in.highDb, 0.5) << channel;

        EXPECT_NEAR (onStrict.lowDb, onLoose.lowDb, 0.5) << channel;
        EXPECT_NEAR (onStrict.highDb, onLoose.highDb, 0.5) << channel;
        EXPECT_NEAR (onStrict.lowDb, layout.lowDb, 0.5) << channel;
        EXPECT_NEAR (onStrict.highDb, layout.highDb, 0.5) << channel;
    }
}

TEST_F (Ardour, ReopensASessionWithTheValuesItWasSavedWith)
{
    // Threshold 60, drive 40, soft clip, release of four sixteenths, solo, crossover near 100 Hz.
    const juce::StringArray settings { "Threshold=0.6", "Drive=0.4", "OD=0", "ReleaseSync=0.6", "Solo=1", "LowPassComp=0.3" };
    const auto built = build ("reopened", 1, true, true, settings);
    ASSERT_EQ (built.exitCode, 0) << built.output;
    const auto saved = parametersIn (built.output);

    const std::pair<int, double> expected[] { { 9, 0.6 }, { 15, 0.4 }, { 16, 0.0 }, { 19, 0.6 }, { 3, 1.0 }, { 11, 0.3 } };

    for (const auto& [index, value] : expected)
        EXPECT_NEAR (saved.at (index).value, value, 1.0e-4) << saved.at (index).label;

    const auto reopened = read ("reopened");
    ASSERT_EQ (reopened.exitCode, 0) << reopened.output;
    const auto restored = parametersIn (reopened.output);
    ASSERT_EQ (restored.size(), saved.size()) << reopened.output;

    for (const auto& [index, parameter] : saved)
        EXPECT_NEAR (restored.at (index).value, parameter.value, 1.0e-4) << parameter.label;
}
} // namespace
