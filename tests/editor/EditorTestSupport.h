/*
  Helpers of the editor tests: a prepared processor with its editor, named access to the
  editor's children, blocks pushed through the processor, message pumping and real mouse
  presses dispatched through a desktop window.
*/
#pragma once

#include "WindowSupport.h"
#include "PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace juce
{
// JUCE's own Linux message loop step (juce_linux_Messaging.cpp). The plug-in is built without
// modal loops, so this is the one way for a test to deliver pending messages and timers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Friend of the editor: named access to its members. */
class EditorInspector
{
public:
    explicit EditorInspector (KestruneAudioProcessorEditor& e)
        : editor (e)
        , sliders { { "thresholdSlider", &e.thresholdSlider }, { "masterOutputSlider", &e.masterOutputSlider }, { "masterInputSlider", &e.masterInputSlider }, { "processingRangeSlider", &e.processingRangeSlider }, { "driveSlider", &e.driveSlider }, { "lowEndMakeupSlider", &e.lowEndMakeupSlider }, { "releaseSyncSlider", &e.releaseSyncSlider } }
        , buttons { { "bypassButton", &e.bypassButton }, { "autoGainButton", &e.autoGainButton }, { "distortionBypassButton", &e.distortionBypassButton }, { "compBypassButton", &e.compBypassButton }, { "soloButton", &e.soloButton }, { "syncButton", &e.syncButton }, { "bpmButton", &e.bpmButton }, { "attackButton", &e.attackButton }, { "releaseButton", &e.releaseButton }, { "odButton", &e.odButton }, { "showOutputButton", &e.showOutputButton } }
        , labels { { "dynamicsLabel", &e.dynamicsLabel }, { "inputLabel", &e.inputLabel }, { "outputLabel", &e.outputLabel }, { "processingRangeLabel", &e.processingRangeLabel }, { "harmonicsLabel", &e.harmonicsLabel }, { "makeupLabel", &e.makeupLabel }, { "attackLabel", &e.attackLabel }, { "releaseLabel", &e.releaseLabel }, { "syncReleaseLabel", &e.syncReleaseLabel }, { "overdriveLabel", &e.overdriveLabel }, { "softClippingLabel", &e.softClippingLabel } }
    {
    }

    juce::Slider& slider (const juce::String& name) const { return *find (sliders, name); }
    juce::ToggleButton& button (const juce::String& name) const { return *find (buttons, name); }
    juce::Label& label (const juce::String& name) const { return *find (labels, name); }

    /** Any named child: a slider, button, label, "bpmTextEditor", "inputMeter" or "outputMeter". */
    juce::Component& component (const juce::String& name) const
    {
        if (name == "bpmTextEditor")
            return editor.bpmTextEditor;

        if (name == "inputMeter")
            return editor.inputMeter;

        if (name == "outputMeter")
            return editor.outputMeter;

        if (sliders.count (name) > 0)
            return *sliders.at (name);

        if (buttons.count (name) > 0)
            return *buttons.at (name);

        return *find (labels, name);
    }

    juce::TextEditor& bpmField() const { return editor.bpmTextEditor; }
    Gui::Meter& inputMeter() const { return editor.inputMeter; }
    Gui::Meter& outputMeter() const { return editor.outputMeter; }
    const juce::AudioBuffer<float>& inputSnapshot() const { return editor.inputBuffer; }
    const juce::AudioBuffer<float>& outputSnapshot() const { return editor.outputBuffer; }
    juce::Drawable* logo() const { return editor.logoDrawable.get(); }
    juce::Drawable* title() const { return editor.titleDrawable.get(); }
    const juce::Array<juce::Slider*>& sliderList() const { return editor.sliders; }
    const juce::Array<juce::ToggleButton*>& buttonList() const { return editor.buttons; }
    const juce::Array<juce::Label*>& labelList() const { return editor.labels; }

    juce::LookAndFeel* lookAndFeelNamed (const juce::String& name) const
    {
        const std::map<juce::String, juce::LookAndFeel*> all {
            { "largeKnobLAF", &editor.largeKnobLAF },
            { "smallKnobLAF", &editor.smallKnobLAF },
            { "noteKnobLAF", &editor.noteKnobLAF },
            { "attackSwitchLAF", &editor.attackSwitchLAF },
            { "releaseSwitchLAF", &editor.releaseSwitchLAF },
            { "odSwitchLAF", &editor.odSwitchLAF },
            { "boxedTextLAF", &editor.boxedTextLAF },
            { "underlinedTextLAF", &editor.underlinedTextLAF },
            { "bpmTextLAF", &editor.bpmTextLAF },
            { "soloButtonLAF", &editor.soloButtonLAF },
            { "powerButtonLAF", &editor.powerButtonLAF },
            { "glowingSliderLAF", &editor.glowingSliderLAF },
        };
        return all.at (name);
    }

    /** The four meter bar levels: input left, input right, output left, output right. */
    std::array<float, 4> levels() const
    {
        return { editor.inputMeter.leftBar.level, editor.inputMeter.rightBar.level,
                 editor.outputMeter.leftBar.level, editor.outputMeter.rightBar.level };
    }

    float gainReduction() const { return editor.outputMeter.gainReductionBar.gainReduction; }

private:
    template <typename Map>
    static typename Map::mapped_type find (const Map& map, const juce::String& name)
    {
        const auto it = map.find (name);

        if (it == map.end())
        {
            ADD_FAILURE() << "no child named " << name;
            std::abort();
        }

        return it->second;
    }

    KestruneAudioProcessorEditor& editor;
    std::map<juce::String, juce::Slider*> sliders;
    std::map<juce::String, juce::ToggleButton*> buttons;
    std::map<juce::String, juce::Label*> labels;
};

namespace EditorTest
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Delivers the messages that wait (async updates, due timers), at most `limit` of them. */
inline void pumpMessages (int limit = 1000)
{
    for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** Keeps delivering messages for a while, so timers get their turn. */
inline void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** True when real windows can be shown: a display, a window manager and a primary screen. */
inline bool hasDisplay()
{
    return WindowSupport::hasWindowManager() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Sets a parameter by ID to a plain value, as a host does (listeners notified). */
inline void setParameter (KestruneAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float parameterValue (KestruneAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** A processor prepared as a host prepares it, in stereo or mono. */
struct PreparedProcessor
{
    KestruneAudioProcessor processor;
    juce::MidiBuffer midi;

    explicit PreparedProcessor (int channels = 2, bool prepare = true)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor.setBusesLayout (mono);
        }

        if (prepare)
        {
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }
    }

    /** Processes one block of a constant level (every channel) and returns the processed block. */
    juce::AudioBuffer<float> processConstant (float value)
    {
        juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), blockSize);

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), value, blockSize);

        processor.processBlock (block, midi);
        return block;
    }

    /** Processes one block of an 80 Hz sine of the given peak, its phase running on. */
    juce::AudioBuffer<float> processSine (float peak)
    {
        juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), blockSize);
        const auto increment = juce::MathConstants<double>::twoPi * 80.0 / sampleRate;

        for (int i = 0; i < blockSize; ++i, phase += increment)
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.setSample (channel, i, peak * (float) std::sin (phase));

        processor.processBlock (block, midi);
        return block;
    }

    double phase = 0.0;
};

