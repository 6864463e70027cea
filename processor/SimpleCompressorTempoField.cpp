/*
  SimpleCompressor::updateBpmField: the editor's tempo field and the working tempo, kept
  apart from the audio code because it needs the GUI module.
*/
#include "SimpleCompressor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr float lowestBpm = 1.0f;
constexpr float bpmSpan = 249.0f; // 1 to 250 bpm onto 0 to 1
} // namespace

void SimpleCompressor::updateBpmField (juce::TextEditor& field)
{
    const auto centred = juce::Justification (juce::Justification::centred);

    if (syncParam->get())
    {
        const juce::String tempoText (tempoBpm.load());

        if (field.getText() != tempoText)
            field.setText (tempoText, true);

        if (field.getJustificationType() != centred)
            field.setJustification (centred);

        field.setReadOnly (true);
        return;
    }

    field.setReadOnly (false);
    const auto typed = field.getText().getFloatValue();

    if (field.getJustificationType() != centred)
        field.setJustification (centred);

    tempoBpm.store (typed);

    const auto normalised = (typed - lowestBpm) / bpmSpan;
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (*bpmParam);
    parameter.setValue (normalised);

    // Hosts take parameter notifications as normalised values and must never see one outside
    // 0..1; the parameter itself clamps the same way.
    parameter.sendValueChangedMessageToListeners (juce::jlimit (0.0f, 1.0f, normalised));
}
