/*
  The slider look-and-feels: knob and linear slider (GeneralSliderLAF), glowing range bar
  (GlowingSliderLAF).
*/
#include "SliderLAF.h"

#include <cmath>

namespace
{
constexpr auto centredFlags = juce::Justification::centred; // knob texts and scale labels, centred both ways
constexpr float darkening = 0.5f;                           // state colour from the ring colour
// Gentler than the darkening of the ring: darker (0.3f) divides each colour channel by 1.3, darker
// (0.5f) by 1.5.
constexpr float thumbDarkening = 0.3f;

// Decides the axis in GeneralSliderLAF::drawLinearSlider. A style that is not listed,
// LinearBarVertical included, is drawn as vertical.
bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal
           || style == juce::Slider::LinearBar
           || style == juce::Slider::TwoValueHorizontal
           || style == juce::Slider::ThreeValueHorizontal;
}

// Maps the text of a release-sync value to its note name. The lookup is by exact text, so the keys
// have to match what the slider's getTextFromValue returns: "4" is found and becomes "1/4" (four
// sixteenths), while "4.0" would not be. The table is built on the first call and shared by later
// ones.
const juce::StringPairArray& noteNameTable()
{
    // The release-sync choices are multiples of a sixteenth note; the knob shows note values.
    static const auto table = []
    {
        juce::StringPairArray names;
        names.set ("0.5", "1/32");
        names.set ("1", "1/16");
        names.set ("2", "1/8");
        names.set ("4", "1/4");
        names.set ("8", "1/2");
        names.set ("16", "1");
        return names;
    }();
    return table;
}
} // namespace

//==============================================================================
const juce::Colour GeneralSliderLAF::rangeTextColour = juce::Colours::whitesmoke.withAlpha ((juce::uint8) 0x80);
const juce::Colour GeneralSliderLAF::scaleLabelColour = juce::Colours::whitesmoke.withAlpha ((juce::uint8) 0xb2);
// Black at about 10 % opacity, so the unfilled part of the ring only shades what lies behind it.
const juce::Colour GeneralSliderLAF::ringTrackColour = juce::Colours::black.withAlpha ((juce::uint8) 0x1a);
const juce::Colour GeneralSliderLAF::faceColour { 0xff1e1e1e };

// The one source of the enabled or disabled colour for the value ring, the dot and the linear
// value track, so these parts change together. When enabled, a ring channel of 255 comes out as
// 170 (255 / 1.5); the disabled colour is used unchanged.
juce::Colour GeneralSliderLAF::getStateColour (const juce::Slider& slider) const
{
    return slider.isEnabled() ? ringColour.darker (darkening) : disabledColour;
}

juce::Colour GeneralSliderLAF::getThumbColour (const juce::Slider& slider) const
{
    return slider.isEnabled() ? accentColour.darker (thumbDarkening) : disabledColour;
}

