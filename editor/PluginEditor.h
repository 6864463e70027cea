/*
  The plug-in's fixed 700 x 500 window: knobs, switches, labels, the tempo field and the two
  meter panels, bound to the processor's parameters, and the timer that feeds the meters.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Buttons.h"
#include "Labels.h"
#include "PluginProcessor.h"
#include "SliderLAF.h"
#include "Sliders.h"

#include <array>
#include <memory>

class KestruneAudioProcessorEditor : public juce::AudioProcessorEditor
    , public juce::Timer
    , public juce::Button::Listener
{
public:
    explicit KestruneAudioProcessorEditor (KestruneAudioProcessor& p);
    ~KestruneAudioProcessorEditor() override;

    /** The shortcuts of the "Overdrive", "Soft Clipping" and "Sync Release" labels. */
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Every 33 ms: pulls the processor's snapshots, moves the meters, hands over the tempo
        field and redraws what changed. The window redraws from here only: paint asks for nothing. */
    void timerCallback() override;

    /** Any change of any of the eleven buttons re-runs the switch logic. */
    void buttonClicked (juce::Button* button) override;

    static constexpr int editorWidth = 700;
    static constexpr int editorHeight = 500;
    static constexpr int timerIntervalMs = 33;

private:
    friend class EditorInspector; // lets the tests reach the children

    /** Enables and disables the controls from the switch states, shows "makeup" on the Auto
        Gain button and picks the labels whose presses the editor takes. */
    void updateParameters();

    /** True disables every control except the bypass switch; false enables them all. */
    void setGUIState (bool locked);

    /** The colours of the look-and-feels, the meters and the section labels. */
    void setGUIColour();

    /** Shows the input or the output master knob, as "showOutput" asks, and names the switch. */
    void showMasterKnob();

    /** What the controls show: the knobs' values and the switches' states. */
    struct ControlStates
    {
        std::array<double, 7> values {};
        std::array<bool, 11> toggles {};
        bool operator== (const ControlStates& other) const { return values == other.values && toggles == other.toggles; }
    };

    ControlStates getControlStates() const;

    /** Redraws the whole window when a control changed, and in the meter panels what moved. */
    void repaintWhatChanged();

    /** A gain knob with a 0 dB detent: a drag, wheel turn or double-click of the user's that
        ends strictly between -1 and +1 dB lands on 0 dB, inside that gesture. Values that the
        host sets (automation, a restored state) stay as they are. */
    class DetentKnob : public juce::Slider
    {
    public:
        void stoppedDragging() override;
    };

    juce::Slider thresholdSlider;
    DetentKnob masterOutputSlider, masterInputSlider;
    juce::Slider processingRangeSlider, driveSlider;
    DetentKnob lowEndMakeupSlider;
    juce::Slider releaseSyncSlider;
    juce::Array<juce::Slider*> sliders;

    juce::ToggleButton bypassButton, autoGainButton, distortionBypassButton, compBypassButton,
        soloButton, syncButton, bpmButton, attackButton, releaseButton, odButton, showOutputButton;
    juce::Array<juce::ToggleButton*> buttons;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::unique_ptr<SliderAttachment> masterInputAttachment, thresholdAttachment, lowPassCompAttachment,
        driveAttachment, lowEndMakeupAttachment, releaseSyncAttachment, masterOutputAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment, makeupAttachment, compBypassAttachment,
        distortionBypassAttachment, soloAttachment, odAttachment, attackAttachment, releaseAttachment,
        syncAttachment, manualAttachment, showOutputAttachment;

    juce::Label dynamicsLabel, inputLabel, outputLabel, processingRangeLabel, harmonicsLabel,
        makeupLabel, attackLabel, releaseLabel, syncReleaseLabel, overdriveLabel, softClippingLabel;
    juce::Array<juce::Label*> labels;

    KestruneAudioProcessor& audioProcessor;

    juce::TextEditor bpmTextEditor;

    juce::AudioBuffer<float> inputBuffer, outputBuffer;

    GeneralSliderLAF largeKnobLAF, smallKnobLAF, noteKnobLAF;
    SlidingCircleButtonLAF attackSwitchLAF, releaseSwitchLAF, odSwitchLAF;
    OnlyTextButtonLAF boxedTextLAF, underlinedTextLAF, bpmTextLAF;
    SoloButtonLAF soloButtonLAF;
    PowerButtonLAF powerButtonLAF;
    GlowingSliderLAF glowingSliderLAF;

    Gui::Meter inputMeter, outputMeter;

    std::unique_ptr<juce::Drawable> logoDrawable, titleDrawable;

    ControlStates shownControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneAudioProcessorEditor)
};
