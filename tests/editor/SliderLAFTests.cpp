/*
  The slider look-and-feels: knob geometry and texts, the vertical linear scale, the
  glowing range bar, and the colours that change with the enabled state.
*/
#include "ImageChecks.h"
#include "SliderLAF.h"

#include <gtest/gtest.h>

using namespace ImageChecks;

namespace
{
constexpr float tolerance = 1.0e-4f;
// Darkening by 0.5 divides each channel by 1.5: 0xffa0e7e5 has (160, 231, 229), which becomes
// (106, 154, 152), or 0xff6a9a98.
const juce::Colour stateColour { 0xff6a9a98 }; // the ring colour darkened by 0.5
const juce::Colour disabledColour { 0xff504b43 };

void expectRectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
}

/** A knob as the editor makes one: rotary, no text box, the framework's default angles. */
std::unique_ptr<juce::Slider> makeKnob (double minimum, double maximum, double interval, double value)
{
    auto slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // The range must come before the value, because a slider limits a new value to its current
    // range: with the default 0 to 10, a value of 25 would end up as 10.
    slider->setRange (minimum, maximum, interval);
    slider->setValue (value, juce::dontSendNotification);
    return slider;
}

/** The release-sync knob: the choice parameter's items as its texts. */
std::unique_ptr<juce::Slider> makeNoteKnob()
{
    auto slider = makeKnob (0.0, 5.0, 1.0, 2.0);
    // The slider's value is an index into the items, not the number shown: value 2 reads "2" but
    // value 4 reads "8". Rounding and limiting keep the index valid for values between or beyond
    // the steps.
    slider->textFromValueFunction = [] (double v)
    {
        static const juce::StringArray items { "0.5", "1", "2", "4", "8", "16" };
        return items[juce::jlimit (0, items.size() - 1, juce::roundToInt (v))];
    };
    return slider;
}

/** Draws with the real look-and-feel and keeps what the slider handed over. */
template <typename LAF>
struct Recording : public LAF
{
    // The arguments are stored before the real drawing runs, so a test can compare pixels with
    // exactly the area and position the slider passed for that image.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                           float start, float end, juce::Slider& slider) override
    {
        area = { x, y, width, height };
        sliderPos = pos;
        startAngle = start;
        endAngle = end;
        LAF::drawRotarySlider (g, x, y, width, height, pos, start, end, slider);
    }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                           float minPos, float maxPos, const juce::Slider::SliderStyle style, juce::Slider& slider) override
    {
        area = { x, y, width, height };
        sliderPos = pos;
        LAF::drawLinearSlider (g, x, y, width, height, pos, minPos, maxPos, style, slider);
    }

    // These hold the last draw only, so read them after renderWith. Linear sliders leave both
    // angles at 0.
    juce::Rectangle<int> area;
    float sliderPos = 0.0f, startAngle = 0.0f, endAngle = 0.0f;
};

juce::Image renderWith (juce::LookAndFeel& laf, juce::Slider& slider, int width, int height, bool enabled = true)
{
    slider.setLookAndFeel (&laf);
    auto image = renderInParent (slider, width, height, enabled);
    // The slider does not own the look-and-feel. Taking it off again leaves no link to a local
    // object and lets the same slider be drawn with another one next, as
    // RangeTextsWinOverScaleLabels does.
    slider.setLookAndFeel (nullptr);
    return image;
}

juce::Point<int> pixelOf (juce::Point<float> p)
{
    // Pixel n covers n up to n + 1, so the coordinate is rounded down. A plain cast would round
    // towards zero and put -0.5 in pixel 0 instead of -1.
    return { (int) std::floor (p.x), (int) std::floor (p.y) };
}
} // namespace

//==============================================================================
TEST (KnobLAF, SliderHandsOverItsWholeBoundsAndTheDefaultAngles)
{
    Recording<GeneralSliderLAF> laf;
    auto knob = makeKnob (0.0, 100.0, 0.01, 25.0);
    renderWith (laf, *knob, 180, 151);

    EXPECT_EQ (laf.area, juce::Rectangle<int> (0, 0, 180, 151));
    // 25 on a range of 0 to 100 is a quarter of the way. The angles run clockwise from twelve
    // o'clock: 1.2 pi is 216 degrees and 2.8 pi is 504, a sweep of 288. Tests below that call the
    // geometry directly repeat these two angles, so they rely on this check.
    EXPECT_NEAR (laf.sliderPos, 0.25f, tolerance);
    EXPECT_NEAR (laf.startAngle, 1.2f * juce::MathConstants<float>::pi, tolerance);
    EXPECT_NEAR (laf.endAngle, 2.8f * juce::MathConstants<float>::pi, tolerance);
}