// Works out every shape of the knob from the rectangle and the value, without drawing, and
// drawRotarySlider paints the result. Everything scales with the radius, half the shorter side: a
// 100 x 80 area gives a radius of 40 about the centre (50, 40). The radius uses integer halves, so
// a side of 81 still counts as 40, while the centre keeps its half pixel.
GeneralSliderLAF::KnobGeometry GeneralSliderLAF::getKnobGeometry (int x, int y, int width, int height,
                                                                  float sliderPosProportional,
                                                                  float rotaryStartAngle, float rotaryEndAngle)
{
    // Each body circle is a fixed fraction of the one around it.
    constexpr float outerFraction = 0.6f;
    constexpr float litFraction = 0.95f;
    constexpr float innerFraction = 0.83f;
    constexpr float faceFraction = 0.92f;
    constexpr float ringRadiusFraction = 0.7f;
    constexpr float ringWidthProportion = 1.1f; // the second arc lies 10 % outside the first
    constexpr float dotDiameterFraction = 0.15f;
    constexpr float dotTopFraction = 0.3f;

    KnobGeometry k;
    k.radius = (float) juce::jmin (width / 2, height / 2);
    k.centre = { (float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height };
    // The proportion runs linearly between the two angles: 0 gives the start angle, 1 the end
    // angle and 0.5 the angle halfway.
    k.valueAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The order matters, as each radius is taken from the one before. With a radius of 40 they are
    // 24, 22.8, about 18.9 and about 17.4, so changing one fraction also moves the circles inside
    // it.
    k.bodyRadii[0] = outerFraction * k.radius;
    k.bodyRadii[1] = litFraction * k.bodyRadii[0];
    k.bodyRadii[2] = innerFraction * k.bodyRadii[1];
    k.bodyRadii[3] = faceFraction * k.bodyRadii[2];

    // With a radius of 40 the first arc lies at 28 and the second at 30.8 (1.1 x 28). The ring
    // therefore reaches slightly outside ringSquare and stays clear of the body, which ends at 24.
    const auto ringRadius = ringRadiusFraction * k.radius;
    k.ringSquare = { k.centre.x - ringRadius, k.centre.y - ringRadius, 2.0f * ringRadius, 2.0f * ringRadius };
    k.ringInnerProportion = ringWidthProportion;

    // The ellipse is laid out around the origin, pointing straight up, and not yet at its place on
    // the knob. With a radius of 40 it is 6 wide and its centre is (0, -9).
    const auto dotDiameter = dotDiameterFraction * k.radius;
    k.dotEllipse = { -0.5f * dotDiameter, -dotTopFraction * k.radius, dotDiameter, dotDiameter };
    // Rotation has to come before translation, or the dot would swing around the component's
    // origin instead of the knob's centre. The centre (0, -9) stays above the knob's centre at
    // angle 0 and moves to 9 pixels right of it at a quarter turn.
    k.dotCentre = k.dotEllipse.getCentre().transformedBy (juce::AffineTransform::rotation (k.valueAngle)
                                                              .translated (k.centre));
    return k;
}

// Places the minimum and maximum texts near the bottom left and right. In a 100 x 100 area at the
// origin the large texts start at y = 75 and the small ones at y = 80, in boxes 50 wide that begin
// at x = 0 and x = 50.
std::vector<SliderText> GeneralSliderLAF::getRangeTexts (juce::Slider& slider, int x, int y, int width, int height) const
{
    constexpr int boxHeight = 14;
    const auto fontHeight = largeTexts ? 12.0f : 11.0f;
    const auto raise = largeTexts ? 0.25 : 0.2; // share of the height the texts sit above the bottom

    const auto top = (int) (((double) y + height) - raise * height);
    const auto boxWidth = (int) juce::jmin (0.5 * width, 0.5 * height);

    std::vector<SliderText> texts;
    texts.push_back ({ juce::String (slider.getMinimum()) + " dB", { x, top, boxWidth, boxHeight }, fontHeight, rangeTextColour });
    texts.push_back ({ juce::String (slider.getMaximum()) + " dB", { (int) (x + 0.5 * width), top, boxWidth, boxHeight }, fontHeight, rangeTextColour });

    if (largeTexts)
    {
        // The 0 dB mark sits left of the knob, a quarter of the way down.
        constexpr double zeroLeft = 0.11;
        constexpr double zeroTop = 0.75;
        // The left edge can lie outside the given area: for x = 0 and a width of 100 it is -11,
        // and for a height of 100 the top is 25.
        texts.push_back ({ "0 dB", { (int) (x - zeroLeft * width), (int) (y + height - zeroTop * height), boxWidth, boxHeight }, fontHeight, rangeTextColour });
    }

    return texts;
}

// Spreads labels along the knob's arc. The text is the value the slider itself reports at each
// position, so on a skewed range a label shows what the knob would read there and not the step
// number.
std::vector<SliderText> GeneralSliderLAF::getScaleLabels (juce::Slider& slider, int x, int y, int width, int height,
                                                          float rotaryStartAngle, float rotaryEndAngle) const
{
    constexpr float labelInset = 6.0f;
    constexpr float labelFontHeight = 9.5f;
    constexpr float noteFontHeight = 8.0f;
    constexpr int boxWidth = 18, boxHeight = 20, autoBoxWidth = 25;
    // The offsets centre the 18 x 20 box on its anchor point. The wider "Auto" box starts 10 to
    // the left of the anchor and so reaches 15 to the right.
    constexpr int boxLeft = 9, autoBoxLeft = 10, boxAbove = 10;
    constexpr float autoValue = 5.0f; // the top of the make-up range means automatic

    std::vector<SliderText> labels;

    const auto centre = juce::Point<float> ((float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height);
    const auto radius = juce::jmin (0.5f * (float) width, 0.5f * (float) height) - labelInset;
    // The check that follows protects the loop: a maximum of 0 would be a divisor, and an infinite
    // one would never end it. Writing the test as "not greater than 0" also turns away a NaN, for
    // which every ordering comparison is false.
    const auto maximum = slider.proportionOfLengthToValue (1.0);

    // One label per whole step from 0 to the range end; a range ending at or below 0 has none.
    if (! (maximum > 0.0) || ! std::isfinite (maximum))
        return labels;

    auto fontHeight = labelFontHeight;

    // The + 1.0 includes the end of the range: a maximum of 5 gives i = 0 to 5, six labels, the
    // last at proportion 1.
    for (int i = 0; (double) i < maximum + 1.0; ++i)
    {
        const auto proportion = (double) i / maximum;
        const auto angle = rotaryStartAngle + (float) proportion * (rotaryEndAngle - rotaryStartAngle);
        // Angle 0 points up and angles grow clockwise, hence sine for x and minus cosine for y.
        // With a radius of 44, angle 0 gives a point 44 above the centre and a quarter turn one 44
        // to its right.
        const auto anchor = juce::Point<float> (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
        const auto value = (float) slider.proportionOfLengthToValue (proportion);
        auto text = slider.getTextFromValue (value);
        juce::Rectangle<int> box { (int) (anchor.x - (float) boxLeft), (int) (anchor.y - (float) boxAbove), boxWidth, boxHeight };

        // Note names come first, so on such a knob neither the "Auto" nor the "1k" replacement
        // applies.
        if (noteNames)
        {
            // Indexing a StringPairArray with an unknown key gives an empty string, so a value
            // without a note name keeps its own text.
            if (noteNameTable().containsKey (text))
                text = noteNameTable()[text];

            fontHeight = noteFontHeight;
        }
        else if (value == autoValue)
        {
            text = "Auto";
            box = { (int) (anchor.x - (float) autoBoxLeft), (int) (anchor.y - (float) boxAbove), autoBoxWidth, boxHeight };
        }
        else if (text == "1000")
        {
            // This matches the whole text, so a slider that adds a unit or decimals to 1000 keeps
            // its longer label.
            text = "1k";
        }

        labels.push_back ({ text, box, fontHeight, scaleLabelColour });
    }

    return labels;
}

// Builds the scale beside a vertical slider, from the lowest label upwards. With a height of 120,
// value 0 lands at y + 120, 15 at y + 60 and 30 at y.
std::vector<SliderText> GeneralSliderLAF::getLinearScaleLabels (juce::Slider& slider, int x, int y, int width, int height) const
{
    constexpr float linearFontHeight = 10.0f;
    constexpr float scaleTop = 30.0f; // the label positions assume a scale of 0 to 30
    constexpr float fineRangeLimit = 30.0f;

    const auto start = (float) slider.getMinimum();
    const auto range = (float) slider.getMaximum() - start;
    // A range of exactly 30 takes the second form, 30 / 5 + 1 = 7, and with the step of 5 it gets
    // the same seven labels as a shorter range: from 0 these are 0, 5 and so on to 30.
    const auto count = range < fineRangeLimit ? 7.0f : range / 5.0f + 1.0f;
    const auto step = range > fineRangeLimit ? 10.0f : 5.0f;
    const auto enabled = slider.isEnabled();
    const auto sliderValue = slider.getValue();

    std::vector<SliderText> labels;
    auto value = start;

    for (int k = 0; (float) k < count; ++k)
    {
        // Labels up to and including the current value light up: at 10, those for 0, 5 and 10 take
        // the ring colour and the rest the text colour.
        const auto colour = ! enabled ? disabledColour
                                      : (sliderValue >= (double) value ? ringColour : textColour);
        const auto top = (int) ((float) y + (float) height - (float) height * value / scaleTop);
        labels.push_back ({ juce::String (value), { x, top, width, 1 }, linearFontHeight, colour });
        value += step;
    }

    return labels;
}

// Paints from back to front: the four body circles from largest to smallest, then the ring, the
// dot and the texts. Each circle covers the middle of the one before, so another order would hide
// the inner ones. If both minMaxTexts and scaleLabels are set, only the range texts appear.
void GeneralSliderLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle,
                                         float rotaryEndAngle, juce::Slider& slider)
{
    constexpr float darkLightness = 0.1f;
    constexpr float lightLightness = 0.6f;

    const auto k = getKnobGeometry (x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);

    const auto circle = [&k] (float r)
    { return juce::Rectangle<float> (k.centre.x - r, k.centre.y - r, 2.0f * r, 2.0f * r); };

    g.setColour (juce::Colours::black);
    g.fillEllipse (circle (k.bodyRadii[0]));

    // Runs from dark grey at the bottom to light grey at the top. Only a narrow rim of it stays
    // visible, since the next circle covers the rest.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withLightness (darkLightness), (float) x, (float) (y + height),
                                             juce::Colours::black.withLightness (lightLightness), (float) x, (float) y, false));
    g.fillEllipse (circle (k.bodyRadii[1]));

    g.setColour (juce::Colours::black);
    g.fillEllipse (circle (k.bodyRadii[2]));

    g.setColour (faceColour);
    g.fillEllipse (circle (k.bodyRadii[3]));

    const auto stateColour = getStateColour (slider);

    if (valueRing)
    {
        juce::Path track;
        track.addPieSegment (k.ringSquare, rotaryStartAngle, rotaryEndAngle, k.ringInnerProportion);
        g.setColour (ringTrackColour);
        g.fillPath (track);

        // Starts at the same angle and uses the same square and proportion as the track, so it
        // covers the track exactly up to the value angle.
        juce::Path value;
        value.addPieSegment (k.ringSquare, rotaryStartAngle, k.valueAngle, k.ringInnerProportion);
        g.setColour (stateColour);
        g.fillPath (value);
    }

    juce::Path dot;
    dot.addEllipse (k.dotEllipse);
    // The same transform that gives dotCentre in getKnobGeometry; the two must stay equal for
    // dotCentre to match the painted dot.
    dot.applyTransform (juce::AffineTransform::rotation (k.valueAngle).translated (k.centre));
    g.setColour (stateColour);
    g.fillPath (dot);

    if (minMaxTexts)
    {
        for (const auto& text : getRangeTexts (slider, x, y, width, height))
        {
            g.setFont (juce::Font ("Tahoma", text.fontHeight, juce::Font::bold));
            g.setColour (text.colour);
            g.drawText (text.text, text.box, centredFlags, true);
        }
    }
    else if (scaleLabels)
    {
        for (const auto& label : getScaleLabels (slider, x, y, width, height, rotaryStartAngle, rotaryEndAngle))
        {
            g.setFont (juce::Font (label.fontHeight, juce::Font::bold));
            g.setColour (label.colour);
            g.drawText (label.text, label.box, centredFlags, true);
        }
    }
}

