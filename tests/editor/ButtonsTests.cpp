/*
  The shape-drawing button look-and-feels: slide switch, power and headphones symbols, and
  the rule shared by every button look-and-feel that hover and press change nothing.
*/
#include "Buttons.h"
#include "ImageChecks.h"
#include "Labels.h"

#include <gtest/gtest.h>

using namespace ImageChecks;

namespace
{
// A disabled switch has this one knob colour in both toggle states; the two colours below apply
// only while it is enabled.
const juce::Colour disabledColour { 0xff504b43 };
const juce::Colour switchOn { 0xffa0e7e5 };
const juce::Colour switchOff { 0xff9684a1 };
const juce::Colour grey { 0x99808080 }; // an unlit symbol

// Draws one toggle button of the given size through the look-and-feel and returns the picture. The
// toggle state is set silently before the rendering, so no listener or click callback takes part.
juce::Image renderButton (juce::LookAndFeel& laf, int width, int height, bool on, bool enabled = true,
                          const juce::String& text = {})
{
    juce::ToggleButton button (text);
    button.setToggleState (on, juce::dontSendNotification);
    button.setLookAndFeel (&laf);
    auto image = renderInParent (button, width, height, enabled);
    // The look-and-feel belongs to the caller and the button only points to it. It is detached
    // after the rendering, while both objects still exist, so neither is left referring to a
    // destroyed one.
    button.setLookAndFeel (nullptr);
    return image;
}

// Compares each side with an absolute tolerance, because positions such as 4.6 or 19.3 have no
// exact float value and an exact comparison could fail on rounding alone.
void expectRectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const juce::String& what)
{
    constexpr float tolerance = 1.0e-5f;
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
}

// Gives the switch a different colour for each state, so that a pixel count can tell which state
// was drawn. Tests that count knob pixels pass empty texts, since text is drawn in the knob's
// colour too.
void configureSwitch (SlidingCircleButtonLAF& laf, const char* offText = "Slow", const char* onText = "Fast")
{
    laf.setOffStateText (offText);
    laf.setOnStateText (onText);
    laf.onColour = switchOn;
    laf.offColour = switchOff;
}
} // namespace

//==============================================================================
TEST (SlideSwitchLAF, GeometryAtTheEditorsSizes)
{
    struct Case
    {
        int width, height;
        bool on;
        juce::Rectangle<float> knob, text;
    };

    // The expected values follow the size. The knob is at 0.6 of the width when off and 0.1 when
    // on, 0.2 of the height down, and min(width, height) - 8 across: 55 x 23 gives x 33 or 5.5, y
    // 4.6 and diameter 15. The off text gets width - 20 from the left edge (55 gives 35), the on
    // text width - 13 from x 13 (55 gives 42), and neither goes below zero.
    const Case cases[] {
        { 55, 23, false, { 33.0f, 4.6f, 15.0f, 15.0f }, { 0.0f, 0.0f, 35.0f, 23.0f } },
        { 55, 23, true, { 5.5f, 4.6f, 15.0f, 15.0f }, { 13.0f, 0.0f, 42.0f, 23.0f } },
        { 46, 23, false, { 27.6f, 4.6f, 15.0f, 15.0f }, { 0.0f, 0.0f, 26.0f, 23.0f } },
        { 46, 23, true, { 4.6f, 4.6f, 15.0f, 15.0f }, { 13.0f, 0.0f, 33.0f, 23.0f } },
        { 40, 8, false, { 24.0f, 1.6f, 0.0f, 0.0f }, { 0.0f, 0.0f, 20.0f, 8.0f } },    // too low for a knob
        { 20, 23, false, { 12.0f, 4.6f, 12.0f, 12.0f }, { 0.0f, 0.0f, 0.0f, 23.0f } }, // no room for the off text
        { 10, 23, true, { 1.0f, 4.6f, 2.0f, 2.0f }, { 13.0f, 0.0f, 0.0f, 23.0f } },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.width) + " x " + juce::String (c.height) + (c.on ? " on" : " off");
        const auto geo = SlidingCircleButtonLAF::getGeometry (c.width, c.height, c.on);
        expectRectNear (geo.body, { 0.0f, 0.0f, (float) c.width, (float) c.height }, what);
        expectRectNear (geo.knob, c.knob, what + " knob");
        expectRectNear (geo.text, c.text, what + " text");
    }
}

