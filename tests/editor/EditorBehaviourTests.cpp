/*
  The open editor: which controls the switches enable, which labels take presses, the Auto
  Gain display, the label shortcuts under real mouse events, the 0 dB detent, the master knob
  swap, the meter levels from audio pushed through the processor and the tempo field.
*/
#include "EditorTestSupport.h"

#include <optional>
#include <set>
#include <thread>

using namespace EditorTest;

namespace
{
/** Counts the value changes of one parameter. */
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    // Registers itself for the counter's lifetime. The looked-up parameter is dereferenced without
    // a check, so the id must exist. Writes made before construction aren't counted, which is why
    // the tests create the counter after their setup.
    ChangeCounter (KestruneAudioProcessor& processor, const juce::String& id)
        : parameter (*processor.apvts.getParameter (id))
    {
        parameter.addListener (this);
    }

    ~ChangeCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}

    // Held by reference, and the destructor still uses it, so the processor has to outlive the
    // counter. The tests declare the counter after the rig and so destroy it first.
    juce::AudioProcessorParameter& parameter;
    int changes = 0;
};

// Runs the editor's own paint() into an in-memory image, which needs no window. The children
// aren't painted, because paint() is called directly and not through the component tree.
void paintOnce (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
}

// Nineteen names: seven sliders, eleven buttons and the tempo field. A control missing here would
// escape the enablement check, since the test walks this list and not the editor's children.
const char* const allControls[] {
    "thresholdSlider",
    "masterOutputSlider",
    "masterInputSlider",
    "processingRangeSlider",
    "driveSlider",
    "lowEndMakeupSlider",
    "releaseSyncSlider",
    "bypassButton",
    "autoGainButton",
    "distortionBypassButton",
    "compBypassButton",
    "soloButton",
    "syncButton",
    "bpmButton",
    "attackButton",
    "releaseButton",
    "odButton",
    "showOutputButton",
    "bpmTextEditor",
};

// Parameter ids, not control names: "manual" belongs to bpmButton and "makeup" to autoGainButton.
// Each row writes all six, so the parameters' defaults have no influence on the table.
const char* const switchIds[] { "bypass", "compBypass", "distortionBypass", "sync", "manual", "makeup" };
} // namespace

