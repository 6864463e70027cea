/*
  The editor's colours, and the texts of the switches and buttons that the render tool draws on
  their own. The render tool draws the editor's parts as the editor configures them, so it takes
  both from here.
*/
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Palette
{
// Colours of the window and its children.
inline const juce::Colour labelTextColour { 0xffa3a3a3 };    // whitesmoke darkened by 0.5
inline const juce::Colour dimLabelTextColour { 0xff808080 }; // black with brightness 0.5
inline const juce::Colour fieldColour { 0xff171717 };        // black brightened by 0.1
inline const juce::Colour drawingColour { 0xccffffff };      // both drawings, white at alpha 0xcc
inline const juce::Colour backgroundColour { 0xff161718 };
inline const juce::Colour stripColour { 0xff000000 };
inline const juce::Colour columnColour { 0xff1e1f21 };
inline const juce::Colour headerTopColour { 0xff363738 };
inline const juce::Colour headerBottomColour { 0xff1e1f21 };
inline const juce::Colour bodyTopColour { 0xff2c2d2f };
inline const juce::Colour bodyBottomColour { 0xff1c1d1e };
inline const juce::Colour selectorLitColour { 0xff85c0be };
inline const juce::Colour accentColour { 0xffa0e7e5 };
inline const juce::Colour switchOffColour { 0xff9684a1 };
inline const juce::Colour powerActiveColour { 0xb2f5f5f5 }; // whitesmoke at alpha 0xb2
inline const juce::Colour soloActiveColour { 0xccffffff };
inline const juce::Colour meterPanelColour { 0xff1a1a1a }; // black with lightness 0.1

// Texts of the switches and text buttons.
namespace Text
{
inline constexpr auto slow = "Slow"; // the attack and release switches' off and on states
inline constexpr auto fast = "Fast";
inline constexpr auto softClip = "SC"; // the shaper switch's off and on states
inline constexpr auto overdrive = "OD";
inline constexpr auto attackButton = "Thump";
inline constexpr auto autoGain = "Auto Gain";
inline constexpr auto showOut = "Show Out"; // the input/output selector while the input knob shows
inline constexpr auto showIn = "Show In";
inline constexpr auto solo = "Solo";
} // namespace Text
} // namespace Palette
