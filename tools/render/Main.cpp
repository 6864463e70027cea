/*
  varnholt-render: renders one of the editor's drawn parts to a PNG file at a given size and
  state, or every part in each of its usual states, so anyone can look at what it draws.
*/
#include "Scenes.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
constexpr int maximumSide = 8192; // pixels; keeps a typo from allocating gigabytes
constexpr float minimumScale = 0.25f, maximumScale = 8.0f;
constexpr int maximumTicks = 1000; // half a minute of metering

const char* const usage =
    "usage: varnholt-render --list\n"
    "       varnholt-render SCENE FILE.png [options]\n"
    "       varnholt-render --all DIRECTORY [--scale=S]\n"
    "\n"
    "options (all of the form --name=value):\n"
    "  --size=WxH               size in pixels (default: the scene's own)\n"
    "  --scale=S                pixels per point of the image, 0.25 to 8 (default 1)\n"
    "  --value=V                slider value in the scene's range\n"
    "  --on, --off              toggle state of a button (default off)\n"
    "  --disabled               draw the part disabled (its parent disabled)\n"
    "  --text=T                 button text\n"
    "  --levels=L[,R]           meter levels in dB (default -60)\n"
    "  --peaks=L[,R]            meter peak-hold values in dB (default: the levels)\n"
    "  --gain-reduction=G[,P]   gain reduction and its peak in dB (default 0)\n"
    "  --background=AARRGGBB    colour behind the part (default ff161718, 00000000 transparent)\n"
    "  --params=ID=V[,ID=V...]  editor: plain parameter values by ID (e.g. bypass=1,threshold=40)\n"
    "  --tone=L                 editor: peak of the 80 Hz tone pushed through, in dBFS (default -12)\n"
    "  --ticks=N                editor: timer ticks over the tone, 0 to 1000 (default 30)\n";

// Returns the exit code 1, so a caller can report and leave in one statement.
int fail (const juce::String& message)
{
    std::cerr << "varnholt-render: " << message << "\n";
    return 1;
}

/** A whole-text decimal number, or nothing. */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    // The character filter turns away forms that strtod would take, such as "inf", "nan" and
    // hexadecimal "0x10".
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return {};

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);

    // strtod stops at the first character it cannot use, so the end must be the end of the text:
    // "1-2" stops after the 1 and is refused. The finite test catches overflow, as in "1e999".
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return {};

    return value;
}

/** One or two comma-separated numbers; a single one stands for both. */
std::optional<std::pair<double, double>> parsePair (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ",", {});

    // A single "-12" gives (-12, -12). If either part fails to parse, or there are three or more
    // parts, control falls through to the empty result.
    if (parts.size() == 1)
        if (auto v = parseNumber (parts[0]))
            return std::make_pair (*v, *v);

    if (parts.size() == 2)
        if (auto a = parseNumber (parts[0]))
            if (auto b = parseNumber (parts[1]))
                return std::make_pair (*a, *b);

    return {};
}

