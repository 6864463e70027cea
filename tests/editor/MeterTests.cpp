/*
  The meter widgets: panel layout, edge sizes, what the bars, readouts and centre column
  show, and the two peak-hold state machines tick by tick.
*/
#include "ImageChecks.h"
#include "Render.h"
#include "Sliders.h"

#include <gtest/gtest.h>

using namespace ImageChecks;

namespace
{
// Checks the meter panel on three levels: the static layout and scaling functions with plain
// numbers, rendered panels by their pixels, and the peak-hold logic by calling timerCallback
// directly. Drawing tests write level, peak and gain reduction into the bars' fields, render, and
// compare pixels at positions taken from the 70 x 332 layout. Bar colours must be set before the
// first render, because the bar gradient is built on a resize. Timer tests stop the bar's own
// timer first, so that each tick is one explicit call.
const juce::Colour editorBarColour { 0xffa0e7e5 };
const juce::Colour editorPanelColour { 0xff1a1a1a };

/** A panel configured as the editor configures its meters, colours set before bounds. */
struct EditorMeter
{
    explicit EditorMeter (bool withGainReduction)
    {
        meter.showGainReduction = withGainReduction;
        meter.panelColour = editorPanelColour;

        for (auto* bar : { &meter.leftBar, &meter.rightBar })
        {
            bar->showPeak = true;
            bar->barColour = editorBarColour;
            bar->backgroundColour = editorPanelColour;
        }
    }

    // Can be called repeatedly on the same panel: field values persist between calls, and only a
    // changed size makes the components lay themselves out again.
    juce::Image render (int width = 70, int height = 332)
    {
        return Render::renderComponent (meter, width, height);
    }

    Gui::Meter meter;
};

// Compares field by field because the layout holds fractions such as 19.259260, which an exact
// rectangle comparison would reject over rounding.
void expectRectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    constexpr float tolerance = 1.0e-4f;
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
}

// Rounds outwards, so partly covered pixels are included: the left readout, 19.26 x 13.89 at (9,
// 9), becomes 20 x 14.
juce::Rectangle<int> boxAround (juce::Rectangle<float> r)
{
    return r.getSmallestIntegerContainer();
}
} // namespace

TEST (MeterLayout, EditorPanelOf70x332)
{
    // The expected numbers hang together: the three readouts fill the panel's width exactly
    // (19.259 + 13.481 + 19.259 = 52), and the level bars, centre column and gain-reduction bar
    // all end at y = 322, 5 px above the panel's bottom at 327.
    const auto layout = Gui::Meter::getLayout (70, 332);

    EXPECT_EQ (layout.leftBar, juce::Rectangle<int> (15, 27, 8, 295));
    EXPECT_EQ (layout.rightBar, juce::Rectangle<int> (47, 27, 8, 295));
    expectRectNear (layout.panel, { 9.0f, 5.0f, 52.0f, 322.0f }, "panel");
    EXPECT_NEAR (layout.stripHeight, 17.888889f, 1.0e-5f);
    EXPECT_NEAR (layout.readoutHeight, 13.888889f, 1.0e-5f);
    EXPECT_NEAR (layout.readoutFontHeight, 8.169935f, 1.0e-5f);
    expectRectNear (layout.leftReadout, { 9.0f, 9.0f, 19.259260f, 13.888889f }, "left readout");
    expectRectNear (layout.rightReadout, { 41.740738f, 9.0f, 19.259260f, 13.888889f }, "right readout");
    expectRectNear (layout.middleReadout, { 28.259260f, 9.0f, 13.481478f, 13.888889f }, "middle readout");
    expectRectNear (layout.centreColumn, { 25.0f, 27.888889f, 20.0f, 294.111115f }, "centre column");
    EXPECT_EQ (layout.gainReductionBar, juce::Rectangle<int> (30, 28, 10, 294));

    // Runs in the order of scaleLevels, from the lowest label upwards in steps of 50 or 51 px. It
    // needs an entry for each scale level, because the loop below takes its count from scaleLevels
    // and not from this array.
    const juce::Rectangle<int> scale[] { { 24, 276, 20, 10 }, { 24, 225, 20, 10 }, { 24, 174, 20, 10 }, { 24, 124, 20, 10 }, { 24, 73, 20, 10 } };

    for (size_t i = 0; i < Gui::Meter::scaleLevels.size(); ++i)
        EXPECT_EQ (layout.scaleLabels[i], scale[i]) << Gui::Meter::scaleLevels[i] << " dB";
}