//==============================================================================
TEST (EditorBehaviour, SwitchStatesEnableControlsAndPickTheListenedLabels)
{
    struct Row
    {
        // Goes into the failure trace together with the way the state was reached.
        const char* name;
        std::set<juce::String> on;         // of the six switches; the others are off
        std::set<juce::String> disabled;   // every other control is enabled
        std::optional<bool> autoGainShown; // none: left as it was
        // Whether a press on the label flips "sync". It does so even in the rows with "bypass" on,
        // although syncButton itself is disabled there; "compBypass" stops it only while "bypass"
        // is off.
        bool listensToSyncRelease;
        // Whether a press on Overdrive turns "od" on. Either "distortionBypass" or "bypass" is
        // enough to stop it.
        bool listensToShaperLabels;
    };

    // The eighteen controls other than bypassButton, which has to stay enabled or the user
    // couldn't leave the bypassed state.
    const std::set<juce::String> allButBypass { "thresholdSlider", "masterOutputSlider", "masterInputSlider",
                                                "processingRangeSlider", "driveSlider", "lowEndMakeupSlider",
                                                "releaseSyncSlider", "autoGainButton", "distortionBypassButton",
                                                "compBypassButton", "soloButton", "syncButton", "bpmButton",
                                                "attackButton", "releaseButton", "odButton", "showOutputButton",
                                                "bpmTextEditor" };
    // Auto Gain shows off and takes no clicks while the compressor is bypassed.
    const std::set<juce::String> compressorLocked { "thresholdSlider", "attackButton", "syncButton", "bpmButton",
                                                    "releaseButton", "releaseSyncSlider", "bpmTextEditor",
                                                    "autoGainButton" };

    // The rows also fix which switch wins. With "sync" and "manual" both on, the disabled set is
    // that of Sync, so bpmButton and the field are locked and syncButton stays free. With
    // "compBypass" and "makeup" both on, lowEndMakeupSlider is enabled, because it follows the
    // Auto Gain display, which shows off, and not the parameter.
    const Row rows[] {
        { "all off", {}, { "releaseSyncSlider", "bpmTextEditor" }, false, true, true },
        { "auto gain", { "makeup" }, { "releaseSyncSlider", "bpmTextEditor", "lowEndMakeupSlider" }, true, true, true },
        { "sync", { "sync", "makeup" }, { "bpmButton", "releaseButton", "bpmTextEditor", "lowEndMakeupSlider" }, true, true, true },
        { "manual tempo", { "manual" }, { "syncButton", "releaseButton" }, false, true, true },
        { "sync over manual", { "sync", "manual" }, { "bpmButton", "releaseButton", "bpmTextEditor" }, false, true, true },
        { "compressor bypassed", { "compBypass", "makeup", "sync" }, compressorLocked, false, false, true },
        { "shaper bypassed", { "distortionBypass" }, { "releaseSyncSlider", "bpmTextEditor", "odButton", "driveSlider" }, false, true, false },
        { "both sections bypassed", { "compBypass", "distortionBypass", "manual" }, [&]
          { auto s = compressorLocked; s.insert ("odButton"); s.insert ("driveSlider"); return s; }(),
          false,
          false,
          false },
        { "bypassed", { "bypass", "makeup" }, allButBypass, std::nullopt, true, false },
        { "bypassed over everything", { "bypass", "compBypass", "distortionBypass", "sync", "manual", "makeup" }, allButBypass, std::nullopt, true, false },
    };

    for (const auto& row : rows)
    {
        // Once opened in that state (a restored project), once switched while open (the host).
        for (const auto openFirst : { false, true })
        {
            // Each row runs twice, so the trace has to name both the row and the order for a
            // failure to be found.
            SCOPED_TRACE (juce::String (row.name) + (openFirst ? ", changed while open" : ", opened in that state"));

            EditorRig rig;
            const auto applyState = [&]
            {
                // Overdrive sets "od" to 1, so the press further down can show an effect only if
                // the parameter starts at 0.
                rig.set ("od", 0.0f);

                // The switches are written one after the other, so with the editor open it passes
                // through the states in between. The end result must not depend on them.
                for (const auto* id : switchIds)
                    rig.set (id, row.on.count (id) > 0 ? 1.0f : 0.0f);
            };

            if (openFirst)
            {
                rig.open();
                applyState();
            }
            else
            {
                // Nothing changes after opening here, so the editor has to work out the enablement
                // from the parameters by itself as it opens.
                applyState();
                rig.open();
            }

            auto& ui = rig.ui();

            // Compares in both directions: a control that should be locked but is enabled fails,
            // and so does one locked without being in the row's set.
            for (const auto* control : allControls)
                EXPECT_EQ (ui.component (control).isEnabled(), row.disabled.count (control) == 0) << control;

            if (row.autoGainShown)
            {
                EXPECT_EQ (ui.button ("autoGainButton").getToggleState(), *row.autoGainShown);
            }

            // The toggle can show off while "makeup" is 1, as in the row with the compressor
            // bypassed. If that display change went back through the button's parameter
            // connection, the user's setting would be lost.
            EXPECT_EQ (rig.value ("makeup") >= 0.5f, row.on.count ("makeup") > 0) << "the display never writes makeup";

            // The enablement checks above still run without a display. Only the real mouse presses
            // below need a window, hence a continue and not a skip of the whole test.
            if (! hasDisplay())
                continue;

            // Declared after the rig and so destroyed before it, while the editor it refers to
            // still exists.
            OnDesktop window (*rig.editor);
            window.click (ui.label ("overdriveLabel"));
            EXPECT_EQ (rig.value ("od") >= 0.5f, row.listensToShaperLabels) << "press on Overdrive";

            // Sync may be on or off at this point, depending on the row, so the check looks for a
            // flip and not for a fixed value. In the row "sync" an accepted press takes it from on
            // to off.
            const auto syncBefore = rig.value ("sync") >= 0.5f;
            window.click (ui.label ("syncReleaseLabel"));
            EXPECT_EQ ((rig.value ("sync") >= 0.5f) != syncBefore, row.listensToSyncRelease) << "press on Sync Release";
        }
    }
}

// The join comes before the pump, so the write is complete by the time messages are handled. The
// checks then need no waiting and can't race with the host thread.
TEST (EditorBehaviour, HostChangeFromAnotherThreadReachesTheEditorOnTheMessageThread)
{
    EditorRig rig;
    rig.open();
    // The starting state has to be enabled, or the disabled state checked later would prove
    // nothing.
    ASSERT_TRUE (rig.ui().component ("thresholdSlider").isEnabled());

    std::thread host ([&]
                      { setParameter (rig.processor, "compBypass", 1.0f); });
    host.join();
    // The change was made off the message thread, so the editor's update needs the message loop to
    // run before it can be seen here.
    pumpMessages();

    EXPECT_TRUE (rig.ui().button ("compBypassButton").getToggleState());
    EXPECT_FALSE (rig.ui().component ("thresholdSlider").isEnabled());
    EXPECT_FALSE (rig.ui().button ("autoGainButton").getToggleState());

    // A second change from a new thread, with the compressor already bypassed: the first update
    // must not have used up the notification.
    std::thread automation ([&]
                            { setParameter (rig.processor, "distortionBypass", 1.0f); });
    automation.join();
    pumpMessages();

    EXPECT_FALSE (rig.ui().component ("driveSlider").isEnabled());
}