/** Reads the options that apply to every scene; returns an error text or an empty one. */
juce::String readOptions (const juce::ArgumentList& args, Render::SceneOptions& o)
{
    // --help and --list are not in this list because run() handles them before it calls
    // readOptions. A new option has to be added here as well as read below, or it is refused as
    // unknown.
    static const juce::StringArray known { "--size", "--scale", "--value", "--on", "--off", "--disabled", "--text",
                                           "--levels", "--peaks", "--gain-reduction", "--background", "--all",
                                           "--params", "--tone", "--ticks" };

    // A long option is compared without its value, so "--scale=2" is looked up as "--scale".
    // Arguments that are not options, such as the scene and file names, are passed over here.
    for (const auto& arg : args.arguments)
        if (arg.isOption() && ! known.contains (arg.isLongOption() ? arg.text.upToFirstOccurrenceOf ("=", false, false) : arg.text))
            return "unknown option " + arg.text;

    if (args.containsOption ("--size"))
    {
        // "70x332" splits into 70 and 332, and a capital X works too. Without an x the second half
        // is empty, so parseNumber returns nothing and the size is refused.
        const auto text = args.getValueForOption ("--size");
        const auto w = parseNumber (text.upToFirstOccurrenceOf ("x", false, true));
        const auto h = parseNumber (text.fromFirstOccurrenceOf ("x", false, true));

        // The range is tested while the values are still doubles, so the casts to int below cannot
        // overflow. The floor comparison refuses fractions such as 70.5 instead of cutting them
        // off.
        if (! w || ! h || *w < 1 || *h < 1 || *w > maximumSide || *h > maximumSide
            || *w != std::floor (*w) || *h != std::floor (*h))
            return "--size wants WxH in whole pixels, 1 to " + juce::String (maximumSide);

        o.width = (int) *w;
        o.height = (int) *h;
    }

    if (args.containsOption ("--scale"))
    {
        const auto s = parseNumber (args.getValueForOption ("--scale"));

        // Both limits are allowed. The error text spells the limits out, as does the usage text,
        // so all of them change together with the constants.
        if (! s || *s < minimumScale || *s > maximumScale)
            return "--scale wants a number from 0.25 to 8";

        o.scale = (float) *s;
    }

    if (args.containsOption ("--value"))
    {
        const auto v = parseNumber (args.getValueForOption ("--value"));

        if (! v)
            return "--value wants a number";

        o.value = *v;
    }

    if (args.containsOption ("--on") && args.containsOption ("--off"))
        return "--on and --off exclude each other";

    // These two are assigned even when no option is given, so on becomes false and enabled true
    // whatever the struct held before. --off therefore needs no code beyond the conflict test.
    o.on = args.containsOption ("--on");
    o.enabled = ! args.containsOption ("--disabled");

    if (args.containsOption ("--text"))
        o.text = args.getValueForOption ("--text");

    if (args.containsOption ("--levels"))
    {
        const auto p = parsePair (args.getValueForOption ("--levels"));

        if (! p)
            return "--levels wants L or L,R in dB";

        o.leftLevel = (float) p->first;
        o.rightLevel = (float) p->second;
    }

    // When this option is absent the peaks stay unset, and renderMeter puts each one at its bar's
    // level.
    if (args.containsOption ("--peaks"))
    {
        const auto p = parsePair (args.getValueForOption ("--peaks"));

        if (! p)
            return "--peaks wants L or L,R in dB";

        o.leftPeak = (float) p->first;
        o.rightPeak = (float) p->second;
    }

    if (args.containsOption ("--gain-reduction"))
    {
        const auto text = args.getValueForOption ("--gain-reduction");
        const auto p = parsePair (text);

        if (! p)
            return "--gain-reduction wants G or G,P in dB";

        o.gainReduction = (float) p->first;

        // parsePair repeats a lone number, so the comma tells whether a peak was really given.
        // "-9" leaves the peak unset and renderMeter falls back to -9; "-9,-15" sets both.
        if (text.contains (","))
            o.gainReductionPeak = (float) p->second;
    }

    if (args.containsOption ("--background"))
    {
        const auto text = args.getValueForOption ("--background").trim();

        // Eight hex digits are exactly 32 bits, so the length limit keeps the cast below from
        // dropping any.
        if (text.isEmpty() || text.length() > 8 || ! text.containsOnly ("0123456789abcdefABCDEF"))
            return "--background wants a hex colour AARRGGBB";

        o.background = juce::Colour ((juce::uint32) text.getHexValue64());
    }

    if (args.containsOption ("--params"))
    {
        for (const auto& item : juce::StringArray::fromTokens (args.getValueForOption ("--params"), ",", {}))
        {
            const auto id = item.upToFirstOccurrenceOf ("=", false, false).trim();
            // An item without "=" yields an empty value text, which parseNumber refuses. The IDs
            // themselves are not checked here; renderEditor skips those the processor does not
            // have.
            const auto v = parseNumber (item.fromFirstOccurrenceOf ("=", false, false));

            if (id.isEmpty() || ! item.contains ("=") || ! v)
                return "--params wants ID=V pairs separated by commas";

            o.parameters.emplace_back (id, (float) *v);
        }
    }

    if (args.containsOption ("--tone"))
    {
        const auto v = parseNumber (args.getValueForOption ("--tone"));

        // The lower limit is the level that renderEditor's gain conversion turns into 0, so -100
        // asks for silence.
        if (! v || *v < -100.0 || *v > 24.0)
            return "--tone wants a level from -100 to 24 dBFS";

        o.toneLevel = (float) *v;
    }

    if (args.containsOption ("--ticks"))
    {
        const auto v = parseNumber (args.getValueForOption ("--ticks"));

        // Zero is allowed and draws the editor before any timer step. The upper limit bounds the
        // running time, since each tick processes three blocks of audio.
        if (! v || *v < 0 || *v > maximumTicks || *v != std::floor (*v))
            return "--ticks wants a whole number from 0 to " + juce::String (maximumTicks);

        o.ticks = (int) *v;
    }

    return {};
}

