/*
  Helpers for the drawing tests: reading colours out of rendered images and comparing them
  with a tolerance for anti-aliasing and premultiplied storage.
*/
#pragma once

#include "Render.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ImageChecks
{
/** The largest difference of any ARGB channel. */
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

/** The largest difference of red, green and blue, ignoring alpha (edge pixels). */
inline int rgbDistance (juce::Colour a, juce::Colour b)
{
    return channelDistance (a.withAlpha ((juce::uint8) 0xff), b.withAlpha ((juce::uint8) 0xff));
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour 0x" << actual.toDisplayString (true)
                                         << ", expected 0x" << expected.toDisplayString (true)
                                         << " within " << tolerance;
}

inline ::testing::AssertionResult hueNear (juce::Colour actual, juce::Colour expected, int tolerance = 4)
{
    if (actual.getAlpha() > 0 && rgbDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour 0x" << actual.toDisplayString (true)
                                         << ", expected the hue of 0x" << expected.toDisplayString (true)
                                         << " within " << tolerance;
}

/** Counts the pixels of an area (clipped to the image) that pass the test. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& test)
{
    auto count = 0;
    const auto clipped = area.getIntersection (image.getBounds());

    for (auto y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (auto x = clipped.getX(); x < clipped.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

/** Pixels of the area within `tolerance` of the colour, alpha included. */
inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2)
{
    return countPixels (image, area, [=] (juce::Colour c)
                        { return channelDistance (c, colour) <= tolerance; });
}

/** Pixels of the area with anything drawn on them (over a transparent background). */
inline int countPainted (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour c)
                        { return c.getAlpha() > 0; });
}

/** Renders a part as the only child of a parent that is enabled or not, so that a
    disabled part is disabled through its parent, as the editor's locked controls are. */
inline juce::Image renderInParent (juce::Component& part, int width, int height, bool parentEnabled = true)
{
    juce::Component parent;
    parent.addAndMakeVisible (part);
    parent.setEnabled (parentEnabled);
    part.setBounds (0, 0, width, height);
    auto image = Render::renderComponent (parent, width, height);
    parent.removeChildComponent (&part);
    return image;
}

/** True when both images have the same size and the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (auto y = 0; y < a.getHeight(); ++y)
        for (auto x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace ImageChecks
