/*
  The editor: construction and bindings, layout, the painted background, the meter timer,
  the switch logic and the label shortcuts.
*/
#include "PluginEditor.h"

#include "Palette.h"
#include "ParameterIDs.h"

#include <BinaryData.h>

namespace
{
// The colours and control texts, shared with the render tool.
using namespace Palette;

constexpr juce::uint8 glowAlpha = 0x0d;

constexpr int tempoFieldMaxLength = 3;   // 1 to 250 bpm
constexpr int dragSensitivity = 800;     // pixels for the full range
constexpr float levelSkipSteps = 512.0f; // smoother steps skipped per tick
constexpr float silentDb = -100.0f;

constexpr float detentHalfWidthDb = 1.0f; // a gain knob gesture ending strictly inside +-1 dB lands on 0 dB

constexpr float smallFontHeight = 13.0f;
constexpr float modeFontHeight = 14.0f;
constexpr float sectionFontHeight = 18.0f;
constexpr float sectionKerning = 0.2f;
constexpr float rangeTitleFontHeight = 20.0f;

constexpr float lineThickness = 2.0f;
constexpr float glowThickness = 6.0f;
constexpr float cornerRadius = 3.0f;
constexpr float bracketCornerRadius = 5.0f;

juce::Font tahomaBold() { return { "Tahoma", smallFontHeight, juce::Font::bold }; }

/** The peak of one channel in dB, -100 for silence or a buffer marked cleared. */
float peakDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    // The channel test comes first because getMagnitude must not be asked for a channel the buffer
    // lacks. A mono or empty buffer therefore reads as silence on its missing channels, which lets
    // timerCallback ask for channel 1 without checking.
    if (channel >= buffer.getNumChannels() || buffer.hasBeenCleared() || buffer.getNumSamples() == 0)
        return silentDb;

    // Full scale, a magnitude of 1.0, gives 0 dB, 0.5 gives about -6 dB, and 0 gives the -100
    // floor instead of minus infinity.
    return juce::Decibels::gainToDecibels (buffer.getMagnitude (channel, 0, buffer.getNumSamples()), silentDb);
}

/** The loudest channel of a buffer in dB, -100 when it holds none. */
float loudestDb (const juce::AudioBuffer<float>& buffer)
{
    // Starting from the floor gives a buffer without channels a defined level, and no channel can
    // pull the result below it.
    auto loudest = silentDb;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        loudest = juce::jmax (loudest, peakDb (buffer, channel));

    return loudest;
}

std::unique_ptr<juce::Drawable> drawableFrom (const char* data, int size)
{
    // The clamp keeps a negative size from turning into a huge unsigned one. The result is null
    // when the data can't be read as an image, so each use of the two drawables tests for null
    // first.
    return juce::Drawable::createFromImageData (data, (size_t) juce::jmax (0, size));
}
} // namespace