// Draws the track, the part up to the value, the thumb and, if linearScale is set, the scale.
// sliderPos is already a pixel coordinate along the slider's axis, so it is used without scaling.
// A LinearBar stops after the track and has neither thumb nor texts.
void GeneralSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float,
                                         const juce::Slider::SliderStyle, juce::Slider& slider)
{
    constexpr float maximumTrackWidth = 8.0f;
    constexpr float trackWidthShare = 0.25f;
    constexpr float thumbCorner = 2.0f;
    constexpr float thumbOutline = 1.0f;
    constexpr float linearFontHeight = 10.0f;

    const auto style = slider.getSliderStyle();
    const auto horizontal = isHorizontalStyle (style);
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    // A quarter of the size across the slider, at most 8: 24 pixels give 6, 40 give 8.
    const auto trackWidth = juce::jmin (maximumTrackWidth, trackWidthShare * (horizontal ? fh : fw));

    // The start is the minimum end: left for a horizontal slider, bottom for a vertical one, where
    // y falls as the value rises.
    const auto start = horizontal ? juce::Point<float> (fx, fy + 0.5f * fh) : juce::Point<float> (fx + 0.5f * fw, fy + fh);
    const auto end = horizontal ? juce::Point<float> (fx + fw, fy + 0.5f * fh) : juce::Point<float> (fx + 0.5f * fw, fy);
    const auto valuePoint = horizontal ? juce::Point<float> (sliderPos, fy + 0.5f * fh) : juce::Point<float> (fx + 0.5f * fw, sliderPos);

    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path background;
    background.startNewSubPath (start);
    background.lineTo (end);
    g.setColour (trackColour);
    g.strokePath (background, stroke);

    juce::Path valueTrack;
    valueTrack.startNewSubPath (start);
    valueTrack.lineTo (valuePoint);
    g.setColour (getStateColour (slider));
    g.strokePath (valueTrack, stroke);

    g.setFont (juce::Font (linearFontHeight, juce::Font::bold));

    if (style == juce::Slider::LinearBar)
        return;

    const auto thumbRadius = (float) getSliderThumbRadius (slider);
    // With a thumb radius of 8 this is a 16 x 16 square on a horizontal slider and a flat 16 x 8
    // one on a vertical slider.
    const auto thumb = horizontal ? juce::Rectangle<float> (2.0f * thumbRadius, 2.0f * thumbRadius).withCentre (valuePoint)
                                  : juce::Rectangle<float> (2.0f * thumbRadius, thumbRadius).withCentre (valuePoint);

    g.setColour (getThumbColour (slider));
    g.fillRoundedRectangle (thumb, thumbCorner);
    g.setColour (trackColour);
    g.drawRoundedRectangle (thumb, thumbCorner, thumbOutline);

    if (! linearScale)
        return;

    if (horizontal)
    {
        const juce::Rectangle<int> area (x, y, width, height);
        g.setColour (slider.isEnabled() ? textColour : disabledColour);
        g.drawText (juce::String (slider.getValue()) + "Hz", area, juce::Justification::centredTop, true);
        g.drawText (juce::String (slider.getMinimum()) + "Hz", area, juce::Justification::topLeft, true);
        g.drawText (juce::String (slider.getMaximum()) + "Hz", area, juce::Justification::topRight, true);
        return;
    }

    // The font set before the thumb is still in force. The labels' own fontHeight is not read
    // here, so a new height has to be set in both methods.
    for (const auto& label : getLinearScaleLabels (slider, x, y, width, height))
    {
        g.setColour (label.colour);
        g.drawText (label.text, label.box, scaleJustification, true);
    }
}

