/*
  The parameter tree as hosts and saved projects see it: IDs, names, types, ranges, defaults,
  version hints and order.
*/
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
enum class Kind
{
    floating,
    boolean,
    choice
};

struct ParameterCase
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, step, skew;
    float defaultValue;
};

constexpr float noRange = 0.0f;

// In host order; the version hint of each is its position, counted from 1.
const ParameterCase parameterTable[] = {
    { "masterInput", "Master Input", Kind::floating, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "bypass", "Bypass", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "makeup", "Makeup", Kind::boolean, noRange, noRange, noRange, noRange, 1.0f },
    { "solo", "Solo", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "sync", "Sync", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "manual", "Manual", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "compBypass", "Compressor Bypass", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "Attack", "Attack", Kind::boolean, noRange, noRange, noRange, noRange, 1.0f },
    { "Release", "Release", Kind::boolean, noRange, noRange, noRange, noRange, 1.0f },
    { "threshold", "Threshold", Kind::floating, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f },
    { "ratio", "Ratio", Kind::floating, 1.0f, 20.0f, 0.01f, 1.0f, 4.0f },
    { "lowPassComp", "LowPassComp", Kind::floating, 40.0f, 250.0f, 1.0f, 1.0f, 200.0f },
    { "lowEndMakeup", "LowEndMakeup", Kind::floating, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f },
    { "bpm", "Bpm", Kind::floating, 1.0f, 250.0f, 1.0f, 1.0f, 120.0f },
    { "distortionBypass", "DistortionBypass", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "drive", "Drive", Kind::floating, 0.0f, 100.0f, 0.01f, 1.0f, 0.0f },
    { "od", "OD", Kind::boolean, noRange, noRange, noRange, noRange, 1.0f },
    { "softClip", "SoftClip", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "saturation", "Saturation", Kind::boolean, noRange, noRange, noRange, noRange, 0.0f },
    { "releaseSync", "ReleaseSync", Kind::choice, 0.0f, 5.0f, 1.0f, 1.0f, 2.0f },
    { "masterOutput", "Master Output", Kind::floating, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "showOutput", "Show Output", Kind::boolean, noRange, noRange, noRange, noRange, 1.0f },
};

TEST (Parameters, TreeMatchesTheTableInOrder)
{
    KestruneAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));
    EXPECT_EQ (processor.apvts.state.getType().toString(), "parameters");

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = parameterTable[index];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), index + 1);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), expected.defaultValue);

        const auto& range = parameter->getNormalisableRange();

        switch (expected.kind)
        {
            case Kind::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                EXPECT_FLOAT_EQ (range.start, expected.start);
                EXPECT_FLOAT_EQ (range.end, expected.end);
                EXPECT_FLOAT_EQ (range.interval, expected.step);
                EXPECT_FLOAT_EQ (range.skew, expected.skew);
                EXPECT_FALSE (range.symmetricSkew);
                break;
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
            case Kind::choice:
                EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameter), nullptr);
                EXPECT_FLOAT_EQ (range.start, expected.start);
                EXPECT_FLOAT_EQ (range.end, expected.end);
                EXPECT_FLOAT_EQ (range.interval, expected.step);
                break;
        }
    }
}

TEST (Parameters, ReleaseSyncItemsAreSixteenthNoteCounts)
{
    KestruneAudioProcessor processor;
    auto* releaseSync = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("releaseSync"));
    ASSERT_NE (releaseSync, nullptr);

    EXPECT_EQ (releaseSync->choices, juce::StringArray ({ "0.5", "1", "2", "4", "8", "16" }));
    EXPECT_EQ (releaseSync->getCurrentChoiceName(), "2");
}

TEST (Parameters, BooleansCountAsOnFromOneHalf)
{
    KestruneAudioProcessor processor;
    auto* solo = dynamic_cast<juce::AudioParameterBool*> (processor.apvts.getParameter ("solo"));
    ASSERT_NE (solo, nullptr);

    solo->setValueNotifyingHost (0.49f);
    EXPECT_FALSE (solo->get());
    solo->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (solo->get());
}

TEST (Parameters, NoParameterIsTheHostBypass)
{
    KestruneAudioProcessor processor;
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}
} // namespace
