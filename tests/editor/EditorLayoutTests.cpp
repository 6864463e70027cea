/*
  Where the editor puts its children at its fixed size, and where the two drawings land.
*/
#include "EditorTestSupport.h"
#include "Render.h"

using namespace EditorTest;

// Opening the editor is enough to lay it out, as the test sets no size itself. Bounds are compared
// as integers in the coordinates of each child's parent.
TEST (EditorLayout, EveryChildHasItsRectangleAt700By500)
{
    struct Placement
    {
        const char* child;
        int x, y, w, h;
    };

    // Some children share a place on purpose of the table: masterInputSlider and
    // masterOutputSlider have the same rectangle. The outputMeter ends at 630 + 70 = 700, the
    // right edge.
    const Placement table[] {
        { "inputMeter", 0, 45, 70, 332 },
        { "outputMeter", 630, 45, 70, 332 },
        { "masterInputSlider", 2, 383, 66, 81 },
        { "masterOutputSlider", 2, 383, 66, 81 },
        { "lowEndMakeupSlider", 632, 383, 66, 81 },
        { "makeupLabel", 640, 376, 50, 25 },
        { "autoGainButton", 637, 469, 60, 23 },
        { "showOutputButton", 4, 469, 65, 23 },
        { "inputLabel", 15, 346, 70, 85 },
        { "outputLabel", 11, 346, 70, 85 },
        { "processingRangeLabel", 275, 50, 560, 33 },
        { "processingRangeSlider", 190, 83, 320, 50 },
        { "soloButton", 92, 59, 25, 25 },
        { "thresholdSlider", 120, 153, 180, 151 },
        { "dynamicsLabel", 77, 134, 120, 25 },
        { "attackButton", 116, 303, 55, 23 },
        { "releaseButton", 248, 303, 55, 23 },
        { "compBypassButton", 90, 158, 30, 30 },
        { "attackLabel", 81, 268, 50, 25 },
        { "releaseLabel", 288, 268, 50, 25 },
        { "releaseSyncSlider", 105, 362, 90, 80 },
        { "bpmTextEditor", 200, 387, 46, 23 },
        { "syncButton", 260, 369, 46, 23 },
        { "bpmButton", 260, 404, 46, 23 },
        { "syncReleaseLabel", 164, 330, 92, 25 },
        { "driveSlider", 400, 153, 180, 151 },
        { "harmonicsLabel", 504, 134, 120, 25 },
        { "distortionBypassButton", 580, 158, 30, 30 },
        { "odButton", 467, 303, 46, 23 },
        { "overdriveLabel", 370, 373, 93, 25 },
        { "softClippingLabel", 527, 373, 93, 25 },
        { "bypassButton", 650, 10, 33, 33 },
    };

    // One row for each name that EditorInspector::component() knows: 7 sliders, 11 buttons, 11
    // labels, 2 meters and the text field. Dropping a row stops the build.
    static_assert (std::size (table) == 32);

    EditorRig rig;
    rig.open();

    // A wrong rectangle fails its own row and the loop goes on, but a name the inspector doesn't
    // know aborts the whole run.
    for (const auto& p : table)
        EXPECT_EQ (rig.ui().component (p.child).getBounds(), juce::Rectangle<int> (p.x, p.y, p.w, p.h)) << p.child;
}

TEST (EditorLayout, DrawingsFitTheirRectanglesKeepingTheirShape)
{
    EditorRig rig;
    rig.open();

    struct Fit
    {
        juce::Drawable* drawing;
        juce::Rectangle<float> area;
        bool leftAligned; // otherwise centred both ways
    };

    const Fit fits[] {
        { rig.ui().logo(), { 15.0f, 15.0f, 70.0f, 20.0f }, true },
        { rig.ui().title(), { 14.0f, 14.0f, 672.0f, 17.0f }, false },
    };

    for (const auto& f : fits)
    {
        ASSERT_NE (f.drawing, nullptr);
        // The drawable's bounds are in its own coordinates; the transform carries them into those
        // of the target area.
        const auto placed = f.drawing->getDrawableBounds().transformedBy (f.drawing->getTransform());
        const auto natural = f.drawing->getDrawableBounds();
        constexpr float tolerance = 0.01f;

        EXPECT_TRUE (f.area.expanded (tolerance).contains (placed)) << placed.toString();
        // Equal ratios before and after mean that one scale was used for both directions.
        EXPECT_NEAR (placed.getWidth() / placed.getHeight(), natural.getWidth() / natural.getHeight(), tolerance);

        // It fills the rectangle in one direction.
        EXPECT_TRUE (std::abs (placed.getWidth() - f.area.getWidth()) < tolerance
                     || std::abs (placed.getHeight() - f.area.getHeight()) < tolerance);
        EXPECT_NEAR (placed.getCentreY(), f.area.getCentreY(), tolerance);

        // The logo is held by its left edge, x = 15; the title by its centre, 14 + 672 / 2 = 350,
        // the middle of the 700 pixel width.
        const auto anchor = f.leftAligned ? placed.getX() : placed.getCentreX();
        EXPECT_NEAR (anchor, f.leftAligned ? f.area.getX() : f.area.getCentreX(), tolerance);
    }
}

TEST (EditorLayout, OtherSizesLayOutWithoutNegativeRectangles)
{
    EditorRig rig;
    auto& editor = rig.open();

    // Empty, one pixel, narrower than a 70 pixel meter, and twice the normal size.
    for (const auto& size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 50, 30 }, { 1400, 1000 } })
    {
        editor.setSize (size.x, size.y);

        for (auto* child : editor.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }

        const auto image = Render::renderComponent (editor, size.x, size.y);
        // For width 0 the rendered image is still expected to be one pixel wide.
        EXPECT_EQ (image.getWidth(), juce::jmax (1, size.x));
    }
}