TEST (MeterLayout, PanelPlacesItsBarsAndOnlyTheOutputPanelItsGainReductionBar)
{
    EditorMeter output (true), input (false);
    // Bounds are read only after a render, since that is what gives the panel its size and the
    // bars their places.
    output.render();
    input.render();

    EXPECT_EQ (output.meter.leftBar.getBounds(), juce::Rectangle<int> (15, 27, 8, 295));
    EXPECT_EQ (output.meter.rightBar.getBounds(), juce::Rectangle<int> (47, 27, 8, 295));
    EXPECT_EQ (output.meter.gainReductionBar.getBounds(), juce::Rectangle<int> (30, 28, 10, 294));
    EXPECT_EQ (input.meter.gainReductionBar.getBounds(), juce::Rectangle<int>());

    // The level bars lie above the gain-reduction bar.
    ASSERT_EQ (output.meter.getNumChildComponents(), 3);
    // JUCE paints children in index order, so index 0 is the rearmost. The assertion on the count
    // comes first because the indices mean nothing if it is wrong.
    EXPECT_EQ (output.meter.getChildComponent (0), &output.meter.gainReductionBar);
    EXPECT_EQ (output.meter.getChildComponent (1), &output.meter.leftBar);
    EXPECT_EQ (output.meter.getChildComponent (2), &output.meter.rightBar);
}

TEST (MeterLayout, EdgeSizesDrawAndCollapseTheBars)
{
    struct Case
    {
        int width, height;
        bool zeroWidth, zeroHeight;
    };

    // Width and height collapse independently: at 30 x 332 the bars lose their width but keep a
    // height, and at 70 x 20 it is the other way round.
    const Case cases[] {
        { 31, 332, false, false }, // one pixel wider than the limit still shows bars 1 px wide
        { 30, 332, true, false },
        { 12, 332, true, false },
        { 70, 21, false, false },
        { 70, 20, false, true },
        { 70, 3, false, true },
        { 1, 1, true, true },
        { 0, 0, true, true },
    };

    for (const auto& c : cases)
    {
        EditorMeter panel (true);
        // Values beyond both ends of the scale make full bars, so out-of-range values and tiny
        // sizes meet in the same paint.
        panel.meter.leftBar.level = 3.0f;
        panel.meter.leftBar.peak = 3.0f;
        panel.meter.gainReductionBar.gainReduction = -70.0f;
        panel.render (c.width, c.height);

        for (auto* bar : { &panel.meter.leftBar, &panel.meter.rightBar })
        {
            // Compares both ways: a bar expected to be visible must also have a size above zero.
            EXPECT_EQ (bar->getWidth() == 0, c.zeroWidth) << c.width << " x " << c.height;
            EXPECT_EQ (bar->getHeight() == 0, c.zeroHeight) << c.width << " x " << c.height;
        }
    }
}

TEST (MeterDrawing, PanelAndLevelBarColours)
{
    EditorMeter panel (false);
    panel.meter.leftBar.level = 3.0f;     // above the top: full
    panel.meter.leftBar.peak = -60.0f;    // peak line on the bottom edge
    panel.meter.rightBar.level = -100.0f; // below the floor: background only
    panel.meter.rightBar.peak = -30.0f;
    const auto image = panel.render();

    EXPECT_TRUE (colourNear (image.getPixelAt (8, 150), juce::Colour (0xff4e4e4e))) << "outline";
    EXPECT_TRUE (colourNear (image.getPixelAt (11, 150), juce::Colour (0xff1a1a1a))) << "panel fill";

    // Left bar, full: the gradient runs from bright at the bottom to dark at the top.
    EXPECT_TRUE (colourNear (image.getPixelAt (18, 27), juce::Colour (0xff7bb1b0), 2)) << "bar top";
    // Samples 5 px above the bar's end at 27 + 295 = 322, where the gradient is almost at its
    // bright end.
    EXPECT_TRUE (colourNear (image.getPixelAt (18, 27 + 290), juce::Colour (0xffafebe9), 2)) << "bar bottom";

    // Right bar, silent: its background, and the peak line halfway down.
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 60), juce::Colour (0xff111111))) << "bar background";
    // getPeakLineY works in the bar's coordinates, so 27, the bar's top in the panel, is added.
    // Rounding up picks the first pixel row starting at or below the line's fractional top, which
    // avoids a blended row.
    const auto peakTop = 27 + (int) std::ceil (Gui::LinearGainMeter::getPeakLineY (-30.0f, 295.0f));
    // This is the bar colour darkened by 0.8: red 0xa0 is 160, and 160 / 1.8 gives 88, or 0x58.
    EXPECT_TRUE (colourNear (image.getPixelAt (50, peakTop), juce::Colour (0xff58807f))) << "peak line";
    EXPECT_EQ (countColour (image, { 47, 27, 8, 295 }, juce::Colour (0xffafebe9), 6), 0) << "no bar at -100 dB";
}

