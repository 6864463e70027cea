/*
  End-to-end runs of the built varnholt-host against the built bundle: the bundled example
  clip, other file formats, and the bad-input cases with their exit codes.
*/
#include <juce_audio_formats/juce_audio_formats.h>

#include "CommandRun.h"

#include <gtest/gtest.h>

namespace
{
constexpr int hostTimeoutMs = 120000;
// The bad-input table below shows the split: 1 is for files, folders or bundles that cannot be
// used, 2 for a command line that is wrong in itself, such as an unknown option or a value out of
// range.
constexpr int exitSuccess = 0, exitFailure = 1, exitBadArguments = 2;

/** Starts the host with an argument array and waits for it. */
CommandRun runHost (const juce::StringArray& arguments)
{
    // The built bundle is named first and the test's arguments follow, so a test can name another
    // bundle with a second --plugin, which has to win over this one.
    juce::StringArray command { VARNHOLT_HOST_EXECUTABLE, "--plugin", VARNHOLT_BUILT_BUNDLE };
    command.addArray (arguments);
    return runCommand (command, hostTimeoutMs);
}

// Default values stand for a file that could not be read: zero channels and a rate of 0. Tests
// therefore check the channel count or the length before they go further.
struct WavFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool usesFloat = false;
};

WavFile readWav (const juce::File& file)
{
    WavFile result;
    juce::WavAudioFormat wav;
    // The reader takes over the stream released to it; the true has the stream deleted as well if
    // the data turns out not to be a WAV file.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return result;

    // The buffer must have its full size first, because the read fills only the space it finds.
    result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.samples, 0, result.samples.getNumSamples(), 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = (int) reader->bitsPerSample;
    result.usesFloat = reader->usesFloatingPointData;
    return result;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    // A JUCE file output stream opens an existing file without emptying it, so a leftover file has
    // to go before writing.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream once it has been created. It is destroyed at the end of this
    // function, which completes the file before the host is started on it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          (unsigned int) samples.getNumChannels(),
                                                                          bitsPerSample, {}, 0));
    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
    // carries on.
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
}

juce::AudioBuffer<float> sine (int numChannels, double sampleRate, double seconds, double frequency, float amplitude)
{
    // The length is cut to whole samples: 0.25 s at 22050 Hz is 5512.5, so 5512. Tests that check
    // a length use the same cast.
    juce::AudioBuffer<float> buffer (numChannels, (int) (seconds * sampleRate));

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return buffer;
}

class OfflineHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the folder still has to be created. Each
        // test gets its own, which is what makes exact listings of its contents possible.
        folder = juce::File::createTempFile ("varnholt-host-test");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File inFolder (const juce::String& name) const { return folder.getChildFile (name); }

    /** Every file in the test folder, hidden ones included (the host's temporary file is hidden). */
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());

        // Directory order is not fixed, so the names are sorted to let two listings be compared
        // directly.
        names.sort (false);
        return names;
    }

    // Lies in the source tree and not in the temporary folder, so TearDown does not delete it;
    // tests must only read it.
    const juce::File exampleClip = juce::File (VARNHOLT_SOURCE_DIR).getChildFile ("examples/bass-clip.wav");
    juce::File folder;
};

