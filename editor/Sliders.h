/*
  The meter widgets: a vertical level bar and a gain-reduction bar, each with its own
  peak hold, and the panel that puts two level bars, a gain-reduction bar, peak readouts
  and a dB scale together. They never repaint themselves: the editor's timer redraws a panel
  when what it shows has changed.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Gui
{
/** One level bar for -60 to 0 dB with a peak-hold line. The owner writes `level`. */
class LinearGainMeter : public juce::Component
    , public juce::Timer
{
public:
    LinearGainMeter();
    ~LinearGainMeter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One step of the peak hold: capture, hold, fall, reset. Runs every `timerPeriodMs`. */
    void timerCallback() override;

    static constexpr int timerPeriodMs = 33;
    static constexpr float minimumDb = -60.0f;
    static constexpr int holdTicks = 30;  // the peak starts falling on this tick
    static constexpr int resetTicks = 90; // and is dropped to the floor on this one
    static constexpr float peakLineHeight = 3.0f;

    /** Height of the bar for a level in a bar of height h; 0 to h, never NaN. */
    static float getBarHeight (float levelDb, float height);

    /** Top of the peak line for a peak in a bar of height h. */
    static float getPeakLineY (float peakDb, float height);

    float level = minimumDb;
    float peak = minimumDb;
    int holdCounter = 0;
    bool showPeak = false;
    juce::Colour barColour { 0x00000000 };
    juce::Colour backgroundColour { 0x00000000 };
    juce::ColourGradient barGradient;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearGainMeter)
};

/** A gain-reduction bar hanging from its top edge, 0 to -60 dB. The owner writes `gainReduction`. */
class LinearGainReductionMeter : public juce::Component
    , public juce::Timer
{
public:
    LinearGainReductionMeter();
    ~LinearGainReductionMeter() override;

    void paint (juce::Graphics& g) override;

    /** One step of the peak hold: capture, hold, decay towards 0 dB, reset. */
    void timerCallback() override;

    static constexpr int holdTicks = 30;   // the peak starts decaying on this tick
    static constexpr int resetTicks = 150; // and is dropped to 0 dB on this one
    static constexpr float decayFactor = 0.95f;

    /** Height of the bar for a gain reduction in a bar of height h; 0 to h, never NaN. */
    static float getBarHeight (float gainReductionDb, float height);

    /** Top of the peak line for a peak in a bar of height h. */
    static float getPeakLineY (float peakDb, float height);

    static const juce::Colour barColour;      // indianred darkened by 0.3
    static const juce::Colour peakLineColour; // indianred darkened by 0.8

    float gainReduction = 0.0f;
    float peak = 0.0f;
    int holdCounter = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearGainReductionMeter)
};

/** A meter panel: left and right level bars, an optional gain-reduction bar between
    them, peak readouts above them, a dB scale and a centre column tinted on clipping. */
class Meter : public juce::Component
{
public:
    Meter();
    ~Meter() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Draws one peak readout: whole dB, "Clip" above 0 dB, "inf" at or below -60 dB. */
    void drawTopLevels (juce::Graphics& g, juce::Rectangle<float> rect, float value);

    /** The readout's text for a value: whole dB truncated towards zero, "Clip", "inf",
        or nothing for a value that is not a number. */
    static juce::String getReadoutText (float value);

    /** The levels of the dB scale's labels, in drawing order. */
    static constexpr std::array<int, 5> scaleLevels { -50, -40, -30, -20, -10 };

    /** Every rectangle of a panel of the given size, as resized and paint place them. */
    struct Layout
    {
        juce::Rectangle<int> leftBar, rightBar;
        juce::Rectangle<float> panel;
        float stripHeight = 0.0f; // the readout strip above the bars
        float readoutHeight = 0.0f;
        float readoutFontHeight = 0.0f;
        juce::Rectangle<float> leftReadout, rightReadout, middleReadout;
        juce::Rectangle<float> centreColumn;
        juce::Rectangle<int> gainReductionBar;
        std::array<juce::Rectangle<int>, scaleLevels.size()> scaleLabels;
    };

    static Layout getLayout (int width, int height);

    /** True while either level bar's peak is above 0 dB. */
    bool isClipping() const;

    /** Asks for a redraw of what changed since the previous call: the whole panel when the
        clip tint changed, otherwise the area of the bars whose level or peak moved and that
        of the readouts whose text changed. The owner calls it after writing the values;
        nothing else redraws them. */
    void repaintWhatChanged();

    static const juce::Colour clipTextColour; // red brightened by 0.5
    static constexpr float clipTextHeight = 8.0f;
    static constexpr float scaleFontHeight = 11.0f;

    bool showGainReduction = false;
    juce::Colour panelColour { juce::Colours::black };
    juce::Colour textColour { juce::Colours::grey };
    juce::ColourGradient centreGradient;
    LinearGainMeter leftBar;
    LinearGainMeter rightBar;
    LinearGainReductionMeter gainReductionBar;

private:
    /** What the panel showed when it last asked for a redraw. */
    struct Shown
    {
        std::array<float, 6> values {}; // left level and peak, right level and peak, gain reduction and its peak
        std::array<juce::String, 3> readouts;
        bool clipping = false;
    };

    Shown getShown() const;

    Shown shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};
} // namespace Gui
