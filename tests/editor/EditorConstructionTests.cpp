/*
  The editor as it opens: its children in their stacking order, every control showing its
  parameter's value, the look-and-feels, the tempo field and the fixed window.
*/
#include "EditorTestSupport.h"

using namespace EditorTest;

// The child index is the drawing order from back to front, so adding a child in another place
// changes what covers what and which component gets the mouse.
TEST (EditorConstruction, ChildrenAreStackedLogoTitleFieldMetersLabelsSlidersButtons)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& ui = rig.ui();

    // Checked first, because a missing drawing would otherwise show up only as a confusing
    // mismatch in the child list.
    ASSERT_NE (ui.logo(), nullptr);
    ASSERT_NE (ui.title(), nullptr);

    std::vector<juce::Component*> expected { ui.logo(), ui.title(), &ui.bpmField(), &ui.outputMeter(), &ui.inputMeter() };

    for (auto* label : ui.labelList())
        expected.push_back (label);

    for (auto* slider : ui.sliderList())
        expected.push_back (slider);

    for (auto* button : ui.buttonList())
        expected.push_back (button);

    const auto& children = editor.getChildren();
    // An assertion, since the loop below indexes the children by the expected count. That count is
    // 5 + 11 + 7 + 11 = 34.
    ASSERT_EQ ((size_t) children.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (children[(int) i], expected[i]) << "child " << i;
        // The output knob and its label may be hidden at opening, as they share their place with
        // the input pair. Every other child has to be visible.
        EXPECT_TRUE (children[(int) i]->isVisible() || children[(int) i] == &ui.label ("outputLabel")
                     || children[(int) i] == &ui.slider ("masterOutputSlider"))
            << "child " << i;
    }

    // The arrays hold what their names say, in the order the destructor walks them.
    const char* sliderOrder[] { "thresholdSlider", "processingRangeSlider", "driveSlider", "lowEndMakeupSlider",
                                "releaseSyncSlider", "masterOutputSlider", "masterInputSlider" };
    // Compared by address with the named members, so two entries swapped in the array fail even
    // though both are valid buttons.
    const char* buttonOrder[] { "bypassButton", "autoGainButton", "distortionBypassButton", "soloButton", "odButton",
                                "attackButton", "releaseButton", "syncButton", "bpmButton", "compBypassButton",
                                "showOutputButton" };
    const char* labelOrder[] { "dynamicsLabel", "processingRangeLabel", "harmonicsLabel", "makeupLabel", "attackLabel",
                               "releaseLabel", "inputLabel", "outputLabel", "syncReleaseLabel", "overdriveLabel",
                               "softClippingLabel" };

    for (int i = 0; i < (int) std::size (sliderOrder); ++i)
        EXPECT_EQ (ui.sliderList()[i], &ui.slider (sliderOrder[i])) << sliderOrder[i];

    for (int i = 0; i < (int) std::size (buttonOrder); ++i)
        EXPECT_EQ (ui.buttonList()[i], &ui.button (buttonOrder[i])) << buttonOrder[i];

    for (int i = 0; i < (int) std::size (labelOrder); ++i)
        EXPECT_EQ (ui.labelList()[i], &ui.label (labelOrder[i])) << labelOrder[i];
}

TEST (EditorConstruction, IsFixedAt700By500)
{
    EditorRig rig;
    auto& editor = rig.open();

    EXPECT_EQ (editor.getWidth(), 700);
    EXPECT_EQ (editor.getHeight(), 500);
    EXPECT_FALSE (editor.isResizable());
    // The rig's open() makes an editor that the processor doesn't know as its active one. The
    // editor requested below is registered, and both exist side by side.
    EXPECT_EQ (rig.processor.getActiveEditor(), nullptr) << "only createEditor makes the wrapper's editor";

    // Declared after the rig, so this editor is deleted while its processor is still alive, as
    // JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> created (rig.processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<KestruneAudioProcessorEditor*> (created.get()), nullptr);
    EXPECT_EQ (rig.processor.getActiveEditor(), created.get());
}