TEST (SlideSwitchLAF, ColoursByStateAndKnobPosition)
{
    struct Case
    {
        bool on, enabled;
        juce::Colour body, knob;
    };

    const Case cases[] {
        { false, true, juce::Colour (0xff161718), switchOff },
        { true, true, juce::Colour (0xff161718), switchOn },
        { false, false, juce::Colour (0xff35322c), disabledColour },
        { true, false, juce::Colour (0xff35322c), disabledColour },
    };

    for (const auto& c : cases)
    {
        SlidingCircleButtonLAF laf;
        configureSwitch (laf);
        const auto image = renderButton (laf, 55, 23, c.on, c.enabled);
        const auto what = juce::String (c.on ? "on" : "off") + (c.enabled ? " enabled" : " disabled");

        // This pixel lies at mid-height by the left edge, outside both knob places, so it shows
        // the body in either state.
        EXPECT_TRUE (colourNear (image.getPixelAt (1, 11), c.body)) << what;

        // The knob is a solid disc of 15 px at its place; the other place holds at most text.
        const juce::Rectangle<int> rightKnob (33, 5, 15, 15), leftKnob (6, 5, 15, 15);
        const auto solid = [&] (juce::Rectangle<int> r)
        { return countColour (image, r, c.knob, 2); };
        // A disc 15 px across covers about 177 of the 225 pixels in its square, and those on its
        // rim are blended with the body. More than 150 therefore means a filled knob, while the
        // limit of 60 leaves room for letters of the same colour in the other place.
        EXPECT_GT (solid (c.on ? leftKnob : rightKnob), 150) << what;
        EXPECT_LT (solid (c.on ? rightKnob : leftKnob), 60) << what;

        // The state text shares the knob's colour.
        const auto textArea = c.on ? juce::Rectangle<int> (22, 0, 33, 23) : juce::Rectangle<int> (0, 0, 32, 23);
        // The text areas stop short of the knob, which would otherwise be counted as text: when on
        // it ends at x 20.5 and the area starts at 22, when off it starts at 33 and the area ends
        // at 32.
        EXPECT_GT (countColour (image, textArea, c.knob, 30), 3) << what;
    }
}

TEST (SlideSwitchLAF, ShowsTheTextOfItsStateOnly)
{
    // Both pictures of a pair differ in one text only, so any difference between them comes from
    // that text.
    const auto render = [] (const char* offText, const char* onText, bool on, int width = 46)
    {
        SlidingCircleButtonLAF laf;
        configureSwitch (laf, offText, onText);
        return renderButton (laf, width, 23, on, true, "button text is never drawn");
    };

    // Changing the other state's text must leave the picture alone, and changing the shown state's
    // text must alter it. Without the second half, a switch that draws no text at all would pass.
    EXPECT_TRUE (samePixels (render ("SC", "OD", false), render ("SC", "XX", false)));
    EXPECT_FALSE (samePixels (render ("SC", "OD", false), render ("YY", "OD", false)));
    EXPECT_TRUE (samePixels (render ("SC", "OD", true), render ("XX", "OD", true)));
    EXPECT_FALSE (samePixels (render ("SC", "OD", true), render ("SC", "YY", true)));

    // 20 px wide: the off text has no room and does not show.
    EXPECT_TRUE (samePixels (render ("Slow", "Fast", false, 20), render ("", "Fast", false, 20)));
    // At 30 px the off text has 30 - 20 = 10 px, enough to leave a mark. This shows that the match
    // at 20 px comes from the lack of room.
    EXPECT_FALSE (samePixels (render ("Slow", "Fast", false, 30), render ("", "Fast", false, 30)));
}

TEST (SlideSwitchLAF, NoKnobWhenEightPixelsHigh)
{
    // The shorter side decides the knob's diameter, so 8 px of width removes it just as 8 px of
    // height does: 8 - 8 = 0.
    for (const auto size : { juce::Point<int> (40, 8), juce::Point<int> (8, 23) })
    {
        SlidingCircleButtonLAF laf;
        // Empty texts, because letters share the knob's colour and would spoil the count of zero.
        configureSwitch (laf, "", "");
        for (const auto on : { false, true })
        {
            const auto image = renderButton (laf, size.x, size.y, on);
            EXPECT_EQ (countColour (image, image.getBounds(), on ? switchOn : switchOff, 60), 0) << size.x << " x " << size.y;
        }
    }
}

