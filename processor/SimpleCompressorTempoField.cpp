/*
  SimpleCompressor::updateBpmField: the editor's tempo field and the working tempo, kept
  apart from the audio code because it needs the GUI module.
*/
#include "SimpleCompressor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr float lowestBpm = 1.0f;
constexpr float bpmSpan = 249.0f; // 1 to 250 bpm onto 0 to 1
constexpr int mostDecimals = 2;
constexpr int textEditorRightEdgeSpace = 2; // JUCE's text editor keeps this free right of the text

/** The width that a single-line text editor gives its text. */
float textAreaWidth (const juce::TextEditor& field)
{
    return (float) (field.getWidth() - field.getBorder().getLeftAndRight() - field.getLeftIndent() - textEditorRightEdgeSpace);
}
} // namespace

juce::String SimpleCompressor::getTempoText (float tempo, const juce::Font& font, float width)
{
    for (int decimals = mostDecimals; decimals > 0; --decimals)
    {
        auto text = juce::String (tempo, decimals);

        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        if (width <= 0.0f || font.getStringWidthFloat (text) <= width)
            return text;
    }

    // The integer part stays whole even where it does not fit.
    return juce::String (std::round ((double) tempo), 0);
}

void SimpleCompressor::updateBpmField (juce::TextEditor& field)
{
    const auto centred = juce::Justification (juce::Justification::centred);

    if (syncParam->get())
    {
        const auto tempo = tempoBpm.load();
        const auto tempoText = getTempoText (tempo, field.getFont(), textAreaWidth (field));

        if (field.getText() != tempoText)
            field.setText (tempoText, true);

        if (field.getJustificationType() != centred)
            field.setJustification (centred);

        field.setReadOnly (true);
        shownTempoText = tempoText;
        shownTempo = tempo;
        return;
    }

    field.setReadOnly (false);
    const auto text = field.getText();
    const auto typed = text.isNotEmpty() && text == shownTempoText ? shownTempo : text.getFloatValue();

    if (field.getJustificationType() != centred)
        field.setJustification (centred);

    tempoBpm.store (typed);

    if (handedOverTempo == typed)
        return; // nothing typed since the last tick: nothing to tell the host

    handedOverTempo = typed;

    // Hosts take parameter values as normalised values and must never see one outside 0..1;
    // the parameter itself clamps the same way.
    const auto normalised = juce::jlimit (0.0f, 1.0f, (typed - lowestBpm) / bpmSpan);
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (*bpmParam);

    // A field opened on the parameter's own value, or text that the parameter holds already
    // once snapped to its steps, changes nothing.
    if (bpmParam->get() == bpmParam->getNormalisableRange().snapToLegalValue (bpmParam->convertFrom0to1 (normalised)))
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
