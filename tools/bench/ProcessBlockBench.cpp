/*
  varnholt-bench: what processBlock costs on one core, fed with the bass-heavy test signal as a
  host would feed it. Each case prints the nanoseconds per sample frame and the real-time factor
  (seconds of audio per second of CPU).

  Each case runs the plug-in's own path and its exact scalar reference side by side and prints
  both (ns_per_frame and realtime_x; scalar_ns_per_frame, scalar_realtime_x), their ratio
  (speedup) and, as its label, the instruction set the vector passes ran on. --target=AVX2 (or
  VARNHOLT_TARGET=AVX2) times that instruction set instead of the best one the CPU has.

  Case names: processBlock/<settings>/<signal>/<channels>/<rate>/<block size>. The stereo grid
  (three rates, four block sizes) runs for every settings variant; mono and silence after signal
  run at 48 kHz, blocks of 64 and 512.
*/
#include "BassClip.h"
#include "InstructionSetChoice.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

namespace
{
constexpr double sourceSeconds = 8 * BassClip::beatSeconds; // two bars; the signal loops after them
constexpr double primeSeconds = 1.0;                        // the compressor and the smoothers settle before timing starts
constexpr double warmUpSeconds = 0.2;                       // caches and branch predictors, on the signal that is timed
constexpr double hostTempoBpm = 128.0;

struct Setting
{
    const char* parameterId;
    float value; // in the parameter's own units
};

struct SettingsVariant
{
    const char* name;
    std::vector<Setting> settings;
};

// "Engaged" has every stage working: gains off unity, the compressor reducing by up to about
// 22 dB on this signal (threshold -36 dB), the shaper at drive 60 and the release synced to the
// host's tempo.
const std::vector<SettingsVariant> settingsVariants {
    { "default", {} },
    { "engaged-overdrive",
      { { ParameterIDs::masterInput, 3.0f }, { ParameterIDs::threshold, 60.0f }, { ParameterIDs::drive, 60.0f }, { ParameterIDs::od, 1.0f }, { ParameterIDs::sync, 1.0f }, { ParameterIDs::masterOutput, -3.0f } } },
    { "engaged-softclip",
      { { ParameterIDs::masterInput, 3.0f }, { ParameterIDs::threshold, 60.0f }, { ParameterIDs::drive, 60.0f }, { ParameterIDs::od, 0.0f }, { ParameterIDs::sync, 1.0f }, { ParameterIDs::masterOutput, -3.0f } } },
};

enum class Signal
{
    bass,
    silenceAfterBass // primed with the signal, then timed on digital silence
};

struct Case
{
    const SettingsVariant* variant;
    Signal signal;
    int numChannels;
    double sampleRate;
    int blockSize;
};

/** CPU time of this thread, as the library's own CPU column measures it. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** A host's transport: playing, at a fixed tempo. */
class BenchPlayHead final : public juce::AudioPlayHead
{
public:
    explicit BenchPlayHead (double rate)
        : sampleRate (rate)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setTimeInSamples (timeInSamples);
        position.setTimeInSeconds ((double) timeInSamples / sampleRate);
        position.setBpm (hostTempoBpm);
        position.setIsPlaying (true);
        return position;
    }

    void advance (int numSamples) { timeInSamples += numSamples; }

private:
    double sampleRate;
    juce::int64 timeInSamples = 0;
};

const juce::AudioBuffer<float>& sourceSignal (double sampleRate, int numChannels)
{
    // Made once per rate and channel count; the benchmark library calls each case several times.
    static std::map<std::pair<double, int>, juce::AudioBuffer<float>> cache;
    auto& signal = cache[{ sampleRate, numChannels }];

    if (signal.getNumSamples() == 0)
        signal = BassClip::make (sampleRate, numChannels, sourceSeconds);

    return signal;
}

/** Feeds the source block by block, looping, into a buffer that is not flagged as cleared,
    as a host's is. */
class Feeder
{
public:
    Feeder (const juce::AudioBuffer<float>& signal, int blockSize)
        : source (signal)
        , buffer (signal.getNumChannels(), blockSize)
    {
    }

    juce::AudioBuffer<float>& next (bool silent)
    {
        const auto blockSize = buffer.getNumSamples();

        if (position + blockSize > source.getNumSamples())
            position = 0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            if (silent)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), blockSize);
            else
                juce::FloatVectorOperations::copy (buffer.getWritePointer (channel), source.getReadPointer (channel, position),
                                                   blockSize);
        }

        position += blockSize;
        return buffer;
    }

private:
    const juce::AudioBuffer<float>& source;
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