/** The editor of a prepared processor, with its timer stopped so that the test ticks it. */
struct EditorRig : PreparedProcessor
{
    std::unique_ptr<KestruneAudioProcessorEditor> editor;
    std::unique_ptr<EditorInspector> inspector;

    explicit EditorRig (int channels = 2, bool prepare = true)
        : PreparedProcessor (channels, prepare)
    {
    }

    ~EditorRig()
    {
        inspector.reset();
        editor.reset();
    }

    KestruneAudioProcessorEditor& open()
    {
        inspector.reset();
        editor = std::make_unique<KestruneAudioProcessorEditor> (processor);
        editor->stopTimer();
        inspector = std::make_unique<EditorInspector> (*editor);
        return *editor;
    }

    EditorInspector& ui() { return *inspector; }

    void set (const juce::String& id, float plainValue) { setParameter (processor, id, plainValue); }
    float value (const juce::String& id) { return parameterValue (processor, id); }

    /** One block of a constant level through the processor, then one editor tick. */
    void blockAndTick (float value)
    {
        processConstant (value);
        editor->timerCallback();
    }
};

/** Puts a component on the desktop as its own window, for real mouse events. */
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& c)
        : component (c)
    {
        component.setVisible (true);
        component.addToDesktop (0);
    }

    ~OnDesktop() { component.removeFromDesktop(); }

    /** A left-button press and release at the centre of `target`, dispatched through the
        window's peer as the windowing system would deliver it. */
    void click (juce::Component& target)
    {
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);

        const auto position = component.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto send = [&] (juce::ModifierKeys modifiers)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time += 10);
        };

        send (juce::ModifierKeys());
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (juce::ModifierKeys());
    }

    /** A left-button drag from the centre of `target` by (dx, dy) pixels in small steps, then
        the release, dispatched through the window's peer. */
    void drag (juce::Component& target, float dx, float dy)
    {
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);

        const auto start = component.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto send = [&] (juce::Point<float> position, juce::ModifierKeys modifiers)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time += 10);
        };

        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        send (start, {});
        send (start, down);
        constexpr int steps = 10;

        for (int i = 1; i <= steps; ++i)
            send (start + juce::Point<float> (dx, dy) * ((float) i / steps), down);

        send (start + juce::Point<float> (dx, dy), {});
    }

    /** One turn of the mouse wheel over the centre of `target`. */
    void wheel (juce::Component& target, float deltaY)
    {
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);

        const auto position = component.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 10);
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time += 10, details);
    }

private:
    juce::Component& component;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace EditorTest
