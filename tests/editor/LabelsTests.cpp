/*
  The text-only button look-and-feel: text area, box and underline, the colour of each
  state, and the "Auto" placeholder for a button without text.
*/
#include "ImageChecks.h"
#include "Labels.h"

#include <gtest/gtest.h>

using namespace ImageChecks;

namespace
{
// Renders toggle buttons through an OnlyTextButtonLAF and checks the resulting geometry, colours
// and pixels. A test sets the fields of the look-and-feel, passes it to renderButton, then reads
// single pixels, pixel counts or the mean painted row from the returned image. The look-and-feel
// belongs to the test and can serve several renders, while the button lives for one. The enabled
// flag goes to the parent, so a disabled button is disabled through its parent.
juce::Image renderButton (OnlyTextButtonLAF& laf, int width, int height, bool on, bool enabled,
                          const juce::String& text)
{
    juce::ToggleButton button (text);
    button.setToggleState (on, juce::dontSendNotification);
    button.setLookAndFeel (&laf);
    auto image = renderInParent (button, width, height, enabled);
    button.setLookAndFeel (nullptr);
    return image;
}

/** The mean row of the painted pixels. */
float paintedCentreY (const juce::Image& image)
{
    // Only pixels more than half opaque count, so faint glyph edges do not shift the mean; two
    // such pixels in rows 8 and 10 give 9.
    double sum = 0.0;
    auto count = 0;

    for (auto y = 0; y < image.getHeight(); ++y)
        for (auto x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x80)
            {
                sum += y;
                ++count;
            }

    // A real mean row is never negative, so -1 marks an image without such pixels.
    return count > 0 ? (float) (sum / count) : -1.0f;
}
} // namespace

TEST (TextButtonLAF, Geometry)
{
    // One pixel is left free on each side, so 60 x 23 gives 58 x 21. The placeholder's area keeps
    // the same top but is 5 px shorter.
    const auto boxed = OnlyTextButtonLAF::getGeometry (60, 23);
    EXPECT_EQ (boxed.textArea, juce::Rectangle<float> (1.0f, 1.0f, 58.0f, 21.0f));
    EXPECT_EQ (boxed.autoTextArea, juce::Rectangle<float> (1.0f, 1.0f, 58.0f, 16.0f));

    const auto underlined = OnlyTextButtonLAF::getGeometry (65, 23);
    EXPECT_EQ (underlined.underline.getStart(), juce::Point<float> (10.0f, 22.0f));
    EXPECT_EQ (underlined.underline.getEnd(), juce::Point<float> (55.0f, 22.0f));

    // Sizes stop at zero: the width 1 - 2 and the placeholder height 2 - 5 would otherwise be
    // negative.
    const auto tiny = OnlyTextButtonLAF::getGeometry (1, 4);
    EXPECT_EQ (tiny.textArea, juce::Rectangle<float> (1.0f, 1.0f, 0.0f, 2.0f));
    EXPECT_EQ (tiny.autoTextArea.getHeight(), 0.0f);
}

TEST (TextButtonLAF, ColourOfEachState)
{
    struct Case
    {
        bool on, enabled;
        juce::Colour colour;
    };

    const Case cases[] {
        { true, true, juce::Colour (0xffb4b4b4) },
        { false, true, juce::Colour (0xff707070) },
        { true, false, juce::Colour (0xff504b43) },
        { false, false, juce::Colour (0xff504b43) },
    };

    for (const auto& c : cases)
    {
        OnlyTextButtonLAF laf;
        laf.showBox = true;
        laf.showUnderline = true;
        const auto what = juce::String (c.on ? "on" : "off") + (c.enabled ? " enabled" : " disabled");
        // getTextColour takes enabled before on, the reverse of renderButton; both are bools, so
        // the compiler accepts a swap.
        EXPECT_EQ (laf.getTextColour (c.enabled, c.on), c.colour) << what;

        const auto image = renderButton (laf, 65, 23, c.on, c.enabled, "Show Out");
        EXPECT_TRUE (hueNear (image.getPixelAt (1, 11), c.colour, 3)) << what << ": box";
        EXPECT_TRUE (hueNear (image.getPixelAt (32, 22), c.colour, 3)) << what << ": underline";
        EXPECT_GT (countPixels (image, { 4, 4, 57, 15 }, [&] (juce::Colour p)
                                { return p.getAlpha() >= 0x80 && rgbDistance (p, c.colour) <= 3; }),
                   10)
            << what << ": text";
    }
}

