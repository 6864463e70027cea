/*
  The toggle-button look-and-feels that draw a shape: slide switch, power and headphones symbols.
*/
#include "Buttons.h"

//==============================================================================
void SlidingCircleButtonLAF::setOffStateText (juce::String text)
{
    offStateText = std::move (text);
}

void SlidingCircleButtonLAF::setOnStateText (juce::String text)
{
    onStateText = std::move (text);
}

SlidingCircleButtonLAF::Geometry SlidingCircleButtonLAF::getGeometry (int width, int height, bool isOn)
{
    constexpr int knobInset = 8;        // the knob is this much smaller than the switch
    constexpr double knobTop = 0.2;     // share of the height above the knob
    constexpr double offKnobLeft = 0.4; // the off knob's left edge, this share from the right
    constexpr double onKnobLeft = 0.1;
    constexpr int offTextInset = 20; // the off text stays clear of the knob on the right
    constexpr int onTextLeft = 13;   // the on text starts right of the knob on the left

    const auto knobSize = (float) juce::jmin (juce::jmax (width - knobInset, 0), juce::jmax (height - knobInset, 0));
    const auto knobY = (float) (knobTop * height);
    const auto knobX = isOn ? (float) (onKnobLeft * width) : (float) (width - offKnobLeft * width);

    Geometry geo;
    geo.body = { 0.0f, 0.0f, (float) width, (float) height };
    geo.knob = { knobX, knobY, knobSize, knobSize };
    geo.text = isOn ? juce::Rectangle<float> ((float) onTextLeft, 0.0f, (float) juce::jmax (width - onTextLeft, 0), (float) height)
                    : juce::Rectangle<float> (0.0f, 0.0f, (float) juce::jmax (width - offTextInset, 0), (float) height);
    return geo;
}

juce::Colour SlidingCircleButtonLAF::getBodyColour (bool isEnabled) const
{
    constexpr float bodyDarkening = 0.5f;
    return (isEnabled ? trackColour : disabledColour).darker (bodyDarkening);
}

void SlidingCircleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    constexpr float bodyCorner = 10.0f;

    const auto enabled = button.isEnabled();
    const auto on = button.getToggleState();
    const auto geo = getGeometry (button.getWidth(), button.getHeight(), on);

    g.setColour (getBodyColour (enabled));
    g.fillRoundedRectangle (geo.body, bodyCorner);

    g.setColour (! enabled ? disabledColour : (on ? onColour : offColour));
    g.fillEllipse (geo.knob);

    g.setFont (textHeight);
    g.drawText (on ? onStateText : offStateText, geo.text, juce::Justification::centred, false);
}

//==============================================================================
PowerButtonLAF::Geometry PowerButtonLAF::getGeometry (int width, int height)
{
    constexpr int boundsInset = 4;
    constexpr int squareInset = 6; // the symbol is this much smaller than the bounds
    constexpr int glowSpread = 8;

    Geometry geo;
    geo.bounds = { boundsInset, boundsInset, juce::jmax (width - 2 * boundsInset, 0), juce::jmax (height - 2 * boundsInset, 0) };

    const auto side = juce::jmin (geo.bounds.getWidth(), geo.bounds.getHeight()) - squareInset;
    geo.square = { boundsInset + (geo.bounds.getWidth() - side) / 2, boundsInset + (geo.bounds.getHeight() - side) / 2, side, side };

    geo.centre = { (float) geo.square.getX() + 0.5f * (float) side, (float) geo.square.getY() + 0.5f * (float) side };
    geo.radius = (float) side / 2.0f;
    geo.stem = { geo.centre.x, (float) geo.square.getY(), geo.centre.x, geo.centre.y };

    // The glow's gradient starts at the centre in whole pixels, so half a pixel off for odd sizes.
    geo.glowBounds = geo.bounds.expanded (glowSpread);
    geo.gradientStart = { geo.glowBounds.getX() + geo.glowBounds.getWidth() / 2, geo.glowBounds.getY() + geo.glowBounds.getHeight() / 2 };
    geo.gradientEnd = { geo.gradientStart.x, geo.glowBounds.getY() };
    return geo;
}