TEST (KnobLAF, GeometryAtTheEditorsSizes)
{
    struct Case
    {
        int width, height;
        float radius;
        juce::Point<float> centre;
        float bodyRadii[4];
        juce::Rectangle<float> ring;
        juce::Rectangle<float> dot;
    };

    // All sizes follow from the radius R, half the shorter side cut to a whole number: 151 gives
    // 75, while the centre keeps its half pixel at 75.5. The first circle is 0.6 R and the next
    // ones 0.95, 0.83 and 0.92 of the one before: 45, 42.75, 35.4825, 32.6439. The ring square is
    // 1.4 R wide around the centre: 105 wide, from 90 - 52.5 = 37.5. The dot is 0.15 R wide with
    // its top 0.3 R above the origin, 11.25 and -22.5, given relative to the knob's centre and
    // before any rotation.
    const Case cases[] {
        { 180, 151, 75.0f, { 90.0f, 75.5f }, { 45.0f, 42.75f, 35.4825f, 32.6439f }, { 37.5f, 23.0f, 105.0f, 105.0f }, { -5.625f, -22.5f, 11.25f, 11.25f } },
        { 90, 80, 40.0f, { 45.0f, 40.0f }, { 24.0f, 22.8f, 18.924f, 17.41008f }, { 17.0f, 12.0f, 56.0f, 56.0f }, { -3.0f, -12.0f, 6.0f, 6.0f } },
        { 66, 81, 33.0f, { 33.0f, 40.5f }, { 19.8f, 18.81f, 15.6123f, 14.363316f }, { 9.9f, 17.4f, 46.2f, 46.2f }, { -2.475f, -9.9f, 4.95f, 4.95f } },
    };

    for (const auto& c : cases)
    {
        const auto k = GeneralSliderLAF::getKnobGeometry (0, 0, c.width, c.height, 0.5f, 0.0f, 1.0f);
        // The radius and centre are whole or half numbers, which a float holds exactly, so they
        // are compared without a tolerance. The circles and rectangles come from decimal factors
        // and need one.
        EXPECT_EQ (k.radius, c.radius) << c.width << " x " << c.height;
        EXPECT_EQ (k.centre, c.centre) << c.width << " x " << c.height;

        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (k.bodyRadii[i], c.bodyRadii[i], tolerance) << "circle " << i + 1 << " at " << c.width << " x " << c.height;

        expectRectNear (k.ringSquare, c.ring, "ring square");
        EXPECT_EQ (k.ringInnerProportion, 1.1f);
        expectRectNear (k.dotEllipse, c.dot, "dot");
    }
}

TEST (KnobLAF, PointerDotFollowsTheValueAngle)
{
    const auto pi = juce::MathConstants<float>::pi;
    const auto atStart = GeneralSliderLAF::getKnobGeometry (0, 0, 180, 151, 0.0f, 1.2f * pi, 2.8f * pi);
    const auto atEnd = GeneralSliderLAF::getKnobGeometry (0, 0, 180, 151, 1.0f, 1.2f * pi, 2.8f * pi);

    // 0.225 R from the centre: lower left at the start, lower right at the end.
    const auto distance = 0.225f * 75.0f;
    EXPECT_NEAR (atStart.dotCentre.getDistanceFrom (atStart.centre), distance, 1.0e-3f);
    // Angles start at twelve o'clock and y grows downwards, hence sine for x and minus cosine for
    // y. At 216 degrees the offsets are 16.875 * -0.588 = -9.9 and 16.875 * 0.809 = 13.7, which
    // puts the dot near (80.1, 89.2).
    EXPECT_NEAR (atStart.dotCentre.x, 90.0f + distance * std::sin (1.2f * pi), 1.0e-3f);
    EXPECT_NEAR (atStart.dotCentre.y, 75.5f - distance * std::cos (1.2f * pi), 1.0e-3f);
    EXPECT_LT (atStart.dotCentre.x, 90.0f);
    EXPECT_GT (atStart.dotCentre.y, 75.5f);
    EXPECT_GT (atEnd.dotCentre.x, 90.0f);
    EXPECT_GT (atEnd.dotCentre.y, 75.5f);
}