TEST_F (OfflineHost, RendersTheExampleClipInItsOwnFormat)
{
    const auto output = inFolder ("rendered.wav");
    const auto run = runHost ({ exampleClip.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, exitSuccess) << run.output;

    const auto input = readWav (exampleClip);
    const auto rendered = readWav (output);
    ASSERT_EQ (rendered.samples.getNumChannels(), 2);
    // The output has to match the input sample for sample in length, with no tail added and no
    // final part block dropped.
    EXPECT_EQ (rendered.samples.getNumSamples(), input.samples.getNumSamples());
    EXPECT_EQ (rendered.sampleRate, input.sampleRate);
    EXPECT_EQ (rendered.bitsPerSample, 16);

    EXPECT_TRUE (run.output.contains ("bass-clip.wav -> rendered.wav: 4.00 s, stereo, 44100 Hz")) << run.output;
    EXPECT_TRUE (run.output.contains ("input peak -8.0 dBFS")) << run.output;
    EXPECT_TRUE (run.output.contains ("deepest gain reduction")) << run.output;
    // Compares the entire listing, so any additional file fails the test.
    EXPECT_EQ (filesInFolder(), juce::StringArray ("rendered.wav")) << "no temporary file left behind";
}

TEST_F (OfflineHost, TheExampleClipIsBassHeavyAndShort)
{
    const auto clip = readWav (exampleClip);
    ASSERT_EQ (clip.samples.getNumChannels(), 2);
    EXPECT_EQ (clip.bitsPerSample, 16);
    EXPECT_NEAR (clip.samples.getNumSamples() / clip.sampleRate, 4.0, 0.01);
    // Four seconds of 16-bit stereo at 44100 Hz take about 706 kB, which fits under this limit of
    // 1 MiB.
    EXPECT_LT (exampleClip.getSize(), 1024 * 1024);

    // Energy below 150 Hz dominates: a first-order low-pass at 150 Hz keeps most of the RMS.
    const auto coefficient = (float) std::exp (-juce::MathConstants<double>::twoPi * 150.0 / clip.sampleRate);
    double total = 0.0, low = 0.0;
    float state = 0.0f;

    for (int i = 0; i < clip.samples.getNumSamples(); ++i)
    {
        const auto x = clip.samples.getSample (0, i);
        // One step of the low-pass, the same as (1 - coefficient) * x + coefficient * state. At
        // 44100 Hz the coefficient is about 0.979, so each sample moves the state by some 2 % of
        // the difference.
        state = x + coefficient * (state - x);
        total += (double) x * x;
        low += (double) state * state;
    }

    // A ratio of energies, taken from the first channel alone: 0.5 is the point where the filtered
    // signal keeps about 71 % of the RMS.
    EXPECT_GT (low / total, 0.5);
}

struct FormatCase
{
    const char* name;
    int numChannels;
    double sampleRate;
    int bitsPerSample;
    int blockSize;
};

TEST_F (OfflineHost, KeepsChannelsRateAndWordLengthOfOtherFiles)
{
    // The block sizes are chosen against the lengths: 5512 samples in blocks of 37 make 148 full
    // blocks and a last one of 36, while the one-sample case needs 48000 calls for its quarter of
    // a second.
    const FormatCase cases[] {
        { "mono 48 kHz 24-bit", 1, 48000.0, 24, 512 },
        { "stereo 96 kHz float", 2, 96000.0, 32, 2048 },
        { "mono 22.05 kHz 16-bit, odd blocks", 1, 22050.0, 16, 37 },
        { "stereo 192 kHz 24-bit, one-sample blocks", 2, 192000.0, 24, 1 },
    };

    for (const auto& format : cases)
    {
        SCOPED_TRACE (format.name);
        const auto input = inFolder ("input.wav");
        // The name is reused by all cases, so from the second one on the host also has to replace
        // an existing output of another format.
        const auto output = inFolder ("output.wav");
        constexpr double seconds = 0.25, frequency = 60.0;
        constexpr float amplitude = 0.25f;
        writeWav (input, sine (format.numChannels, format.sampleRate, seconds, frequency, amplitude), format.sampleRate,
                  format.bitsPerSample);

        const auto run = runHost ({ input.getFullPathName(), output.getFullPathName(), "--block-size",
                                    juce::String (format.blockSize) });
        ASSERT_EQ (run.exitCode, exitSuccess) << run.output;

        const auto rendered = readWav (output);
        EXPECT_EQ (rendered.samples.getNumChannels(), format.numChannels);
        EXPECT_EQ (rendered.sampleRate, format.sampleRate);
        EXPECT_EQ (rendered.bitsPerSample, format.bitsPerSample);
        // Fails if the final short block is dropped or padded to full size.
        EXPECT_EQ (rendered.samples.getNumSamples(), (int) (seconds * format.sampleRate));
        EXPECT_TRUE (run.output.contains (format.numChannels == 1 ? ", mono, " : ", stereo, ")) << run.output;
    }
}

struct BadInputCase
{
    const char* name;
    juce::StringArray arguments; // $IN and $OUT stand for a good input and the existing output
    int exitCode;
    const char* message;
};

TEST_F (OfflineHost, RefusesBadInputAndKeepsTheExistingOutput)
{
    const auto goodInput = inFolder ("good-input.wav");
    const auto existing = inFolder ("existing.wav");
    const auto notWav = inFolder ("notes.wav");
    const auto surround = inFolder ("surround.wav");
    writeWav (goodInput, sine (2, 44100.0, 0.1, 60.0, 0.25f), 44100.0, 16);
    // Has the right extension but plain text inside, so the refusal has to come from reading the
    // contents.
    ASSERT_TRUE (notWav.replaceWithText ("not audio"));
    writeWav (surround, sine (3, 44100.0, 0.1, 60.0, 0.25f), 44100.0, 16);

    // The messages are fragments searched for in the output, so the wording around them may
    // change. Where an entry depends on a limit, it lies just outside: 101 for a range that ends
    // at 100.00, for instance.
    const BadInputCase cases[] {
        { "missing input file", { inFolder ("missing.wav").getFullPathName(), "$OUT" }, exitFailure, "no input file" },
        { "input that is no WAV file", { notWav.getFullPathName(), "$OUT" }, exitFailure, "not a readable WAV file" },
        { "three channels", { surround.getFullPathName(), "$OUT" }, exitFailure, "only mono and stereo" },
        { "unknown parameter ID", { "$IN", "$OUT", "--set", "loudness=3" }, exitBadArguments, "unknown parameter ID \"loudness\"" },
        { "value above the range", { "$IN", "$OUT", "--set", "threshold=101" }, exitBadArguments, "out of range (0.00 to 100.00)" },
        { "value below the range", { "$IN", "$OUT", "--set", "masterInput=-12.5" }, exitBadArguments, "out of range" },
        { "value that is no number", { "$IN", "$OUT", "--set", "drive=40dB" }, exitBadArguments, "is not a number" },
        { "switch value that is no switch state", { "$IN", "$OUT", "--set", "od=maybe" }, exitBadArguments, "is not a value of od" },
        { "choice that is no item", { "$IN", "$OUT", "--set", "releaseSync=3" }, exitBadArguments, "is not a value of releaseSync" },
        { "setting without a value", { "$IN", "$OUT", "--set", "drive" }, exitBadArguments, "ID=VALUE" },
        { "tempo of zero", { "$IN", "$OUT", "--tempo", "0" }, exitBadArguments, "--tempo" },
        { "tempo that is no number", { "$IN", "$OUT", "--tempo", "fast" }, exitBadArguments, "--tempo" },
        { "block size of zero", { "$IN", "$OUT", "--block-size", "0" }, exitBadArguments, "--block-size" },
        { "unknown option", { "$IN", "$OUT", "--louder" }, exitBadArguments, "unknown option" },
        { "output folder that does not exist", { "$IN", inFolder ("no/such/folder/out.wav").getFullPathName() }, exitFailure, "no folder" },
        { "output that is a folder", { "$IN", folder.getFullPathName() }, exitFailure, "is a folder" },
        { "output that is the input", { "$IN", "$IN" }, exitBadArguments, "must not be the input" },
        { "plug-in bundle that does not exist", { "$IN", "$OUT", "--plugin", inFolder ("None.vst3").getFullPathName() }, exitFailure, "no plug-in bundle" },
    };

    // A 110 Hz tone, unlike the 60 Hz of the good input, so that even a plain copy of the input
    // over this file would change its bytes.
    writeWav (existing, sine (2, 44100.0, 0.1, 110.0, 0.5f), 44100.0, 16);
    juce::MemoryBlock existingBytes;
    ASSERT_TRUE (existing.loadFileAsData (existingBytes));
    // Listed once all the prepared files exist and before the first run, so every case is held to
    // the same contents.
    const auto filesBefore = filesInFolder();

    for (const auto& badCase : cases)
    {
        SCOPED_TRACE (badCase.name);
        // A copy, because the table is const and the placeholders are filled in for each run.
        auto arguments = badCase.arguments;

        for (auto& argument : arguments)
            argument = argument.replace ("$IN", goodInput.getFullPathName()).replace ("$OUT", existing.getFullPathName());

        const auto run = runHost (arguments);
        EXPECT_EQ (run.exitCode, badCase.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (badCase.message)) << run.output;

        // Checked after every case and not just at the end, so that the trace names the case that
        // did the damage.
        juce::MemoryBlock bytesAfter;
        ASSERT_TRUE (existing.loadFileAsData (bytesAfter));
        EXPECT_TRUE (bytesAfter == existingBytes) << "the existing output was changed";
        // Catches both a partial output and a temporary file that was not removed on the way out.
        EXPECT_EQ (filesInFolder(), filesBefore) << "a file was left behind";
    }
}

TEST_F (OfflineHost, DescribesThePlugin)
{
    const auto run = runHost ({ "--describe" });
    ASSERT_EQ (run.exitCode, exitSuccess) << run.output;
    EXPECT_TRUE (run.output.contains ("Varnholt 1.0.1 by Qel")) << run.output;
    EXPECT_TRUE (run.output.contains ("Buses: Stereo in, Stereo out")) << run.output;
    EXPECT_TRUE (run.output.contains ("Threshold = 0.00")) << run.output;
}
double rmsDb (const juce::AudioBuffer<float>& buffer)
{
    // Averages the squares over all channels together, so mono and stereo are on one scale: a
    // steady 0.5 gives 10 * log10 (0.25), or -6.02 dB. The buffer must hold some signal, as
    // silence gives minus infinity and an empty buffer no number.
    double sum = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

    return 10.0 * std::log10 (sum / (buffer.getNumChannels() * (double) buffer.getNumSamples()));
}

/** The number after "deepest gain reduction" in the summary. */
double reportedGainReduction (const juce::String& output)
{
    // Parsing stops at the first character that is not part of the number, so the unit after it
    // does no harm. If the phrase is missing the result is 0.0.
    return output.fromFirstOccurrenceOf ("deepest gain reduction ", false, false).getDoubleValue();
}

TEST_F (OfflineHost, DefaultSettingsDoubleTheLowBandOfTheExample)
{
    const auto output = inFolder ("rendered.wav");
    const auto run = runHost ({ exampleClip.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, exitSuccess) << run.output;

    // The clip's energy lies mostly below the 200 Hz crossover, which the chain adds twice:
    // close to +6 dB, less the high band's share.
    const auto gainDb = rmsDb (readWav (output).samples) - rmsDb (readWav (exampleClip).samples);
    // An exact doubling would be 20 * log10 (2), or 6.02 dB. The upper limit sits just above that,
    // and the lower one allows for the high band, which is not doubled.
    EXPECT_GT (gainDb, 4.0);
    EXPECT_LT (gainDb, 6.5);
    // An exact zero is right here: the default threshold is 0 dB and the clip peaks at -8.0 dBFS,
    // so the compressor has nothing to reduce.
    EXPECT_EQ (reportedGainReduction (run.output), 0.0) << run.output;
}

// The expected value is zero or negative, as gain reduction is reported with its sign.
struct GainReductionCase
{
    const char* name;
    juce::StringArray settings;
    double expectedDb;
};

TEST_F (OfflineHost, MeasuresTheCompressorsGainReduction)
{
    // A DC level of -6.02 dBFS, faded in slowly so the crossover does not overshoot: the low
    // band carries all of it, and the compressor settles at slope -0.75 times the overshoot.
    constexpr double sampleRate = 48000.0, fadeSeconds = 0.2, holdSeconds = 1.0;
    constexpr float level = 0.5f;
    juce::AudioBuffer<float> dc (1, (int) ((fadeSeconds + holdSeconds) * sampleRate));

    // A straight ramp over the first 9600 samples: sample 4800 is at 0.25, and from 9600 on the
    // level holds at 0.5. The second of steady level gives the compressor time to settle.
    for (int i = 0; i < dc.getNumSamples(); ++i)
        dc.setSample (0, i, level * (float) juce::jmin (1.0, i / (fadeSeconds * sampleRate)));

    const auto input = inFolder ("dc.wav");
    writeWav (input, dc, sampleRate, 32);
    const auto levelDb = 20.0 * std::log10 (level);

    // The threshold setting moves 0.6 dB per unit, so 60 is -36 dB and 30 is -18 dB. The slope is
    // 1/4 - 1 for the default ratio of 4. With the level at -6.02 dB the first two cases expect
    // about -22.5 and -9.0 dB.
    const GainReductionCase cases[] {
        { "threshold -36 dB", { "--set", "threshold=60" }, -0.75 * (levelDb + 36.0) },
        { "threshold -18 dB, hard knee", { "--set", "threshold=30", "--set", "Attack=Off" }, -0.75 * (levelDb + 18.0) },
        { "threshold 0 dB", {}, 0.0 },
        { "compressor bypassed", { "--set", "threshold=60", "--set", "compBypass=On" }, 0.0 },
    };

    for (const auto& gainCase : cases)
    {
        SCOPED_TRACE (gainCase.name);
        juce::StringArray arguments { input.getFullPathName(), inFolder ("out.wav").getFullPathName() };
        arguments.addArray (gainCase.settings);
        const auto run = runHost (arguments);
        ASSERT_EQ (run.exitCode, exitSuccess) << run.output;
        // The 0.2 dB allow for the rounding in the printed summary and for a level that is not yet
        // fully settled.
        EXPECT_NEAR (reportedGainReduction (run.output), gainCase.expectedDb, 0.2) << run.output;
    }
}

/** The low band's gain g, least squares over [start, end): from a render with the compressor
    (L g + L) and one without (2 L), both with the low band soloed and no shaper or make-up. */
double lowBandGainDb (const juce::AudioBuffer<float>& compressed, const juce::AudioBuffer<float>& doubled, int start, int end)
{
    double product = 0.0, energy = 0.0;

    for (int i = start; i < end; ++i)
    {
        // The render without the compressor is twice the low band, so half of it is the band
        // itself, already filtered and in phase with the compressed render.
        const auto lowBand = 0.5 * doubled.getSample (0, i);
        // Taking one low band away leaves the compressed part L g. Multiplied by L, summed and
        // divided by the energy this gives g: with L at 0.2 and a compressed sample of 0.25, 0.05
        // * 0.2 / 0.04 is 0.25, or -12 dB.
        product += (compressed.getSample (0, i) - lowBand) * lowBand;
        energy += lowBand * lowBand;
    }

    // Needs a window with signal in it and a positive gain, since silence would divide by zero.
    return 20.0 * std::log10 (product / energy);
}

TEST_F (OfflineHost, TheSyncedReleaseFollowsTheHostTempo)
{
    // A loud 50 Hz burst drives the compressor deep; the quiet tone after it stays below the
    // threshold, so the reduction decays with the release time alone. Sixteen sixteenths are
    // 4 s at 60 bpm and 1 s at 240 bpm.
    constexpr double sampleRate = 48000.0, burstSeconds = 0.5, tailSeconds = 1.0, frequency = 50.0;
    // With the threshold at -36 dB the burst lies 30 dB above it and the tail 14 dB below, so the
    // tail can be measured without causing any reduction of its own.
    constexpr double loud = 0.5, quiet = 0.00316; // -6 and -50 dBFS
    // The window of 0.04 s is exactly two cycles of 50 Hz, so each measurement weighs the whole
    // waveform evenly.
    constexpr double windowSeconds = 0.04, laterSeconds = 0.25;
    juce::AudioBuffer<float> burst (1, (int) ((burstSeconds + tailSeconds) * sampleRate));

    // Both parts share one running phase. The burst ends after 25 full cycles, at a zero crossing,
    // so the change of level makes no step.
    for (int i = 0; i < burst.getNumSamples(); ++i)
        burst.setSample (0, i, (float) ((i < burstSeconds * sampleRate ? loud : quiet) * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

    const auto input = inFolder ("burst.wav");
    writeWav (input, burst, sampleRate, 32);

    // The two renders of a tempo differ only in the compressor's bypass, which is what lets
    // lowBandGainDb treat one as the reference for the other. Both go to the same file, so the
    // samples are read back before the next run replaces them.
    const auto render = [&] (const char* tempo, bool compressorOn)
    {
        const auto output = inFolder ("out.wav");
        const auto run = runHost ({ input.getFullPathName(), output.getFullPathName(), "--tempo", tempo, "--set",
                                    "threshold=60", "--set", "sync=On", "--set", "releaseSync=16", "--set", "solo=On",
                                    "--set", "distortionBypass=On", "--set", "makeup=Off", "--set",
                                    compressorOn ? "compBypass=Off" : "compBypass=On" });
        EXPECT_EQ (run.exitCode, exitSuccess) << run.output;
        return readWav (output).samples;
    };

    // The release expected for sixteen sixteenths: at 240 bpm a beat is 0.25 s and a sixteenth
    // 0.0625 s, which makes 1 s.
    const struct
    {
        const char* tempo;
        double releaseSeconds;
    } cases[] { { "60", 4.0 }, { "240", 1.0 } };

    for (const auto& tempoCase : cases)
    {
        SCOPED_TRACE (tempoCase.tempo);
        const auto compressed = render (tempoCase.tempo, true);
        const auto doubled = render (tempoCase.tempo, false);
        // Guards the windows below, which index both renders up to sample 37920 of 72000 without a
        // check.
        ASSERT_EQ (compressed.getNumSamples(), burst.getNumSamples());
        ASSERT_EQ (doubled.getNumSamples(), burst.getNumSamples());

        const auto burstEnd = (int) (burstSeconds * sampleRate);
        const auto window = (int) (windowSeconds * sampleRate);
        const auto later = burstEnd + (int) (laterSeconds * sampleRate);
        // The last 1920 samples of the burst, when the reduction is deepest; the second window
        // starts 12000 samples after the burst has ended.
        const auto atEndDb = lowBandGainDb (compressed, doubled, burstEnd - window, burstEnd);
        const auto laterDb = lowBandGainDb (compressed, doubled, later, later + window);
        // The formula below divides the two reductions, so the first must be deep enough for noise
        // and rounding not to matter.
        ASSERT_LT (atEndDb, -10.0);

        // The reduction in dB decays exponentially with the release time as time constant.
        const auto measuredSeconds = (laterSeconds + windowSeconds / 2.0) / std::log (atEndDb / laterDb);
        // The time runs from the burst's end to the middle of the later window, 0.27 s. A
        // reduction of -20 dB would by then have shrunk to about -15.3 dB with a release of 1 s,
        // but only to -18.7 dB with 4 s, so a tolerance of 10 % tells the tempos apart.
        EXPECT_NEAR (measuredSeconds, tempoCase.releaseSeconds, 0.1 * tempoCase.releaseSeconds)
            << atEndDb << " dB, then " << laterDb << " dB";
    }
}
} // namespace
