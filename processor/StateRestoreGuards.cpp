/*
  The state-restore guards: checks of the raw block, of the parsed XML and of the restored tree.
*/
#include "StateRestoreGuards.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace StateRestoreGuards
{
// Each pass of the loop decodes one sequence: the lead byte gives its length and top bits, the
// continuation bytes six bits each, and the finished code point is then checked against its range.
// A count of zero returns true.
bool isWellFormedUtf8 (const juce::uint8* bytes, size_t count) noexcept
{
    // Indexed by the number of continuation bytes. The bytes C0 AF decode to 0x2f with one
    // continuation byte, below the 0x80 that length needs, so they are refused.
    constexpr juce::uint32 minimumForLength[] = { 0, 0x80, 0x800, 0x10000 }; // no overlong forms
    constexpr juce::uint32 lastCodePoint = 0x10ffff;
    constexpr juce::uint32 surrogatesStart = 0xd800, surrogatesEnd = 0xdfff;

    size_t i = 0;

    while (i < count && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        size_t extra = 0;
        juce::uint32 codePoint = 0;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07u;
        }
        else
        {
            // A continuation byte with no lead before it (0x80 to 0xbf), or a lead of 0xf8 and
            // above.
            return false;
        }

        // The loop condition keeps i below count, so the subtraction cannot wrap. With two bytes
        // left and extra at 2, the last byte would lie past the end: 2 <= 2 refuses it.
        if (count - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

            // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20ac.
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        if (codePoint < minimumForLength[extra] || codePoint > lastCodePoint
            || (codePoint >= surrogatesStart && codePoint <= surrogatesEnd))
            return false;

        i += extra + 1;
    }

    return true;
}

// A plain search for the opening mark, so one inside a comment or CDATA section counts too. Unlike
// the UTF-8 check it does not stop at a zero byte.
bool hasProcessingInstructionAfterDeclaration (const juce::uint8* bytes, size_t count) noexcept
{
    const auto* begin = reinterpret_cast<const char*> (bytes);
    const auto* end = begin + count;
    const auto* text = begin;

    while (text < end && juce::CharacterFunctions::isWhitespace (*text))
        ++text;

    const std::string_view declarationStart ("<?xml");
    if ((size_t) (end - text) >= declarationStart.size()
        && std::string_view (text, declarationStart.size()) == declarationStart)
    {
        const std::string_view rest (text, (size_t) (end - text));
        const auto declarationEnd = rest.find ("?>");

        if (declarationEnd == std::string_view::npos)
            return false; // unterminated: the parser refuses it on its own
        // Without this step the declaration's own opening mark would be found below.
        text += declarationEnd + 2;
    }

    return std::string_view (text, (size_t) (end - text)).find ("<?") != std::string_view::npos;
}

bool hasDuplicateAttributes (const juce::XmlElement& root)
{
    // An explicit stack instead of recursion, so deeply nested elements use heap rather than call
    // stack. The pointers are borrowed from root.
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        // A fresh list per element: parent and child may share an attribute name.
        juce::StringArray names;
        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (! names.addIfNotAlreadyThere (element->getAttributeName (i)))
                return true;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return false;
}

// A ValueTree is a handle to shared data, so the edits also show in the caller's tree.
juce::ValueTree withUsableParameterValues (juce::ValueTree newState,
                                           const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    static const juce::Identifier parameterType ("PARAM"), idProperty ("id"), valueProperty ("value");

    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        // getValue is normalised to 0..1, while the tree holds real units: 0.5 on a linear 0 to 10
        // range becomes 5.
        const auto currentValue = ranged->convertFrom0to1 (ranged->getValue());
        auto child = newState.getChildWithProperty (idProperty, ranged->getParameterID());

        // The framework would reset a parameter missing from the block to its default; an
        // older or partial block must leave it as it is instead.
        if (! child.isValid())
        {
            child = juce::ValueTree (parameterType);
            child.setProperty (idProperty, ranged->getParameterID(), nullptr);
            child.setProperty (valueProperty, currentValue, nullptr);
            newState.appendChild (child, nullptr);
            continue;
        }

        // A value that is no finite number would poison the audio path; keep the current one.
        if (child.hasProperty (valueProperty) && ! std::isfinite ((float) child.getProperty (valueProperty)))
            child.setProperty (valueProperty, currentValue, nullptr);
    }

    return newState;
}
} // namespace StateRestoreGuards