TEST (KnobLAF, RangeTextsUnderTheKnob)
{
    GeneralSliderLAF laf;
    auto knob = makeKnob (-12.0, 12.0, 0.01, 0.0);

    // The two end texts share the width, 33 of 66 pixels each, with the minimum first.
    auto texts = laf.getRangeTexts (*knob, 0, 0, 66, 81);
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[0].text, "-12 dB");
    EXPECT_EQ (texts[0].box, juce::Rectangle<int> (0, 64, 33, 14));
    EXPECT_EQ (texts[1].text, "12 dB");
    EXPECT_EQ (texts[1].box, juce::Rectangle<int> (33, 64, 33, 14));
    EXPECT_EQ (texts[0].fontHeight, 11.0f);
    EXPECT_EQ (texts[0].colour, juce::Colour (0x80f5f5f5));

    laf.largeTexts = true;
    texts = laf.getRangeTexts (*knob, 0, 0, 66, 81);
    // Large texts move the end texts up by 4 pixels and add the current value as a third entry
    // after them. Its box starts 7 pixels left of the knob's own area.
    ASSERT_EQ (texts.size(), 3u);
    EXPECT_EQ (texts[0].box, juce::Rectangle<int> (0, 60, 33, 14));
    EXPECT_EQ (texts[1].box, juce::Rectangle<int> (33, 60, 33, 14));
    EXPECT_EQ (texts[2].text, "0 dB");
    EXPECT_EQ (texts[2].box, juce::Rectangle<int> (-7, 20, 33, 14));
    EXPECT_EQ (texts[2].fontHeight, 12.0f);

    auto makeup = makeKnob (-24.0, 24.0, 0.1, 0.0); // the fractional step keeps whole end texts
    laf.largeTexts = false;
    texts = laf.getRangeTexts (*makeup, 0, 0, 66, 81);
    EXPECT_EQ (texts[0].text, "-24 dB");
    EXPECT_EQ (texts[1].text, "24 dB");
}

TEST (KnobLAF, NoteKnobLabelsAroundTheKnob)
{
    GeneralSliderLAF laf;
    laf.scaleLabels = true;
    laf.noteNames = true;
    auto knob = makeNoteKnob();
    // These are the angles the slider itself would hand to the look-and-feel, so the labels are
    // placed as in a real draw.
    const auto angles = knob->getRotaryParameters();

    const auto labels = laf.getScaleLabels (*knob, 0, 0, 90, 80, angles.startAngleRadians, angles.endAngleRadians);

    struct Expected
    {
        const char* text;
        int x, y;
    };

    // With note names on, each item is read as a number of sixteenths: "0.5" becomes 1/32, "4"
    // becomes 1/4 and "16" becomes 1. The six labels stand 288 / 5 = 57.6 degrees apart, and the
    // boxes fit centres 34 pixels, 0.85 of the radius 40, from the knob's centre (45, 40). For the
    // first, at 216 degrees, the centre is (25.02, 67.51); taking off half of the 18 by 20 box
    // gives (16.02, 57.51), cut to (16, 57).
    const Expected expected[] { { "1/32", 16, 57 }, { "1/16", 2, 27 }, { "1/8", 19, 0 }, { "1/4", 52, 0 }, { "1/2", 69, 27 }, { "1", 55, 57 } };
    ASSERT_EQ (labels.size(), std::size (expected));

    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_EQ (labels[i].text, expected[i].text);
        EXPECT_EQ (labels[i].box, juce::Rectangle<int> (expected[i].x, expected[i].y, 18, 20)) << expected[i].text;
        EXPECT_EQ (labels[i].fontHeight, 8.0f);
        EXPECT_EQ (labels[i].colour, juce::Colour (0xb2f5f5f5));
    }
}

