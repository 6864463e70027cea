/*
  The toggle-button look-and-feels that draw a shape: the two-position slide switch
  (SlidingCircleButtonLAF) and the power and headphones symbols (PowerButtonLAF,
  SoloButtonLAF). Hover and press change nothing in their look.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slide switch: knob on the right and the off text while off, on the left and the on text while on. */
class SlidingCircleButtonLAF : public juce::LookAndFeel_V4
{
public:
    SlidingCircleButtonLAF() = default;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void setOffStateText (juce::String text);
    void setOnStateText (juce::String text);

    /** Where the body, the knob and the state text go in a switch of the given size. */
    struct Geometry
    {
        juce::Rectangle<float> body, knob, text;
    };

    static Geometry getGeometry (int width, int height, bool isOn);

    /** The body's colour: the track or disabled colour, darkened. */
    juce::Colour getBodyColour (bool isEnabled) const;

    static constexpr float textHeight = 11.0f;

    juce::Colour onColour;
    juce::Colour offColour;
    juce::Colour trackColour { 0xff222325 };
    juce::Colour disabledColour { 0xff504b43 };
    juce::String offStateText;
    juce::String onStateText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlidingCircleButtonLAF)
};

/** A power symbol, lit with a glow while the button is enabled and off (the section runs). */
class PowerButtonLAF : public juce::LookAndFeel_V4
{
public:
    PowerButtonLAF() = default;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    struct Geometry
    {
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> square;
        juce::Point<float> centre;
        float radius = 0.0f;
        juce::Line<float> stem;
        juce::Rectangle<int> glowBounds;
        juce::Point<int> gradientStart, gradientEnd;
    };

    static Geometry getGeometry (int width, int height);

    /** The open circle and its stem. */
    static juce::Path createSymbol (const Geometry& geometry);

    /** The symbol's colour: lit while enabled and off, grey otherwise. */
    juce::Colour getSymbolColour (bool isEnabled, bool isOn) const;

    static constexpr juce::uint8 inactiveAlpha = 0x99;

    juce::Colour inactiveColour { juce::Colours::grey };
    juce::Colour activeColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerButtonLAF)
};

/** A headphones symbol, lit while the button is enabled and on. */
class SoloButtonLAF : public juce::LookAndFeel_V4
{
public:
    SoloButtonLAF() = default;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    struct Geometry
    {
        juce::Rectangle<int> square;
        juce::Point<float> centre;
        float radius = 0.0f;
        juce::Rectangle<float> leftCup, rightCup;
    };

    static Geometry getGeometry (int width, int height);

    /** The head band and the two ear cups. */
    static juce::Path createSymbol (const Geometry& geometry);

    /** The symbol's colour: lit while enabled and on, grey otherwise. */
    juce::Colour getSymbolColour (bool isEnabled, bool isOn) const;

    static constexpr juce::uint8 inactiveAlpha = 0x99;

    juce::Colour inactiveColour { juce::Colours::grey };
    juce::Colour activeColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoloButtonLAF)
};
