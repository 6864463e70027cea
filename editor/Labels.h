/*
  The toggle-button look-and-feel that draws a button as a label: its text alone, bright
  while on and dim while off, optionally boxed or underlined (OnlyTextButtonLAF). Hover and
  press change nothing in its look.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OnlyTextButtonLAF : public juce::LookAndFeel_V4
{
public:
    OnlyTextButtonLAF() = default;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Where the text, the "Auto" placeholder and the underline go in a button of the given size. */
    struct Geometry
    {
        juce::Rectangle<float> textArea;
        juce::Rectangle<float> autoTextArea; // for a button without text
        juce::Line<float> underline;
    };

    static Geometry getGeometry (int width, int height);

    /** The colour of text, box and underline for the button's state. */
    juce::Colour getTextColour (bool isEnabled, bool isOn) const;

    static constexpr float fontHeight = 13.0f;
    static constexpr float lineThickness = 1.5f;
    static constexpr float boxCorner = 3.0f;

    juce::Colour textColour { juce::Colours::grey.brighter (0.7f) };
    juce::Colour disabledColour { 0xff504b43 };
    bool showBox = false;
    bool showUnderline = false;
    juce::Font font;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnlyTextButtonLAF)
};
