/*
  The render tool's table of named scenes: each builds one of the editor's drawn parts in the
  plug-in's configuration, puts it in the requested state and renders it. New scenes (the
  whole editor, say) are new rows in the table.
*/
#pragma once

#include "Palette.h"
#include "Render.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Render
{
/** The state to show. A scene reads what applies to it and ignores the rest. */
struct SceneOptions
{
    int width = 0; // 0: the scene's own size
    int height = 0;
    float scale = 1.0f;
    juce::Colour background = Palette::backgroundColour;
    bool enabled = true;              // false disables the part's parent
    bool on = false;                  // toggle state of a button
    std::optional<double> value;      // slider value in its range; none: the scene's default
    std::optional<juce::String> text; // button text; none: the scene's default
    float leftLevel = -60.0f;         // meters, in dB
    float rightLevel = -60.0f;
    float gainReduction = 0.0f;
    std::optional<float> leftPeak, rightPeak, gainReductionPeak; // none: the level itself
    std::vector<std::pair<juce::String, float>> parameters;      // editor scenes: plain values by parameter ID
    float toneLevel = -12.0f;                                    // editor scenes: peak of the tone, dBFS
    int ticks = 30;                                              // editor scenes: timer ticks over the tone
};

/** One of the states a scene is rendered in by default, by name. */
struct SceneState
{
    juce::String name;
    std::function<void (SceneOptions&)> apply;
};

struct Scene
{
    juce::String name;
    juce::String description;
    int defaultWidth = 0;
    int defaultHeight = 0;
    std::function<juce::Image (const SceneOptions&)> render;
    std::vector<SceneState> states;
};

/** Every scene, in the order the tool lists them. */
const std::vector<Scene>& getScenes();

/** The scene of that name, or nullptr. */
const Scene* findScene (const juce::String& name);

/** Renders a scene, filling in its default size where the options give none. */
juce::Image renderScene (const Scene& scene, SceneOptions options);
} // namespace Render