// Walks one editor through the display rules in sequence. Each step starts from the state left by
// the one before, so the order of the writes matters.
TEST (EditorBehaviour, AutoGainShowsOffWhileTheCompressorIsBypassedAndMakeupKeepsItsValue)
{
    EditorRig rig;
    rig.set ("makeup", 1.0f);
    rig.open();
    auto& ui = rig.ui();
    auto& autoGain = ui.button ("autoGainButton");
    auto& makeupKnob = ui.slider ("lowEndMakeupSlider");

    EXPECT_TRUE (autoGain.getToggleState());
    EXPECT_FALSE (makeupKnob.isEnabled());

    rig.set ("compBypass", 1.0f);
    EXPECT_FALSE (autoGain.getToggleState());
    EXPECT_FALSE (autoGain.isEnabled());
    // The knob is free although "makeup" is still 1, because Auto Gain shows off at this moment.
    EXPECT_TRUE (makeupKnob.isEnabled());
    EXPECT_FLOAT_EQ (rig.value ("makeup"), 1.0f);

    // Bypass locks everything and leaves the display as it was.
    rig.set ("bypass", 1.0f);
    EXPECT_FALSE (autoGain.getToggleState());
    // Taking the compressor out of bypass would normally bring the display back on. Under "bypass"
    // it stays frozen until that switch is released.
    rig.set ("compBypass", 0.0f);
    EXPECT_FALSE (autoGain.getToggleState());

    // Leaving bypass works the display out afresh: "compBypass" is 0 and "makeup" is 1, so Auto
    // Gain shows on and locks the knob again.
    rig.set ("bypass", 0.0f);
    EXPECT_TRUE (autoGain.getToggleState());
    EXPECT_TRUE (autoGain.isEnabled());
    EXPECT_FALSE (makeupKnob.isEnabled());

    // A click on Auto Gain writes "makeup" before the switch logic reads it.
    autoGain.triggerClick();
    // triggerClick() posts the click as a message and returns, so without the pump the checks
    // would still see the old state.
    pumpMessages();
    EXPECT_FLOAT_EQ (rig.value ("makeup"), 0.0f);
    EXPECT_FALSE (autoGain.getToggleState());
    EXPECT_TRUE (makeupKnob.isEnabled());
}

// Uses real mouse events, which respect the enabled state of the button, to show that a click on
// the locked switch leaves the parameter alone.
TEST (EditorBehaviour, AutoGainClicksNeverChangeMakeupBehindItsDisplay)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display with a window manager";

    struct Case
    {
        float compBypass, makeupBefore;
        // Equals makeupBefore in the first two cases, where the compressor is bypassed, and its
        // opposite in the last two.
        float makeupAfter; // after one real click on the switch
        bool shownAfter;
    };

    const Case cases[] {
        { 1.0f, 0.0f, 0.0f, false }, // was: makeup written as 1 while the switch still showed off
        { 1.0f, 1.0f, 1.0f, false },
        { 0.0f, 0.0f, 1.0f, true }, // with the compressor running a click toggles as usual
        { 0.0f, 1.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.set ("compBypass", c.compBypass);
        rig.set ("makeup", c.makeupBefore);
        rig.open();
        OnDesktop window (*rig.editor);
        // Lets the newly shown window handle its messages before the first mouse event is sent.
        pumpMessagesFor (50);
        // Created after the two writes above, so the count starts at 0 and holds what the clicks
        // cause.
        ChangeCounter makeupChanges (rig.processor, "makeup");
        auto& autoGain = rig.ui().button ("autoGainButton");

        window.click (autoGain);
        pumpMessages();
        EXPECT_FLOAT_EQ (rig.value ("makeup"), c.makeupAfter) << "compBypass " << c.compBypass;
        EXPECT_EQ (autoGain.getToggleState(), c.shownAfter) << "compBypass " << c.compBypass;
        // Exactly one write for a click that is taken. A display update that echoed its state back
        // into the parameter would raise the count.
        EXPECT_EQ (makeupChanges.changes, c.compBypass >= 0.5f ? 0 : 1);

        // A second click changes nothing either, or undoes the first where clicks are taken.
        window.click (autoGain);
        pumpMessages();
        // Holds for all four cases. With the compressor running, 0 goes to 1 and back to 0; with
        // it bypassed the value hasn't moved at all.
        EXPECT_FLOAT_EQ (rig.value ("makeup"), c.makeupBefore) << "compBypass " << c.compBypass;

        // Whatever the clicks did, the display shows the parameter once the compressor runs.
        rig.set ("compBypass", 0.0f);
        // In the second case "makeup" is 1 but was shown as off. Once the compressor runs, the
        // toggle has to catch up without another click.
        EXPECT_EQ (autoGain.getToggleState(), rig.value ("makeup") >= 0.5f);
    }
}

