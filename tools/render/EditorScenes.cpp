/*
  The editor scenes: the whole window of a processor in a given parameter state, after a
  number of timer ticks over a tone pushed through the processor.
*/
#include "EditorScenes.h"

#include "ParameterIDs.h"
#include "PluginEditor.h"

#include <cmath>

namespace Render
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksPerTick = 3;       // 33 ms of audio at 48 kHz, in 512-sample blocks
constexpr double toneFrequency = 80.0; // Hz: low end, inside the compressed band

/** The editor's meter panels, found among its children. */
std::vector<Gui::Meter*> findMeters (juce::Component& editor)
{
    std::vector<Gui::Meter*> meters;

    // Only direct children are looked at, so a meter nested deeper is not found.
    for (auto* child : editor.getChildren())
        if (auto* meter = dynamic_cast<Gui::Meter*> (child))
            meters.push_back (meter);

    return meters;
}

// The returned function replaces parameters, tone level and ticks outright, so with --all the
// values of --params, --tone and --ticks do not reach the editor scenes. It captures copies
// because it is called long after this returns.
SceneState editorState (const char* name, std::vector<std::pair<juce::String, float>> parameters,
                        float toneLevel = -12.0f, int ticks = 30)
{
    return { name, [=] (SceneOptions& o)
             {
                 o.parameters = parameters;
                 o.toneLevel = toneLevel;
                 o.ticks = ticks;
             } };
}
} // namespace

juce::Image renderEditor (const SceneOptions& o)
{
    // Declared before the editor that is built on it, so it is destroyed after it.
    KestruneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Values come in the parameter's own units, while the setter takes 0 to 1. An unknown ID is
    // skipped silently, and a repeated ID ends with its last value.
    for (const auto& [id, value] : o.parameters)
        if (auto* parameter = processor.apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    KestruneAudioProcessorEditor editor (processor);

    // The scene steps every timer itself, so the picture does not depend on the clock.
    editor.stopTimer();
    const auto meters = findMeters (editor);

    for (auto* meter : meters)
        for (juce::Timer* timer : { (juce::Timer*) &meter->leftBar, (juce::Timer*) &meter->rightBar, (juce::Timer*) &meter->gainReductionBar })
            timer->stopTimer();

    juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    // -12 dB gives about 0.251; decibelsToGain returns 0 at -100 dB and below, so that level is
    // true silence.
    const auto amplitude = juce::Decibels::decibelsToGain (o.toneLevel);
    const auto increment = juce::MathConstants<double>::twoPi * toneFrequency / sampleRate;
    // The phase runs on across blocks and ticks: a cycle is 48000 / 80 = 600 samples but a block
    // only 512, so a restart per block would make the tone jump at each boundary.
    double phase = 0.0;

    // A tick covers 3 x 512 = 1536 samples, or 32 ms, so the default 30 ticks run 0.96 s of audio.
    // With 0 ticks the editor is drawn as constructed.
    for (int tick = 0; tick < o.ticks; ++tick)
    {
        for (int b = 0; b < blocksPerTick; ++b)
        {
            // The block is processed in place, so the tone has to be written afresh each time.
            for (int i = 0; i < blockSize; ++i, phase += increment)
                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    block.setSample (channel, i, amplitude * (float) std::sin (phase));

            processor.processBlock (block, midi);
        }

        // The audio goes first, then the editor, then its bars, so each bar steps after the editor
        // has seen this tick's audio.
        editor.timerCallback();

        for (auto* meter : meters)
        {
            meter->leftBar.timerCallback();
            meter->rightBar.timerCallback();
            meter->gainReductionBar.timerCallback();
        }
    }

    return renderComponent (editor, o.width, o.height, o.background, o.scale);
}

void addEditorScenes (std::vector<Scene>& scenes)
{
    // The silent state has 0 ticks, so no block is processed at all. The comp-bypassed state keeps
    // the threshold of 60 that compressing uses, so the two pictures can be compared.
    scenes.push_back ({ "editor", "the whole editor after timer ticks over a tone pushed through the processor", KestruneAudioProcessorEditor::editorWidth, KestruneAudioProcessorEditor::editorHeight, [] (const SceneOptions& o)
                        { return renderEditor (o); },
                        { editorState ("default", {}), editorState ("silent", {}, -100.0f, 0), editorState ("bypassed", { { ParameterIDs::bypass, 1.0f } }), editorState ("comp-bypassed", { { ParameterIDs::compBypass, 1.0f }, { ParameterIDs::threshold, 60.0f } }), editorState ("compressing", { { ParameterIDs::threshold, 60.0f }, { ParameterIDs::drive, 40.0f } }), editorState ("clipping", { { ParameterIDs::masterInput, 6.0f }, { ParameterIDs::masterOutput, 6.0f } }, 0.0f), editorState ("show-in-soft-clip-sync", { { ParameterIDs::showOutput, 0.0f }, { ParameterIDs::od, 0.0f }, { ParameterIDs::sync, 1.0f } }), editorState ("manual-tempo-shaper-bypassed", { { ParameterIDs::manual, 1.0f }, { ParameterIDs::distortionBypass, 1.0f }, { ParameterIDs::makeup, 0.0f } }) } });
}
} // namespace Render
