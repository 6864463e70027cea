/*
  The painted background of the editor: the colours of the strips, columns and gradient
  panels where no child covers them, and the lit line of the SC/OD selector.
*/
#include "EditorTestSupport.h"
#include "ImageChecks.h"
#include "Render.h"

#include <functional>

using namespace EditorTest;
using namespace ImageChecks;

namespace
{
juce::Image renderEditor (KestruneAudioProcessorEditor& editor)
{
    return Render::renderComponent (editor, KestruneAudioProcessorEditor::editorWidth, KestruneAudioProcessorEditor::editorHeight);
}

/** The colour a linear gradient has at a point: its projection onto the gradient's axis. */
juce::Colour gradientAt (juce::Colour c0, juce::Point<float> p1, juce::Colour c1, juce::Point<float> p2, juce::Point<float> at)
{
    const auto axis = p2 - p1;
    const auto proportion = ((at - p1).getDotProduct (axis)) / axis.getDotProduct (axis);
    return juce::ColourGradient (c0, p1, c1, p2, false).getColourAtPosition (juce::jlimit (0.0, 1.0, (double) proportion));
}

/** The brightest pixel near a point: the middle of an anti-aliased diagonal line. */
juce::Colour brightestAround (const juce::Image& image, juce::Point<int> centre)
{
    auto brightest = juce::Colours::transparentBlack;

    for (int y = centre.y - 2; y <= centre.y + 2; ++y)
        for (int x = centre.x - 2; x <= centre.x + 2; ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = image.getPixelAt (x, y);

    return brightest;
}
} // namespace

TEST (EditorPaint, BackgroundRegionsHaveTheirColours)
{
    EditorRig rig;
    rig.open();
    const auto image = renderEditor (*rig.editor);

    struct Sample
    {
        const char* region;
        juce::Point<int> at; // a pixel no child covers
        juce::Colour expected;
    };

    const juce::Point<float> header0 { 70, 45 }, header1 { 630, 128 };
    const juce::Point<float> left0 { 70, 128 }, left1 { 350, 462 };
    const juce::Point<float> right0 { 350, 128 }, right1 { 630, 462 };

    const Sample samples[] {
        { "top strip", { 200, 40 }, juce::Colour (0xff000000) },
        { "bottom strip", { 300, 480 }, juce::Colour (0xff000000) },
        { "gap between the body halves", { 350, 300 }, juce::Colour (0xff161718) },
        { "gap under the header band", { 200, 128 }, juce::Colour (0xff161718) },
        { "left column", { 1, 420 }, juce::Colour (0xff1e1f21) },
        { "right column", { 699, 420 }, juce::Colour (0xff1e1f21) },
        { "header band", { 150, 100 }, gradientAt (juce::Colour (0xff363738), header0, juce::Colour (0xff1e1f21), header1, { 150, 100 }) },
        { "left body half", { 200, 450 }, gradientAt (juce::Colour (0xff2c2d2f), left0, juce::Colour (0xff1c1d1e), left1, { 200, 450 }) },
        { "right body half", { 450, 440 }, gradientAt (juce::Colour (0xff2c2d2f), right0, juce::Colour (0xff1c1d1e), right1, { 450, 440 }) },
        { "right body half, top", { 600, 135 }, gradientAt (juce::Colour (0xff2c2d2f), right0, juce::Colour (0xff1c1d1e), right1, { 600, 135 }) },
    };

    for (const auto& s : samples)
        EXPECT_TRUE (colourNear (image.getPixelAt (s.at.x, s.at.y), s.expected, 3)) << s.region;

    // The drawings lie on the black strip in translucent white.
    EXPECT_GT (countPixels (image, { 15, 15, 70, 20 }, [] (juce::Colour c)
                            { return c.getBrightness() > 0.5f; }),
               20)
        << "logo";
    EXPECT_GT (countPixels (image, { 14, 14, 672, 17 }, [] (juce::Colour c)
                            { return c.getBrightness() > 0.5f; }),
               50)
        << "title";
}

TEST (EditorPaint, TheSelectorLineTowardsTheChosenShaperIsLit)
{
    // Midpoints of the two lines from the SC/OD switch down to the mode labels.
    const juce::Point<int> overdriveMid { 436, 345 }, softClipMid { 544, 345 };
    const juce::Colour lit { 0xff85c0be }, unlit { 0xff161718 };

    struct Case
    {
        float od, distortionBypass;
    };

    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.0f, 0.0f }, Case { 1.0f, 1.0f }, Case { 0.0f, 1.0f } })
    {
        SCOPED_TRACE ("od " + juce::String (c.od) + ", shaper bypass " + juce::String (c.distortionBypass));
        EditorRig rig;
        rig.set ("od", c.od);
        rig.set ("distortionBypass", c.distortionBypass);
        rig.open();
        const auto image = renderEditor (*rig.editor);

        const auto on = brightestAround (image, c.od >= 0.5f ? overdriveMid : softClipMid);
        const auto off = brightestAround (image, c.od >= 0.5f ? softClipMid : overdriveMid);

        // The glow lies over the lit line: a touch brighter than the line's own colour.
        EXPECT_TRUE (hueNear (on, lit.interpolatedWith (juce::Colours::white, 0x0d / 255.0f), 8));
        EXPECT_LT (off.getPerceivedBrightness(), 0.2f) << "0x" << off.toDisplayString (true);
        EXPECT_TRUE (colourNear (image.getPixelAt ((c.od >= 0.5f ? softClipMid : overdriveMid).x, overdriveMid.y), unlit, 12))
            << "the dark line lies on the body's own dark gradient";
    }
}