// One editor is used for the whole sequence, so each row of the table starts from the values that
// the previous row left.
TEST (EditorBehaviour, LabelPressesActOncePerPress)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display with a window manager";

    EditorRig rig;
    rig.set ("od", 0.0f);
    rig.open();
    auto& ui = rig.ui();
    OnDesktop window (*rig.editor);

    // Separate counters catch a press that writes the wrong parameter, or writes the right one
    // twice and ends on the expected value.
    ChangeCounter syncChanges (rig.processor, "sync");
    ChangeCounter odChanges (rig.processor, "od");

    struct Press
    {
        const char* label;
        float odAfter, syncAfter;
        int odChanges, syncChanges; // running totals
    };

    // Sync Release toggles, while the other two shortcuts select a value: Overdrive sets "od" to 1
    // and Soft Clipping sets it to 0. That is why a repeated Sync Release press adds 1 to its
    // total, and a repeated Overdrive press leaves its total at 1.
    const Press presses[] {
        { "syncReleaseLabel", 0.0f, 1.0f, 0, 1 },
        { "syncReleaseLabel", 0.0f, 0.0f, 0, 2 },
        { "overdriveLabel", 1.0f, 0.0f, 1, 2 },
        { "overdriveLabel", 1.0f, 0.0f, 1, 2 }, // already on: nothing sent
        { "softClippingLabel", 0.0f, 0.0f, 2, 2 },
        { "softClippingLabel", 0.0f, 0.0f, 2, 2 },
        { "dynamicsLabel", 0.0f, 0.0f, 2, 2 }, // not a shortcut
        { "syncReleaseLabel", 0.0f, 1.0f, 2, 3 },
    };

    for (const auto& p : presses)
    {
        window.click (ui.label (p.label));
        EXPECT_FLOAT_EQ (rig.value ("od"), p.odAfter) << p.label;
        EXPECT_FLOAT_EQ (rig.value ("sync"), p.syncAfter) << p.label;
        EXPECT_EQ (odChanges.changes, p.odChanges) << p.label;
        EXPECT_EQ (syncChanges.changes, p.syncChanges) << p.label;
        // The switch has to follow the parameter after a label press, although the switch itself
        // wasn't touched.
        EXPECT_EQ (ui.button ("odButton").getToggleState(), p.odAfter >= 0.5f) << p.label;
    }

    // The press ran the switch logic: Sync on disables the release switch.
    EXPECT_FALSE (ui.button ("releaseButton").isEnabled());
}

// The counterpart of the gesture test below: values that a drag would pull to 0 dB, such as 0.5,
// must survive when they come from outside.
TEST (EditorBehaviour, HostValuesNearZeroDecibelsStayWhileTheEditorIsOpen)
{
    struct Value
    {
        const char* id;
        float value;
    };

    // Automation, a restored state or the host's generic controls: none of them snaps.
    const Value values[] {
        { "masterInput", 0.5f },
        { "masterInput", -0.99f },
        { "masterOutput", -0.7f }, // hidden while "showOutput" is on
        { "lowEndMakeup", 0.8f },
    };

    for (const auto& v : values)
    {
        EditorRig rig;
        rig.set (v.id, v.value); // as a restored state
        rig.open();
        rig.set (v.id, v.value); // and as automation while open
        // Attached after the writes above, so whatever it counts comes from the editor's side.
        ChangeCounter writes (rig.processor, v.id);

        // Each frame runs a paint, a processed block with its timer tick, and the pending
        // messages, so a write from any of these paths would show up within the five rounds.
        for (int frame = 0; frame < 5; ++frame)
        {
            paintOnce (*rig.editor);
            rig.blockAndTick (0.1f);
            pumpMessages();
        }

        // The value may differ slightly after conversion to the parameter's normalised form and
        // back, hence a small tolerance. It is far below the distance to 0 dB, so a snap can't
        // pass.
        EXPECT_NEAR (rig.value (v.id), v.value, 1e-3) << v.id;
        EXPECT_EQ (writes.changes, 0) << v.id;
    }
}

