/*
  The text-only toggle-button look-and-feel.
*/
#include "Labels.h"

// Draws a toggle button as a text label. drawToggleButton takes its rectangles from getGeometry
// and a single colour from getTextColour, so text, box and underline dim or grey out together.
// Both helpers depend on their arguments and the colour members alone, and the show flags add the
// box or the underline on top of the text.
OnlyTextButtonLAF::Geometry OnlyTextButtonLAF::getGeometry (int width, int height)
{
    constexpr float autoTextLift = 5.0f;   // the placeholder sits this much higher than a text
    constexpr float underlineShare = 7.0f; // the underline leaves 1/7 of the width free at each end

    Geometry geo;
    geo.textArea = { 1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0) };
    geo.autoTextArea = geo.textArea.withHeight (juce::jmax (geo.textArea.getHeight() - autoTextLift, 0.0f));

    const auto w = geo.textArea.getWidth();
    const auto bottom = 1.0f + geo.textArea.getHeight();
    // For a button 72 wide and 20 high, w is 70 and bottom is 19, so the line runs from x 11 to x
    // 61.
    geo.underline = { 1.0f + w / underlineShare, bottom, 1.0f + w - w / underlineShare, bottom };
    return geo;
}

juce::Colour OnlyTextButtonLAF::getTextColour (bool isEnabled, bool isOn) const
{
    constexpr float offDarkening = 0.6f;

    if (! isEnabled)
        return disabledColour;

    return isOn ? textColour : textColour.darker (offDarkening);
}

void OnlyTextButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The shared font member is set up again on each paint, so changes made to it from outside
    // don't last.
    font.setTypefaceName ("Tahoma");
    font.setTypefaceStyle ("Bold");
    font.setHeight (fontHeight);
    g.setFont (font);

    const auto geo = getGeometry (button.getWidth(), button.getHeight());
    g.setColour (getTextColour (button.isEnabled(), button.getToggleState()));

    const auto text = button.getButtonText();

    if (text.isEmpty())
        g.drawText ("Auto", geo.autoTextArea, juce::Justification::centred, true);
    else
        g.drawText (text, geo.textArea, juce::Justification::centred, true);

    if (showBox)
        g.drawRoundedRectangle (geo.textArea, boxCorner, lineThickness);

    if (showUnderline)
        g.drawLine (geo.underline, lineThickness);
}
