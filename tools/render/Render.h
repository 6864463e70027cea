/*
  Off-screen rendering of a component with JUCE's software renderer, shared by the render
  tool and the editor tests so both look at the same pixels.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Render
{
/** Gives the component the bounds (0, 0, width, height) and paints it and its visible
    children into a new ARGB image, scaled by `scale`, over `background`. */
juce::Image renderComponent (juce::Component& component, int width, int height,
                             juce::Colour background = juce::Colours::transparentBlack,
                             float scale = 1.0f);

/** Writes the image as a PNG file, replacing the file. Returns false when it cannot. */
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace Render