// Checks the landing value and also that the correction is written inside the gesture. A host that
// records automation between gesture start and end would otherwise miss the snapped value.
TEST (EditorBehaviour, GesturesOnTheGainKnobsEndingNearZeroDecibelsLandOnIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display with a window manager";

    /** Counts a parameter's value changes and where they fall relative to its gestures. */
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        explicit GestureLog (juce::AudioProcessorParameter& p)
            : parameter (p)
        {
            parameter.addListener (this);
        }
        ~GestureLog() override { parameter.removeListener (this); }

        // Adds 1 only for a change that arrives with no gesture open. The changes during a drag
        // are expected and not counted.
        void parameterValueChanged (int, float) override { changesOutsideGesture += inGesture ? 0 : 1; }
        void parameterGestureChanged (int, bool starting) override { inGesture = starting; }

        juce::AudioProcessorParameter& parameter;
        // Starts as false, so a change that comes before the gesture's start message counts as
        // outside. It must be false again at the end, which shows that the gesture was closed.
        bool inGesture = false;
        int changesOutsideGesture = 0;
    };

    // The knobs take 800 pixels for their whole range: 24 dB for the gains, 48 dB for the
    // make-up.
    struct Gesture
    {
        const char* knob;
        const char* id;
        float startDb;
        enum
        {
            drag,
            wheel
        } kind;
        // Negative values drag to the left. The wheel case below sends a fixed small turn, so for
        // it this value appears only in the failure message.
        float amount; // pixels to the right, or a wheel turn
        float expectedDb;
    };

    // Gives 33.3 pixels per dB for a 24 dB range and 16.7 for 48 dB.
    const auto pixelsPerDb = [] (float rangeDb)
    { return 800.0f / rangeDb; };
    // The first row drags 0.6 * 33.3 = 20 pixels, which is 0.6 dB, and lands on 0. The make-up row
    // drags 40 pixels to the left, from 3 dB to 0.6 dB, and lands on 0 as well. The row from 2 dB
    // to 1 dB marks the limit: exactly 1 dB is kept.
    const Gesture gestures[] {
        { "masterInputSlider", "masterInput", 0.0f, Gesture::drag, 0.6f * pixelsPerDb (24.0f), 0.0f },
        { "masterInputSlider", "masterInput", 0.0f, Gesture::drag, -0.6f * pixelsPerDb (24.0f), 0.0f },
        { "masterInputSlider", "masterInput", 0.0f, Gesture::drag, 3.0f * pixelsPerDb (24.0f), 3.0f },
        { "masterInputSlider", "masterInput", 2.0f, Gesture::drag, -1.0f * pixelsPerDb (24.0f), 1.0f }, // ends on +1 dB: stays
        { "lowEndMakeupSlider", "lowEndMakeup", 3.0f, Gesture::drag, -2.4f * pixelsPerDb (48.0f), 0.0f },
        { "masterInputSlider", "masterInput", -0.5f, Gesture::wheel, 0.0f, 0.0f }, // a turn of nothing still ends the gesture
    };

    for (const auto& g : gestures)
    {
        EditorRig rig;
        rig.set ("makeup", 0.0f); // the make-up knob is enabled only without Auto Gain
        rig.set (g.id, g.startDb);
        rig.open();
        OnDesktop window (*rig.editor);
        pumpMessagesFor (50);
        // Attached after the start value is written, because that write happens outside a gesture
        // and would be counted.
        GestureLog log (*rig.processor.apvts.getParameter (g.id));
        auto& knob = rig.ui().slider (g.knob);

        if (g.kind == Gesture::drag)
            window.drag (knob, g.amount, 0.0f);
        else
            window.wheel (knob, 0.01f);

        pumpMessages();
        // One pixel is 0.03 dB on a gain knob, so the tolerance of 0.02 doesn't let a drag pass
        // that is off by a whole pixel.
        EXPECT_NEAR (rig.value (g.id), g.expectedDb, 0.02f) << g.knob << " from " << g.startDb << " by " << g.amount;
        EXPECT_EQ (log.changesOutsideGesture, 0) << g.knob;
        EXPECT_FALSE (log.inGesture);
    }
}

// The button's text names the knob that isn't visible, the one a click would bring up. With
// "showOutput" at 1 it reads "Show Out" while the input knob is on screen.
TEST (EditorBehaviour, ShowOutputSwapsTheMasterKnobAndItsLabel)
{
    struct Swap
    {
        float showOutput;
        const char* text;
        // Drives all four visibility checks, with the output side expected to be the exact
        // opposite, so the two knobs are never accepted as both shown or both hidden.
        bool inputShown;
    };

    for (const auto& s : { Swap { 1.0f, "Show Out", true }, Swap { 0.0f, "Show In", false } })
    {
        EditorRig rig;
        rig.open();
        rig.set ("showOutput", s.showOutput);
        paintOnce (*rig.editor);
        auto& ui = rig.ui();

        EXPECT_EQ (ui.button ("showOutputButton").getButtonText(), s.text);
        EXPECT_EQ (ui.slider ("masterInputSlider").isVisible(), s.inputShown);
        EXPECT_EQ (ui.label ("inputLabel").isVisible(), s.inputShown);
        EXPECT_EQ (ui.slider ("masterOutputSlider").isVisible(), ! s.inputShown);
        EXPECT_EQ (ui.label ("outputLabel").isVisible(), ! s.inputShown);
    }
}

