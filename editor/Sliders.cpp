/*
  The meter widgets: level bar, gain-reduction bar and the meter panel.
*/
#include "Sliders.h"

#include <cmath>
#include <tuple>

namespace Gui
{
namespace
{
constexpr float dbRange = 60.0f; // both bars show 60 dB over their height

// Geometry from non-finite levels would reach the rasteriser as undefined integer
// conversions, so a NaN shows as an empty bar and infinities as an empty or full one.
float clampedHeight (float height, float wanted)
{
    if (std::isnan (wanted))
        return 0.0f;

    return juce::jlimit (0.0f, juce::jmax (0.0f, height), wanted);
}

// A peak line outside the bar is not seen; keeping it just outside avoids infinities.
float clampedLineY (float height, float wanted)
{
    if (std::isnan (wanted))
        return height;

    return juce::jlimit (-LinearGainMeter::peakLineHeight, juce::jmax (0.0f, height), wanted);
}
} // namespace

//==============================================================================
LinearGainMeter::LinearGainMeter()
{
    startTimer (timerPeriodMs);
}

LinearGainMeter::~LinearGainMeter()
{
    stopTimer();
}

float LinearGainMeter::getBarHeight (float levelDb, float height)
{
    return clampedHeight (height, ((levelDb - minimumDb) * height) / dbRange);
}

float LinearGainMeter::getPeakLineY (float peakDb, float height)
{
    return clampedLineY (height, ((height - peakLineHeight) * peakDb) / -dbRange);
}

void LinearGainMeter::paint (juce::Graphics& g)
{
    constexpr float backgroundDarkening = 0.5f;
    constexpr float peakLineDarkening = 0.8f;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (backgroundColour.darker (backgroundDarkening));
    g.fillRect (0.0f, 0.0f, w, h);

    const auto barHeight = getBarHeight (level, h);
    g.setGradientFill (barGradient);
    g.fillRect (0.0f, h - barHeight, w, barHeight);

    if (showPeak)
    {
        g.setColour (barColour.darker (peakLineDarkening));
        g.fillRect (0.0f, getPeakLineY (peak, h), w, peakLineHeight);
    }
}

void LinearGainMeter::resized()
{
    constexpr float bottomBrightening = 0.2f;
    constexpr float topDarkening = 0.3f;

    barGradient = juce::ColourGradient (barColour.brighter (bottomBrightening), 0.0f, (float) getHeight(),
                                        barColour.darker (topDarkening), 0.0f, 0.0f, false);
}

void LinearGainMeter::timerCallback()
{
    if (level > peak)
    {
        peak = level;
        holdCounter = 0;
        return;
    }

    ++holdCounter;

    if (holdCounter >= resetTicks)
    {
        peak = minimumDb;
        holdCounter = 0;
    }
    else if (holdCounter >= holdTicks && peak > minimumDb)
    {
        // A fall of about 1.44 dB per tick at 0 dB that slows towards the floor and never crosses it.
        constexpr double fallRate = 0.35;
        peak = (float) ((double) peak - fallRate * (double) std::log ((peak - minimumDb) + 1.0f));
    }
}

//==============================================================================
const juce::Colour LinearGainReductionMeter::barColour = juce::Colours::indianred.darker (0.3f);
const juce::Colour LinearGainReductionMeter::peakLineColour = juce::Colours::indianred.darker (0.8f);

LinearGainReductionMeter::LinearGainReductionMeter()
{
    startTimer (LinearGainMeter::timerPeriodMs);
}

LinearGainReductionMeter::~LinearGainReductionMeter()
{
    stopTimer();
}

float LinearGainReductionMeter::getBarHeight (float gainReductionDb, float height)
{
    return clampedHeight (height, (height * gainReductionDb) / -dbRange);
}

float LinearGainReductionMeter::getPeakLineY (float peakDb, float height)
{
    return clampedLineY (height, (height * peakDb) / -dbRange);
}

void LinearGainReductionMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (barColour);
    g.fillRect (0.0f, 0.0f, w, getBarHeight (gainReduction, h));

    g.setColour (peakLineColour);
    g.fillRect (0.0f, getPeakLineY (peak, h), w, LinearGainMeter::peakLineHeight);
}

void LinearGainReductionMeter::timerCallback()
{
    if (gainReduction < peak)
    {
        peak = gainReduction;
        holdCounter = 0;
        return;
    }

    ++holdCounter;

    if (holdCounter >= resetTicks)
    {
        peak = 0.0f;
        holdCounter = 0;
    }
    else if (holdCounter >= holdTicks)
    {
        peak = peak * decayFactor;
    }
}