TEST (KnobLAF, ScaleLabelsWithoutNoteNames)
{
    GeneralSliderLAF laf;
    laf.scaleLabels = true;
    const auto pi = juce::MathConstants<float>::pi;

    // The top of a 0 to 5 range reads "Auto" in a wider box; a text of 1000 reads "1k".
    auto makeup = makeKnob (0.0, 5.0, 1.0, 0.0);
    const auto labels = laf.getScaleLabels (*makeup, 0, 0, 90, 80, 1.2f * pi, 2.8f * pi);
    // There is one label for each whole step with both ends included: 0 to 5 gives 6, and 0 to
    // 1000 below gives 1001.
    ASSERT_EQ (labels.size(), 6u);
    EXPECT_EQ (labels[0].text, "0");
    EXPECT_EQ (labels[0].fontHeight, 9.5f);
    EXPECT_EQ (labels[5].text, "Auto");
    EXPECT_EQ (labels[5].box, juce::Rectangle<int> (54, 57, 25, 20)); // one left of the 18 px box at (55, 57)
    // Only the top label changes its box; the one before it keeps the 18 by 20 size and the place
    // it has on the note knob.
    EXPECT_EQ (labels[4].box, juce::Rectangle<int> (69, 27, 18, 20));

    auto frequency = makeKnob (0.0, 1000.0, 1.0, 0.0);
    const auto many = laf.getScaleLabels (*frequency, 0, 0, 90, 80, 1.2f * pi, 2.8f * pi);
    ASSERT_EQ (many.size(), 1001u);
    EXPECT_EQ (many.back().text, "1k");

    // A range that ends at or below 0 has no whole steps to label.
    auto negative = makeKnob (-12.0, 0.0, 0.01, 0.0);
    EXPECT_TRUE (laf.getScaleLabels (*negative, 0, 0, 90, 80, 1.2f * pi, 2.8f * pi).empty());
}

TEST (KnobLAF, RangeTextsWinOverScaleLabels)
{
    GeneralSliderLAF both, textsOnly, labelsOnly;
    both.minMaxTexts = both.scaleLabels = true;
    textsOnly.minMaxTexts = true;
    labelsOnly.scaleLabels = true;

    auto knob = makeKnob (0.0, 5.0, 1.0, 2.0);
    const auto withBoth = renderWith (both, *knob, 90, 80);
    EXPECT_TRUE (samePixels (withBoth, renderWith (textsOnly, *knob, 90, 80)));
    // This shows that the two settings draw different things. Without it the check above would
    // also pass if neither setting had any effect on the image.
    EXPECT_FALSE (samePixels (withBoth, renderWith (labelsOnly, *knob, 90, 80)));
}

TEST (KnobLAF, RingAndDotShowTheStateColourAndTheBodyDoesNot)
{
    struct Case
    {
        double value; // 0 to 100
        bool enabled;
        juce::Colour ringTop; // the ring's pixel at twelve o'clock
    };

    // Twelve o'clock is 360 degrees, the middle of the sweep from 216 to 504, so a value ring
    // covers it only from half the range on. The values 100 and 0 therefore give one case with the
    // ring lit there and one without.
    const Case cases[] {
        { 100.0, true, stateColour },
        { 100.0, false, disabledColour },
        { 0.0, true, juce::Colour (0x1a000000) }, // empty ring: only its track
        { 0.0, false, juce::Colour (0x1a000000) },
    };

    const auto pi = juce::MathConstants<float>::pi;

    for (const auto& c : cases)
    {
        GeneralSliderLAF laf;
        laf.valueRing = true;
        auto knob = makeKnob (0.0, 100.0, 0.01, c.value);
        const auto image = renderWith (laf, *knob, 180, 151, c.enabled);
        // The same geometry is worked out again for the value just drawn, to learn where its dot
        // lies.
        const auto k = GeneralSliderLAF::getKnobGeometry (0, 0, 180, 151, (float) c.value / 100.0f, 1.2f * pi, 2.8f * pi);
        const auto what = juce::String (c.value) + (c.enabled ? " enabled" : " disabled");

        // The ring square is 105 wide, so the ring runs from radius 52.5 to 1.1 times that, 57.75.
        // The middle of pixel (90, 20) is about 55 above the centre at (90, 75.5), inside that
        // band and clear of both edges.
        EXPECT_TRUE (colourNear (image.getPixelAt (90, 20), c.ringTop)) << what;

        // At value 0 the dot's centre is near (80.1, 89.2), so pixel (80, 89) is read, well inside
        // a dot 11.25 pixels wide.
        const auto dot = pixelOf (k.dotCentre);
        EXPECT_TRUE (colourNear (image.getPixelAt (dot.x, dot.y), c.enabled ? stateColour : disabledColour)) << what;

        // The face and the lit ring keep their colours whatever the state.
        EXPECT_TRUE (colourNear (image.getPixelAt (90, 75), juce::Colour (0xff1e1e1e))) << what;
        EXPECT_TRUE (colourNear (image.getPixelAt (80, 75), juce::Colour (0xff1e1e1e))) << what;
        // A distance of 39 lies about halfway between the second circle, 42.75, and the third,
        // 35.4825, so rows 36 and 114 both fall in the band between them.
        const auto litTop = image.getPixelAt (90, (int) (75.5f - 39.0f));
        EXPECT_GT (litTop.getBrightness(), 0.45f) << what; // the lit gradient is light above
        const auto litBottom = image.getPixelAt (90, (int) (75.5f + 39.0f));
        EXPECT_LT (litBottom.getBrightness(), 0.25f) << what; // and dark below
    }
}

