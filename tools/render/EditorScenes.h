/*
  The render tool's scenes of the whole editor: a processor in a given parameter state, audio
  pushed through it and the editor's timer ticked over that audio, so the meters show levels.
*/
#pragma once

#include "Scenes.h"

namespace Render
{
/** Appends the editor scenes to the tool's table. */
void addEditorScenes (std::vector<Scene>& scenes);

/** Builds a processor in the options' parameter state, runs the options' ticks of a tone at
    the options' level through it and through a new editor's timer, and renders the editor. */
juce::Image renderEditor (const SceneOptions& options);
} // namespace Render