// Writes the values before the editor exists, so the controls can't rely on a change message and
// have to read their parameters when they are connected.
TEST (EditorConstruction, EveryControlShowsItsParametersValueAtOnce)
{
    struct Bound
    {
        const char* child;
        const char* id;
        float value; // plain, away from the defaults
    };

    // In the parameter's own units. Each value leaves room for the step of 1 added further down;
    // the choice "releaseSync" goes from 4 to 5.
    const Bound knobs[] {
        { "masterInputSlider", "masterInput", -5.0f },
        { "thresholdSlider", "threshold", 40.0f },
        { "processingRangeSlider", "lowPassComp", 120.0f },
        { "lowEndMakeupSlider", "lowEndMakeup", -4.0f },
        { "driveSlider", "drive", 61.5f },
        { "releaseSyncSlider", "releaseSync", 4.0f },
        { "masterOutputSlider", "masterOutput", 3.0f },
    };

    // The parameter ids are case-sensitive: "Attack" and "Release" are capitalised and the others
    // aren't.
    const Bound switches[] {
        { "bypassButton", "bypass", 1.0f },
        { "compBypassButton", "compBypass", 1.0f },
        { "distortionBypassButton", "distortionBypass", 1.0f },
        { "soloButton", "solo", 1.0f },
        { "syncButton", "sync", 1.0f },
        { "bpmButton", "manual", 1.0f },
        { "attackButton", "Attack", 0.0f },
        { "releaseButton", "Release", 0.0f },
        { "odButton", "od", 0.0f },
        { "showOutputButton", "showOutput", 0.0f },
        { "autoGainButton", "makeup", 0.0f },
    };

    EditorRig rig;

    for (const auto& k : knobs)
        rig.set (k.id, k.value);

    for (const auto& s : switches)
        rig.set (s.id, s.value);

    rig.open();

    for (const auto& k : knobs)
        EXPECT_NEAR (rig.ui().slider (k.child).getValue(), k.value, 1e-3) << k.child;

    for (const auto& s : switches)
        EXPECT_EQ (rig.ui().button (s.child).getToggleState(), s.value >= 0.5f) << s.child;

    // And a host change reaches each control while the window is open.
    for (const auto& k : knobs)
    {
        // "bypass" is on at this point, so the knobs are disabled. They still have to follow their
        // parameters.
        rig.set (k.id, k.value + 1.0f);
        EXPECT_NEAR (rig.ui().slider (k.child).getValue(), k.value + 1.0f, 1e-3) << k.child;
    }
}