//==============================================================================
TEST (EditorMeters, LevelsRiseAtOnceAndFallOverTheRamp)
{
    // The timer callback is called by hand after each block, so the number of ramp steps is exact
    // and doesn't depend on real time.
    EditorRig rig;
    rig.open();
    auto& ui = rig.ui();
    // -20 dB, against about -6 dB for the loud level, so the fall measured below covers about 14
    // dB.
    const auto quiet = juce::Decibels::gainToDecibels (0.1f);
    const auto loud = juce::Decibels::gainToDecibels (0.5f);

    for (int i = 0; i < 8; ++i) // the input gain ramps up from 0 over the first blocks: all rises
        rig.blockAndTick (0.1f);

    EXPECT_NEAR (ui.levels()[0], quiet, 1e-3);
    EXPECT_NEAR (ui.levels()[1], quiet, 1e-3);

    // One tick is enough for a rise, whatever the distance. Only falls use the ramp.
    rig.blockAndTick (0.5f);
    EXPECT_NEAR (ui.levels()[0], loud, 1e-3) << "a rise shows at the next tick";
    EXPECT_NEAR (ui.levels()[1], loud, 1e-3);

    // A fall starts with the one step of the tick that sets the new target, then runs 513 of the
    // ramp's 14400 steps (0.3 s at 48 kHz) per tick: 30 ticks in all.
    const auto stepDb = (loud - quiet) / 14400.0f;
    rig.blockAndTick (0.1f);
    // One step is about 0.001 dB, and the tolerance is a tenth of that, so a tick that took no
    // step at all would fail here.
    EXPECT_NEAR (ui.levels()[0], loud - stepDb, 1e-4);
    rig.blockAndTick (0.1f);
    // 1 step from the first tick and 513 from the second.
    EXPECT_NEAR (ui.levels()[0], loud - 514.0f * stepDb, 1e-3);

    // After tick 29 the ramp has done 1 + 28 * 513 = 14365 of its 14400 steps. The 35 left are
    // about 0.034 dB, enough for the check against 0.01. Tick 30 passes the end of the ramp.
    for (int tick = 3; tick <= 29; ++tick)
        rig.blockAndTick (0.1f);

    EXPECT_GT (ui.levels()[0], quiet + 0.01f) << "still falling after 29 ticks";

    rig.blockAndTick (0.1f);
    EXPECT_NEAR (ui.levels()[0], quiet, 1e-4) << "settled at the 30th tick";
    EXPECT_NEAR (ui.levels()[1], quiet, 1e-4);
}

// Compares the bars with the block that comes back from the processor, so the levels include the
// effect of the compressor and the drive.
TEST (EditorMeters, OutputBarsShowTheProcessedBlocksPeak)
{
    EditorRig rig;
    rig.set ("threshold", 50.0f);
    rig.set ("drive", 30.0f);
    rig.open();

    for (int i = 0; i < 60; ++i)
    {
        const auto block = rig.processSine (0.5f);
        rig.editor->timerCallback();

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto peak = juce::Decibels::gainToDecibels (block.getMagnitude (channel, 0, blockSize), -100.0f);
            // The first two levels belong to the input and the next two to the output, left before
            // right.
            const auto shown = rig.ui().levels()[(size_t) (2 + channel)];
            // A rise is shown at once, so the bar can't be below the peak of the block just
            // processed. It may be above it while it still falls from a louder one.
            EXPECT_GE (shown, peak - 1e-3f) << "tick " << i << ": the bar never lags below a louder block";

            // Block peaks vary, because a block may miss the crest of the wave. The bar hangs
            // above the quieter ones, so even after the levels have settled it matches them only
            // within 1.2 dB.
            if (i > 40)
            {
                EXPECT_NEAR (shown, peak, 1.2f) << "tick " << i; // blocks shorter than the tone's period
            }
        }
    }

    EXPECT_LT (rig.ui().gainReduction(), -1.0f) << "the threshold is well below the tone";
    // The bar takes the computer's value unchanged, without the smoothing that the level bars
    // have.
    EXPECT_FLOAT_EQ (rig.ui().gainReduction(), rig.processor.compressor.gainReductionComputer.maxGainReduction.load());
}

TEST (EditorMeters, BypassFallsToMinus60AndShowsNoGainReduction)
{
    EditorRig rig;
    rig.set ("threshold", 80.0f);
    rig.open();

    for (int i = 0; i < 30; ++i)
    {
        rig.processSine (0.5f);
        rig.editor->timerCallback();
    }

    // Gain reduction has to be present first, or the zero expected after the bypass would prove
    // nothing.
    ASSERT_LT (rig.ui().gainReduction(), -1.0f);
    // A copy of the levels, to compare with those after the next tick.
    const auto before = rig.ui().levels();

    rig.set ("bypass", 1.0f);
    rig.processSine (0.5f);
    rig.editor->timerCallback();

    EXPECT_FLOAT_EQ (rig.ui().gainReduction(), 0.0f);

    for (size_t bar = 0; bar < 4; ++bar)
    {
        // A single tick moves each bar down by a small part of the way, so it has to sit below its
        // old level and still above the target of -60 dB.
        EXPECT_LT (rig.ui().levels()[bar], before[bar]) << bar;
        EXPECT_GT (rig.ui().levels()[bar], -59.0f) << bar << ": the fall is ramped";
    }

    // A full fall takes 30 ticks, so 40 leave a margin. The sine at the input would hold the bars
    // up if its blocks were still measured during bypass.
    for (int i = 0; i < 40; ++i)
    {
        rig.processSine (0.5f); // input blocks keep arriving
        rig.editor->timerCallback();
    }

    for (size_t bar = 0; bar < 4; ++bar)
        EXPECT_NEAR (rig.ui().levels()[bar], -60.0f, 1e-3) << bar;

    EXPECT_FLOAT_EQ (rig.ui().gainReduction(), 0.0f);

    // With only the compressor bypassed the bar shows 0 too, whatever the computer last held.
    rig.set ("bypass", 0.0f);
    rig.set ("compBypass", 1.0f);
    rig.processSine (0.5f);
    rig.editor->timerCallback();
    // The computer still holds its old reduction, so the zero on the bar must come from the editor
    // looking at the switch and not from the value.
    EXPECT_LT (rig.processor.compressor.gainReductionComputer.maxGainReduction.load(), -1.0f);
    EXPECT_FLOAT_EQ (rig.ui().gainReduction(), 0.0f);
}