//==============================================================================
namespace
{
// The panel sits inside the component with a margin, the bars inside the panel.
constexpr int panelMarginX = 9;
constexpr int panelMarginY = 5;
constexpr int barsX = 15;
constexpr int readoutTop = 9;
constexpr int centreColumnX = 25;
constexpr int centreColumnInset = 32; // panel width less the column's width
constexpr int gainReductionBarX = 30;
constexpr int gainReductionBarInset = 10; // column width less the bar's width
constexpr int scaleLabelX = 24;
constexpr int scaleLabelHeight = 10;
constexpr int stripDivisor = 18;            // the readout strip is 1/18 of the panel's height
constexpr double readoutWidthDivisor = 2.7; // each side readout is 1/2.7 of the panel's width
constexpr double readoutFontDivisor = 1.7;  // readout text height against its box
constexpr int barWidthDivisor = 6;
} // namespace

const juce::Colour Meter::clipTextColour = juce::Colours::red.brighter (0.5f);

Meter::Meter()
{
    addAndMakeVisible (gainReductionBar);
    addAndMakeVisible (leftBar);
    addAndMakeVisible (rightBar);
}

Meter::~Meter() = default;

Meter::Layout Meter::getLayout (int width, int height)
{
    Layout layout;

    // Bars, in whole pixels.
    const auto innerW = juce::jmax (0, width - 20);
    const auto innerH = juce::jmax (0, height - 10);
    const auto strip = innerH / stripDivisor;
    const auto barsTop = strip + 10;
    const auto barsWidth = juce::jmax (0, width - 30);
    const auto barsHeight = juce::jmax (0, innerH - strip - 10);
    const auto barWidth = juce::jmin (innerW / barWidthDivisor, barsWidth);

    layout.leftBar = { barsX, barsTop, barWidth, barsHeight };
    layout.rightBar = { barsX + barsWidth - barWidth, barsTop, barWidth, barsHeight };

    // Panel, readouts and column, in float.
    const auto panelW = (float) juce::jmax (0, width - 2 * panelMarginX);
    const auto panelH = (float) juce::jmax (0, height - 2 * panelMarginY);
    layout.panel = { (float) panelMarginX, (float) panelMarginY, panelW, panelH };

    const auto stripF = juce::jmin (panelH, panelH / (float) stripDivisor);
    layout.stripHeight = stripF;
    layout.readoutHeight = juce::jmax (0.0f, stripF + (float) panelMarginY - (float) readoutTop);
    layout.readoutFontHeight = (float) (layout.readoutHeight / readoutFontDivisor);

    const auto sideWidth = (float) ((double) panelW / readoutWidthDivisor);
    const auto leftW = juce::jmin (panelW, sideWidth);
    const auto rightW = juce::jmin (panelW - leftW, sideWidth);
    const auto panelX = (float) panelMarginX;
    const auto readoutY = (float) readoutTop;

    layout.leftReadout = { panelX, readoutY, leftW, layout.readoutHeight };
    layout.rightReadout = { panelX + panelW - rightW, readoutY, rightW, layout.readoutHeight };
    layout.middleReadout = { panelX + leftW, readoutY, panelW - leftW - rightW, layout.readoutHeight };

    layout.centreColumn = { (float) centreColumnX, stripF + 10.0f,
                            juce::jmax (0.0f, panelW - (float) centreColumnInset),
                            juce::jmax (0.0f, panelH - stripF - 10.0f) };

    layout.gainReductionBar = { gainReductionBarX,
                                juce::roundToInt (layout.centreColumn.getY()),
                                juce::jmax (0, juce::roundToInt (layout.centreColumn.getWidth()) - gainReductionBarInset),
                                juce::jmax (0, juce::roundToInt (layout.centreColumn.getHeight())) };

    // Scale: -60 dB at the bottom of the inner area, 0 dB at the bottom of the readout strip.
    const auto top = stripF + 5.0f;
    const auto bottom = (panelH - stripF) + (stripF + 5.0f);
    const auto columnWidth = juce::jmax (0.0f, panelW - (float) centreColumnInset);

    for (size_t i = 0; i < scaleLevels.size(); ++i)
    {
        const auto y = (((float) scaleLevels[i] - LinearGainMeter::minimumDb) * (top - bottom)) / -LinearGainMeter::minimumDb + bottom;
        layout.scaleLabels[i] = { scaleLabelX, (int) y, (int) columnWidth, scaleLabelHeight };
    }

    return layout;
}

bool Meter::isClipping() const
{
    return leftBar.peak > 0.0f || rightBar.peak > 0.0f;
}

Meter::Shown Meter::getShown() const
{
    Shown now;
    now.values = { leftBar.level, leftBar.peak, rightBar.level, rightBar.peak, gainReductionBar.gainReduction, gainReductionBar.peak };
    now.readouts = { getReadoutText (leftBar.peak), getReadoutText (rightBar.peak),
                     showGainReduction ? getReadoutText (gainReductionBar.peak) : juce::String() };
    now.clipping = isClipping();
    return now;
}