TEST (EditorConstruction, ControlsUseTheirLookAndFeels)
{
    const std::pair<const char*, const char*> table[] {
        { "thresholdSlider", "largeKnobLAF" },
        { "driveSlider", "largeKnobLAF" },
        { "masterInputSlider", "smallKnobLAF" },
        { "masterOutputSlider", "smallKnobLAF" },
        { "lowEndMakeupSlider", "smallKnobLAF" },
        { "releaseSyncSlider", "noteKnobLAF" },
        { "processingRangeSlider", "glowingSliderLAF" },
        { "bypassButton", "powerButtonLAF" },
        { "compBypassButton", "powerButtonLAF" },
        { "distortionBypassButton", "powerButtonLAF" },
        { "soloButton", "soloButtonLAF" },
        { "autoGainButton", "boxedTextLAF" },
        { "syncButton", "boxedTextLAF" },
        { "bpmButton", "bpmTextLAF" },
        { "showOutputButton", "underlinedTextLAF" },
        { "attackButton", "attackSwitchLAF" },
        { "releaseButton", "releaseSwitchLAF" },
        { "odButton", "odSwitchLAF" },
    };

    EditorRig rig;
    rig.open();

    // Compares addresses. A component without a look-and-feel of its own returns its parent's or
    // the default one, so a forgotten assignment fails here.
    for (const auto& [child, laf] : table)
        EXPECT_EQ (&rig.ui().component (child).getLookAndFeel(), rig.ui().lookAndFeelNamed (laf)) << child;

    for (auto* slider : rig.ui().sliderList())
    {
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        // The drag distance for the whole range, in pixels. The gesture tests work out their mouse
        // movements from this same number.
        EXPECT_EQ (slider->getMouseDragSensitivity(), 800);
    }

    EXPECT_EQ (rig.ui().slider ("processingRangeSlider").getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (rig.ui().slider ("thresholdSlider").getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    // The release-sync knob reads the note values through the choice parameter's texts.
    EXPECT_EQ (rig.ui().slider ("releaseSyncSlider").getTextFromValue (0.0), "0.5");
    // The slider's value is the index of the choice, not the note value: index 5 of the list reads
    // "16".
    EXPECT_EQ (rig.ui().slider ("releaseSyncSlider").getTextFromValue (5.0), "16");
}

TEST (EditorConstruction, LabelsCarryTheirTextsAndFonts)
{
    struct LabelCase
    {
        const char* name;
        const char* text;
        float height;
        bool bold;
        juce::uint32 colour;
    };

    // Three kinds of heading at 18 and 20 points high, bold captions at 13 and 14, and the two
    // switch captions, which are plain and in a darker grey.
    const LabelCase cases[] {
        { "dynamicsLabel", "DYNAMICS", 18.0f, false, 0xffa3a3a3 },
        { "harmonicsLabel", "HARMONICS", 18.0f, false, 0xffa3a3a3 },
        { "processingRangeLabel", "Processing Range", 20.0f, false, 0xffa3a3a3 },
        { "makeupLabel", "Makeup", 13.0f, true, 0xffa3a3a3 },
        { "inputLabel", "Input", 13.0f, true, 0xffa3a3a3 },
        { "outputLabel", "Output", 13.0f, true, 0xffa3a3a3 },
        { "attackLabel", "Attack", 13.0f, false, 0xff808080 },
        { "releaseLabel", "Release", 13.0f, false, 0xff808080 },
        { "syncReleaseLabel", "Sync Release", 14.0f, true, 0xffa3a3a3 },
        { "overdriveLabel", "Overdrive", 14.0f, true, 0xffa3a3a3 },
        { "softClippingLabel", "Soft Clipping", 14.0f, true, 0xffa3a3a3 },
    };

    EditorRig rig;
    rig.open();

    for (const auto& c : cases)
    {
        auto& label = rig.ui().label (c.name);
        EXPECT_EQ (label.getText(), c.text) << c.name;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height) << c.name;
        EXPECT_EQ (label.getFont().isBold(), c.bold) << c.name;
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (c.colour)) << c.name;
        // An editable label would open a text editor on a click, which would get in the way of the
        // labels that act as shortcuts.
        EXPECT_FALSE (label.isEditable()) << c.name;
    }

    EXPECT_FLOAT_EQ (rig.ui().label ("dynamicsLabel").getFont().getExtraKerningFactor(), 0.2f);
    // The component's name is separate from its text, so it is checked on its own.
    EXPECT_EQ (rig.ui().label ("inputLabel").getName(), "Input");
    EXPECT_EQ (rig.ui().label ("outputLabel").getName(), "Output");
}

TEST (EditorConstruction, TheTempoFieldShowsTheSavedBpmAndTakesAtMostThreeDigits)
{
    // Expects the whole number without a decimal point: 250.0 opens as "250".
    for (const auto bpm : { 1.0f, 120.0f, 250.0f })
    {
        EditorRig rig;
        rig.set ("bpm", bpm);
        rig.open();
        EXPECT_EQ (rig.ui().bpmField().getText(), juce::String ((int) bpm));
    }

    EditorRig rig;
    rig.open();
    auto& field = rig.ui().bpmField();
    EXPECT_EQ (field.getText(), "120");

    // Typed or pasted text goes through the field's filter.
    struct Typing
    {
        const char* before;
        const char* typed;
        const char* after;
    };

    // Covers both limits of the filter, digits only and three characters in total. "12345" in an
    // empty field keeps "123", and " 7 " after "8" loses its spaces and gives "87".
    const Typing typing[] {
        { "120", "4", "120" }, // a fourth character is refused
        { "", "9x", "9" },     // a non-digit is refused
        { "", "-5", "5" },
        { "", "1.5", "15" },
        { "", "12345", "123" },
        { "", "\xc2\xbd", "" }, // a non-ASCII character
        { "8", " 7 ", "87" },
    };

    for (const auto& t : typing)
    {
        field.setText (t.before, false);
        // The typed text goes in at the caret, so without this it might land in front of the
        // existing digits.
        field.moveCaretToEnd();
        // insertTextAtCaret() passes the text through the input filter, which setText() above
        // doesn't, so the starting text is taken as it is. fromUTF8() is needed for the non-ASCII
        // row.
        field.insertTextAtCaret (juce::String::fromUTF8 (t.typed));
        EXPECT_EQ (field.getText(), t.after) << "typed \"" << t.typed << "\" after \"" << t.before << "\"";
    }

    EXPECT_FALSE (field.isCaretVisible());
}