//==============================================================================
const juce::Colour GlowingSliderLAF::enabledBarColour { 0xffa0e7e5 };
const juce::Colour GlowingSliderLAF::outlineColour = juce::Colours::white.darker (0.5f);

// Turns the slider position into the track, bar and glow rectangles. An area of 200 x 60 at the
// origin gives a track from x = 5, 190 wide, and an inner part from x = 11, 178 wide. Position 115
// then gives 11 + (115 - 20 - 5) x 178 / 190, about 95.3, which becomes the bar's width.
GlowingSliderLAF::Geometry GlowingSliderLAF::getGeometry (juce::Rectangle<float> area, float sliderPos)
{
    constexpr float trackInsetX = 5.0f;
    constexpr float trackInsetY = 18.0f;
    constexpr float innerInset = 6.0f;
    constexpr float glowSpread = 3.0f;
    constexpr float valueOffset = 20.0f; // the bar trails the value position by this much
    constexpr float minimumBarWidth = 3.0f;

    Geometry geo;
    geo.track = area.reduced (trackInsetX, trackInsetY);
    geo.inner = geo.track.reduced (innerInset);
    geo.glowArea = geo.inner.expanded (glowSpread);

    // A track without width has nothing to map onto, so its bar keeps its minimum width.
    const auto trackWidth = geo.track.getWidth();
    geo.barEnd = trackWidth > 0.0f
                     ? geo.inner.getX() + (sliderPos - valueOffset - geo.track.getX()) * geo.inner.getWidth() / trackWidth
                     : 0.0f;

    // A position that is not finite ends up as 0 and so gives the shortest bar, keeping NaN out of
    // the rectangles below.
    if (! std::isfinite (geo.barEnd))
        geo.barEnd = 0.0f;

    // Low positions give small or negative results: in the 200 x 60 example position 5 gives about
    // -7.7, which becomes 3.
    const auto barWidth = geo.barEnd < minimumBarWidth ? minimumBarWidth : juce::jmin (geo.barEnd, geo.inner.getWidth());

    // The second limit matters when the inner part is narrower than the minimum of 3: the bar then
    // shrinks to fit it.
    geo.bar = geo.inner.withWidth (juce::jmin (barWidth, geo.inner.getWidth()));
    // The glow area starts 3 pixels left of the bar, so adding twice the spread lets the glow pass
    // the bar by 3 at both ends.
    geo.glow = geo.glowArea.withWidth (juce::jmin (barWidth + 2.0f * glowSpread, geo.glowArea.getWidth()));
    // Taken from the whole glow area and not from the glow's current width, so the gradient stays
    // still while the value moves.
    geo.gradientStart = geo.glowArea.getCentre();
    geo.gradientEnd = { geo.glowArea.getCentreX(), geo.glowArea.getY() };
    return geo;
}

void GlowingSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float, float,
                                         const juce::Slider::SliderStyle, juce::Slider& slider)
{
    constexpr float trackCorner = 5.0f;
    constexpr float barCorner = 3.0f;
    constexpr float outlineThickness = 1.0f;
    constexpr juce::uint8 glowCentreAlpha = 0x33;
    constexpr juce::uint8 glowEdgeAlpha = 0x4c;
    constexpr float glowEdgeLightness = 1.5f; // white, whatever the bar colour

    const auto geo = getGeometry ({ (float) x, (float) y, (float) width, (float) height }, sliderPos);

    g.setColour (trackColour);
    g.fillRoundedRectangle (geo.track, trackCorner);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (geo.track, trackCorner, outlineThickness);

    const auto enabled = slider.isEnabled();
    // Kept in a member that is set again at each draw, so it holds the colour of the slider drawn
    // last. It has to be set before the bar and the glow, which both use it.
    barColour = enabled ? enabledBarColour : disabledColour;

    g.setColour (barColour);
    g.fillRoundedRectangle (geo.bar, barCorner);

    g.setGradientFill (juce::ColourGradient (barColour.withAlpha (glowCentreAlpha), geo.gradientStart,
                                             barColour.withLightness (glowEdgeLightness).withAlpha (glowEdgeAlpha), geo.gradientEnd,
                                             false));
    g.fillRoundedRectangle (geo.glow, barCorner);

    // The bar is laid out horizontally whatever the style, but only these three styles get texts.
    // LinearBar has none, although isHorizontalStyle counts it as horizontal. No font is set here,
    // so the texts use the one the graphics context already has.
    const auto style = slider.getSliderStyle();

    if (style != juce::Slider::LinearHorizontal
        && style != juce::Slider::TwoValueHorizontal
        && style != juce::Slider::ThreeValueHorizontal)
        return;

    const juce::Rectangle<int> area (x, y, width, height);
    g.setColour (enabled ? textColour : disabledColour);
    g.drawText (juce::String (slider.getValue()) + "Hz", area, juce::Justification::centredTop, true);
    g.drawText (juce::String ((double) (float) slider.getMinimum()) + "Hz", area, juce::Justification::topLeft, true);
    g.drawText (juce::String ((double) (float) slider.getMaximum()) + "Hz", area, juce::Justification::topRight, true);
}