TEST (KnobLAF, DisabledKnobKeepsItsTexts)
{
    GeneralSliderLAF laf;
    laf.minMaxTexts = true;
    auto knob = makeKnob (-12.0, 12.0, 0.01, 0.0);
    // These rows are the boxes of the two end texts at 66 by 81. At value 0 the dot points
    // straight up, far above them, so its change of colour with the state stays out of the
    // comparison.
    const juce::Rectangle<int> textRows (0, 64, 66, 14);

    const auto enabled = renderWith (laf, *knob, 66, 81, true).getClippedImage (textRows);
    const auto disabled = renderWith (laf, *knob, 66, 81, false).getClippedImage (textRows);
    EXPECT_TRUE (samePixels (enabled, disabled));
    // Two empty strips would also be equal, so this makes sure that the texts were drawn.
    EXPECT_GT (countPainted (enabled, enabled.getBounds()), 0);
}

//==============================================================================
TEST (LinearSliderLAF, VerticalScaleLitUpToTheValue)
{
    GeneralSliderLAF laf;
    laf.linearScale = true;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 30.0, 0.01);
    slider.setValue (12.0, juce::dontSendNotification);

    struct Expected
    {
        const char* text;
        int top;
        bool reached;
    };

    // The scale runs upwards: 0 sits at the bottom, 12 + 176 = 188, and each step of 5 is 176 * 5
    // / 30 = 29.33 pixels higher. For 5 that is 158.67, cut to 158. With the value at 12, the
    // labels up to 10 count as reached and 15 does not.
    const Expected expected[] { { "0", 188, true }, { "5", 158, true }, { "10", 129, true }, { "15", 100, false }, { "20", 70, false }, { "25", 41, false }, { "30", 12, false } };

    const auto labels = laf.getLinearScaleLabels (slider, 0, 12, 50, 176);
    ASSERT_EQ (labels.size(), std::size (expected));

    for (size_t i = 0; i < labels.size(); ++i)
    {
        EXPECT_EQ (labels[i].text, expected[i].text);
        EXPECT_EQ (labels[i].box, juce::Rectangle<int> (0, expected[i].top, 50, 1)) << expected[i].text;
        EXPECT_EQ (labels[i].colour, expected[i].reached ? juce::Colour (0xffa0e7e5) : juce::Colour (0xff8b8b8b)) << expected[i].text;
    }

    juce::Component parent;
    parent.addAndMakeVisible (slider);
    // Only the parent is disabled. A component counts as enabled only if its parents are too, so
    // the slider's labels must change colour, the reached ones included.
    parent.setEnabled (false);

    for (const auto& label : laf.getLinearScaleLabels (slider, 0, 12, 50, 176))
        EXPECT_EQ (label.colour, disabledColour) << label.text;

    // The parent does not own the slider, so the link is undone while both still exist.
    parent.removeChildComponent (&slider);
}

TEST (LinearSliderLAF, ScaleSpacingFollowsTheRange)
{
    struct Case
    {
        double maximum;
        size_t count;
        const char* second; // the second label's text
    };

    // The number of labels and the second text are checked apart. For 30, 40 and 100 the count is
    // the maximum / 5 + 1, and 20 gets the same 7 as 30, while the second text is 5 up to 30 and
    // 10 from 40 on.
    const Case cases[] { { 20.0, 7, "5" }, { 30.0, 7, "5" }, { 40.0, 9, "10" }, { 100.0, 21, "10" } };

    GeneralSliderLAF laf;

    for (const auto& c : cases)
    {
        juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        slider.setRange (0.0, c.maximum, 0.01);
        const auto labels = laf.getLinearScaleLabels (slider, 0, 0, 50, 176);
        // The count must hold before the second label is read, so a wrong one ends the test here.
        ASSERT_EQ (labels.size(), c.count) << c.maximum;
        EXPECT_EQ (labels[1].text, c.second) << c.maximum;
    }
}