TEST (MeterDrawing, GainReductionBarHangsFromTheTop)
{
    struct Case
    {
        float gainReduction, peak;
        int barRows; // rows of the 294 px bar filled with the bar colour
        bool peakVisible;
    };

    // The bar's 294 px span 60 dB, so -30 dB fills 294 * 30 / 60 = 147 rows. The first case keeps
    // an old peak without a bar, showing that the line is drawn on its own.
    const Case cases[] {
        { 0.0f, -30.0f, 0, true },
        { -30.0f, -30.0f, 147, true },
        { -70.0f, -70.0f, 294, false }, // beyond the range: full, its peak line below the bar
    };

    for (const auto& c : cases)
    {
        EditorMeter panel (true);
        panel.meter.gainReductionBar.gainReduction = c.gainReduction;
        panel.meter.gainReductionBar.peak = c.peak;
        const auto image = panel.render();

        // The scale's grey glyphs cover a few rows of the column, hence the tolerance.
        const juce::Rectangle<int> column (35, 28, 1, 294);
        // With tolerance 0, rows blended with a scale glyph or covered by the peak line drop out
        // of the count; the margin of 11 rows allows for them.
        const auto barRows = countColour (image, column, Gui::LinearGainReductionMeter::barColour, 0);
        EXPECT_NEAR (barRows, c.barRows, 11) << c.gainReduction << " dB";
        EXPECT_EQ (countColour (image, column, juce::Colour (0xff713333), 0) > 0, c.peakVisible) << c.gainReduction << " dB";
    }

    // The loop takes its expected bar colour from the constant itself, so only these literals
    // notice a change to it.
    EXPECT_EQ (Gui::LinearGainReductionMeter::barColour, juce::Colour (0xff9d4646));
    EXPECT_EQ (Gui::LinearGainReductionMeter::peakLineColour, juce::Colour (0xff713333));
}