//==============================================================================
KestruneAudioProcessorEditor::KestruneAudioProcessorEditor (KestruneAudioProcessor& p)
    : AudioProcessorEditor (&p)
    , sliders { &thresholdSlider, &processingRangeSlider, &driveSlider, &lowEndMakeupSlider,
                &releaseSyncSlider, &masterOutputSlider, &masterInputSlider }
    , buttons { &bypassButton, &autoGainButton, &distortionBypassButton, &soloButton, &odButton,
                &attackButton, &releaseButton, &syncButton, &bpmButton, &compBypassButton, &showOutputButton }
    , inputLabel ("Input")
    , outputLabel ("Output")
    , labels { &dynamicsLabel, &processingRangeLabel, &harmonicsLabel, &makeupLabel, &attackLabel,
               &releaseLabel, &inputLabel, &outputLabel, &syncReleaseLabel, &overdriveLabel, &softClippingLabel }
    , audioProcessor (p)
    , bpmTextEditor ({}, 0)
    , logoDrawable (drawableFrom (BinaryData::qelLogoSVG_svg, BinaryData::qelLogoSVG_svgSize))
    , titleDrawable (drawableFrom (BinaryData::Varnholt_nameSVG_svg, BinaryData::Varnholt_nameSVG_svgSize))
{
    // The constructor works in a fixed order: snapshots and meters, labels, looks, attachments,
    // then the switch logic, the colours and the size. The snapshots take the processor's output
    // channel count, and timerCallback later chooses between mono and stereo metering by the
    // channel count of inputBuffer.
    const auto channels = juce::jmax (0, p.getTotalNumOutputChannels());
    const auto blockSize = juce::jmax (0, p.getBlockSize());

    for (auto* buffer : { &inputBuffer, &outputBuffer })
    {
        // setSize leaves new memory unset. The clear that follows zeroes it and also marks the
        // buffer as cleared, so peakDb reports -100 until a block has been written into it.
        buffer->setSize (channels, blockSize);
        buffer->clear();
    }

    // Ticks are delivered through the message loop, so none can arrive while this constructor is
    // still running on the message thread, although the children are set up further down.
    startTimer (timerIntervalMs);

    if (logoDrawable != nullptr)
    {
        // Adding a drawable as a child doesn't hand over ownership; the member pointer keeps it.
        // replaceColour changes only exact matches, so the logo has to be drawn in pure black, and
        // the title below in pure white, to take the drawing colour.
        addAndMakeVisible (*logoDrawable);
        logoDrawable->replaceColour (juce::Colours::black, drawingColour);
    }

    if (titleDrawable != nullptr)
    {
        addAndMakeVisible (*titleDrawable);
        titleDrawable->replaceColour (juce::Colours::white, drawingColour);
    }

    // The tempo field: text from outside, so at most three digits get in.
    addAndMakeVisible (bpmTextEditor);
    bpmTextEditor.setInputRestrictions (tempoFieldMaxLength, "0123456789");
    bpmTextEditor.setCaretVisible (false);
    bpmTextEditor.setColour (juce::TextEditor::outlineColourId, fieldColour);
    bpmTextEditor.setColour (juce::TextEditor::textColourId, labelTextColour);
    bpmTextEditor.setColour (juce::TextEditor::backgroundColourId, fieldColour);
    // The false argument keeps this first fill from being announced as a text change.
    bpmTextEditor.setText (juce::String ((double) p.compressor.bpmParam->get(), 0), false);

    addAndMakeVisible (outputMeter);
    outputMeter.leftBar.showPeak = true;
    outputMeter.rightBar.showPeak = true;
    // Gain reduction is switched on for the output meter alone, and timerCallback feeds only that
    // meter's reduction bar.
    outputMeter.showGainReduction = true;
    addAndMakeVisible (inputMeter);
    inputMeter.leftBar.showPeak = true;
    inputMeter.rightBar.showPeak = true;

    // This loop gives each label the common font and colour, and the loops further down overwrite
    // some of them. It has to stay ahead of those, or the section, mode and range title fonts
    // would be lost.
    for (auto* label : labels)
    {
        label->setColour (juce::Label::textColourId, labelTextColour);
        addAndMakeVisible (label);
        label->setFont (tahomaBold());
    }

    dynamicsLabel.setText ("DYNAMICS", juce::dontSendNotification);
    harmonicsLabel.setText ("HARMONICS", juce::dontSendNotification);
    processingRangeLabel.setText ("Processing Range", juce::dontSendNotification);
    makeupLabel.setText ("Makeup", juce::dontSendNotification);
    inputLabel.setText ("Input", juce::dontSendNotification);
    outputLabel.setText ("Output", juce::dontSendNotification);
    attackLabel.setText ("Attack", juce::dontSendNotification);
    releaseLabel.setText ("Release", juce::dontSendNotification);
    syncReleaseLabel.setText ("Sync Release", juce::dontSendNotification);
    overdriveLabel.setText ("Overdrive", juce::dontSendNotification);
    softClippingLabel.setText ("Soft Clipping", juce::dontSendNotification);

    // The editor takes presses on these labels as listener of each label itself, never as
    // listener of its own nested children: that would deliver every press twice.
    overdriveLabel.addMouseListener (this, true);
    softClippingLabel.addMouseListener (this, true);
    syncReleaseLabel.addMouseListener (this, false);

    for (auto* label : { &syncReleaseLabel, &overdriveLabel, &softClippingLabel })
        label->setFont (juce::Font (modeFontHeight, juce::Font::bold));

    // The dim colour lasts because setGUIColour, which runs later, leaves these two labels out of
    // its list.
    for (auto* label : { &attackLabel, &releaseLabel })
    {
        label->setFont (juce::Font (smallFontHeight, juce::Font::plain));
        label->setColour (juce::Label::textColourId, dimLabelTextColour);
    }

    for (auto* label : { &dynamicsLabel, &harmonicsLabel })
        label->setFont (juce::Font (sectionFontHeight, juce::Font::plain).withExtraKerningFactor (sectionKerning));

    processingRangeLabel.setFont (juce::Font (rangeTitleFontHeight, juce::Font::plain));

    // All sliders start with the large knob look, and five of them are given another one below.
    // Only the threshold and drive sliders keep it. A slider stores just a pointer to its look,
    // which is why the destructor has to take it away again.
    for (auto* slider : sliders)
    {
        addAndMakeVisible (slider);
        slider->setLookAndFeel (&largeKnobLAF);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setMouseDragSensitivity (dragSensitivity);
        slider->setNumDecimalPlacesToDisplay (0);
    }

    largeKnobLAF.valueRing = true;
    largeKnobLAF.linearScale = true;
    largeKnobLAF.minMaxTexts = false;
    largeKnobLAF.scaleLabels = false;

    // Six of the seven sliders are rotary; the processing range is the one linear slider and gets
    // its style separately.
    for (auto* knob : std::initializer_list<juce::Slider*> { &thresholdSlider, &driveSlider, &masterInputSlider,
                                                             &masterOutputSlider, &lowEndMakeupSlider, &releaseSyncSlider })
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    processingRangeSlider.setSliderStyle (juce::Slider::LinearHorizontal);

    for (auto* knob : { &masterInputSlider, &masterOutputSlider, &lowEndMakeupSlider })
        knob->setLookAndFeel (&smallKnobLAF);

    // The small knobs write out their minimum and maximum, which the large ones leave off. These
    // flags belong to the look, so they hold for all three sliders that share it.
    smallKnobLAF.valueRing = true;
    smallKnobLAF.minMaxTexts = true;
    smallKnobLAF.scaleLabels = false;
    processingRangeSlider.setLookAndFeel (&glowingSliderLAF);
    releaseSyncSlider.setLookAndFeel (&noteKnobLAF);
    noteKnobLAF.valueRing = false;
    noteKnobLAF.minMaxTexts = false;
    noteKnobLAF.scaleLabels = true;
    noteKnobLAF.noteNames = true;

    // Creating an attachment gives its slider the parameter's range and current value, so none of
    // that is set by hand here. Parameter and control names differ in places: the processing range
    // slider drives "lowPassComp", and further down the auto gain button drives "makeup".
    auto& tree = p.apvts;
    masterInputAttachment = std::make_unique<SliderAttachment> (tree, ParameterIDs::masterInput, masterInputSlider);
    thresholdAttachment = std::make_unique<SliderAttachment> (tree, ParameterIDs::threshold, thresholdSlider);
    lowPassCompAttachment = std::make_unique<SliderAttachment> (tree, ParameterIDs::lowPassComp, processingRangeSlider);
    lowEndMakeupAttachment = std::make_unique<SliderAttachment> (tree, ParameterIDs::lowEndMakeup, lowEndMakeupSlider);
    driveAttachment = std::make_unique<SliderAttachment> (tree, ParameterIDs::drive, driveSlider);
    releaseSyncAttachment = std::make_unique<SliderAttachment> (tree, ParameterIDs::releaseSync, releaseSyncSlider);
    masterOutputAttachment = std::make_unique<SliderAttachment> (tree, ParameterIDs::masterOutput, masterOutputSlider);

    // The editor listens before the attachments do, so on a click each attachment writes its
    // parameter first (later listeners are called first) and the switch logic sees the new value.
    for (auto* button : buttons)
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // Box and underline are settings of the look, not of the button, so buttons that differ in
    // them can't share one look object.
    boxedTextLAF.showBox = true;
    bpmTextLAF.showBox = true;
    underlinedTextLAF.showUnderline = true;

    autoGainButton.setLookAndFeel (&boxedTextLAF);
    syncButton.setLookAndFeel (&boxedTextLAF);
    showOutputButton.setLookAndFeel (&underlinedTextLAF);
    bpmButton.setLookAndFeel (&bpmTextLAF);
    soloButton.setLookAndFeel (&soloButtonLAF);

    for (auto* power : { &bypassButton, &distortionBypassButton, &compBypassButton })
        power->setLookAndFeel (&powerButtonLAF);

    // Each slide switch needs a look of its own, because the two state texts and the knob colours
    // are stored in the look. With a shared one, the shaper switch would show the same words as
    // the attack and release switches.
    odButton.setLookAndFeel (&odSwitchLAF);
    releaseButton.setLookAndFeel (&releaseSwitchLAF);
    attackButton.setLookAndFeel (&attackSwitchLAF);

    odSwitchLAF.setOffStateText (Text::softClip);
    odSwitchLAF.setOnStateText (Text::overdrive);
    releaseSwitchLAF.setOffStateText (Text::slow);
    releaseSwitchLAF.setOnStateText (Text::fast);
    attackSwitchLAF.setOffStateText (Text::slow);
    attackSwitchLAF.setOnStateText (Text::fast);

    // This text is provisional: showMasterKnob replaces it with "Show Out" or "Show In" before the
    // first frame is painted.
    showOutputButton.setButtonText ("Input");
    autoGainButton.setButtonText (Text::autoGain);
    // The solo look, like the slide switch looks used by the next two buttons, never draws the
    // button text. These names therefore don't appear on the controls; a switch shows its look's
    // state text instead.
    soloButton.setButtonText (Text::solo);
    attackButton.setButtonText (Text::attackButton);
    releaseButton.setButtonText (p.compressor.releaseParam->get() ? "Fast Release" : "Slow Release");
    syncButton.setButtonText ("Sync");
    bpmButton.setButtonText ("Bpm");

    // Attaching a button whose parameter is on toggles it, and that click message already reaches
    // buttonClicked. updateParameters can thus run several times before the last attachment
    // exists, which works because it uses only the controls and the compressor's make-up
    // parameter.
    bypassAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::bypass, bypassButton);
    compBypassAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::compBypass, compBypassButton);
    makeupAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::makeup, autoGainButton);
    distortionBypassAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::distortionBypass, distortionBypassButton);
    soloAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::solo, soloButton);
    syncAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::sync, syncButton);
    manualAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::manual, bpmButton);
    attackAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::attack, attackButton);
    releaseAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::release, releaseButton);
    odAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::od, odButton);
    showOutputAttachment = std::make_unique<ButtonAttachment> (tree, ParameterIDs::showOutput, showOutputButton);

    // By now each button mirrors its parameter, so this call settles which controls are enabled,
    // whatever the calls during attaching left behind.
    updateParameters();
    // Several colours in the looks have no default of their own and stay transparent until this
    // call sets them.
    setGUIColour();

    // setSize calls resized at once, so it comes after the children have been added and the
    // drawables loaded. It also gives the labels and switches the bounds that paint later reads.
    setSize (editorWidth, editorHeight);

    // The first paint shows all of this; the timer redraws from here on what changes.
    shownControls = getControlStates();
}

