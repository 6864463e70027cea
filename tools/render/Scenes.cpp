/*
  The render tool's scenes: every drawn part of the editor, configured as the editor
  configures it, in the states that matter.
*/
#include "Scenes.h"

#include "EditorScenes.h"

#include "Buttons.h"
#include "Labels.h"
#include "Palette.h"
#include "SliderLAF.h"
#include "Sliders.h"

namespace Render
{
namespace
{
/** Holds the part as its only child, so that disabling the parent disables the part
    the way the editor's locked controls are disabled. */
class Host : public juce::Component
{
public:
    // Keeps only a reference, so the part must outlive the host.
    explicit Host (juce::Component& childToShow)
        : child (childToShow)
    {
        addAndMakeVisible (child);
    }

    // renderComponent sets the host's bounds, which leads here and gives the part the full picture
    // area.
    void resized() override { child.setBounds (getLocalBounds()); }

private:
    juce::Component& child;
};

juce::Image renderHosted (juce::Component& part, const SceneOptions& o)
{
    // The host is destroyed on return, before the caller's part, and detaches it then. The caller
    // can go on using the part.
    Host host (part);
    host.setEnabled (o.enabled);
    return renderComponent (host, o.width, o.height, o.background, o.scale);
}

// Draws one slider with a look-and-feel of type LAF. The configure function gets both objects
// before painting, so it can set drawing flags on the one and a text function on the other.
template <typename LAF, typename Configure>
juce::Image renderSlider (const SceneOptions& o, juce::Slider::SliderStyle style,
                          juce::Range<double> range, double interval, double defaultValue,
                          Configure&& configure)
{
    LAF laf;
    juce::Slider slider (style, juce::Slider::NoTextBox);
    // The range has to come before the value, because the slider limits the value to the range it
    // has at that moment. With 0 to 100, a --value of 150 is drawn as 100.
    slider.setRange (range, interval);
    slider.setValue (o.value.value_or (defaultValue), juce::dontSendNotification);
    configure (laf, slider);
    slider.setLookAndFeel (&laf);
    auto image = renderHosted (slider, o);
    // A component does not own its look-and-feel, so the slider lets go of it before the two
    // locals are destroyed. The picture is already finished by then.
    slider.setLookAndFeel (nullptr);
    return image;
}

// Works as renderSlider does, but configure gets only the look-and-feel; the text and toggle state
// come from the options.
template <typename LAF, typename Configure>
juce::Image renderButton (const SceneOptions& o, const juce::String& defaultText, Configure&& configure)
{
    LAF laf;
    configure (laf);
    juce::ToggleButton button (o.text.value_or (defaultText));
    button.setToggleState (o.on, juce::dontSendNotification);
    button.setLookAndFeel (&laf);
    auto image = renderHosted (button, o);
    button.setLookAndFeel (nullptr);
    return image;
}

// Fills a meter panel by hand instead of feeding it audio. The gain-reduction values are set even
// when that bar is switched off, so both meter scenes can share one list of states.
juce::Image renderMeter (const SceneOptions& o, bool withGainReduction)
{
    Gui::Meter meter;
    meter.showGainReduction = withGainReduction;
    meter.panelColour = Palette::meterPanelColour;

    for (auto* bar : { &meter.leftBar, &meter.rightBar })
    {
        // A running timer could step the bar away from the values set below.
        bar->stopTimer(); // the scene shows one fixed state
        bar->showPeak = true;
        bar->barColour = Palette::accentColour;
        bar->backgroundColour = Palette::meterPanelColour;
    }

    meter.gainReductionBar.stopTimer();
    meter.leftBar.level = o.leftLevel;
    meter.rightBar.level = o.rightLevel;
    // A peak that was not given sits at its level: in the "clip" state the left peak is 3 dB,
    // unless --peaks sets another.
    meter.leftBar.peak = o.leftPeak.value_or (o.leftLevel);
    meter.rightBar.peak = o.rightPeak.value_or (o.rightLevel);
    meter.gainReductionBar.gainReduction = o.gainReduction;
    meter.gainReductionBar.peak = o.gainReductionPeak.value_or (o.gainReduction);
    return renderHosted (meter, o);
}

// The labels of the release-sync knob, indexed by its value: 0 gives "0.5", 2 gives "2" and 5
// gives "16". The list is built once and returned by reference.
const juce::StringArray& releaseSyncItems()
{
    static const juce::StringArray items { "0.5", "1", "2", "4", "8", "16" };
    return items;
}

SceneState state (const char* name, std::function<void (SceneOptions&)> apply)
{
    return { name, std::move (apply) };
}

// The middle value is passed in rather than computed, since it need not be halfway: the linear
// slider uses 12 in a range of 0 to 30. The numbers are captured by value because the functions
// outlive this call.
std::vector<SceneState> sliderStates (double minimum, double middle, double maximum)
{
    return { state ("min", [=] (SceneOptions& o)
                    { o.value = minimum; }),
             state ("mid", [=] (SceneOptions& o)
                    { o.value = middle; }),
             state ("max", [=] (SceneOptions& o)
                    { o.value = maximum; }),
             state ("mid-disabled", [=] (SceneOptions& o)
                    { o.value = middle; o.enabled = false; }) };
}

// Each state sets on itself, so --on has no effect with --all. The first two leave enabled alone,
// so --all with --disabled draws them disabled too.
std::vector<SceneState> toggleStates()
{
    return { state ("off", [] (SceneOptions& o)
                    { o.on = false; }),
             state ("on", [] (SceneOptions& o)
                    { o.on = true; }),
             state ("off-disabled", [] (SceneOptions& o)
                    { o.on = false; o.enabled = false; }),
             state ("on-disabled", [] (SceneOptions& o)
                    { o.on = true; o.enabled = false; }) };
}

std::vector<SceneState> meterStates()
{
    // "silent" and "clip" leave the peaks unset so that they follow the levels; "levels" gives
    // every peak its own value, which shows bar and peak marker apart.
    return { state ("silent", [] (SceneOptions& o)
                    { o.leftLevel = o.rightLevel = -100.0f; }),
             state ("levels", [] (SceneOptions& o)
                    { o.leftLevel = -12.9f; o.rightLevel = -20.0f; o.leftPeak = -6.0f; o.rightPeak = -0.4f; o.gainReduction = -9.0f; o.gainReductionPeak = -15.0f; }),
             state ("clip", [] (SceneOptions& o)
                    { o.leftLevel = 3.0f; o.rightLevel = -3.0f; o.gainReduction = -70.0f; }) };
}

// Builds the whole table: name, description, default width and height, drawing function and
// states. The order here is the order of --list and --all. Captureless lambdas hold the fixed
// settings, so everything that varies between pictures comes in through the options.
std::vector<Scene> makeScenes()
{
    using Style = juce::Slider::SliderStyle;
    std::vector<Scene> scenes;

    scenes.push_back ({ "meter-input", "input meter panel: two level bars, no gain reduction", 70, 332,
                        [] (const SceneOptions& o)
                        { return renderMeter (o, false); },
                        meterStates() });

    scenes.push_back ({ "meter-output", "output meter panel with the gain-reduction bar", 70, 332,
                        [] (const SceneOptions& o)
                        { return renderMeter (o, true); },
                        meterStates() });

    // The last two numbers are the step and the value shown when no --value is given, here 0.01
    // and 0.
    scenes.push_back ({ "knob-large", "threshold and drive knob: value ring, 0 to 100", 180, 151,
                        [] (const SceneOptions& o)
                        {
                            return renderSlider<GeneralSliderLAF> (o, Style::RotaryHorizontalVerticalDrag, { 0.0, 100.0 }, 0.01, 0.0,
                                                                   [] (GeneralSliderLAF& laf, juce::Slider&)
                                                                   { laf.valueRing = true; laf.linearScale = true; });
                        },
                        sliderStates (0.0, 50.0, 100.0) });

    // The same look-and-feel as the large knob, with range texts in place of the linear scale. The
    // default of 0 is the centre of the range.
    scenes.push_back ({ "knob-small", "gain knob: value ring and range texts, -12 to 12 dB", 66, 81,
                        [] (const SceneOptions& o)
                        {
                            return renderSlider<GeneralSliderLAF> (o, Style::RotaryHorizontalVerticalDrag, { -12.0, 12.0 }, 0.01, 0.0,
                                                                   [] (GeneralSliderLAF& laf, juce::Slider&)
                                                                   { laf.valueRing = true; laf.minMaxTexts = true; });
                        },
                        sliderStates (-12.0, 0.0, 12.0) });

    // The six whole steps from 0 to 5 match the six release-sync labels, so the range and that
    // list must change together. The middle state is 2, a real position, where half of 5 would
    // fall between two steps.
    scenes.push_back ({ "knob-note", "release-sync knob: note-value labels around it", 90, 80,
                        [] (const SceneOptions& o)
                        {
                            return renderSlider<GeneralSliderLAF> (o, Style::RotaryHorizontalVerticalDrag, { 0.0, 5.0 }, 1.0, 2.0,
                                                                   [] (GeneralSliderLAF& laf, juce::Slider& slider)
                                                                   {
                                                                       laf.scaleLabels = true;
                                                                       laf.noteNames = true;
                                                                       // The value is rounded and limited to the list's
                                                                       // indices, so a value outside 0 to 5 still picks an
                                                                       // existing label.
                                                                       slider.textFromValueFunction = [] (double v)
                                                                       { return releaseSyncItems()[juce::jlimit (0, releaseSyncItems().size() - 1, juce::roundToInt (v))]; };
                                                                   });
                        },
                        sliderStates (0.0, 2.0, 5.0) });

    // The middle state is 12, the same as the default, so a plain render matches the "mid"
    // picture.
    scenes.push_back ({ "linear-vertical", "vertical linear slider with its scale, 0 to 30", 50, 200,
                        [] (const SceneOptions& o)
                        {
                            return renderSlider<GeneralSliderLAF> (o, Style::LinearVertical, { 0.0, 30.0 }, 0.01, 12.0,
                                                                   [] (GeneralSliderLAF& laf, juce::Slider&)
                                                                   { laf.linearScale = true; });
                        },
                        sliderStates (0.0, 12.0, 30.0) });

    // This look-and-feel gets no extra settings, so configure is empty. Steps are whole hertz, and
    // the middle state is again the default, 200.
    scenes.push_back ({ "range-slider", "processing-range bar, 40 to 250 Hz", 320, 50,
                        [] (const SceneOptions& o)
                        {
                            return renderSlider<GlowingSliderLAF> (o, Style::LinearHorizontal, { 40.0, 250.0 }, 1.0, 200.0,
                                                                   [] (GlowingSliderLAF&, juce::Slider&) {});
                        },
                        sliderStates (40.0, 200.0, 250.0) });

    scenes.push_back ({ "slide-switch", "attack and release switch, Slow and Fast", 55, 23,
                        [] (const SceneOptions& o)
                        {
                            return renderButton<SlidingCircleButtonLAF> (o, Palette::Text::attackButton, [] (SlidingCircleButtonLAF& laf)
                                                                         {
                                                                                     // The off text is Slow and the on text Fast, so the
                                                                                     // "on" picture shows the fast setting.
                                                                                     laf.setOffStateText (Palette::Text::slow);
                                                                                     laf.setOnStateText (Palette::Text::fast);
                                                                                     laf.onColour = Palette::accentColour;
                                                                                     laf.offColour = Palette::switchOffColour; });
                        },
                        toggleStates() });

    // Both positions get the accent colour, unlike slide-switch with its separate off colour. The
    // button's own text is empty by default; the SC and OD texts belong to the look-and-feel.
    scenes.push_back ({ "od-switch", "shaper switch, SC and OD", 46, 23,
                        [] (const SceneOptions& o)
                        {
                            return renderButton<SlidingCircleButtonLAF> (o, {}, [] (SlidingCircleButtonLAF& laf)
                                                                         {
                                                                                     laf.setOffStateText (Palette::Text::softClip);
                                                                                     laf.setOnStateText (Palette::Text::overdrive);
                                                                                     laf.onColour = Palette::accentColour;
                                                                                     laf.offColour = Palette::accentColour; });
                        },
                        toggleStates() });

    // This scene and text-underlined use the same look-and-feel class and differ in one flag, so a
    // change to that class can alter both.
    scenes.push_back ({ "text-boxed", "text button with a box (Auto Gain, Sync, Bpm)", 60, 23,
                        [] (const SceneOptions& o)
                        {
                            return renderButton<OnlyTextButtonLAF> (o, Palette::Text::autoGain, [] (OnlyTextButtonLAF& laf)
                                                                    { laf.showBox = true; });
                        },
                        toggleStates() });

    scenes.push_back ({ "text-underlined", "text button with an underline (Show Out)", 65, 23,
                        [] (const SceneOptions& o)
                        {
                            return renderButton<OnlyTextButtonLAF> (o, Palette::Text::showOut, [] (OnlyTextButtonLAF& laf)
                                                                    { laf.showUnderline = true; });
                        },
                        toggleStates() });

    // The toggle stands for bypass, so its meaning is reversed: "off" is the picture of a running
    // section.
    scenes.push_back ({ "power", "bypass switch: lit while the section runs (off)", 33, 33,
                        [] (const SceneOptions& o)
                        {
                            return renderButton<PowerButtonLAF> (o, {}, [] (PowerButtonLAF& laf)
                                                                 { laf.activeColour = Palette::powerActiveColour; });
                        },
                        toggleStates() });

    scenes.push_back ({ "solo", "solo switch: headphones lit while on", 25, 25,
                        [] (const SceneOptions& o)
                        {
                            return renderButton<SoloButtonLAF> (o, Palette::Text::solo, [] (SoloButtonLAF& laf)
                                                                { laf.activeColour = Palette::soloActiveColour; });
                        },
                        toggleStates() });

    // The editor scenes are appended before the table is returned, because getScenes hands it out
    // as const and nothing can be added later.
    addEditorScenes (scenes);
    return scenes;
}
} // namespace

const std::vector<Scene>& getScenes()
{
    // Built on the first call and kept until the program ends, so references and pointers into it,
    // such as the one findScene returns, stay valid.
    static const auto scenes = makeScenes();
    return scenes;
}

// The name must match exactly, case included. The result is null for an unknown name, so callers
// have to test it.
const Scene* findScene (const juce::String& name)
{
    for (const auto& scene : getScenes())
        if (scene.name == name)
            return &scene;

    return nullptr;
}

// Takes the options by value, so the sizes filled in here do not reach the caller's copy. Each
// side is handled on its own: a width of 0 with a height of 200 on "power" gives 33 x 200.
juce::Image renderScene (const Scene& scene, SceneOptions options)
{
    if (options.width <= 0)
        options.width = scene.defaultWidth;

    if (options.height <= 0)
        options.height = scene.defaultHeight;

    return scene.render (options);
}
} // namespace Render
