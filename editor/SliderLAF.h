/*
  The slider look-and-feels: GeneralSliderLAF draws the knobs (and plain linear sliders),
  GlowingSliderLAF the glowing processing-range bar. Both are configured through public
  fields; hover and press change nothing in their look.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/** A text the look-and-feel draws, where and how. */
struct SliderText
{
    juce::String text;
    juce::Rectangle<int> box;
    float fontHeight = 0.0f;
    juce::Colour colour;
};

class GeneralSliderLAF : public juce::LookAndFeel_V4
{
public:
    GeneralSliderLAF() = default;
    ~GeneralSliderLAF() override = default;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

    /** The knob's geometry in the area the slider hands over. */
    struct KnobGeometry
    {
        float radius = 0.0f; // R: half the smaller side, in whole pixels
        juce::Point<float> centre;
        float valueAngle = 0.0f;
        std::array<float, 4> bodyRadii {}; // outer black, lit gradient, inner black, face
        juce::Rectangle<float> ringSquare;
        float ringInnerProportion = 0.0f;
        juce::Rectangle<float> dotEllipse; // about the knob's centre, pointing up, before rotation
        juce::Point<float> dotCentre;      // where the dot ends up for the value angle
    };

    static KnobGeometry getKnobGeometry (int x, int y, int width, int height, float sliderPosProportional,
                                         float rotaryStartAngle, float rotaryEndAngle);

    /** The range start and end in dB under the knob (and "0 dB" with `largeTexts`). */
    std::vector<SliderText> getRangeTexts (juce::Slider& slider, int x, int y, int width, int height) const;

    /** One label at each step of the slider's range around the knob. */
    std::vector<SliderText> getScaleLabels (juce::Slider& slider, int x, int y, int width, int height,
                                            float rotaryStartAngle, float rotaryEndAngle) const;

    /** The scale beside a vertical linear slider, lit up to the slider's value. */
    std::vector<SliderText> getLinearScaleLabels (juce::Slider& slider, int x, int y, int width, int height) const;

    /** `ringColour` darkened while enabled, `disabledColour` otherwise. */
    juce::Colour getStateColour (const juce::Slider& slider) const;

    /** `accentColour` darkened while enabled, `disabledColour` otherwise. */
    juce::Colour getThumbColour (const juce::Slider& slider) const;

    static const juce::Colour rangeTextColour;  // whitesmoke, half transparent
    static const juce::Colour scaleLabelColour; // whitesmoke, 70 % opaque
    static const juce::Colour ringTrackColour;  // black at alpha 0x1a
    static const juce::Colour faceColour;

    int scaleJustification = juce::Justification::right;
    bool valueRing = false;
    bool minMaxTexts = false;
    bool scaleLabels = false;
    bool largeTexts = false;
    bool noteNames = false;
    bool linearScale = false;
    juce::Colour accentColour { 0xffa0e7e5 };
    juce::Colour trackColour { juce::Colours::black.brighter (0.05f) };
    juce::Colour textColour { juce::Colours::grey.brighter (0.1f) };
    juce::Colour disabledColour { 0xff504b43 };
    juce::Colour ringColour { 0xffa0e7e5 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSliderLAF)
};

class GlowingSliderLAF : public juce::LookAndFeel_V4
{
public:
    GlowingSliderLAF() = default;
    ~GlowingSliderLAF() override = default;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle style, juce::Slider& slider) override;

    /** Every rectangle of the bar for the slider area and value position the slider hands over. */
    struct Geometry
    {
        juce::Rectangle<float> track, inner, glowArea;
        float barEnd = 0.0f; // the value position mapped onto the inner area
        juce::Rectangle<float> bar, glow;
        juce::Point<float> gradientStart, gradientEnd;
    };

    static Geometry getGeometry (juce::Rectangle<float> area, float sliderPos);

    static const juce::Colour enabledBarColour;
    static const juce::Colour outlineColour;

    juce::Colour trackColour { juce::Colours::black.brighter (0.05f) };
    juce::Colour textColour { juce::Colours::grey.brighter (0.1f) };
    juce::Colour disabledColour { 0xff504b43 };
    juce::Colour barColour { 0xffa0e7e5 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowingSliderLAF)
};