TEST (LinearSliderLAF, TracksAndThumbColours)
{
    for (const auto enabled : { true, false })
    {
        Recording<GeneralSliderLAF> laf;
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0, 0.001);
        slider.setValue (0.5, juce::dontSendNotification);
        const auto image = renderWith (laf, slider, 200, 40, enabled);

        // The positions come from the draw that renderWith has just made, so the checks follow the
        // area the slider chose instead of fixed pixels.
        const auto y = laf.area.getCentreY();
        const auto thumbX = (int) laf.sliderPos;
        // At 0.5 the thumb stands in the middle, so 10 pixels in from the left lies on the filled
        // part of the track and 10 pixels in from the right on the unfilled part.
        EXPECT_TRUE (colourNear (image.getPixelAt (laf.area.getX() + 10, y), enabled ? stateColour : disabledColour)) << enabled;
        EXPECT_TRUE (colourNear (image.getPixelAt (laf.area.getRight() - 10, y), juce::Colour (0xff0c0c0c))) << enabled;
        // When enabled, the thumb has a colour of its own, different from the filled track; when
        // disabled, both take the disabled colour.
        EXPECT_TRUE (colourNear (image.getPixelAt (thumbX, y - 6), enabled ? juce::Colour (0xff7bb1b0) : disabledColour)) << enabled;
    }
}

//==============================================================================
TEST (GlowingSliderLAF, SliderHandsOverItsIndentedArea)
{
    Recording<GlowingSliderLAF> laf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (40.0, 250.0, 1.0);
    slider.setValue (200.0, juce::dontSendNotification);
    renderWith (laf, slider, 320, 50);

    // The area loses 12 pixels at each end: 320 - 24 = 296. The value 200 is 160 of the 210 steps
    // from 40 to 250, so the position is 12 + 296 * 160 / 210 = 237.5238, which the geometry test
    // below uses as its 200 Hz case.
    EXPECT_EQ (laf.area, juce::Rectangle<int> (12, 0, 296, 50));
    EXPECT_NEAR (laf.sliderPos, 237.5238f, 1.0e-3f);
}

TEST (GlowingSliderLAF, GeometryOfTheEditorsBar)
{
    struct Case
    {
        float sliderPos;
        float barEnd, barWidth, glowWidth;
    };

    // barEnd is the raw result and may leave the bar: it grows by 274 / 286, the inner width over
    // the track width, for each pixel of sliderPos, so 296 pixels of travel move it from -0.951 to
    // 282.629. The bar's width is the same number held between 3 and 274, which keeps a short bar
    // visible at the range start. The glow is always 6 wider than the bar.
    const Case cases[] {
        { 12.0f, -0.951049f, 3.0f, 9.0f },              // range start
        { 237.5238f, 215.1102f, 215.1102f, 221.1102f }, // 200 Hz
        { 298.99f, 273.9974f, 273.9974f, 279.9974f },   // just short of full
        { 298.993f, 274.0f, 274.0f, 280.0f },           // full from here
        { 308.0f, 282.6294f, 274.0f, 280.0f },          // range end
    };

    for (const auto& c : cases)
    {
        const auto geo = GlowingSliderLAF::getGeometry ({ 12.0f, 0.0f, 296.0f, 50.0f }, c.sliderPos);
        // The track is the area less 5 pixels at the sides and 18 at top and bottom, the inner bar
        // lies 6 further in, and the glow area reaches 3 beyond the inner bar on every side. The
        // gradient runs from the middle of the area up to the glow's top edge.
        expectRectNear (geo.track, { 17.0f, 18.0f, 286.0f, 14.0f }, "track");
        expectRectNear (geo.inner, { 23.0f, 24.0f, 274.0f, 2.0f }, "inner");
        expectRectNear (geo.glowArea, { 20.0f, 21.0f, 280.0f, 8.0f }, "glow area");
        EXPECT_EQ (geo.gradientStart, juce::Point<float> (160.0f, 25.0f));
        EXPECT_EQ (geo.gradientEnd, juce::Point<float> (160.0f, 21.0f));

        // The positions in the table are rounded, so this tolerance is wider: 298.993 gives about
        // 274.0003, not exactly 274.
        EXPECT_NEAR (geo.barEnd, c.barEnd, 2.0e-3f) << c.sliderPos;
        expectRectNear (geo.bar, { 23.0f, 24.0f, c.barWidth, 2.0f }, "bar");
        expectRectNear (geo.glow, { 20.0f, 21.0f, c.glowWidth, 8.0f }, "glow");
    }
}