TEST (EditorMeters, MonoInputShowsOnBothBars)
{
    EditorRig rig (1);
    rig.open();

    juce::AudioBuffer<float> block;

    for (int i = 0; i < 8; ++i)
    {
        block = rig.processConstant (0.25f);
        rig.editor->timerCallback();
    }

    const auto levels = rig.ui().levels();
    EXPECT_NEAR (levels[0], juce::Decibels::gainToDecibels (0.25f), 1e-3);
    // Exact equality, because both bars show the same single channel and go through the same
    // sequence of ramp steps.
    EXPECT_FLOAT_EQ (levels[0], levels[1]);
    EXPECT_FLOAT_EQ (levels[2], levels[3]);
    EXPECT_GT (levels[2], -60.0f);
}

// Pushes hand-made blocks straight into the two fifos and skips the processing, so each bar's
// expected level follows from one known sample.
TEST (EditorMeters, SnapshotsMapToTheBarsByChannel)
{
    struct Snapshot
    {
        // The length of each list is the channel count of the pushed block, which may differ from
        // the processor's own layout.
        std::vector<float> input, output; // peak per channel; empty: nothing pushed
        bool cleared = false;
        std::array<float, 4> expected;
    };

    // Floors at -100 dB. A gain of 0.00001 is exactly -100 dB, and 0.000001 would be -120 dB but
    // reads as -100.
    const auto dB = [] (float gain)
    { return juce::Decibels::gainToDecibels (gain, -100.0f); };

    // In the second row the outputs are 0.25 and 1.0. With mono input both output bars take the
    // louder one, 1.0, which is 0 dB. In the third row the input is stereo and the output has one
    // channel, so the last bar gets the floor and not a copy of its neighbour.
    const Snapshot cases[] {
        { { 0.5f, 1.0f }, { 2.0f, 0.00001f }, false, { dB (0.5f), 0.0f, dB (2.0f), -100.0f } },
        { { 0.5f }, { 0.25f, 1.0f }, false, { dB (0.5f), dB (0.5f), 0.0f, 0.0f } },          // mono input: loudest output on both
        { { 0.5f, 0.25f }, { 0.5f }, false, { dB (0.5f), dB (0.25f), dB (0.5f), -100.0f } }, // a missing channel is silent
        { { 0.5f, 0.5f }, { 0.5f, 0.5f }, true, { -100.0f, -100.0f, -100.0f, -100.0f } },    // marked cleared
        { { 0.000001f, 0.0f }, {}, false, { -100.0f, -100.0f, -100.0f, -100.0f } },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.open();

        // Has no return value, as ASSERT_TRUE requires of the function it is used in. A failed
        // push ends this lambda only, and the test goes on to the level checks.
        const auto push = [&] (auto& fifo, const std::vector<float>& peaks)
        {
            if (peaks.empty())
                return;

            juce::AudioBuffer<float> block ((int) peaks.size(), blockSize);
            block.clear();

            for (int channel = 0; channel < (int) peaks.size(); ++channel)
                block.setSample (channel, blockSize / 2, -peaks[(size_t) channel]); // the peak is the magnitude

            // A second clear() sets the buffer's cleared flag again, which setSample() had reset,
            // and wipes the peak.
            if (c.cleared)
                block.clear();

            ASSERT_TRUE (fifo.push (block));
        };

        push (rig.processor.inputFifo, c.input);
        push (rig.processor.outputFifo, c.output);

        // The snapshot is measured again at every tick until a new block comes: falls settle.
        for (int tick = 0; tick < 40; ++tick)
            rig.editor->timerCallback();

        // 40 ticks exceed the 30 that a complete ramp needs, so the bars have reached their
        // targets whichever way they moved.
        for (size_t bar = 0; bar < 4; ++bar)
            EXPECT_NEAR (rig.ui().levels()[bar], c.expected[bar], 1e-3) << "bar " << bar;
    }
}

