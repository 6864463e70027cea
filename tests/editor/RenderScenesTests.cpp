/*
  The render tool's scenes: every part renders in each of its states and at edge sizes, and
  a PNG written by the tool reads back as the image it was given.
*/
#include "ImageChecks.h"
#include "Scenes.h"

#include <gtest/gtest.h>

using namespace ImageChecks;

// A scene needs at least two states that draw different pixels. Every image is compared with the
// first, which also matches itself, so a scene with a single state counts as all alike and fails.
TEST (RenderScenes, EveryStateOfEverySceneDrawsSomething)
{
    ASSERT_FALSE (Render::getScenes().empty());

    for (const auto& scene : Render::getScenes())
    {
        ASSERT_FALSE (scene.states.empty()) << scene.name;
        std::vector<juce::Image> images;

        for (const auto& state : scene.states)
        {
            // The transparent background goes in before the state is applied. Left opaque, the
            // background itself could count as painted pixels and hide a state that draws nothing.
            Render::SceneOptions options;
            options.background = juce::Colours::transparentBlack;
            state.apply (options);
            auto image = Render::renderScene (scene, options);

            EXPECT_EQ (image.getWidth(), scene.defaultWidth) << scene.name;
            EXPECT_EQ (image.getHeight(), scene.defaultHeight) << scene.name;
            EXPECT_GT (countPainted (image, image.getBounds()), 0) << scene.name << " " << state.name;
            images.push_back (std::move (image));
        }

        const auto allAlike = std::all_of (images.begin(), images.end(), [&] (const juce::Image& i)
                                           { return samePixels (i, images.front()); });
        EXPECT_FALSE (allAlike) << scene.name << ": its states should look different";
    }
}

TEST (RenderScenes, EdgeSizesDrawWithoutCrashing)
{
    const juce::Point<int> sizes[] { { 1, 1 }, { 20, 8 }, { 8, 20 }, { 30, 20 }, { 20, 332 }, { 700, 3 } };

    for (const auto& scene : Render::getScenes())
    {
        for (const auto& size : sizes)
        {
            for (const auto& state : scene.states)
            {
                Render::SceneOptions options;
                state.apply (options);
                // The size is set after the state, so a state that sets its own size cannot undo
                // the edge size under test.
                options.width = size.x;
                options.height = size.y;
                const auto image = Render::renderScene (scene, options);
                EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (size.x, size.y)) << scene.name;
            }
        }
    }
}

TEST (RenderScenes, ScenesAreFoundByName)
{
    // Addresses are compared, not contents, so getScenes() must hand out the same stored scenes on
    // each call, and two scenes sharing a name would fail here.
    for (const auto& scene : Render::getScenes())
        EXPECT_EQ (Render::findScene (scene.name), &scene);

    EXPECT_EQ (Render::findScene ("no-such-scene"), nullptr);
}

TEST (RenderScenes, ScaleMultipliesThePixels)
{
    Render::SceneOptions options;
    options.scale = 2.0f;
    // findScene gives nullptr for an unknown name and the result is dereferenced at once, so
    // renaming this scene means changing the name here too. At scale 2 the expected 66 pixels
    // stand for 33 unscaled ones.
    const auto image = Render::renderScene (*Render::findScene ("power"), options);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (66, 66));
}

TEST (RenderScenes, PngReadsBackAsWritten)
{
    const auto image = Render::renderScene (*Render::findScene ("knob-small"), {});
    // The temporary file is deleted when this object goes out of scope, also when an ASSERT leaves
    // the test early.
    const juce::TemporaryFile file (".png");

    ASSERT_TRUE (Render::writePng (image, file.getFile()));
    const auto loaded = juce::ImageFileFormat::loadFrom (file.getFile());
    ASSERT_TRUE (loaded.isValid());
    // The loader picks its own pixel format, so the image is brought to ARGB before the
    // comparison.
    EXPECT_TRUE (samePixels (loaded.convertedToFormat (juce::Image::ARGB), image));
}