TEST (GlowingSliderLAF, TooSmallAreasStayEmptyAndFinite)
{
    // The insets use up these areas: a width of 10 less 5 at each side leaves 0, and a height of
    // 30 less 18 twice would be -6, so sizes have to stop at 0.
    const juce::Rectangle<float> areas[] { { 0.0f, 0.0f, 10.0f, 50.0f }, { 0.0f, 0.0f, 296.0f, 30.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } };

    for (const auto& area : areas)
    {
        const auto geo = GlowingSliderLAF::getGeometry (area, 100.0f);
        EXPECT_GE (geo.track.getWidth(), 0.0f);
        EXPECT_GE (geo.track.getHeight(), 0.0f);
        // The bar's scale divides by the track's width, which is 0 in the first and last area, so
        // the result could become infinite or not a number.
        EXPECT_TRUE (std::isfinite (geo.barEnd));
        // The smallest bar of 3 pixels has to give way when the inner bar is narrower than that.
        EXPECT_LE (geo.bar.getWidth(), geo.inner.getWidth());
        EXPECT_LE (geo.glow.getWidth(), geo.glowArea.getWidth());
    }
}

TEST (GlowingSliderLAF, BarGlowAndTextsTakeTheDisabledColour)
{
    for (const auto enabled : { true, false })
    {
        GlowingSliderLAF laf;
        laf.barColour = juce::Colours::red; // overwritten by every draw
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange (40.0, 250.0, 1.0);
        slider.setValue (200.0, juce::dontSendNotification);
        const auto image = renderWith (laf, slider, 320, 50, enabled);

        const auto expected = enabled ? juce::Colour (0xffa0e7e5) : disabledColour;
        // The colour is read after the draw, which has to replace the red set above by the one for
        // the current state.
        EXPECT_EQ (laf.barColour, expected);

        // The bar's middle row lies on the glow's centre, where the glow is the bar's own colour.
        EXPECT_TRUE (colourNear (image.getPixelAt (100, 24), expected, 12)) << enabled;
        // No pixel near red means that no part was painted with the old colour before it was
        // replaced.
        EXPECT_EQ (countColour (image, image.getBounds(), juce::Colours::red, 40), 0);

        // The track beyond the bar and its outline do not change.
        EXPECT_TRUE (colourNear (image.getPixelAt (280, 25), juce::Colour (0xff0c0c0c))) << enabled;
        // Row 17 is just above the track, which starts at 18, so it shows the outline. Only the
        // hue is compared, as the outline need not be opaque there.
        EXPECT_TRUE (hueNear (image.getPixelAt (150, 17), juce::Colour (0xffaaaaaa))) << enabled;

        // "200Hz", "40Hz" and "250Hz" along the top, in the text or disabled colour (faint
        // edge pixels lose their hue to premultiplied storage, so only solid ones count).
        const auto textColour = enabled ? juce::Colour (0xff8b8b8b) : disabledColour;
        // The boxes end at row 16, above the outline and the track, so only text falls inside
        // them.
        for (const auto& box : { juce::Rectangle<int> (12, 0, 60, 16), juce::Rectangle<int> (130, 0, 60, 16), juce::Rectangle<int> (248, 0, 60, 16) })
        {
            EXPECT_GT (countPixels (image, box, [&] (juce::Colour c)
                                    { return hueNear (c, textColour, 3); }),
                       10)
                << enabled;
            // The count above shows that a text is there; this one shows that nothing solid in the
            // box has another colour, so a text left in the other state's colour fails.
            EXPECT_EQ (countPixels (image, box, [&] (juce::Colour c)
                                    { return c.getAlpha() >= 0x80 && rgbDistance (c, textColour) > 3; }),
                       0)
                << enabled;
        }
    }
}

TEST (GlowingSliderLAF, GlowFadesToWhite)
{
    for (const auto colour : { juce::Colour (0xffa0e7e5), disabledColour })
        EXPECT_EQ (colour.withLightness (1.5f).withAlpha ((juce::uint8) 0x4c), juce::Colour (0x4cffffff));
}