//==============================================================================
TEST (PowerButtonLAF, GeometryAtTheEditorsSizes)
{
    struct Case
    {
        int size;
        juce::Rectangle<int> bounds, square;
        juce::Point<float> centre;
        float radius;
        juce::Point<int> gradientStart, gradientEnd;
    };

    // At 33 px the bounds are inset by 4 (25 wide) and the square by 7 (19 wide), which gives
    // radius 19 / 2 = 9.5 around 16.5. The gradient starts at the whole-number half of the size,
    // 16, and ends at y -4, the top of the glow bounds, which reach outside the button.
    const Case cases[] {
        { 33, { 4, 4, 25, 25 }, { 7, 7, 19, 19 }, { 16.5f, 16.5f }, 9.5f, { 16, 16 }, { 16, -4 } },
        { 30, { 4, 4, 22, 22 }, { 7, 7, 16, 16 }, { 15.0f, 15.0f }, 8.0f, { 15, 15 }, { 15, -4 } },
    };

    for (const auto& c : cases)
    {
        const auto geo = PowerButtonLAF::getGeometry (c.size, c.size);
        EXPECT_EQ (geo.bounds, c.bounds) << c.size;
        EXPECT_EQ (geo.square, c.square) << c.size;
        EXPECT_EQ (geo.centre, c.centre) << c.size;
        // Halves such as 9.5 and 16.5 are exact in float, so plain equality is enough here.
        EXPECT_EQ (geo.radius, c.radius) << c.size;
        EXPECT_EQ (geo.stem.getStart(), juce::Point<float> (c.centre.x, (float) c.square.getY())) << c.size;
        EXPECT_EQ (geo.stem.getEnd(), c.centre) << c.size;
        EXPECT_EQ (geo.glowBounds, c.bounds.expanded (8)) << c.size;
        EXPECT_EQ (geo.gradientStart, c.gradientStart) << c.size;
        EXPECT_EQ (geo.gradientEnd, c.gradientEnd) << c.size;
    }
}

TEST (PowerButtonLAF, LitWithGlowOnlyWhileEnabledAndOff)
{
    struct Case
    {
        bool on, enabled, lit;
    };

    // The toggle state works in reverse here: the symbol is lit when the button is off, and
    // disabling it puts it out in either state.
    const Case cases[] { { false, true, true }, { true, true, false }, { false, false, false }, { true, false, false } };

    for (const auto& c : cases)
    {
        PowerButtonLAF laf;
        laf.activeColour = juce::Colour (0xb2f5f5f5);
        const auto image = renderButton (laf, 33, 33, c.on, c.enabled);
        const auto what = juce::String (c.on ? "on" : "off") + (c.enabled ? " enabled" : " disabled");

        const auto arcBottom = image.getPixelAt (16, 25); // under the 2 px stroke at (16.5, 26)
        const auto stem = image.getPixelAt (16, 10);

        if (c.lit)
        {
            // The symbol's colour, a little lighter and more opaque under the glow.
            EXPECT_TRUE (hueNear (arcBottom, juce::Colour (0xfff5f5f5), 6)) << what;
            EXPECT_GE (arcBottom.getAlpha(), 0xb2) << what;
            EXPECT_LE (arcBottom.getAlpha(), 0xc8) << what;
            EXPECT_TRUE (hueNear (stem, juce::Colour (0xfff5f5f5), 6)) << what;
        }
        else
        {
            EXPECT_TRUE (colourNear (arcBottom, grey)) << what;
            EXPECT_TRUE (colourNear (stem, grey)) << what;
        }

        // Just outside the 2 px symbol and inside the 6 px glow.
        EXPECT_EQ (image.getPixelAt (16, 27).getAlpha() > 0, c.lit) << what;
        EXPECT_EQ (image.getPixelAt (16, 31).getAlpha(), 0) << what;

        // The gap at twelve o'clock, right of the stem.
        if (! c.lit)
        {
            EXPECT_EQ (image.getPixelAt (19, 7).getAlpha(), 0) << what;
        }
    }
}