/** One processor with its own transport and feed, on the fast or the scalar path. */
struct Instance
{
    Instance (const Case& benchCase, bool scalarReference)
        : playHead (benchCase.sampleRate)
        , feeder (sourceSignal (benchCase.sampleRate, benchCase.numChannels), benchCase.blockSize)
        , blockSize (benchCase.blockSize)
    {
        const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (benchCase.numChannels);
        processor.setBusesLayout ({ { channelSet }, { channelSet } });
        processor.setScalarReference (scalarReference);
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (benchCase.sampleRate, benchCase.blockSize);
        processor.prepareToPlay (benchCase.sampleRate, benchCase.blockSize);
    }

    bool apply (const std::vector<Setting>& settings)
    {
        for (const auto& setting : settings)
        {
            auto* parameter = processor.apvts.getParameter (setting.parameterId);

            if (parameter == nullptr)
                return false;

            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
        }

        return true;
    }

    void process (bool silent)
    {
        auto& block = feeder.next (silent);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        playHead.advance (blockSize);
    }

    KestruneAudioProcessor processor;
    BenchPlayHead playHead;
    Feeder feeder;
    juce::MidiBuffer midi;
    int blockSize;
};

void runCase (benchmark::State& state, const Case& benchCase)
{
    // The plug-in's own path and its exact scalar reference, timed in alternating stretches of
    // about 4096 frames, so a busy machine slows both alike and their ratio holds.
    Instance fast (benchCase, false);
    Instance scalar (benchCase, true);

    if (! fast.apply (benchCase.variant->settings) || ! scalar.apply (benchCase.variant->settings))
    {
        state.SkipWithError ("unknown parameter");
        return;
    }

    const auto silent = benchCase.signal == Signal::silenceAfterBass;

    for (auto* instance : { &fast, &scalar })
    {
        for (int done = 0; done < (int) (primeSeconds * benchCase.sampleRate); done += benchCase.blockSize)
            instance->process (false);

        for (int done = 0; done < (int) (warmUpSeconds * benchCase.sampleRate); done += benchCase.blockSize)
            instance->process (silent);
    }

    constexpr int framesPerStretch = 4096;
    const auto blocksPerStretch = juce::jmax (1, framesPerStretch / benchCase.blockSize);
    const auto timeStretch = [&] (Instance& instance)
    {
        // The feed's copy is part of each block, as a host's own buffer handling is; it costs a
        // few nanoseconds per block.
        const auto start = threadCpuSeconds();

        for (int block = 0; block < blocksPerStretch; ++block)
            instance.process (silent);

        return threadCpuSeconds() - start;
    };

    auto fastSeconds = 0.0, scalarSeconds = 0.0;

    for (auto _ : state)
    {
        fastSeconds += timeStretch (fast);
        scalarSeconds += timeStretch (scalar);
    }

    const auto frames = (double) state.iterations() * blocksPerStretch * benchCase.blockSize;
    constexpr double nanosecondsPerSecond = 1.0e9;

    // Plain numbers, so they print without the library's rate units.
    state.counters["ns_per_frame"] = fastSeconds * nanosecondsPerSecond / frames;
    state.counters["realtime_x"] = frames / benchCase.sampleRate / fastSeconds;
    state.counters["scalar_ns_per_frame"] = scalarSeconds * nanosecondsPerSecond / frames;
    state.counters["scalar_realtime_x"] = frames / benchCase.sampleRate / scalarSeconds;
    state.counters["speedup"] = scalarSeconds / fastSeconds;
    state.SetLabel (std::string ("target ") + InstructionSetChoice::current());
}

std::string caseName (const Case& benchCase)
{
    return (juce::String ("processBlock/") + benchCase.variant->name + "/"
            + (benchCase.signal == Signal::bass ? "bass" : "silence-after-bass") + "/"
            + (benchCase.numChannels == 1 ? "mono" : "stereo") + "/" + juce::String ((int) benchCase.sampleRate) + "Hz/"
            + juce::String (benchCase.blockSize))
        .toStdString();
}

std::vector<Case> allCases()
{
    constexpr double sampleRates[] { 44100.0, 48000.0, 96000.0 };
    constexpr int blockSizes[] { 32, 64, 512, 2048 };
    constexpr double extraCasesRate = 48000.0;
    constexpr int extraCasesBlockSizes[] { 64, 512 };

    std::vector<Case> cases;

    for (const auto& variant : settingsVariants)
    {
        for (auto sampleRate : sampleRates)
            for (auto blockSize : blockSizes)
                cases.push_back ({ &variant, Signal::bass, 2, sampleRate, blockSize });

        for (auto blockSize : extraCasesBlockSizes)
        {
            cases.push_back ({ &variant, Signal::bass, 1, extraCasesRate, blockSize });
            cases.push_back ({ &variant, Signal::silenceAfterBass, 2, extraCasesRate, blockSize });
        }
    }

    return cases;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (! InstructionSetChoice::apply (argc, argv))
        return 1;

    for (const auto& benchCase : allCases())
        benchmark::RegisterBenchmark (caseName (benchCase).c_str(), [benchCase] (benchmark::State& state)
                                      { runCase (state, benchCase); })
            ->Unit (benchmark::kMicrosecond);

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