TEST (MeterDrawing, ReadoutTexts)
{
    struct Case
    {
        float value;
        const char* text;
    };

    // Decimals are cut off towards zero, not rounded: -12.9 gives -12, and -0.4 gives 0 without a
    // minus sign. -60 itself already reads inf, while 0 is not yet a clip; NaN gives an empty
    // text.
    const Case cases[] {
        { 0.0f, "0" },
        { -0.4f, "0" },
        { -12.9f, "-12" },
        { -59.9f, "-59" },
        { -60.0f, "inf" },
        { -100.0f, "inf" },
        { 0.01f, "Clip" },
        { 24.0f, "Clip" },
        { std::nanf (""), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Gui::Meter::getReadoutText (c.value), juce::String (c.text)) << c.value;
}

TEST (MeterDrawing, ReadoutsShowWhatTheirTextSays)
{
    const auto renderLeftReadout = [] (float peak)
    {
        EditorMeter panel (true);
        panel.meter.leftBar.level = -100.0f;
        panel.meter.leftBar.peak = peak;
        // Cropping to the readout matters: the peak line in the bar moves with every value and
        // would make whole panels differ even when the text is the same.
        return panel.render().getClippedImage (boxAround (Gui::Meter::getLayout (70, 332).leftReadout));
    };

    // Values with the same text draw the same; values with different texts do not.
    EXPECT_TRUE (samePixels (renderLeftReadout (-12.9f), renderLeftReadout (-12.1f)));
    EXPECT_TRUE (samePixels (renderLeftReadout (-0.4f), renderLeftReadout (0.0f)));
    EXPECT_TRUE (samePixels (renderLeftReadout (-60.0f), renderLeftReadout (-100.0f)));
    EXPECT_FALSE (samePixels (renderLeftReadout (-12.9f), renderLeftReadout (-11.9f)));
    EXPECT_FALSE (samePixels (renderLeftReadout (-59.9f), renderLeftReadout (-60.0f)));

    // "Clip" in light red, everything else in the text colour.
    const auto reddish = [] (juce::Colour c)
    { return c.getRed() > c.getGreen() + 60; };
    const auto clip = renderLeftReadout (0.01f);
    // The wide tolerance is for thin anti-aliased glyphs, which may hardly contain a pixel of the
    // pure colour.
    EXPECT_GT (countColour (clip, clip.getBounds(), Gui::Meter::clipTextColour, 40), 0);
    EXPECT_EQ (Gui::Meter::clipTextColour, juce::Colour (0xffff5555));
    // The bounds of one crop fit the other, because both are cut with the same rectangle and start
    // at (0, 0).
    EXPECT_EQ (countPixels (renderLeftReadout (-60.0f), clip.getBounds(), reddish), 0);
    EXPECT_GT (countPixels (renderLeftReadout (-60.0f), clip.getBounds(), [] (juce::Colour c)
                            { return c.getRed() > 0x40; }),
               0)
        << "inf is drawn";
}

TEST (MeterDrawing, MiddleReadoutOnlyWithGainReduction)
{
    // The rounded-out rectangle covers columns 28 to 41, but the left readout reaches 28.26 and
    // the right one starts at 41.74. Dropping a column on each side leaves 29 to 40, which no
    // neighbour's text area touches.
    const auto middle = boxAround (Gui::Meter::getLayout (70, 332).middleReadout).reduced (1, 0);
    const auto textPixels = [&] (bool withGainReduction)
    {
        EditorMeter panel (withGainReduction);
        const auto image = panel.render();
        return countPixels (image, middle, [] (juce::Colour c)
                            { return rgbDistance (c, editorPanelColour) > 8; });
    };

    EXPECT_GT (textPixels (true), 0);
    EXPECT_EQ (textPixels (false), 0);
}

TEST (MeterDrawing, CentreColumnTurnsRedWhileEitherPeakClips)
{
    struct Case
    {
        float leftPeak, rightPeak;
        bool clip;
    };

    // Clipping starts strictly above 0 dB, and one channel is enough: 0.0 on both sides stays
    // normal, 0.01 on the right alone turns the column red.
    const Case cases[] { { -3.0f, -3.0f, false }, { 0.0f, 0.0f, false }, { 0.5f, -20.0f, true }, { -20.0f, 0.01f, true } };

    for (const auto& c : cases)
    {
        EditorMeter panel (false);
        panel.meter.leftBar.peak = c.leftPeak;
        panel.meter.rightBar.peak = c.rightPeak;
        const auto image = panel.render();
        // Read after the render, because the gradient checked here is the one chosen for the peaks
        // just drawn.
        const auto& gradient = panel.meter.centreGradient;

        ASSERT_EQ (gradient.getNumColours(), 3);
        EXPECT_EQ (gradient.getColour (0), juce::Colour (0xff171717));
        // The gradient runs diagonally over the whole panel, from its top right corner (9 + 52, 5)
        // to its bottom left (9, 5 + 322), not just over the column.
        EXPECT_EQ (gradient.point1, juce::Point<float> (61.0f, 5.0f));
        EXPECT_EQ (gradient.point2, juce::Point<float> (9.0f, 327.0f));
        EXPECT_EQ (gradient.getColour (1), juce::Colours::black);
        // While clipping, the black stop moves from the middle to 0.8, which squeezes the red into
        // the last fifth towards the bottom left.
        EXPECT_DOUBLE_EQ (gradient.getColourPosition (1), c.clip ? 0.8 : 0.5);
        EXPECT_EQ (gradient.getColour (2), juce::Colour (c.clip ? 0xffd16a6a : 0xff2e2e2e));

        // Close to the gradient's end point, so the end colour dominates here; in the normal state
        // that colour is grey and red equals green.
        const auto corner = image.getPixelAt (26, 319); // bottom left of the column
        EXPECT_EQ (corner.getRed() > corner.getGreen() + 20, c.clip) << c.leftPeak << ", " << c.rightPeak;
    }
}

TEST (MeterDrawing, BarColourReachesThePeakLineAtOnceAndTheGradientAtTheNextResize)
{
    EditorMeter panel (false);
    panel.meter.leftBar.level = 3.0f;
    panel.meter.leftBar.peak = -30.0f;
    panel.render();

    // The peak line uses the bar colour at paint time, while the gradient keeps the colours it was
    // built with. A new colour alone therefore leaves the bar in its old shades until its size
    // changes.
    panel.meter.leftBar.barColour = juce::Colours::red;
    const auto repainted = panel.render(); // same size: no resize
    const auto peakTop = 27 + (int) std::ceil (Gui::LinearGainMeter::getPeakLineY (-30.0f, 295.0f));
    EXPECT_TRUE (colourNear (repainted.getPixelAt (18, peakTop), juce::Colours::red.darker (0.8f)));
    EXPECT_TRUE (colourNear (repainted.getPixelAt (18, 27), juce::Colour (0xff7bb1b0), 2)) << "old gradient";

    // Only a size that differs from the last one triggers the rebuild. The level of 3 dB keeps the
    // bar full, so its top row shows the dark end of the gradient, the bar colour darkened by 0.3.
    const auto resized = panel.render (70, 340); // taller bars: resized
    EXPECT_TRUE (colourNear (resized.getPixelAt (18, Gui::Meter::getLayout (70, 340).leftBar.getY()), juce::Colours::red.darker (0.3f), 2)) << "new gradient";
}

TEST (MeterDrawing, NonFiniteValuesDrawSafely)
{
    const float values[] { std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (const auto v : values)
    {
        EditorMeter panel (true);
        panel.meter.leftBar.level = v;
        panel.meter.leftBar.peak = v;
        panel.meter.gainReductionBar.gainReduction = v;
        panel.meter.gainReductionBar.peak = v;
        // The image is not needed; the paint only has to finish. The scaling functions are then
        // checked directly, also for a height of 0, as collapsed bars have.
        panel.render();

        for (auto h : { 0.0f, 295.0f })
        {
            EXPECT_TRUE (std::isfinite (Gui::LinearGainMeter::getBarHeight (v, h)));
            EXPECT_TRUE (std::isfinite (Gui::LinearGainMeter::getPeakLineY (v, h)));
            EXPECT_TRUE (std::isfinite (Gui::LinearGainReductionMeter::getBarHeight (v, h)));
            EXPECT_TRUE (std::isfinite (Gui::LinearGainReductionMeter::getPeakLineY (v, h)));
        }
    }
}

//==============================================================================
TEST (MeterTimers, EveryBarRunsItsOwnTimerAt33Milliseconds)
{
    Gui::Meter input; // no gain reduction shown: its bar still runs

    // The list type is spelled out because the pointers are of different classes and share only
    // the juce::Timer base, which a plain braced list could not deduce.
    for (juce::Timer* timer : std::initializer_list<juce::Timer*> { &input.leftBar, &input.rightBar, &input.gainReductionBar })
    {
        EXPECT_TRUE (timer->isTimerRunning());
        EXPECT_EQ (timer->getTimerInterval(), 33);
    }
}

TEST (MeterTimers, LevelPeakHoldsFallsAndResets)
{
    Gui::LinearGainMeter bar;
    // The bar's timer already runs after construction, and a tick from it would upset the counts
    // below.
    bar.stopTimer(); // ticks are driven by hand

    bar.level = -6.0f;
    // The capture tick sets the counter to 0 and is not part of the hold, so the first tick after
    // it counts as 1.
    bar.timerCallback(); // capture
    EXPECT_EQ (bar.peak, -6.0f);
    EXPECT_EQ (bar.holdCounter, 0);
    bar.level = -100.0f;

    struct Row
    {
        int tick; // ticks after the capture
        float peak;
        int holdCounter;
    };

    // Hold through tick 29; from tick 30 each tick takes 0.35 ln(peak + 61) dB; reset on tick 90.
    const Row rows[] {
        { 1, -6.0f, 1 },
        { 29, -6.0f, 29 },
        { 30, -7.402566f, 30 },
        { 31, -8.796092f, 31 },
        { 90, -60.0f, 0 },
        { 91, -60.0f, 1 },
        { 200, -60.0f, 20 },
    };

    auto tick = 0;
    auto previous = bar.peak;

    for (const auto& row : rows)
    {
        // Continues from the previous row's tick, so rows must be listed in ascending order. The
        // checks inside also cover the ticks between rows.
        while (tick < row.tick)
        {
            bar.timerCallback();
            ++tick;

            if (tick >= 30 && tick < 90)
            {
                EXPECT_LT (bar.peak, previous) << "falls on tick " << tick;
                EXPECT_GT (bar.peak, -60.0f) << "stays above the floor on tick " << tick;
            }

            previous = bar.peak;
        }

        EXPECT_NEAR (bar.peak, row.peak, 1.0e-4f) << "tick " << row.tick;
        EXPECT_EQ (bar.holdCounter, row.holdCounter) << "tick " << row.tick;
    }
}

TEST (MeterTimers, LevelPeakCaptureRestartsTheCycle)
{
    Gui::LinearGainMeter bar;
    bar.stopTimer();
    bar.level = -20.0f;
    bar.timerCallback(); // captured
    bar.level = -100.0f;

    // The first 29 ticks only hold; ticks 30 to 40 lower the peak eleven times.
    for (auto i = 0; i < 40; ++i)
        bar.timerCallback(); // held, then falling below -20

    // Makes sure the peak really fell, or the value of -20 expected below could simply be the one
    // still held.
    ASSERT_LT (bar.peak, -20.0f);
    bar.level = -20.0f;
    bar.timerCallback(); // the level is above the fallen peak again
    EXPECT_EQ (bar.peak, -20.0f);
    EXPECT_EQ (bar.holdCounter, 0);

    // A quieter level leaves the peak alone, and the counter moves on from 0 to 1, so the new hold
    // has begun.
    bar.level = -30.0f; // lower levels never capture
    bar.timerCallback();
    EXPECT_EQ (bar.peak, -20.0f);
    EXPECT_EQ (bar.holdCounter, 1);
}

TEST (MeterTimers, GainReductionPeakHoldsDecaysAndResets)
{
    Gui::LinearGainReductionMeter bar;
    bar.stopTimer();

    // Gain reduction is negative, so the comparison is mirrored: a lower value is the stronger one
    // and gets captured, and 0 is the resting state.
    bar.gainReduction = -12.0f;
    bar.timerCallback(); // capture
    EXPECT_EQ (bar.peak, -12.0f);
    bar.gainReduction = 0.0f;

    struct Row
    {
        int tick;
        float peak;
        int holdCounter;
    };

    // From tick 30 each tick multiplies the peak by 0.95: -12 becomes -11.4, then -10.83. Ticks 30
    // to 149 are 120 such steps and leave about -0.03, which tick 150 replaces with exactly 0. The
    // cycle is longer than the level bar's 90 ticks.
    const Row rows[] {
        { 1, -12.0f, 1 },
        { 29, -12.0f, 29 },
        { 30, -11.4f, 30 },
        { 31, -10.83f, 31 },
        { 149, -12.0f * std::pow (0.95f, 120.0f), 149 },
        { 150, 0.0f, 0 },
        { 151, 0.0f, 1 },
    };

    auto tick = 0;

    for (const auto& row : rows)
    {
        while (tick < row.tick)
        {
            bar.timerCallback();
            ++tick;
        }

        EXPECT_NEAR (bar.peak, row.peak, 1.0e-4f) << "tick " << row.tick;
        EXPECT_EQ (bar.holdCounter, row.holdCounter) << "tick " << row.tick;
    }

    bar.gainReduction = -3.0f; // deeper than the reset peak: captured
    bar.timerCallback();
    EXPECT_EQ (bar.peak, -3.0f);
    // The counter stood at 1 after the last row, so 0 shows that the capture restarted the hold.
    EXPECT_EQ (bar.holdCounter, 0);
}