juce::Path PowerButtonLAF::createSymbol (const Geometry& geo)
{
    // A circle open by 60 degrees around twelve o'clock.
    constexpr float arcStart = juce::MathConstants<float>::pi / 6.0f;
    constexpr float arcEnd = 11.0f * juce::MathConstants<float>::pi / 6.0f;

    juce::Path path;
    path.addCentredArc (geo.centre.x, geo.centre.y, geo.radius, geo.radius, 0.0f, arcStart, arcEnd, true);
    path.startNewSubPath (geo.stem.getStart());
    path.lineTo (geo.stem.getEnd());
    return path;
}

juce::Colour PowerButtonLAF::getSymbolColour (bool isEnabled, bool isOn) const
{
    return isEnabled && ! isOn ? activeColour : inactiveColour.withAlpha (inactiveAlpha);
}

void PowerButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    constexpr float symbolThickness = 2.0f;
    constexpr float glowThickness = 6.0f;
    constexpr juce::uint8 glowCentreAlpha = 0x1a;
    constexpr juce::uint8 glowEdgeAlpha = 0x0d;

    const auto enabled = button.isEnabled();
    const auto on = button.getToggleState();
    const auto geo = getGeometry (button.getWidth(), button.getHeight());
    const auto symbol = createSymbol (geo);

    g.setColour (getSymbolColour (enabled, on));
    g.strokePath (symbol, juce::PathStrokeType (symbolThickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    if (enabled && ! on)
    {
        g.setGradientFill (juce::ColourGradient (activeColour.withAlpha (glowCentreAlpha), geo.gradientStart.toFloat(),
                                                 activeColour.withLightness (1.0f).withAlpha (glowEdgeAlpha), geo.gradientEnd.toFloat(),
                                                 false));
        g.strokePath (symbol, juce::PathStrokeType (glowThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

//==============================================================================
SoloButtonLAF::Geometry SoloButtonLAF::getGeometry (int width, int height)
{
    constexpr int squareInset = 6;
    constexpr float cupSize = 4.0f;
    constexpr float cupDrop = 12.0f;      // from the top of the square to the cups
    constexpr float leftCupOffset = 1.0f; // the left cup pokes out left of the square
    constexpr double rightCupInset = 2.7; // the right cup's left edge, this far inside the square

    Geometry geo;
    const auto side = juce::jmin (width, height) - squareInset;
    geo.square = { (width - side) / 2, (height - side) / 2, side, side };
    geo.centre = { (float) geo.square.getX() + 0.5f * (float) side, (float) geo.square.getY() + 0.5f * (float) side };
    geo.radius = (float) side / 2.0f;

    const auto cupY = (float) geo.square.getY() + cupDrop;
    geo.leftCup = { (float) geo.square.getX() - leftCupOffset, cupY, cupSize, cupSize };
    geo.rightCup = { (float) (geo.square.getX() + side - rightCupInset), cupY, cupSize, cupSize };
    return geo;
}

juce::Path SoloButtonLAF::createSymbol (const Geometry& geo)
{
    // The band runs over the top with a 100 degree gap at six o'clock: 50 to 310 degrees
    // of an ellipse turned by half a turn.
    constexpr float bandRotation = juce::MathConstants<float>::pi;
    const auto bandStart = juce::degreesToRadians (50.0f);
    const auto bandEnd = juce::degreesToRadians (310.0f);
    constexpr float cupCorner = 2.0f;

    juce::Path path;
    path.addCentredArc (geo.centre.x, geo.centre.y, geo.radius, geo.radius, bandRotation, bandStart, bandEnd, true);
    path.addRoundedRectangle (geo.leftCup, cupCorner);
    path.addRoundedRectangle (geo.rightCup, cupCorner);
    return path;
}

juce::Colour SoloButtonLAF::getSymbolColour (bool isEnabled, bool isOn) const
{
    return isEnabled && isOn ? activeColour : inactiveColour.withAlpha (inactiveAlpha);
}

void SoloButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    constexpr float symbolThickness = 3.0f;

    const auto geo = getGeometry (button.getWidth(), button.getHeight());

    g.setColour (getSymbolColour (button.isEnabled(), button.getToggleState()));
    g.strokePath (createSymbol (geo), juce::PathStrokeType (symbolThickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
