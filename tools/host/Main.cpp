/*
  varnholt-host: loads the installed plug-in (or a bundle given on the command line) through
  JUCE's VST3 hosting as a DAW does, and either describes it or runs it over a WAV file.
*/
#include "HostParameters.h"
#include "OfflineRender.h"
#include "PluginLoader.h"

#include <cmath>
#include <iostream>
#include <unistd.h>

namespace
{
// Loading needs a sample rate even though describing runs no audio.
constexpr double describeSampleRate = 48000.0;
constexpr int defaultBlockSize = 512;
// The usage text repeats this limit and the default block size as plain text, so change them
// together.
constexpr int maximumBlockSize = 65536;
constexpr double maximumTempo = 999.0; // the highest tempo DAWs offer

const char* const usage =
    "Usage: varnholt-host [options] INPUT.wav OUTPUT.wav\n"
    "       varnholt-host [--plugin BUNDLE] --describe\n"
    "\n"
    "Runs the plug-in over a mono or stereo WAV file and prints a one-line summary.\n"
    "\n"
    "Options:\n"
    "  --plugin BUNDLE      the VST3 bundle to load (default ~/.vst3/Varnholt.vst3)\n"
    "  --set ID=VALUE       sets a parameter by ID in its own units, e.g. --set threshold=60,\n"
    "                       --set lowPassComp=120, --set od=Off, --set releaseSync=4 (repeatable)\n"
    "  --tempo BPM          host tempo reported to the plug-in (default: none)\n"
    "  --block-size N       samples per block, 1 to 65536 (default 512)\n"
    "  --describe           prints the plug-in's name, parameters and buses\n"
    "  --help               prints this text\n";

juce::String describeLayout (const juce::AudioProcessor::BusesLayout& layout)
{
    return layout.getMainInputChannelSet().getDescription() + " in, "
           + layout.getMainOutputChannelSet().getDescription() + " out";
}

// The instance stays owned by the load result, so the references taken from it hold until this
// function returns.
int describe (const juce::File& bundle)
{
    auto loaded = PluginLoader::loadVst3 (bundle, describeSampleRate, defaultBlockSize);

    if (loaded.instance == nullptr)
    {
        std::cerr << "varnholt-host: " << loaded.error << "\n";
        return OfflineRender::failure;
    }

    auto& plugin = *loaded.instance;
    const auto& description = loaded.description;
    std::cout << description.name << " " << description.version << " by " << description.manufacturerName
              << " (" << description.category << ")\n";

    std::cout << "Buses: " << describeLayout (plugin.getBusesLayout()) << "\n";

    const auto parameters = plugin.getParameters();
    std::cout << "Parameters (" << parameters.size() << "):\n";

    // These are all the parameters the host sees, including the wrapper's own bypass, which
    // HostParameters::findById skips. Names are cut at 64 characters.
    for (auto* parameter : parameters)
        std::cout << "  " << parameter->getName (64) << " = " << parameter->getCurrentValueAsText() << "\n";

    return OfflineRender::success;
}

// Returns the exit code as well as printing, so a caller can report and leave main in one
// statement.
int badArguments (const juce::String& message)
{
    std::cerr << "varnholt-host: " << message << "\n"
              << "Try varnholt-host --help.\n";
    return OfflineRender::badArguments;
}
} // namespace

// Parses all arguments into one Options object before any plug-in is loaded, then hands over to
// describe or OfflineRender::run, whose result becomes the exit code.
int main (int argc, char* argv[])
{
    // Declared first so that it is destroyed last: JUCE's message system has to outlive every
    // hosted plug-in instance.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    OfflineRender::Options options;
    options.bundle = PluginLoader::defaultInstalledBundle();
    options.blockSize = defaultBlockSize;
    // The bar goes to stderr, so stderr is what gets tested; redirecting only stdout keeps it.
    options.showProgress = isatty (STDERR_FILENO) != 0;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    bool describeOnly = false;
    juce::StringArray files;

    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        const auto needsValue = arg == "--plugin" || arg == "--set" || arg == "--tempo" || arg == "--block-size";

        // This makes each argv[++i] below valid. The next argument is taken as the value even if
        // it starts with a dash, so "--tempo -5" reaches the range check.
        if (needsValue && i + 1 >= argc)
            return badArguments (arg + " needs a value");

        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            return OfflineRender::success;
        }

        if (arg == "--describe")
        {
            describeOnly = true;
        }
        else if (arg == "--plugin")
        {
            options.bundle = cwd.getChildFile (juce::String::fromUTF8 (argv[++i]));
        }
        else if (arg == "--set")
        {
            const auto setting = juce::String::fromUTF8 (argv[++i]);

            if (! setting.containsChar ('='))
                return badArguments ("--set takes ID=VALUE, not \"" + setting + "\"");

            // Only the first "=" splits, so the value may contain more of them; "threshold=60"
            // gives "threshold" and "60".
            const auto parameterId = setting.upToFirstOccurrenceOf ("=", false, false).trim();

            // An ID can be checked against the plug-in's table right away. The value has to wait
            // for the loaded plug-in, whose own texts define what it accepts.
            if (HostParameters::displayNameForId (parameterId).isEmpty())
                return badArguments ("unknown parameter ID \"" + parameterId + "\" (known IDs: "
                                     + HostParameters::allIds().joinIntoString (", ") + ")");

            // Order is kept and repeats are allowed: settings are applied in turn, so the last one
            // for an ID wins.
            options.settings.emplace_back (parameterId, setting.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (arg == "--tempo")
        {
            const auto text = juce::String::fromUTF8 (argv[++i]);
            double tempo = 0.0;

            // parseNumber accepts only a complete finite number, so "120bpm" and "nan" fail here,
            // as does 0; 999 passes. Without this option tempoBpm is left unset and the play head
            // reports no tempo.
            if (! HostParameters::parseNumber (text, tempo) || tempo <= 0.0 || tempo > maximumTempo)
                return badArguments ("--tempo takes a tempo above 0 and up to " + juce::String (maximumTempo, 0)
                                     + " bpm, not \"" + text + "\"");

            options.tempoBpm = tempo;
        }
        else if (arg == "--block-size")
        {
            const auto text = juce::String::fromUTF8 (argv[++i]);
            double size = 0.0;

            // Parsed as a double and checked for range and wholeness first, so the cast to int is
            // exact: "512.5" is refused, while "1e3" gives 1000.
            if (! HostParameters::parseNumber (text, size) || size < 1.0 || size > (double) maximumBlockSize
                || size != std::floor (size))
                return badArguments ("--block-size takes a whole number from 1 to " + juce::String (maximumBlockSize)
                                     + ", not \"" + text + "\"");

            options.blockSize = (int) size;
        }
        else if (arg.startsWith ("-") && arg != "-")
        {
            // A lone "-" does not come here; it is taken as a file name.
            return badArguments ("unknown option " + arg);
        }
        else
        {
            files.add (arg);
        }
    }

    // Decided after the loop, so --plugin works on either side of --describe.
    if (describeOnly)
    {
        if (! files.isEmpty())
            return badArguments ("--describe takes no files");

        return describe (options.bundle);
    }

    if (files.size() != 2)
        return badArguments ("expected an input and an output WAV file");

    options.input = cwd.getChildFile (files[0]);
    options.output = cwd.getChildFile (files[1]);

    // Compares resolved paths, so "a.wav" and "./a.wav" count as the same file. The finished
    // render replaces the output, which would otherwise overwrite the source.
    if (options.input == options.output)
        return badArguments ("the output must not be the input file");

    return OfflineRender::run (options);
}