KestruneAudioProcessorEditor::~KestruneAudioProcessorEditor()
{
    // No tick may touch the controls while they are being taken apart, so the timer stops first.
    stopTimer();

    // The look-and-feels are members declared after the controls, so they go first.
    for (auto* button : buttons)
        button->setLookAndFeel (nullptr);

    for (auto* slider : sliders)
        slider->setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
/** The layout quantities that resized and paint share, from the editor's size. */
struct Grid
{
    // W and H are declared first and set here. The quantities after them are initialised in
    // declaration order, each from ones above it, so a member must not be moved ahead of one it
    // uses.
    explicit Grid (juce::Rectangle<int> bounds)
        : W (bounds.getWidth())
        , H (bounds.getHeight())
    {
    }

    const int W, H;
    const int s = W / 10;                            // side column width
    const int t = H / 11;                            // top strip height
    const int b = H / 13;                            // bottom strip height
    // Taking the remainder instead of a fraction of H makes the two strips and the middle add up
    // to H exactly. At a height of 650, t is 59, b is 50 and M is 541.
    const int M = H - b - t;                         // middle area height
    const int f = (int) (0.17 * H);                  // foot of each side column
    const int hb = H / 6;                            // header band height
    const int C = W - 2 * s;                         // centre area width
    const int lh = C / 2;                            // left body half width
    // The right half takes the odd pixel: a C of 801 gives 400 on the left and 401 here, so the
    // halves meet without a gap.
    const int rh = C - lh;                           // right body half width
    const int yb = t + hb;                           // top of the body
    const int B = M - hb;                            // body height
    // At a height of 650, hb is 108, B is 541 - 108 = 433 and kb is 325.
    const int kb = B - H / 6;                        // body height less a further header band
    const int u = lh / 6;                            // small control width
    const int v = lh / 12;                           // small control height
    const int p = juce::jmin (hb, (int) (hb / 2.5)); // range title height
};
} // namespace