TEST (TextButtonLAF, DisabledLooksTheSameOnAndOff)
{
    OnlyTextButtonLAF laf;
    laf.showBox = true;
    EXPECT_TRUE (samePixels (renderButton (laf, 60, 23, true, false, "Sync"), renderButton (laf, 60, 23, false, false, "Sync")));
    // Shows that the toggle state does reach the drawing, without which the equality above would
    // prove nothing.
    EXPECT_FALSE (samePixels (renderButton (laf, 60, 23, true, true, "Sync"), renderButton (laf, 60, 23, false, true, "Sync")));
}

TEST (TextButtonLAF, BoxAndUnderlineOnlyWhenAsked)
{
    struct Case
    {
        bool box, underline;
    };

    const Case cases[] { { false, false }, { true, false }, { false, true }, { true, true } };

    for (const auto& c : cases)
    {
        OnlyTextButtonLAF laf;
        laf.showBox = c.box;
        laf.showUnderline = c.underline;
        const auto image = renderButton (laf, 65, 23, true, true, "Bpm");
        EXPECT_EQ (image.getPixelAt (1, 11).getAlpha() > 0, c.box) << c.box << c.underline;
        // Row 22 holds both the bottom edge of the box and the underline, so either one paints
        // column 32. Column 5 lies before the underline's start at x = 10 and tells the two apart.
        EXPECT_EQ (image.getPixelAt (32, 22).getAlpha() > 0, c.box || c.underline) << c.box << c.underline;
        EXPECT_EQ (image.getPixelAt (5, 22).getAlpha() > 0, c.box) << c.box << c.underline; // left of the underline
    }
}

TEST (TextButtonLAF, EmptyTextShowsAutoRaised)
{
    OnlyTextButtonLAF laf;
    const auto placeholder = renderButton (laf, 60, 23, true, true, {});
    const auto written = renderButton (laf, 60, 23, true, true, "Auto");

    EXPECT_FALSE (samePixels (placeholder, written));
    // The text area is centred on 1 + 21 / 2 = 11.5 and the placeholder's on 1 + 16 / 2 = 9, hence
    // 2.5 rows. Rows count downwards, so the raised text has the smaller mean.
    EXPECT_NEAR (paintedCentreY (written) - paintedCentreY (placeholder), 2.5f, 0.75f);
    EXPECT_GT (countColour (placeholder, placeholder.getBounds(), juce::Colour (0xffb4b4b4), 3), 3);
}

TEST (TextButtonLAF, LongTextStaysInsideItsArea)
{
    OnlyTextButtonLAF laf;
    const auto image = renderButton (laf, 40, 23, true, true, "A text far too long for the button");
    // Something must be drawn at all, or the empty outer columns below would pass on a blank
    // image.
    EXPECT_GT (countPainted (image, { 1, 1, 38, 21 }), 0);
    EXPECT_EQ (countPainted (image, { 39, 0, 1, 23 }), 0);
    EXPECT_EQ (countPainted (image, { 0, 0, 1, 23 }), 0);
}

TEST (TextButtonLAF, EveryDrawSetsTheFont)
{
    OnlyTextButtonLAF laf;
    // Name, height and style all differ from the expected font, so a property the draw left alone
    // would show.
    laf.font = juce::Font ("Some Face", 30.0f, juce::Font::italic);
    renderButton (laf, 60, 23, true, true, "Sync");

    EXPECT_EQ (laf.font.getTypefaceName(), "Tahoma");
    EXPECT_EQ (laf.font.getTypefaceStyle(), "Bold");
    EXPECT_EQ (laf.font.getHeight(), 13.0f);
}