void Meter::repaintWhatChanged()
{
    auto now = getShown();

    if (now.clipping != shown.clipping)
    {
        repaint(); // the tint of the whole centre column
    }
    else
    {
        // Most ticks move only the bars, which take far less than the panel; the readouts
        // change text less often. One area around the moved bars and one around the changed
        // readouts clip the redraw more cheaply than the panel or one area per part.
        const auto& [was, is] = std::tie (shown.values, now.values);
        juce::Rectangle<int> bars, readouts;

        if (is[0] != was[0] || is[1] != was[1])
            bars = bars.getUnion (leftBar.getBounds());

        if (is[2] != was[2] || is[3] != was[3])
            bars = bars.getUnion (rightBar.getBounds());

        if (showGainReduction && (is[4] != was[4] || is[5] != was[5]))
            bars = bars.getUnion (gainReductionBar.getBounds());

        const auto layout = getLayout (getWidth(), getHeight());
        const juce::Rectangle<float> readoutAreas[] { layout.leftReadout, layout.rightReadout, layout.middleReadout };

        for (size_t i = 0; i < now.readouts.size(); ++i)
            if (now.readouts[i] != shown.readouts[i])
                readouts = readouts.getUnion (readoutAreas[i].getSmallestIntegerContainer());

        for (const auto& area : { bars, readouts })
            if (! area.isEmpty())
                repaint (area);
    }

    shown = std::move (now);
}

void Meter::resized()
{
    const auto layout = getLayout (getWidth(), getHeight());
    leftBar.setBounds (layout.leftBar);
    rightBar.setBounds (layout.rightBar);
}

void Meter::paint (juce::Graphics& g)
{
    constexpr float cornerSize = 3.0f;
    constexpr float outlineThickness = 3.0f;
    constexpr float outlineBrightening = 0.3f;
    constexpr float gradientStartDarkening = 0.1f;
    constexpr float gradientEndBrightening = 0.1f;
    constexpr double clipStop = 0.8;
    constexpr double normalStop = 0.5;

    const auto layout = getLayout (getWidth(), getHeight());
    const auto& panel = layout.panel;

    // A redraw of the bars alone lies inside the panel's straight part, away from the outline
    // and the corners: there a plain fill draws the same pixels for far less work.
    const auto clipInside = [&g] (juce::Rectangle<float> area)
    { return area.contains (g.getClipBounds().toFloat()); };

    if (! clipInside (panel.reduced (outlineThickness / 2.0f + cornerSize + 1.0f)))
    {
        g.setColour (panelColour.brighter (outlineBrightening));
        g.drawRoundedRectangle (panel, cornerSize, outlineThickness);
    }

    g.setColour (panelColour);

    if (clipInside (panel.reduced (cornerSize + 1.0f)))
        g.fillRect (panel);
    else
        g.fillRoundedRectangle (panel, cornerSize);

    const auto clip = isClipping();
    const auto endColour = clip ? juce::Colours::indianred.brighter (gradientEndBrightening)
                                : panelColour.brighter (gradientEndBrightening);

    centreGradient = juce::ColourGradient (panelColour.darker (gradientStartDarkening), panel.getTopRight(),
                                           endColour, panel.getBottomLeft(), false);
    centreGradient.addColour (clip ? clipStop : normalStop, juce::Colours::black);

    drawTopLevels (g, layout.leftReadout, leftBar.peak);
    drawTopLevels (g, layout.rightReadout, rightBar.peak);

    g.setGradientFill (centreGradient);
    g.fillRect (layout.centreColumn);

    if (showGainReduction)
    {
        gainReductionBar.setBounds (layout.gainReductionBar);
        drawTopLevels (g, layout.middleReadout, gainReductionBar.peak);
    }
}

juce::String Meter::getReadoutText (float value)
{
    if (std::isnan (value))
        return {};

    if (value > LinearGainMeter::minimumDb && value <= 0.0f)
        return juce::String ((int) value); // truncated towards zero: -0.4 reads 0

    return value > 0.0f ? "Clip" : "inf";
}

void Meter::drawTopLevels (juce::Graphics& g, juce::Rectangle<float> rect, float value)
{
    const auto text = getReadoutText (value);

    if (text.isEmpty())
        return;

    if (value > 0.0f)
    {
        g.setFont (juce::Font (clipTextHeight));
        g.setColour (clipTextColour);
    }
    else
    {
        g.setFont (juce::Font ((float) (rect.getHeight() / readoutFontDivisor)));
        g.setColour (textColour);
    }

    g.drawText (text, rect, juce::Justification::centredTop, true);
}

void Meter::paintOverChildren (juce::Graphics& g)
{
    const auto layout = getLayout (getWidth(), getHeight());

    g.setFont (juce::Font (scaleFontHeight));
    g.setColour (textColour);

    for (size_t i = 0; i < scaleLevels.size(); ++i)
        g.drawText (juce::String (scaleLevels[i]), layout.scaleLabels[i], juce::Justification::centred, true);
}
} // namespace Gui