int listScenes()
{
    for (const auto& scene : Render::getScenes())
    {
        juce::StringArray states;

        for (const auto& s : scene.states)
            states.add (s.name);

        // The longest scene names have 15 characters, so a width of 18 leaves a gap before the
        // size; a name of 18 or more would run into it.
        std::cout << scene.name.paddedRight (' ', 18) << juce::String (scene.defaultWidth) << "x" << scene.defaultHeight
                  << "  " << scene.description << " (states: " << states.joinIntoString (", ") << ")\n";
    }

    return 0;
}

// Writes one file per scene and state and stops at the first failure; the files written before it
// stay. The names join scene and state, as in "power-on.png", so a state name must be unique
// within its scene or the later picture replaces the earlier one.
int renderAll (const juce::File& directory, const Render::SceneOptions& base)
{
    if (! directory.createDirectory())
        return fail ("cannot create " + directory.getFullPathName());

    for (const auto& scene : Render::getScenes())
    {
        for (const auto& s : scene.states)
        {
            // Each state starts from a fresh copy, so that settings such as enabled = false from
            // "on-disabled" do not leak into the next picture. The state is applied last and wins
            // over the command line, while options it leaves alone, such as --scale, come through.
            auto options = base;
            s.apply (options);
            const auto file = directory.getChildFile (scene.name + "-" + s.name + ".png");

            if (! Render::writePng (Render::renderScene (scene, options), file))
                return fail ("cannot write " + file.getFullPathName());

            std::cout << file.getFullPathName() << "\n";
        }
    }

    return 0;
}

int run (const juce::ArgumentList& args)
{
    // Help that was asked for counts as success, but a call without arguments prints the same text
    // and returns 1, so a script notices the mistake.
    if (args.size() == 0 || args.containsOption ("--help|-h"))
    {
        std::cout << usage;
        return args.size() == 0 ? 1 : 0;
    }

    if (args.containsOption ("--list"))
        return listScenes();

    Render::SceneOptions options;

    // The options are read before the mode is chosen, so a bad option stops the tool before any
    // file or directory is touched.
    if (const auto error = readOptions (args, options); error.isNotEmpty())
        return fail (error + "\n" + usage);

    if (args.containsOption ("--all"))
    {
        // --all takes the directory that follows it.
        const auto index = args.indexOfOption ("--all");

        // An option right after --all means the directory is missing, as in "--all --scale=2".
        if (index < 0 || index + 1 >= args.size() || args[index + 1].isOption())
            return fail ("--all wants a directory");

        return renderAll (args[index + 1].resolveAsFile(), options);
    }

    // The scene and the file must be the first two arguments, with the options after them: "power
    // out.png --on" works, "--on power out.png" does not.
    if (args.size() < 2 || args[0].isOption() || args[1].isOption())
        return fail (juce::String ("want a scene and a file name\n") + usage);

    const auto* scene = Render::findScene (args[0].text);

    if (scene == nullptr)
        return fail ("no scene \"" + args[0].text + "\"; --list shows them");

    const auto file = args[1].resolveAsFile();

    // Here the options go in as they were read; the scene's named states are used only by --all
    // and --list.
    if (! Render::writePng (Render::renderScene (*scene, options), file))
        return fail ("cannot write " + file.getFullPathName());

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // JUCE's GUI classes need the message manager, so this must exist before the first component
    // or timer and outlive run().
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return run (juce::ArgumentList (argc, argv));
}