TEST (EditorPaint, RedrawsFromItsTimerOnlyWhatChanged)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display with a window manager";

    EditorRig rig;
    rig.open();

    // The test steps every timer itself.
    for (auto* meter : { &rig.ui().inputMeter(), &rig.ui().outputMeter() })
        for (juce::Timer* timer : { (juce::Timer*) &meter->leftBar, (juce::Timer*) &meter->rightBar, (juce::Timer*) &meter->gainReductionBar })
            timer->stopTimer();

    struct PaintCounter : juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    // One inside the input meter's left bar, one in the bottom strip that only a redraw of the
    // whole window reaches.
    PaintCounter meterProbe, backgroundProbe;
    rig.editor->addAndMakeVisible (meterProbe);
    meterProbe.setBounds (20, 300, 1, 1);
    rig.editor->addAndMakeVisible (backgroundProbe);
    backgroundProbe.setBounds (350, 480, 1, 1);

    OnDesktop window (*rig.editor);
    // Waits until nothing has been painted for a while: the window manager may still map or
    // expose the window late on a loaded machine. An editor that kept asking for frames would
    // never get there.
    const auto settle = [&]
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            meterProbe.paints = backgroundProbe.paints = 0;
            pumpMessagesFor (300);

            if (meterProbe.paints == 0 && backgroundProbe.paints == 0)
                return true;
        }

        return false;
    };

    EXPECT_TRUE (settle()) << "paint asks for no further frame";

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool meterRedrawn, windowRedrawn;
    };

    const Step steps[] {
        { "ticks with a new level", [&]
          {
              for (int block = 0; block < 8; ++block) // the input gain ramps up from 0 over the first blocks
                  rig.blockAndTick (0.5f);

              for (int tick = 0; tick < 40; ++tick) // past the smoothers' ramps
                  rig.editor->timerCallback();
          },
          true, false },
        { "a tick with nothing new", [&]
          { rig.editor->timerCallback(); },
          false, false },
        { "the bars' peak hold", [&]
          { rig.ui().inputMeter().leftBar.timerCallback(); rig.editor->timerCallback(); },
          true, false },
        { "a switch changed by the host", [&]
          { rig.set ("od", rig.value ("od") >= 0.5f ? 0.0f : 1.0f); rig.editor->timerCallback(); },
          true, true },
        { "a knob changed by the host", [&]
          { rig.set ("drive", 70.0f); rig.editor->timerCallback(); },
          true, true },
    };

    for (const auto& step : steps)
    {
        ASSERT_TRUE (settle()) << step.what;
        step.act();
        const auto end = juce::Time::getMillisecondCounter() + 5000; // patient on a loaded machine

        while ((meterProbe.paints == 0 || (step.windowRedrawn && backgroundProbe.paints == 0)) && juce::Time::getMillisecondCounter() < end)
            pumpMessagesFor (20);

        pumpMessagesFor (100);
        EXPECT_EQ (meterProbe.paints > 0, step.meterRedrawn) << step.what;
        EXPECT_EQ (backgroundProbe.paints > 0, step.windowRedrawn) << step.what;
    }

    rig.editor->removeChildComponent (&meterProbe);
    rig.editor->removeChildComponent (&backgroundProbe);
}