void KestruneAudioProcessorEditor::resized()
{
    // The offsets and sizes below are the window's fixed design in editor pixels: each child
    // sits at a set distance from the grid lines or from a child placed before it.
    const Grid grid (getLocalBounds());
    // The names bind to Grid's members by position, not by name. A member added, removed or moved
    // in Grid has to be matched here and in paint; two swapped int members would still compile and
    // would quietly shift the layout.
    const auto& [W, H, s, t, b, M, f, hb, C, lh, rh, yb, B, kb, u, v, p] = grid;
    juce::ignoreUnused (b, B);

    // Both meters stop f pixels above the bottom strip, and that foot of the side column holds the
    // master and make-up knobs.
    inputMeter.setBounds (0, t, s, M - f);
    outputMeter.setBounds (W - s, t, s, M - f);
    masterInputSlider.setBounds (2, t + M - f + 6, juce::jmax (0, s - 4), juce::jmax (0, f - 4));
    // The two master knobs lie exactly on top of each other; showMasterKnob keeps just one of them
    // visible.
    masterOutputSlider.setBounds (masterInputSlider.getBounds());
    lowEndMakeupSlider.setBounds (W - s + 2, t + M - f + 6, juce::jmax (0, s - 4), juce::jmax (0, f - 4));

    const auto makeup = lowEndMakeupSlider.getBounds();
    makeupLabel.setBounds (makeup.getX() + 8, makeup.getY() - 7, 50, 25);
    autoGainButton.setBounds (makeup.getX() + 5, makeup.getBottom() + 5, s - 10, v);

    const auto master = masterInputSlider.getBounds();
    showOutputButton.setBounds ((int) (master.getX() + 2.5), master.getBottom() + 5, s - 5, v);
    inputLabel.setBounds (15, t + M - f - 31, s, f);
    outputLabel.setBounds (11, t + M - f - 31, s, f);

    processingRangeLabel.setBounds (s + 205, t + 5, C, p);
    // The slider leaves 120 pixels free on each side of the centre area and takes the header
    // height that the title above it doesn't use. The clamps here and below keep a very small
    // window from producing negative sizes.
    processingRangeSlider.setBounds (s + 120, t + p + 5, juce::jmax (0, C - 240), juce::jmax (0, hb - p));
    soloButton.setBounds (s + 22, t + p - 19, 25, 25);

    thresholdSlider.setBounds (s + 50, yb + 25, juce::jmax (0, lh - 100), juce::jmax (0, kb - 100));
    const auto threshold = thresholdSlider.getBounds();
    dynamicsLabel.setBounds (s + 7, threshold.getY() - 19, 120, 25);

    const auto switchWidth = (int) (1.2 * u); // the slide switches are a fifth wider than a small control
    // The attack switch starts u to the right of the left body's edge, and the release switch ends
    // u before its other edge, to within a pixel of rounding. With s 100, lh 400 and u 66, attack
    // covers 166 to 245 and release 354 to 433.
    attackButton.setBounds (s + u, yb + kb / 2 + 50, switchWidth, v);
    const auto attack = attackButton.getBounds();
    releaseButton.setBounds ((int) (s + lh - 1.2 * u - u), attack.getY(), switchWidth, v);
    const auto release = releaseButton.getBounds();
    compBypassButton.setBounds (s + 20, yb + 30, 30, 30);
    attackLabel.setBounds (attack.getX() - 35, attack.getY() - 35, 50, 25);
    releaseLabel.setBounds (release.getRight() - 15, attackLabel.getY(), 50, 25);

    // The tempo field is placed from this knob, and Sync and Bpm from the field, so moving the
    // knob moves the whole tempo group.
    releaseSyncSlider.setBounds (s + 35, yb + kb - 17, 90, 80);
    const auto releaseSync = releaseSyncSlider.getBounds();
    bpmTextEditor.setBounds (releaseSync.getX() + 95, releaseSync.getY() + 25, u, v);
    const auto field = bpmTextEditor.getBounds();
    // Sync above and Bpm below the tempo field, each overlapping it by a quarter of its height.
    syncButton.setBounds (field.getX() + 60, (int) (field.getY() - 0.75 * field.getHeight()), u, v);
    bpmButton.setBounds (syncButton.getX(), (int) (field.getBottom() - 0.25 * field.getHeight()), u, v);
    // Half of the width of 92 is 46, so the label is centred under the threshold knob. paint draws
    // the divider lines outward from this label's bounds.
    syncReleaseLabel.setBounds (threshold.getX() + threshold.getWidth() / 2 - 46, releaseSync.getY() - 32, 92, 25);

    driveSlider.setBounds (s + lh + 50, yb + 25, juce::jmax (0, rh - 100), juce::jmax (0, kb - 100));
    const auto drive = driveSlider.getBounds();
    harmonicsLabel.setBounds (drive.getRight() - 76, dynamicsLabel.getY(), 120, 25);
    distortionBypassButton.setBounds (W - s - 50, compBypassButton.getY(), compBypassButton.getWidth(), compBypassButton.getHeight());
    // As u is about twice v, stepping back by v from the middle of the right body centres the
    // switch there.
    odButton.setBounds (s + lh - v + rh / 2, attack.getY(), u, v);
    overdriveLabel.setBounds (s + lh + 20, drive.getY() + 220, 93, 25);
    softClippingLabel.setBounds (W - s - 103, overdriveLabel.getY(), 93, 25);
    bypassButton.setBounds (W - 50, 10, 33, 33);

    // A drawable is placed by a transform that fits it into the target rectangle with its
    // proportions kept. The logo sits at the left edge of its area, while the title is centred
    // across the window.
    if (logoDrawable != nullptr)
        logoDrawable->setTransformToFit ({ 15.0f, 15.0f, (float) juce::jmax (0, W / 7 - 30), (float) juce::jmax (0, H / 10 - 30) },
                                         juce::RectanglePlacement (juce::RectanglePlacement::xLeft));

    if (titleDrawable != nullptr)
        titleDrawable->setTransformToFit ({ 14.0f, 14.0f, (float) juce::jmax (0, W - 28), (float) juce::jmax (0, t - 28) },
                                          juce::RectanglePlacement (juce::RectanglePlacement::centred));
}

void KestruneAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Deliberately here as well as in the timer: a frame drawn before the first tick (the
    // render tool's, a host's first paint) shows the master knob that "showOutput" asks for.
    showMasterKnob();

    // As in resized, the offsets below are the fixed design's distances in editor pixels.
    const Grid grid (getLocalBounds());
    const auto& [W, H, s, t, b, M, f, hb, C, lh, rh, yb, B, kb, u, v, p] = grid;
    juce::ignoreUnused (f, kb, u, v, p);

    // The panels and the rounded columns don't cover everything, so this fill is what shows
    // through in the gaps and corners.
    g.fillAll (backgroundColour);

    g.setColour (stripColour);
    g.fillRect (0, 0, W, t);
    g.fillRect (0, H - b, W, b);

    g.setColour (columnColour);

    for (const auto column : { juce::Rectangle<float> (0.0f, (float) t, (float) s, (float) M),
                               juce::Rectangle<float> ((float) (W - s), (float) t, (float) s, (float) M) })
    {
        // A meter's redraw lies inside a column's straight part: there a plain fill draws the
        // same pixels for far less work.
        if (column.reduced (cornerRadius + 1.0f).contains (g.getClipBounds().toFloat()))
            g.fillRect (column);
        else
            g.fillRoundedRectangle (column, cornerRadius);
    }

    // Everything below lies between the side columns: a redraw of a meter panel alone skips it.
    if (! g.clipRegionIntersects ({ s, t, C, M }))
        return;

    // The gradient runs between two points of the editor, independent of the filled region. The
    // fill is inset by 2 pixels left and right and by 1 above and below, so the background shows
    // as a 4 pixel gap between the body halves and a 2 pixel gap under the header.
    const auto panel = [&g] (juce::Colour c0, juce::Point<int> p1, juce::Colour c1, juce::Point<int> p2, juce::Rectangle<int> region)
    {
        g.setGradientFill (juce::ColourGradient (c0, p1.toFloat(), c1, p2.toFloat(), false));
        const auto filled = juce::Rectangle<int> (region.getX() + 2, region.getY() + 1,
                                                  juce::jmax (0, region.getWidth() - 4), juce::jmax (0, region.getHeight() - 2));
        g.fillRoundedRectangle (filled.toFloat(), cornerRadius);
    };

    panel (headerTopColour, { s, t }, headerBottomColour, { W - s, yb }, { s, t, C, hb });
    panel (bodyTopColour, { s, yb }, bodyBottomColour, { s + lh, H - b }, { s, yb, lh, B });
    panel (bodyTopColour, { s + lh, yb }, bodyBottomColour, { W - s, H - b }, { s + lh, yb, rh, B });

    // This colour stays in force for the curves, divider lines and brackets that follow. It has to
    // be set after the panels, because each panel leaves its gradient as the current fill.
    g.setColour (backgroundColour);
    const juce::PathStrokeType thinStroke (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    const auto curve = [&] (juce::Point<float> start, juce::Point<float> control, juce::Point<float> end)
    {
        juce::Path path;
        path.startNewSubPath (start);
        path.quadraticTo (control, end);
        g.strokePath (path, thinStroke);
    };

    // Both curves bend towards the same point at the top centre. Each starts 50 pixels to one side
    // of the centre line and ends near the opposite upper corner, so they cross.
    const juce::Point<float> curveControl ((float) (s + lh), (float) t);
    curve ({ (float) (s + lh - 50), (float) yb }, curveControl, { (float) (W - s - 20), (float) (t + 5) });
    curve ({ (float) (s + lh + 50), (float) yb }, curveControl, { (float) (s + 20), (float) (t + 5) });

    const auto syncLabel = syncReleaseLabel.getBounds();
    // The label is 25 pixels high, so 13 puts the line at its middle. The two pieces stop 7 pixels
    // short of the label to leave its text free.
    const auto lineY = (float) (syncLabel.getY() + 13);
    g.drawLine ((float) (s + 20), lineY, (float) (syncLabel.getX() - 7), lineY, lineThickness);
    g.drawLine ((float) (syncLabel.getRight() + 7), lineY, (float) (s + lh - 20), lineY, lineThickness);

    const auto bracket = [&] (juce::Point<int> start, juce::Point<int> corner, juce::Point<int> end)
    {
        juce::Path path;
        path.startNewSubPath (start.toFloat());
        path.lineTo (corner.toFloat());
        path.lineTo (end.toFloat());
        g.strokePath (path.createPathWithRoundedCorners (bracketCornerRadius), thinStroke);
    };

    const auto attackL = attackLabel.getBounds();
    const auto attackB = attackButton.getBounds();
    // A fifth of the 50 pixel label is 10, so the bracket drops from 10 pixels inside the label's
    // left edge, which is 25 pixels left of the switch. The release bracket counts from the right
    // edge and comes out as the mirror image.
    const auto attackX = attackL.getX() + attackL.getWidth() / 5;
    const auto attackY = attackB.getY() + attackB.getHeight() / 2;
    bracket ({ attackX, attackL.getBottom() }, { attackX, attackY }, { attackB.getX() - 5, attackY });

    const auto releaseL = releaseLabel.getBounds();
    const auto releaseB = releaseButton.getBounds();
    const auto releaseX = releaseL.getRight() - releaseL.getWidth() / 5;
    const auto releaseY = releaseB.getY() + releaseB.getHeight() / 2;
    bracket ({ releaseX, releaseL.getBottom() }, { releaseX, releaseY }, { releaseB.getRight() + 5, releaseY });

    const auto od = odButton.getBounds();
    juce::Path overdriveLine, softClipLine;
    overdriveLine.startNewSubPath ((float) (od.getX() - 10), (float) (od.getBottom() - 5));
    overdriveLine.lineTo ((float) (s + lh + 65), (float) (overdriveLabel.getY() - 4));
    softClipLine.startNewSubPath ((float) (od.getRight() + 10), (float) (od.getBottom() - 5));
    softClipLine.lineTo ((float) (W - s - 65), (float) (softClippingLabel.getY() - 4));

    // The toggle is on for overdrive and off for soft clipping, the same meaning that mouseDown
    // uses for the two labels.
    const auto& lit = odButton.getToggleState() ? overdriveLine : softClipLine;
    const auto& unlit = odButton.getToggleState() ? softClipLine : overdriveLine;
    const auto roundStroke = [] (float thickness)
    { return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    // The unlit line goes first so that the lit line and its glow lie on top where they come
    // close. The glow follows the lit path again, three times as wide and at about 5 percent
    // opacity (0x0d of 255).
    g.setColour (backgroundColour);
    g.strokePath (unlit, roundStroke (lineThickness));
    g.setColour (selectorLitColour);
    g.strokePath (lit, roundStroke (lineThickness));
    g.setColour (accentColour.withLightness (1.5f).withAlpha (glowAlpha));
    g.strokePath (lit, roundStroke (glowThickness));
}

void KestruneAudioProcessorEditor::showMasterKnob()
{
    // The button names what a click would bring up, not what is showing: while the toggle is on,
    // the input knob is visible and the text is "Show Out". paint can call this each time because
    // setting an unchanged text or visibility does nothing and so asks for no further redraw.
    const auto showInput = showOutputButton.getToggleState();
    showOutputButton.setButtonText (showInput ? Text::showOut : Text::showIn);
    masterInputSlider.setVisible (showInput);
    inputLabel.setVisible (showInput);
    outputLabel.setVisible (! showInput);
    masterOutputSlider.setVisible (! showInput);
}

void KestruneAudioProcessorEditor::DetentKnob::stoppedDragging()
{
    // Called before the slider's listeners hear of the gesture's end, so the attachment
    // writes 0 dB inside the gesture, before it ends it.
    const auto value = getValue();

    // A gesture ending at 0.4 or -0.9 lands on 0, while one ending at exactly 1.0 stays. The last
    // test skips a knob already at zero, and the synchronous notice makes the attachment write the
    // value before this method returns.
    if (value > -detentHalfWidthDb && value < detentHalfWidthDb && value != 0.0)
        setValue (0.0, juce::sendNotificationSync);
}

void KestruneAudioProcessorEditor::setGUIColour()
{
    attackSwitchLAF.onColour = accentColour;
    attackSwitchLAF.offColour = switchOffColour;
    releaseSwitchLAF.onColour = accentColour;
    releaseSwitchLAF.offColour = switchOffColour;
    // Both positions share one colour, so only the knob's side and the text tell the two shapers
    // apart.
    odSwitchLAF.onColour = accentColour;
    odSwitchLAF.offColour = accentColour;
    powerButtonLAF.activeColour = powerActiveColour;
    soloButtonLAF.activeColour = soloActiveColour;

    for (auto* meter : { &outputMeter, &inputMeter })
    {
        meter->leftBar.barColour = accentColour;
        meter->rightBar.barColour = accentColour;
        meter->panelColour = meterPanelColour;
        meter->leftBar.backgroundColour = meterPanelColour;
        meter->rightBar.backgroundColour = meterPanelColour;
    }

    // The list leaves out attackLabel and releaseLabel, which keep the dim colour from the
    // constructor.
    for (auto* label : { &dynamicsLabel, &processingRangeLabel, &harmonicsLabel, &makeupLabel, &inputLabel, &outputLabel })
        label->setColour (juce::Label::textColourId, labelTextColour);

    repaint();
}

//==============================================================================
void KestruneAudioProcessorEditor::timerCallback()
{
    auto& plugin = audioProcessor;

    {
        // Keeps prepareToPlay's reset of the FIFO slots out of the pulls.
        const juce::ScopedLock lock (plugin.meterLock);

        // Pulling until nothing is left keeps the meters from falling behind when several blocks
        // arrive between ticks. Each pull reuses the same snapshot, so the level comes from the
        // latest block pulled and earlier ones are passed over.
        while (plugin.inputFifo.pull (inputBuffer))
        {
        }

        while (plugin.outputFifo.pull (outputBuffer))
        {
        }
    }

    // The snapshots are the editor's own, so the levels are measured outside the lock.
    float inputLeft, inputRight, outputLeft, outputRight;

    // With one input channel, both input bars show the same level and both output bars show the
    // loudest output channel. Any other count takes channels 0 and 1, and peakDb answers -100 for
    // a channel that isn't there.
    if (inputBuffer.getNumChannels() == 1)
    {
        inputLeft = inputRight = peakDb (inputBuffer, 0);
        outputLeft = outputRight = loudestDb (outputBuffer);
    }
    else
    {
        inputLeft = peakDb (inputBuffer, 0);
        inputRight = peakDb (inputBuffer, 1);
        outputLeft = peakDb (outputBuffer, 0);
        outputRight = peakDb (outputBuffer, 1);
    }

    {
        // Keeps prepareToPlay's reset of the smoothers out of their steps.
        const juce::ScopedLock lock (plugin.meterLock);

        // The four smoothers receive their new levels before they are read. getNextValue moves a
        // smoother on, so each is read just once per tick; another read for a second display would
        // change its speed.
        plugin.processLevelValue (plugin.inputLevelLeft, inputLeft, levelSkipSteps);
        plugin.processLevelValue (plugin.inputLevelRight, inputRight, levelSkipSteps);
        plugin.processLevelValue (plugin.outputLevelLeft, outputLeft, levelSkipSteps);
        plugin.processLevelValue (plugin.outputLevelRight, outputRight, levelSkipSteps);

        inputMeter.leftBar.level = plugin.inputLevelLeft.getNextValue();
        inputMeter.rightBar.level = plugin.inputLevelRight.getNextValue();
        outputMeter.leftBar.level = plugin.outputLevelLeft.getNextValue();
        outputMeter.rightBar.level = plugin.outputLevelRight.getNextValue();
    }

    auto& compressor = plugin.compressor;
    // This value is atomic, so it is read without the meter lock.
    auto gainReduction = compressor.gainReductionComputer.maxGainReduction.load();

    // While the plugin or its compressor is bypassed, the bar shows no reduction, whatever figure
    // the atomic still holds.
    if (compressor.bypassParam->get() || compressor.compBypassParam->get())
        gainReduction = 0.0f;

    outputMeter.gainReductionBar.gainReduction = gainReduction;

    compressor.updateBpmField (bpmTextEditor);

    // This comes last so that the comparison and the redraw see the levels and the reduction set
    // in this tick.
    repaintWhatChanged();
}

KestruneAudioProcessorEditor::ControlStates KestruneAudioProcessorEditor::getControlStates() const
{
    ControlStates states;

    // Values are stored by position in the two control lists, so ControlStates needs a slot for
    // each slider and each button. A control added to a list without a matching slot would be
    // written past the end.
    for (int i = 0; i < sliders.size(); ++i)
        states.values[(size_t) i] = sliders.getUnchecked (i)->getValue();

    for (int i = 0; i < buttons.size(); ++i)
        states.toggles[(size_t) i] = buttons.getUnchecked (i)->getToggleState();

    return states;
}

void KestruneAudioProcessorEditor::repaintWhatChanged()
{
    // The controls redraw themselves when they change, but the background shows the chosen
    // shaper and the master knob shown, so any change of a control redraws everything.
    const auto controls = getControlStates();

    // The comparison is exact, so even the smallest move of a slider counts. It also catches
    // changes that didn't come from the mouse, such as automation arriving through an attachment.
    if (! (controls == shownControls))
    {
        // Storing the new state first means that one change causes one full redraw, and the next
        // tick finds nothing new.
        shownControls = controls;
        showMasterKnob();
        repaint();
    }

    // The bars change their peaks on their own timers and never ask for a redraw, so this
    // shows those changes too, a tick late at most. The tempo field redraws itself.
    inputMeter.repaintWhatChanged();
    outputMeter.repaintWhatChanged();
}

void KestruneAudioProcessorEditor::buttonClicked (juce::Button*)
{
    // Whichever button was clicked, the whole enabled state is worked out afresh, so the result
    // never depends on the order of earlier clicks.
    updateParameters();
}

void KestruneAudioProcessorEditor::updateParameters()
{
    if (bypassButton.getToggleState())
    {
        // Locks everything except the bypass button. The return below is needed because the rest
        // of the method would enable the controls again.
        setGUIState (true);
        overdriveLabel.removeMouseListener (this);
        softClippingLabel.removeMouseListener (this);
        syncReleaseLabel.addMouseListener (this, true);
        return;
    }

    // Everything is enabled first and then narrowed down by the rules below. Called any later,
    // this would undo them; left out, controls locked by an earlier bypass would stay locked.
    setGUIState (false);

    // compBypassButton is not in this list: it has to stay clickable, or the compressor could not
    // be switched back on from here.
    const std::initializer_list<juce::Component*> compressorControls {
        &attackButton, &releaseButton, &syncButton, &bpmButton, &bpmTextEditor, &releaseSyncSlider, &thresholdSlider
    };

    if (compBypassButton.getToggleState())
    {
        for (auto* control : compressorControls)
            control->setEnabled (false);

        syncReleaseLabel.removeMouseListener (this);

        // The bypassed compressor makes no automatic make-up, so the switch shows off; it takes
        // no clicks then, since a click would change "makeup" behind that display.
        autoGainButton.setToggleState (false, juce::dontSendNotification);
        autoGainButton.setEnabled (false);
    }
    else
    {
        for (auto* control : compressorControls)
            control->setEnabled (true);

        syncReleaseLabel.addMouseListener (this, true);

        // Sync takes precedence when both toggles are on. With sync on, the note knob works while
        // Bpm, the release switch and the tempo field are off. With only Bpm on, the note knob and
        // the tempo field work, and Sync and the release switch are off. With neither, the release
        // switch works, and the note knob and tempo field are off.
        const auto sync = syncButton.getToggleState();
        const auto manual = ! sync && bpmButton.getToggleState();
        const auto neither = ! sync && ! manual;

        syncButton.setEnabled (! manual);
        bpmButton.setEnabled (! sync);
        releaseButton.setEnabled (neither);
        releaseSyncSlider.setEnabled (! neither);
        bpmTextEditor.setEnabled (manual);

        // Brings back the display that the bypassed branch turned off without touching the
        // parameter. It relies on the attachment having written the parameter before the editor
        // hears of a click; in the other order, this line would undo a click on the button itself.
        autoGainButton.setToggleState (audioProcessor.compressor.makeupParam->get(), juce::dontSendNotification);
    }

    // The manual make-up knob works only while auto gain shows off. This must follow both
    // branches, since each may set that toggle: with the compressor bypassed the toggle is off, so
    // the knob stays usable.
    lowEndMakeupSlider.setEnabled (! autoGainButton.getToggleState());

    const auto shaperBypassed = distortionBypassButton.getToggleState();
    odButton.setEnabled (! shaperBypassed);
    driveSlider.setEnabled (! shaperBypassed);

    if (shaperBypassed)
    {
        // Disabling odButton isn't enough, because mouseDown sets its toggle from code, which
        // works on a disabled button too. The labels therefore stop reporting presses while the
        // shaper is bypassed.
        overdriveLabel.removeMouseListener (this);
        softClippingLabel.removeMouseListener (this);
    }
    else
    {
        // Adding a listener that is already registered changes nothing, so repeated calls don't
        // make a press arrive twice.
        overdriveLabel.addMouseListener (this, true);
        softClippingLabel.addMouseListener (this, true);
    }
}

void KestruneAudioProcessorEditor::setGUIState (bool locked)
{
    for (auto* slider : sliders)
        slider->setEnabled (! locked);

    // The bypass button is left out, as it is the control that ends the locked state.
    for (auto* button : buttons)
        if (button != &bypassButton)
            button->setEnabled (! locked);

    // The tempo field is neither a slider nor a button, so the two loops miss it.
    bpmTextEditor.setEnabled (! locked);
}

void KestruneAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // eventComponent tells which label was pressed; presses on the editor itself also arrive here
    // and match no branch. Setting the toggle with a notification acts like a click, so the
    // attachment writes the parameter and updateParameters runs. Pressing the label of the shaper
    // already chosen changes no state and sends nothing.
    if (event.eventComponent == &softClippingLabel)
        odButton.setToggleState (false, juce::sendNotification);
    else if (event.eventComponent == &overdriveLabel)
        odButton.setToggleState (true, juce::sendNotification);
    else if (event.eventComponent == &syncReleaseLabel)
        syncButton.setToggleState (! syncButton.getToggleState(), juce::sendNotification);
}