TEST (EditorConstruction, ReleaseSwitchTextFollowsReleaseAtOpenOnly)
{
    // Both directions are tried, so neither text can be a fixed string that happens to fit.
    for (const auto release : { 0.0f, 1.0f })
    {
        EditorRig rig;
        rig.set ("Release", release);
        rig.open();
        auto& button = rig.ui().button ("releaseButton");
        const juce::String atOpen = release >= 0.5f ? "Fast Release" : "Slow Release";
        EXPECT_EQ (button.getButtonText(), atOpen);

        rig.set ("Release", 1.0f - release);
        // The text stays as it was at opening, even though the parameter has moved to the other
        // value.
        EXPECT_EQ (button.getButtonText(), atOpen);
    }

    EditorRig rig;
    rig.open();
    EXPECT_EQ (rig.ui().button ("attackButton").getButtonText(), "Thump");
    EXPECT_EQ (rig.ui().button ("autoGainButton").getButtonText(), "Auto Gain");
    EXPECT_EQ (rig.ui().button ("syncButton").getButtonText(), "Sync");
    EXPECT_EQ (rig.ui().button ("bpmButton").getButtonText(), "Bpm");
    EXPECT_EQ (rig.ui().button ("soloButton").getButtonText(), "Solo");
}

TEST (EditorConstruction, SnapshotsTakeTheProcessorsShapeAndReadSilentBeforeAnyBlock)
{
    // A processor that was never prepared has no block size yet, so its snapshot has channels but
    // no samples. The tick has to cope with that.
    EditorRig unprepared (2, false);
    unprepared.open();
    EXPECT_EQ (unprepared.ui().inputSnapshot().getNumChannels(), 2);
    EXPECT_EQ (unprepared.ui().inputSnapshot().getNumSamples(), 0);
    unprepared.editor->timerCallback();

    // Without a prepared ramp a fall is immediate: all four at -100 dB.
    for (const auto level : unprepared.ui().levels())
        EXPECT_FLOAT_EQ (level, -100.0f);

    // One channel, unlike the case above, to show that the shape is taken from the processor and
    // isn't fixed at stereo.
    EditorRig prepared (1);
    prepared.open();

    for (const auto* snapshot : { &prepared.ui().inputSnapshot(), &prepared.ui().outputSnapshot() })
    {
        EXPECT_EQ (snapshot->getNumChannels(), 1);
        EXPECT_EQ (snapshot->getNumSamples(), blockSize);
    }

    // No block has been pushed, so this tick measures the untouched snapshot, which has to read as
    // silence.
    prepared.editor->timerCallback();

    // A prepared smoother ramps from -60 dB towards -100 dB over 14400 steps at 48 kHz; the tick
    // that sets the target takes one of them.
    for (const auto level : prepared.ui().levels())
        EXPECT_NEAR (level, -60.0f - 40.0f / 14400.0f, 1e-4f);
}

// Checks the rendered pixels and not the drawing's colour settings, so a shape that the
// recolouring missed shows up wherever it is.
TEST (EditorConstruction, BothDrawingsAreRecolouredToTranslucentWhite)
{
    EditorRig rig;
    rig.open();

    for (auto* drawing : { rig.ui().logo(), rig.ui().title() })
    {
        ASSERT_NE (drawing, nullptr);

        const auto area = drawing->getBoundsInParent();
        // Renders this one drawing on a transparent background. The editor's own background would
        // otherwise make every pixel opaque.
        const auto image = drawing->createComponentSnapshot (drawing->getLocalBounds(), true);
        auto opaqueWhiteOrBlack = 0, translucentWhite = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                // Full alpha counts against the drawing whatever the colour, since alpha 0xcc
                // can't produce it unless shapes overlap or keep their own colour.
                if (c.getAlpha() == 0xff)
                    ++opaqueWhiteOrBlack;
                else if (c.getAlpha() > 0x80 && c.getRed() > 0xf0 && c.getGreen() > 0xf0 && c.getBlue() > 0xf0)
                    ++translucentWhite;
            }
        }

        EXPECT_FALSE (area.isEmpty());
        // Guards against an empty picture, which would have no opaque pixels and pass the check
        // below.
        EXPECT_GT (translucentWhite, 0);
        EXPECT_EQ (opaqueWhiteOrBlack, 0) << "every opaque colour is replaced by white at alpha 0xcc";
    }
}
