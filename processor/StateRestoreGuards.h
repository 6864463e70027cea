/*
  The checks a saved state passes before it is restored. The block comes from the host's
  project file, so it is outside input: these refuse what would hang or mislead JUCE's XML
  parser and mend what would poison the parameter tree.
*/
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace StateRestoreGuards
{
/** True when the bytes, up to the first zero byte, are well-formed UTF-8. JUCE's own check
    does not look at continuation bytes, and its XML parser reads past the end of the text on
    a malformed sequence, so a saved state is checked here before it is parsed. */
bool isWellFormedUtf8 (const juce::uint8* bytes, size_t count) noexcept;

/** True when a processing instruction follows the XML declaration. JUCE's XML parser loops
    for ever on one inside an element that is followed by text, and the plug-in never writes
    one, so such a block is refused instead of hanging the host. */
bool hasProcessingInstructionAfterDeclaration (const juce::uint8* bytes, size_t count) noexcept;

/** XML forbids an attribute twice on one element; JUCE's parser keeps both, and the
    parameter and the tree would then disagree on a value, so such a block is refused. */
bool hasDuplicateAttributes (const juce::XmlElement& root);

/** The restored tree with a child for every one of the parameters and every value a finite
    number: a missing parameter, or one whose value is no finite number, keeps its current value. */
juce::ValueTree withUsableParameterValues (juce::ValueTree newState,
                                           const juce::Array<juce::AudioProcessorParameter*>& parameters);
} // namespace StateRestoreGuards