//==============================================================================
TEST (EditorTempoField, TypedTempoFeedsTheCompressorAndBpmOnlyWhenItChanges)
{
    EditorRig rig;
    rig.set ("manual", 1.0f); // the field is enabled only in manual mode
    rig.open();
    auto& field = rig.ui().bpmField();
    ASSERT_TRUE (field.isEnabled());

    ChangeCounter bpmWrites (rig.processor, "bpm");
    // A tick with the text untouched must not write "bpm". Merely opening the editor would
    // otherwise mark the host's project as changed.
    rig.editor->timerCallback();
    EXPECT_EQ (bpmWrites.changes, 0) << "the field opened on the parameter's own value";

    // The false suppresses the change message, so the new text is found by the next timer tick and
    // not through a listener.
    field.setText ("90", false);
    rig.editor->timerCallback();

    EXPECT_FLOAT_EQ (rig.processor.compressor.tempoBpm.load(), 90.0f);
    EXPECT_FLOAT_EQ (rig.value ("bpm"), 90.0f);
    EXPECT_FALSE (field.isReadOnly());

    // The field still reads 90 on these ticks. A write on every tick would take the count to 3.
    rig.editor->timerCallback();
    rig.editor->timerCallback();
    EXPECT_EQ (bpmWrites.changes, 1) << "written once, when the typed tempo changed";

    // With Sync on the field shows the working tempo and takes no typing.
    rig.set ("sync", 1.0f);
    // Stored directly in the compressor, in place of a tempo taken from the host.
    rig.processor.compressor.tempoBpm.store (97.5f);
    const auto writesBefore = bpmWrites.changes;
    rig.editor->timerCallback();

    EXPECT_EQ (field.getText(), "97.5");
    EXPECT_TRUE (field.isReadOnly());
    // The field now reads 97.5, but this text was put there by the editor. Treating it as typed
    // input would overwrite the saved tempo.
    EXPECT_EQ (bpmWrites.changes, writesBefore);
}

// Runs through every hundredth from 1.00 to 999.99 and checks that the text fits, that its whole
// part is right and that it has lost no more than rounding.
TEST (EditorTempoField, EveryTempoFitsTheFieldWithItsIntegerPartWhole)
{
    EditorRig rig;
    rig.set ("sync", 1.0f);
    rig.open();
    auto& field = rig.ui().bpmField();
    auto& compressor = rig.processor.compressor;

    // The area a single-line text editor gives its text: inside the border and the left
    // indent, less the two pixels that it keeps free on the right.
    const auto border = field.getBorder();
    const auto left = border.getLeft() + field.getLeftIndent();
    const auto right = field.getWidth() - border.getRight() - 2;

    int widest = 0;
    juce::String widestText;

    // Counts in whole hundredths and divides, so no rounding error builds up over the 99,900 steps
    // as it would with a float increment.
    for (int hundredths = 100; hundredths <= 99999; ++hundredths)
    {
        const auto tempo = (float) hundredths / 100.0f;
        compressor.tempoBpm.store (tempo);
        // Called directly and not through the timer callback, as the field is the only part of the
        // editor that matters here.
        compressor.updateBpmField (field);

        const auto text = field.getText();
        const auto bounds = field.getTextBounds ({ 0, text.length() }).getBounds();
        // The number of decimals is read from the text itself: the field may drop decimals where
        // the number would be too wide.
        const auto decimals = text.containsChar ('.') ? text.fromFirstOccurrenceOf (".", false, false).length() : 0;
        // The whole part has to be taken after rounding to the decimals shown. 99.99 with one
        // decimal is 100.0, so "100" is right there, while with two decimals it is "99".
        const auto wholePart = juce::String ((int) std::floor (std::round ((double) tempo * std::pow (10.0, decimals)) / std::pow (10.0, decimals)));

        // Assertions stop at the first bad tempo, where expectations could report thousands.
        ASSERT_TRUE (bounds.getX() >= left && bounds.getRight() <= right)
            << text << " at " << tempo << ": " << bounds.toString() << " in " << left << " to " << right;
        ASSERT_TRUE (text.upToFirstOccurrenceOf (".", false, false) == wholePart) << text << " at " << tempo;
        ASSERT_LE (decimals, 2) << text;
        // Half a unit of the last decimal shown, 0.05 for one decimal, plus a little for the
        // float's own inaccuracy.
        ASSERT_NEAR (text.getDoubleValue(), tempo, 0.5 * std::pow (10.0, -decimals) + 1.0e-4) << text << " at " << tempo;

        // The widest text goes into the message of the last check, which also makes sure that some
        // text was laid out at all.
        if (bounds.getWidth() > widest)
            widest = bounds.getWidth(), widestText = text;
    }

    // The host's tempo shows rounded; the working tempo stays exact, also once Sync is off.
    compressor.tempoBpm.store (97.8312f);
    compressor.updateBpmField (field);
    EXPECT_EQ (field.getText(), "97.83");
    EXPECT_EQ (compressor.tempoBpm.load(), 97.8312f);

    // The moment at risk is the first tick after Sync goes off: the field still holds the rounded
    // "97.83", and reading it as a typed tempo would replace the exact value.
    rig.set ("sync", 0.0f);
    rig.editor->timerCallback();
    EXPECT_EQ (compressor.tempoBpm.load(), 97.8312f);
    EXPECT_GT (widest, 0) << widestText;
}