TEST (SoloButtonLAF, Geometry)
{
    const auto geo = SoloButtonLAF::getGeometry (25, 25);
    EXPECT_EQ (geo.square, juce::Rectangle<int> (3, 3, 19, 19));
    EXPECT_EQ (geo.centre, juce::Point<float> (12.5f, 12.5f));
    EXPECT_EQ (geo.radius, 9.5f);
    // The cups stick out past the square, which spans x 3 to 22: the left one starts at 2 and the
    // right one ends at 23.3.
    expectRectNear (geo.leftCup, { 2.0f, 15.0f, 4.0f, 4.0f }, "left cup");
    expectRectNear (geo.rightCup, { 19.3f, 15.0f, 4.0f, 4.0f }, "right cup");
}

TEST (SoloButtonLAF, LitOnlyWhileEnabledAndOn)
{
    struct Case
    {
        bool on, enabled, lit;
    };

    // The opposite of the power symbol: this one is lit when the toggle is on. Disabling still
    // puts it out.
    const Case cases[] { { true, true, true }, { false, true, false }, { true, false, false }, { false, false, false } };

    for (const auto& c : cases)
    {
        SoloButtonLAF laf;
        laf.activeColour = juce::Colour (0xccffffff);
        // The button gets a text on purpose, so that the empty centre pixel checked below shows
        // that the look-and-feel leaves it out.
        const auto image = renderButton (laf, 25, 25, c.on, c.enabled, "Solo");
        const auto what = juce::String (c.on ? "on" : "off") + (c.enabled ? " enabled" : " disabled");
        const auto expected = c.lit ? juce::Colour (0xccffffff) : grey;

        EXPECT_TRUE (colourNear (image.getPixelAt (12, 3), expected)) << what << ": head band";
        EXPECT_TRUE (colourNear (image.getPixelAt (4, 16), expected)) << what << ": left cup";
        EXPECT_TRUE (colourNear (image.getPixelAt (21, 16), expected)) << what << ": right cup";
        // The circle's lowest point is at 12.5 + 9.5 = 22, so a closed ring would colour this
        // pixel.
        EXPECT_EQ (image.getPixelAt (12, 21).getAlpha(), 0) << what << ": gap at six o'clock";
        EXPECT_EQ (image.getPixelAt (12, 12).getAlpha(), 0) << what << ": no text";
    }
}

//==============================================================================
TEST (ButtonLAFs, HoverAndPressChangeNothing)
{
    SlidingCircleButtonLAF slide;
    configureSwitch (slide);
    OnlyTextButtonLAF text;
    // Both optional parts are switched on so that the comparison covers them as well.
    text.showBox = text.showUnderline = true;
    PowerButtonLAF power;
    power.activeColour = juce::Colour (0xb2f5f5f5);
    SoloButtonLAF solo;
    solo.activeColour = juce::Colour (0xccffffff);

    juce::LookAndFeel_V4* lafs[] { &slide, &text, &power, &solo };

    for (auto* laf : lafs)
    {
        for (const auto on : { false, true })
        {
            juce::ToggleButton button ("Auto Gain");
            button.setBounds (0, 0, 60, 33);
            button.setToggleState (on, juce::dontSendNotification);

            // Calls the drawing method directly, with the hover and press flags given by hand, so
            // no mouse or window is needed. Each call starts from a cleared image, which leaves
            // the flags as the only difference between two pictures.
            const auto draw = [&] (bool highlighted, bool down)
            {
                juce::Image image (juce::Image::ARGB, 60, 33, true);
                juce::Graphics g (image);
                laf->drawToggleButton (g, button, highlighted, down);
                return image;
            };

            const auto plain = draw (false, false);
            // Two blank pictures would also be equal, so the plain one must contain something
            // before the comparisons mean anything.
            EXPECT_GT (countPainted (plain, plain.getBounds()), 0);
            EXPECT_TRUE (samePixels (plain, draw (true, false)));
            EXPECT_TRUE (samePixels (plain, draw (false, true)));
            EXPECT_TRUE (samePixels (plain, draw (true, true)));
        }
    }
}
