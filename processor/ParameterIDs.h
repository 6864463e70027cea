/*
  The plug-in's parameter IDs, and the one table of the parameters as hosts see them. Saved
  projects and host automation refer to these IDs, names and positions: none of them may change.
  Plain C++ without JUCE, so the tools that host the bundle can use it too.
*/
#pragma once

#include <iterator>
#include <string_view>

namespace ParameterIDs
{
inline constexpr auto masterInput = "masterInput";
inline constexpr auto bypass = "bypass";
inline constexpr auto makeup = "makeup";
inline constexpr auto solo = "solo";
inline constexpr auto sync = "sync";
inline constexpr auto manual = "manual";
inline constexpr auto compBypass = "compBypass";
inline constexpr auto attack = "Attack";
inline constexpr auto release = "Release";
inline constexpr auto threshold = "threshold";
inline constexpr auto ratio = "ratio";
inline constexpr auto lowPassComp = "lowPassComp";
inline constexpr auto lowEndMakeup = "lowEndMakeup";
inline constexpr auto bpm = "bpm";
inline constexpr auto distortionBypass = "distortionBypass";
inline constexpr auto drive = "drive";
inline constexpr auto od = "od";
inline constexpr auto softClip = "softClip";
inline constexpr auto saturation = "saturation";
inline constexpr auto releaseSync = "releaseSync";
inline constexpr auto masterOutput = "masterOutput";
inline constexpr auto showOutput = "showOutput";

struct Published
{
    const char* id;
    const char* name; // the display name; a VST3 host sees a number for the ID and finds the parameter by this
};

/** Every parameter in layout order: the version hint of each is its position here, counted from 1. */
inline constexpr Published inLayoutOrder[] {
    { masterInput, "Master Input" },
    { bypass, "Bypass" },
    { makeup, "Makeup" },
    { solo, "Solo" },
    { sync, "Sync" },
    { manual, "Manual" },
    { compBypass, "Compressor Bypass" },
    { attack, "Attack" },
    { release, "Release" },
    { threshold, "Threshold" },
    { ratio, "Ratio" },
    { lowPassComp, "LowPassComp" },
    { lowEndMakeup, "LowEndMakeup" },
    { bpm, "Bpm" },
    { distortionBypass, "DistortionBypass" },
    { drive, "Drive" },
    { od, "OD" },
    { softClip, "SoftClip" },
    { saturation, "Saturation" },
    { releaseSync, "ReleaseSync" },
    { masterOutput, "Master Output" },
    { showOutput, "Show Output" },
};

/** The table entry of an ID, or nullptr when the ID is none of the plug-in's. */
constexpr const Published* find (std::string_view id) noexcept
{
    for (const auto& entry : inLayoutOrder)
        if (id == entry.id)
            return &entry;

    return nullptr;
}

/** The version hint of one of the table's entries. */
constexpr int versionHint (const Published& entry) noexcept
{
    return (int) (&entry - std::begin (inLayoutOrder)) + 1;
}
} // namespace ParameterIDs
