/*
  The built Linux bundle against a desktop that has none of the build machine's extra
  libraries: what its plug-in binary asks the dynamic loader for, where Highway comes from, and
  a run through the offline host with the system's Highway hidden.
*/
#include <juce_core/juce_core.h>

#include "CommandRun.h"

#include <gtest/gtest.h>

#if JUCE_LINUX

namespace
{
constexpr int commandTimeoutMs = 120000;

/** Runs a command in the C locale. */
CommandRun run (const juce::StringArray& arguments)
{
    juce::StringArray command { "env", "LC_ALL=C" };
    command.addArray (arguments);
    return runCommand (command, commandTimeoutMs);
}

/** The bracketed values of one kind of dynamic-section entry, e.g. "NEEDED" or "RUNPATH". */
juce::StringArray dynamicEntries (const juce::File& binary, const juce::String& tag)
{
    const auto dump = run ({ "readelf", "--dynamic", "--wide", binary.getFullPathName() });
    EXPECT_EQ (dump.exitCode, 0) << dump.output;

    juce::StringArray values;

    for (const auto& line : juce::StringArray::fromLines (dump.output))
        if (line.contains ("(" + tag + ")"))
            values.add (line.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false));

    return values;
}

/** A library's name without its version: "libpng16.so.16" -> "libpng16". */
juce::String withoutVersion (const juce::String& soname)
{
    return soname.upToFirstOccurrenceOf (".so", false, false);
}

/** What every Linux desktop has: the C and C++ run-time libraries, the dynamic loader, and
    what JUCE's graphics need (FreeType, libpng, libjpeg, zlib). X11 is opened at run time. */
bool aDesktopHas (const juce::String& soname)
{
    static const juce::StringArray libraries { "libc", "libm", "libstdc++", "libgcc_s", "libpthread", "libdl",
                                               "librt", "libfreetype", "libpng16", "libjpeg", "libz" };
    const auto name = withoutVersion (soname);

    if (libraries.contains (name) || name.startsWith ("ld-linux"))
        return true;

#if VARNHOLT_SANITIZED
    return name == "libasan" || name == "libubsan";
#else
    return false;
#endif
}

class BundleLibraries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto binaries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux");
        ASSERT_EQ (binaries.size(), 1) << "one binary folder in " << bundle.getFullPathName();
        binaryFolder = binaries.getFirst();
        plugin = binaryFolder.getChildFile ("Varnholt.so");
        ASSERT_TRUE (plugin.existsAsFile());

        folder = juce::File::createTempFile ("varnholt-bundle-test");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Every shared library in the bundle's binary folder but the plug-in's own. */
    juce::Array<juce::File> carriedLibraries() const
    {
        auto libraries = binaryFolder.findChildFiles (juce::File::findFiles, false, "*.so*");
        libraries.removeFirstMatchingValue (plugin);
        return libraries;
    }

    const juce::File bundle { VARNHOLT_BUILT_BUNDLE };
    juce::File binaryFolder, plugin, folder;
};

TEST_F (BundleLibraries, NeedOnlyWhatADesktopHas)
{
    juce::StringArray carried;

    for (const auto& library : carriedLibraries())
        carried.add (library.getFileName());

    auto binaries = carriedLibraries();
    binaries.insert (0, plugin);

    for (const auto& binary : binaries)
    {
        SCOPED_TRACE (binary.getFileName().toStdString());
        const auto needed = dynamicEntries (binary, "NEEDED");
        EXPECT_TRUE (needed.contains ("libc.so.6")) << needed.joinIntoString (" ");

        for (const auto& library : needed)
            EXPECT_TRUE (aDesktopHas (library) || carried.contains (library))
                << library << " is neither on a desktop nor in the bundle";
    }
}

