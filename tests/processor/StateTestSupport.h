/*
  Helpers for the state tests: raw state blocks and a compact view of all parameter values.
*/
#pragma once

#include "PluginProcessor.h"

#include <cstring>
#include <map>
#include <string>

namespace StateTestSupport
{
/** Every parameter's plain value, keyed by ID. */
inline std::map<std::string, float> plainValues (KestruneAudioProcessor& processor)
{
    std::map<std::string, float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID().toStdString()] = ranged->convertFrom0to1 (ranged->getValue());

    return values;
}

inline juce::MemoryBlock save (KestruneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** A block in the saved-state framing around any text, with an optional length override. */
inline juce::MemoryBlock frame (const juce::String& text, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    const auto utf8 = text.toRawUTF8();
    const auto length = std::strlen (utf8);
    out.writeInt ((int) length);
    out.write (utf8, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline void setLength (juce::MemoryBlock& block, juce::int32 length)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (((juce::uint32) length >> (8 * i)) & 0xff);
}

inline void restore (KestruneAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace StateTestSupport
