/*
  Off-screen rendering of a component into an image, and PNG output.
*/
#include "Render.h"

namespace Render
{
juce::Image renderComponent (juce::Component& component, int width, int height,
                             juce::Colour background, float scale)
{
    component.setBounds (0, 0, juce::jmax (0, width), juce::jmax (0, height));

    // An image needs at least one pixel; a component without area paints nothing into it.
    const auto imageWidth = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const auto imageHeight = juce::jmax (1, juce::roundToInt ((float) height * scale));

    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
} // namespace Render
