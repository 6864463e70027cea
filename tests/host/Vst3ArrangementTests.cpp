/*
  The built bundle driven through its raw VST3 processor interface with the calls Ardour makes
  for a mono track with strict I/O: stereo buses asked for stereo in and mono out, then fed two
  input and two output channels, the track on the first input and silence on the second.
*/
#include "PluginLoader.h"

// The SDK's interface classes have virtual functions but no virtual destructors, since their
// lifetime is counted through release(). The two warnings are silenced for these includes alone
// and come back before the test code.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vstspeaker.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 1024; // Ardour's block with its "None (Dummy)" backend
// 48 blocks of 1024 samples are 49152 samples, a little over one second at 48 kHz.
constexpr int numBlocks = 48;

// A failed load is only recorded here, because gtest's ASSERT macros need a void function. The
// result can therefore be null, and each caller has to assert on it before use.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin()
{
    auto loaded = PluginLoader::loadVst3 (juce::File (VARNHOLT_BUILT_BUNDLE), sampleRate, blockSize);
    EXPECT_NE (loaded.instance, nullptr) << loaded.error;
    // The instance is a member of a local, which a plain return would try to copy, so the move
    // must be written out.
    return std::move (loaded.instance);
}

/** The hosted instance's own VST3 component and its processor interface. */
struct RawVst3
{
    // The component pointer is borrowed from the hosted instance, while queryInterface hands out a
    // counted reference to the processor. The plugin must therefore outlive this object. If the
    // instance is no VST3, or the query fails, processor stays null and the tests stop at their
    // assertion.
    explicit RawVst3 (juce::AudioPluginInstance& plugin)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } visitor;

        plugin.getExtensions (visitor);
        component = visitor.component;

        if (component != nullptr)
            component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    }

    // In the tests this object is declared after the plugin, so it is destroyed first and gives
    // its reference back while the instance still exists.
    ~RawVst3()
    {
        if (processor != nullptr)
            processor->release();
    }

    // Describes exactly one bus in each direction. It needs a non-null processor, as does
    // arrangement().
    tresult setArrangement (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output) const
    {
        return processor->setBusArrangements (&input, 1, &output, 1);
    }

    Vst::SpeakerArrangement arrangement (Vst::BusDirection direction) const
    {
        // 0 is the SDK's empty arrangement, equal to neither mono nor stereo, so a call that
        // writes nothing cannot pass for an expected layout.
        Vst::SpeakerArrangement result = 0;
        processor->getBusArrangement (direction, 0, result);
        return result;
    }

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;

    // A copy would release the same processor reference a second time.
    JUCE_DECLARE_NON_COPYABLE (RawVst3)
};

// Takes the position from the start of the run, not of the block, so the phase runs on across
// block borders. The peak stays within 0.6.
float signalAt (int sample)
{
    const auto t = sample / sampleRate;
    return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 55.0 * t) + 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 2500.0 * t);
}

TEST (Vst3Arrangement, StereoInMonoOutIsRefusedAndTheBusesStayAsTheyWere)
{
    struct Case
    {
        const char* name;
        Vst::SpeakerArrangement before;
    };

    const Case cases[] { { "from stereo", Vst::SpeakerArr::kStereo }, { "from mono", Vst::SpeakerArr::kMono } };

    for (const auto& c : cases)
    {
        // A fresh instance for each case keeps the first case's arrangement out of the second.
        auto plugin = loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        const RawVst3 raw (*plugin);
        ASSERT_NE (raw.processor, nullptr);

        ASSERT_EQ (raw.setArrangement (c.before, c.before), kResultTrue) << c.name;
        EXPECT_EQ (raw.setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono), kResultFalse) << c.name;
        // Reading both directions back shows that the refused request was not half applied, for
        // instance to the output alone.
        EXPECT_EQ (raw.arrangement (Vst::kInput), c.before) << c.name;
        EXPECT_EQ (raw.arrangement (Vst::kOutput), c.before) << c.name;
    }
}

TEST (Vst3Arrangement, ArdoursMonoTrackGetsTheMonoProcessingOnItsFirstOutput)
{
    // What the mono layout makes of the track, through JUCE's VST3 host.
    auto reference = loadBuiltPlugin();
    ASSERT_NE (reference, nullptr);
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (reference->setBusesLayout (mono));
    reference->prepareToPlay (sampleRate, blockSize);

    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const RawVst3 raw (*plugin);
    ASSERT_NE (raw.processor, nullptr);

    // Ardour's calls, in its order.
    ASSERT_EQ (raw.component->activateBus (Vst::kAudio, Vst::kInput, 0, true), kResultTrue);
    ASSERT_EQ (raw.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultTrue);
    ASSERT_EQ (raw.setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo), kResultTrue);
    // The result is left unchecked: the refusal has its own test above, and here the stereo
    // arrangement from the line before stays in force.
    raw.setArrangement (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono);

    // The setup must reach the processor before setActive (true), while it is still inactive.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
    ASSERT_EQ (raw.processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (raw.component->setActive (true), kResultOk);
    raw.processor->setProcessing (true);

    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize), expected (1, blockSize);
    float* inputChannels[] { input.getWritePointer (0), input.getWritePointer (1) };
    float* outputChannels[] { output.getWritePointer (0), output.getWritePointer (1) };
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputChannels;
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputChannels;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;

    juce::MidiBuffer midi;
    double outputEnergy = 0.0, errorEnergy = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Clearing keeps the second input silent, as only channel 0 is filled below, and stops the
        // last block's output from counting as new output.
        input.clear();
        output.clear();

        for (int i = 0; i < blockSize; ++i)
        {
            input.setSample (0, i, signalAt (block * blockSize + i));
            // The reference works in place, so its buffer starts out as the input and holds the
            // expected output after processBlock.
            expected.setSample (0, i, input.getSample (0, i));
        }

        ASSERT_EQ (raw.processor->process (data), kResultOk);
        reference->processBlock (expected, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto error = (double) output.getSample (0, i) - expected.getSample (0, i);
            outputEnergy += (double) output.getSample (0, i) * output.getSample (0, i);
            errorEnergy += error * error;
        }
    }

    raw.processor->setProcessing (false);
    raw.component->setActive (false);

    // Silence on the first output was the fault; the mono processing is what it must carry.
    const auto seconds = numBlocks * blockSize / sampleRate;
    // The divisor is the sample count, 1.024 s * 48000 = 49152, which makes this an RMS level. It
    // also guarantees a non-zero divisor for the relative error below, whose limit of 1.0e-5 is
    // -100 dB.
    ASSERT_GT (std::sqrt (outputEnergy / (seconds * sampleRate)), 0.1);
    EXPECT_LT (std::sqrt (errorEnergy / outputEnergy), 1.0e-5);
}
} // namespace