TEST_F (BundleLibraries, HighwayResolvesInsideTheBundle)
{
    const auto needed = dynamicEntries (plugin, "NEEDED");

#ifndef VARNHOLT_HWY_SONAME
    // Highway linked in statically: nothing to find at run time.
    for (const auto& library : needed)
        EXPECT_NE (withoutVersion (library), "libhwy");
#else
    ASSERT_TRUE (needed.contains (VARNHOLT_HWY_SONAME)) << needed.joinIntoString (" ");
    EXPECT_TRUE (binaryFolder.getChildFile (VARNHOLT_HWY_SONAME).existsAsFile());

    // Found beside the plug-in wherever the bundle is copied; no path of the build machine.
    auto searchPath = dynamicEntries (plugin, "RUNPATH");
    searchPath.addArray (dynamicEntries (plugin, "RPATH"));
    EXPECT_EQ (searchPath, juce::StringArray ("$ORIGIN"));

    const auto resolved = run ({ "ldd", plugin.getFullPathName() });
    ASSERT_EQ (resolved.exitCode, 0) << resolved.output;
    EXPECT_FALSE (resolved.output.contains ("not found")) << resolved.output;
    EXPECT_TRUE (resolved.output.contains (juce::String (VARNHOLT_HWY_SONAME) + " => " + binaryFolder.getChildFile (VARNHOLT_HWY_SONAME).getFullPathName()))
        << resolved.output;
#endif
}

#ifdef VARNHOLT_SYSTEM_HWY
TEST_F (BundleLibraries, AnInstalledCopyLoadsAndProcessesWithoutTheSystemsHighway)
{
    // The system's Highway is covered by an empty file in a private mount namespace, which
    // needs root; the loader then meets an empty file wherever it looks outside the bundle.
    const auto empty = folder.getChildFile ("empty");
    ASSERT_TRUE (empty.create());

    const juce::String hideAndRun = "mount --bind \"$1\" \"$2\" && [ ! -s \"$2\" ] && shift 2 && exec \"$@\"";
    const auto withoutSystemHighway = [&] (const juce::StringArray& command)
    {
        juce::StringArray arguments { "unshare", "--mount", "--propagation", "private", "sh", "-c", hideAndRun, "sh",
                                      empty.getFullPathName(), VARNHOLT_SYSTEM_HWY };
        arguments.addArray (command);
        return run (arguments);
    };

    const auto probe = withoutSystemHighway ({ "true" });

    if (probe.exitCode != 0)
        GTEST_SKIP() << "needs root and unshare for a private mount namespace: " << probe.output;

    // Copied as the install script copies it.
    const auto installed = folder.getChildFile ("vst3/Varnholt.vst3");
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    const auto copy = run ({ "cp", "-R", bundle.getFullPathName(), installed.getFullPathName() });
    ASSERT_EQ (copy.exitCode, 0) << copy.output;

    const auto example = juce::File (VARNHOLT_SOURCE_DIR).getChildFile ("examples/bass-clip.wav").getFullPathName();
    const auto render = [&] (const juce::File& plugInBundle, const juce::String& output, bool hideSystemHighway)
    {
        const juce::StringArray command { VARNHOLT_HOST_EXECUTABLE, "--plugin", plugInBundle.getFullPathName(),
                                          "--set", "threshold=50", "--set", "drive=40",
                                          example, folder.getChildFile (output).getFullPathName() };
        return hideSystemHighway ? withoutSystemHighway (command) : run (command);
    };

    const auto reference = render (bundle, "reference.wav", false);
    ASSERT_EQ (reference.exitCode, 0) << reference.output;

    const auto hidden = render (installed, "hidden.wav", true);
    ASSERT_EQ (hidden.exitCode, 0) << hidden.output;
    EXPECT_TRUE (folder.getChildFile ("hidden.wav").hasIdenticalContentTo (folder.getChildFile ("reference.wav")));

    // Without the carried copy the same run fails: the system's Highway really is out of reach.
    ASSERT_TRUE (installed.getChildFile ("Contents/" + binaryFolder.getFileName() + "/" VARNHOLT_HWY_SONAME).deleteFile());

    const auto stripped = render (installed, "stripped.wav", true);
    EXPECT_NE (stripped.exitCode, 0) << stripped.output;
    EXPECT_FALSE (folder.getChildFile ("stripped.wav").exists());
}
#endif
} // namespace

#endif
