/*
  varnholt-pass-bench: where the fast path's time goes. Runs the steps of the processor's block
  chain one after another on its own stage objects, as processPreparedBlock calls them, and times
  each step with the time-stamp counter; the whole processBlock of a second processor, fed the
  same signal, is timed in alternating stretches for comparison. Then the band split and the
  gain computer on their own, on the same signal.

  Prints nanoseconds per sample frame (medians over stretches of about 4096 frames) and each
  step's share of the total. Run by hand; it is no test. VARNHOLT_TARGET=AVX2 (or any Highway
  target name the CPU has) times that instruction set instead of the best one.
*/
#include "BassClip.h"
#include "BlockCrossover.h"
#include "InstructionSetChoice.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

/** The processor's own members, for the replica of its block chain below (the processor makes
    this class its friend). */
class ProcessorInspector
{
public:
    explicit ProcessorInspector (KestruneAudioProcessor& p)
        : processor (p)
    {
    }

    // Held by reference, so the processor must outlive the inspector. The accessors hand out its
    // live members: what the replica sets through them stays set for the next block.
    KestruneAudioProcessor& processor;
    LinkwitzRileyCrossover& crossover() { return processor.crossover; }
    void splitIntoBands (const juce::AudioBuffer<float>& buffer) { processor.splitIntoBands (buffer); }
    void sumBands (juce::AudioBuffer<float>& buffer) { processor.sumBands (buffer); }
    std::array<juce::AudioBuffer<float>, 2>& bands() { return processor.bandBuffers; }
    juce::AudioBuffer<float>& parallelCopy() { return processor.parallelCopy; }

    // Depends on its four arguments alone, being static, so the replica can key a LastResult<4> on
    // exactly those four.
    static float automaticMakeupDb (float attackTime, float releaseTime, float threshold, float ratio)
    {
        return KestruneAudioProcessor::automaticMakeupDb (attackTime, releaseTime, threshold, ratio);
    }

    juce::AudioParameterFloat& masterInput() { return *processor.masterInputParam; }
    juce::AudioParameterFloat& masterOutput() { return *processor.masterOutputParam; }
    juce::AudioParameterFloat& lowPassComp() { return *processor.lowPassCompParam; }
    juce::AudioParameterFloat& lowEndMakeup() { return *processor.lowEndMakeupParam; }
    juce::AudioParameterChoice* releaseSync() { return processor.releaseSyncParam; }
    LastResult<1>& lastInputGain() { return processor.lastInputGain; }
    LastResult<1>& lastOutputGain() { return processor.lastOutputGain; }
    LastResult<1>& lastManualMakeupGain() { return processor.lastManualMakeupGain; }
    LastResult<1>& lastMakeupGain() { return processor.lastMakeupGain; }
    LastResult<4>& lastAutomaticMakeupDb() { return processor.lastAutomaticMakeupDb; }
};

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr double sourceSeconds = 8 * BassClip::beatSeconds;
constexpr double primeSeconds = 1.0;
constexpr double hostTempoBpm = 128.0;
// Gives 64 blocks of 64 frames or 8 blocks of 512, so that a stretch covers the same audio at both
// block sizes.
constexpr int framesPerStretch = 4096;
constexpr int stretches = 1500; // about two minutes of audio per case
constexpr float gainRampSeconds = 0.02f;

// The constants of the block chain, as the processor has them.
constexpr float thresholdRangeDb = -60.0f, thresholdParameterRange = 100.0f, compressorRatio = 4.0f;
// Attack time and knee go in pairs: process() picks both by the same switch, 1.2 ms with a 12 dB
// knee or 20 ms with a hard one.
constexpr float fastAttackMs = 1.2f, fastAttackKneeDb = 12.0f, slowAttackMs = 20.0f, slowAttackKneeDb = 0.0f;

// The value is in the parameter's own units; Instance converts it to the 0 to 1 range.
struct Setting
{
    const char* parameterId;
    float value;
};

// As varnholt-bench's "engaged" variants: every stage working.
const std::vector<Setting> engaged { { "masterInput", 3.0f }, { "threshold", 60.0f }, { "drive", 60.0f }, { "sync", 1.0f }, { "masterOutput", -3.0f } };

class BenchPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setTimeInSamples (timeInSamples);
        position.setBpm (hostTempoBpm);
        position.setIsPlaying (true);
        return position;
    }

    // Moved by the timing loops in printStepTable. It stays at zero while the processors are being
    // settled.
    juce::int64 timeInSamples = 0;
};

// Counts only the time this thread was running, so unlike the time-stamp counter it leaves out
// stretches in which the system ran something else.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** Time-stamp counter ticks per nanosecond, measured against the steady clock. */
double ticksPerNanosecond()
{
    // Spins for 200 ms rather than sleeping, and the few nanoseconds between reading the clock and
    // reading the counter vanish against that span. A counter at 3 GHz gives 3.0. The factor holds
    // for the later timings only if the counter runs at a constant rate.
    const auto start = std::chrono::steady_clock::now();
    const auto startTicks = __rdtsc();

    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds (200))
    {
    }

    const auto ticks = (double) (__rdtsc() - startTicks);
    const auto nanoseconds = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
    return ticks / nanoseconds;
}

// Takes a copy, so the caller's values keep their order. For an even count it returns the upper of
// the two middle values: 1500 stretches give the element at index 750. An empty list gives 0.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/** The bass clip, looped, block by block into a buffer as a host hands it over. */
class Feeder
{
public:
    // Keeps a reference to the signal, which must outlive the feeder, and allocates its one buffer
    // here so that next() allocates nothing.
    Feeder (const juce::AudioBuffer<float>& signal, int blockSize)
        : source (signal)
        , buffer (numChannels, blockSize)
    {
    }

    // Returns the same buffer on each call, refilled, because the chain works in place and would
    // otherwise process its own output again. The caller must be done with the previous block by
    // then.
    juce::AudioBuffer<float>& next()
    {
        const auto blockSize = buffer.getNumSamples();

        // Goes back to the start when a whole block no longer fits, so a shorter tail is never
        // played: with 1000 frames and blocks of 512, the last 488 are skipped. The signal must
        // hold at least one block.
        if (position + blockSize > source.getNumSamples())
            position = 0;

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (channel), source.getReadPointer (channel, position), blockSize);

        position += blockSize;
        return buffer;
    }

private:
    const juce::AudioBuffer<float>& source;
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

/** A prepared processor with the settings applied and the chain settled. */
struct Instance
{
    // The layout, play head, rate and block size are in place before prepareToPlay, and the
    // parameters follow it. The processor keeps the address of playHead, so both have to live in
    // the same Instance and stay where they are.
    Instance (int blockSize, bool overdrive)
    {
        const auto stereo = juce::AudioChannelSet::stereo();
        processor.setBusesLayout ({ { stereo }, { stereo } });
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        auto settings = engaged;
        settings.push_back ({ "od", overdrive ? 1.0f : 0.0f });

        for (const auto& setting : settings)
        {
            auto* parameter = processor.apvts.getParameter (setting.parameterId);
            // setValueNotifyingHost expects a value from 0 to 1, hence the conversion from the
            // parameter's own units.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
        }
    }

    KestruneAudioProcessor processor;
    BenchPlayHead playHead;
    juce::MidiBuffer midi;
};

// The steps of the block chain, in their order.
enum Step
{
    // The values index the tick counts, the medians and stepNames, and process() marks them in
    // this order. A new step needs its place here, its label and its mark.
    inputGainStep,
    inputFifoStep,
    parameterStep,
    splitStep,
    copyStep,
    compressorGainStep,
    makeupStep,
    shaperStep,
    sumStep,
    outputGainStep,
    outputFifoStep,
    // Must stay last: its value is the number of steps and sizes the arrays.
    numSteps
};

// In the order of Step. A label left out would shift those after it and leave a null pointer at
// the end, which the table would then print.
const char* const stepNames[numSteps] {
    "input gain stage",
    "input FIFO copy",
    "per-block parameter work",
    "band split, then gain computer",
    "copy of the low band",
    "compressor gains applied",
    "make-up estimate + gain stage",
    "shaper curve",
    "band sum",
    "output gain stage",
    "output FIFO copy",
};

/** processPreparedBlock's fast path for a stereo block that is not bypassed, step by step on
    the processor's own objects, with a time stamp between steps. */
class SteppedChain
{
public:
    SteppedChain (Instance& instanceToUse)
        : instance (instanceToUse)
        , inside (instanceToUse.processor)
    {
    }

    // Processes the buffer in place and adds each step's time to ticks without clearing them, so
    // the caller zeroes the array once per stretch and gets sums over its blocks.
    void process (juce::AudioBuffer<float>& buffer, std::array<unsigned long long, numSteps>& ticks)
    {
        auto& p = instance.processor;
        auto last = __rdtsc();
        // Charges everything since the previous mark to the given step. The same stamp ends one
        // step and starts the next, so no time falls between them, and each step carries the cost
        // of about one stamp, which printStepTable takes off.
        const auto mark = [&] (Step step)
        {
            const auto now = __rdtsc();
            ticks[(size_t) step] += now - last;
            last = now;
        };

        // Runs before this block's gain is set below, so it works with the target of the block
        // before. That is one reason the processor has to be settled through processBlock first.
        p.inputGain.process (buffer);
        mark (inputGainStep);

        p.inputFifo.push (buffer);
        mark (inputFifoStep);

        p.compressor.updateReleaseTime (&instance.playHead, inside.releaseSync());
        // Turns decibels into a linear factor through the LastResult it is given: 3 dB becomes
        // about 1.41, -3 dB about 0.71. Each gain brings its own LastResult, because one shared by
        // several would be asked for a different level each time.
        const auto gainFor = [] (LastResult<1>& remembered, float levelDb)
        {
            return remembered.get ({ levelDb }, [levelDb]
                                   { return juce::Decibels::decibelsToGain (levelDb); });
        };
        p.inputGain.setGainLinear (gainFor (inside.lastInputGain(), inside.masterInput().get()));
        p.inputGain.setRampDurationSeconds (gainRampSeconds);
        // Unlike the input gain, the output gain runs later in this same block, so its new target
        // already counts here.
        p.outputGain.setGainLinear (gainFor (inside.lastOutputGain(), inside.masterOutput().get()));
        p.outputGain.setRampDurationSeconds (gainRampSeconds);
        // Only a first value: the make-up step sets this gain again, to the automatic or the
        // manual level, before it processes the band.
        p.lowEndMakeupGain.setGainLinear (gainFor (inside.lastManualMakeupGain(), inside.lowEndMakeup().get()));
        p.lowEndMakeupGain.setRampDurationSeconds (gainRampSeconds);

        auto& computer = p.compressor.gainReductionComputer;
        // Maps the parameter's 0 to 100 onto 0 to -60 dB: the engaged setting of 60 gives -60 * 60
        // / 100 = -36 dB.
        computer.setThreshold ((thresholdRangeDb * p.compressor.thresholdParam->get()) / thresholdParameterRange);
        computer.setRatio (compressorRatio);
        computer.setAttackTime (p.compressor.attackParam->get() ? fastAttackMs : slowAttackMs);
        computer.setKnee (p.compressor.attackParam->get() ? fastAttackKneeDb : slowAttackKneeDb);
        p.distortion.updateFromParameters();

        auto& bands = inside.bands();
        // Needed by the make-up step, which uses the automatic estimate only while the compressor
        // runs. Reading the switches here books their cost under parameter work.
        const auto compressorRuns = ! p.compressor.compBypassParam->get() && ! p.compressor.bypassParam->get();
        mark (parameterStep);

        // The gain computer runs inside this call, so its threshold, ratio, attack, knee and
        // release must all be set by now.
        inside.splitIntoBands (buffer);
        mark (splitStep);

        auto& copy = inside.parallelCopy();
        // Has to come before the compressor, which overwrites bands[0]: the shaper is to work on
        // the uncompressed low band. The second argument lets the copy keep its memory when that
        // is already large enough.
        copy.makeCopyOf (bands[0], true);
        mark (copyStep);

        // The block only refers to the samples of bands[0], so the compressor changes the band
        // itself.
        juce::dsp::AudioBlock<float> lowBlock (bands[0]);
        p.compressor.process (juce::dsp::ProcessContextReplacing<float> (lowBlock));
        mark (compressorGainStep);

        // These four values are both the key of the remembered estimate and the arguments of
        // automaticMakeupDb, so whatever else that function came to depend on would have to be
        // added here. The ratio is the parameter's value, not the constant given to the gain
        // computer.
        const std::array<float, 4> inputs { computer.attackTime, computer.releaseTime, computer.threshold,
                                            p.compressor.ratioParam->get() };
        // The estimate applies when the compressor runs and its make-up switch is on; otherwise
        // the manual low-end make-up is used, in decibels too.
        const auto makeupDb = compressorRuns && p.compressor.makeupParam->get()
                                  ? inside.lastAutomaticMakeupDb().get (inputs, [&]
                                                                        { return ProcessorInspector::automaticMakeupDb (inputs[0], inputs[1], inputs[2], inputs[3]); })
                                  : inside.lowEndMakeup().get();
        p.lowEndMakeupGain.setGainLinear (gainFor (inside.lastMakeupGain(), makeupDb));
        // Acts on the compressed low band alone; the copy for the shaper gets no make-up gain.
        p.lowEndMakeupGain.process (bands[0]);
        mark (makeupStep);

        p.distortion.process (copy);
        mark (shaperStep);

        inside.sumBands (buffer);
        mark (sumStep);

        p.outputGain.process (buffer);
        mark (outputGainStep);

        p.outputFifo.push (buffer);
        mark (outputFifoStep);
    }

    Instance& instance;
    ProcessorInspector inside;
};

void printStepTable (int blockSize, bool overdrive, bool editorPulls, const juce::AudioBuffer<float>& signal, double ticksPerNs)
{
    // Two processors with equal settings, each with its own feed, so that the replica and the real
    // processBlock never touch each other's filter, envelope or FIFO state.
    Instance stepped (blockSize, overdrive), whole (blockSize, overdrive);
    Feeder steppedFeed (signal, blockSize), wholeFeed (signal, blockSize);
    SteppedChain chain (stepped);
    juce::AudioBuffer<float> pulled (numChannels, blockSize);
    std::array<unsigned long long, numSteps> ticks {};

    // Called after the chain's last stamp, so the pulls are not counted in any step.
    const auto pullFifos = [&]
    {
        // An open editor takes each snapshot, so every push copies.
        if (editorPulls)
        {
            stepped.processor.inputFifo.pull (pulled);
            stepped.processor.outputFifo.pull (pulled);
        }
    };

    // Settle both with the real processBlock (the first block sets the ramps), then the replica.
    for (int done = 0; done < (int) (primeSeconds * sampleRate); done += blockSize)
    {
        stepped.processor.processBlock (steppedFeed.next(), stepped.midi);
        whole.processor.processBlock (wholeFeed.next(), whole.midi);
    }

    // At least one block, also for blocks longer than a stretch: a block of 8192 would be timed on
    // its own, and framesTimed would be 8192.
    const auto blocksPerStretch = std::max (1, framesPerStretch / blockSize);
    const auto framesTimed = (double) blocksPerStretch * blockSize;
    std::array<std::vector<double>, numSteps> stepNs;
    std::vector<double> steppedTotalNs, wholeNs, wholeCpuNs;

    for (int stretch = 0; stretch < stretches; ++stretch)
    {
        ticks = {};
        // The replica calls the stages directly and not through processBlock, so denormals are
        // switched off here. The guard lasts for the whole stretch, including the second
        // processor's blocks.
        const juce::ScopedNoDenormals noDenormals;

        for (int block = 0; block < blocksPerStretch; ++block)
        {
            auto& buffer = steppedFeed.next();
            chain.process (buffer, ticks);
            // Makes the result count as used, so the compiler cannot drop the work that produced
            // it.
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            pullFifos();
        }

        auto total = 0.0;
        for (size_t s = 0; s < numSteps; ++s)
        {
            // Ticks to nanoseconds per frame: 122880 ticks at 3 ticks per nanosecond over 4096
            // frames are 10 ns.
            stepNs[s].push_back ((double) ticks[s] / ticksPerNs / framesTimed);
            total += stepNs[s].back();
        }
        steppedTotalNs.push_back (total);

        const auto cpuStart = threadCpuSeconds();
        // This span also takes in the feed's copy and, with the editor open, the FIFO pulls, none
        // of which the steps contain. Keep that in mind when comparing it with their sum.
        const auto start = __rdtsc();
        for (int block = 0; block < blocksPerStretch; ++block)
        {
            auto& buffer = wholeFeed.next();
            whole.processor.processBlock (buffer, whole.midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            whole.playHead.timeInSamples += blockSize;

            if (editorPulls)
            {
                whole.processor.inputFifo.pull (pulled);
                whole.processor.outputFifo.pull (pulled);
            }
        }
        wholeNs.push_back ((double) (__rdtsc() - start) / ticksPerNs / framesTimed);
        // Thread CPU time over the same blocks. A counter figure well above it means the thread
        // was waiting or displaced for part of the time.
        wholeCpuNs.push_back ((threadCpuSeconds() - cpuStart) * 1.0e9 / framesTimed);
        // The replica's transport moves once per stretch, the other one block by block; both stand
        // at the same position when a stretch ends.
        stepped.playHead.timeInSamples += (juce::int64) framesTimed;
    }

    // The cost of one time stamp, taken off each step.
    std::vector<double> stampNs;
    // Two reads with nothing between them show what a stamp costs by itself.
    for (int i = 0; i < 1000; ++i)
    {
        const auto a = __rdtsc();
        const auto b = __rdtsc();
        stampNs.push_back ((double) (b - a) / ticksPerNs);
    }
    // A step is stamped once per block, so the cost spreads over the block's frames: 8 ns are
    // 0.125 ns per frame at 64 frames and about 0.016 at 512.
    const auto stamp = median (stampNs) / blockSize;

    std::printf ("\n%s, stereo 48 kHz, block %d%s\n", overdrive ? "engaged, overdrive" : "engaged, soft clip", blockSize,
                 editorPulls ? ", editor open (every FIFO push copies)" : ", no editor (FIFO slots stay full)");
    std::printf ("| step | ns per stereo frame | share |\n|---|---|---|\n");

    std::array<double, numSteps> medians {};
    auto sum = 0.0;
    for (size_t s = 0; s < numSteps; ++s)
    {
        // A step cheaper than the measured stamp would come out negative, so it is held at zero.
        // The shares refer to the sum of these medians and therefore add up to 100 %.
        medians[s] = std::max (0.0, median (stepNs[s]) - stamp);
        sum += medians[s];
    }

    for (size_t s = 0; s < numSteps; ++s)
        std::printf ("| %s | %.2f | %.1f%% |\n", stepNames[s], medians[s], 100.0 * medians[s] / sum);

    std::printf ("| sum of the steps | %.2f | 100%% |\n", sum);
    std::printf ("| whole processBlock (other instance, same stretches) | %.2f (thread CPU %.2f) | |\n", median (wholeNs),
                 median (wholeCpuNs));
}

//==============================================================================
// The band split alone.

double timeSplit (const std::function<void (int start)>& run, int blockSize, int numBlocks, int repeats)
{
    // Holds ticks per frame, not nanoseconds; the callers divide the returned median by
    // ticksPerNs.
    std::vector<double> perFrame;

    for (int r = 0; r < repeats; ++r)
    {
        // Every repeat walks through the same start positions from 0 on, while filter and envelope
        // states carry over from the repeat before.
        const auto start = __rdtsc();
        for (int block = 0; block < numBlocks; ++block)
            run (block * blockSize);
        perFrame.push_back ((double) (__rdtsc() - start) / ((double) numBlocks * blockSize));
    }

    return median (perFrame);
}

// Times four forms of the work for each block size, taking turns on the same signal, then the
// rebuilding of the block split's matrices. The filters and the gain computer are created anew for
// each block size.
void printSplitTable (const juce::AudioBuffer<float>& signal, double ticksPerNs)
{
    std::printf ("\nBand split and gain computer alone, stereo 48 kHz, cutoff 200 Hz (ns per stereo frame; medians, "
                 "alternating)\n");
    std::printf ("| block | band split | band split, then gain computer | gain computer alone | of which the "
                 "attack/release recursion |\n|---|---|---|---|---|\n");

    const juce::ScopedNoDenormals noDenormals;
    constexpr float cutoff = 200.0f;
    const auto numSamples = signal.getNumSamples();

    for (auto blockSize : { 64, 512 })
    {
        const auto numBlocks = framesPerStretch / blockSize;
        LinkwitzRileyCrossover split;
        split.prepare ({ sampleRate, (juce::uint32) blockSize, numChannels });
        split.setCutoffFrequency (cutoff);

        GainReductionComputer computer;
        computer.prepare (sampleRate);
        // The same -36 dB that the engaged setting gives in the full chain.
        computer.setThreshold (thresholdRangeDb * 60.0f / thresholdParameterRange);
        computer.setRatio (compressorRatio);
        computer.setAttackTime (fastAttackMs);
        computer.setKnee (fastAttackKneeDb);
        // There is no play head here to derive a release from, so it is fixed.
        computer.setReleaseTime (500.0f);

        juce::AudioBuffer<float> low (numChannels, blockSize), high (numChannels, blockSize), sideChain (2, blockSize),
            levels (1, numSamples);

        // The gain computer's input: the peak of the low band's two channels.
        {
            // A splitter of its own, so that the timed one keeps its state. It takes the whole
            // signal as one block and is prepared for that length.
            LinkwitzRileyCrossover levelSplit;
            levelSplit.prepare ({ sampleRate, (juce::uint32) numSamples, numChannels });
            levelSplit.setCutoffFrequency (cutoff);
            juce::AudioBuffer<float> allLow (numChannels, numSamples), allHigh (numChannels, numSamples);
            levelSplit.process (signal, allLow, allHigh);
            for (int i = 0; i < numSamples; ++i)
                levels.setSample (0, i, std::max (std::abs (allLow.getSample (0, i)), std::abs (allLow.getSample (1, i))));
        }

        const auto view = [&] (int start)
        {
            // Keeps start + blockSize inside the signal, which must be longer than a block: with
            // 10000 samples and blocks of 512, a start of 9728 becomes 9728 - 9488 = 240.
            start %= numSamples - blockSize;
            // Refers to the signal's own samples without copying them. The cast is there because
            // this constructor takes non-const pointers; nothing may write through the view.
            return juce::AudioBuffer<float> (const_cast<float* const*> (signal.getArrayOfReadPointers()), numChannels,
                                             start, blockSize);
        };

        const std::function<void (int)> splitOnly = [&] (int start)
        {
            split.process (view (start), low, high);
            benchmark::DoNotOptimize (low.getReadPointer (0));
        };
        const std::function<void (int)> splitWithComputer = [&] (int start)
        {
            // A pass is taken from the computer, run over the block and handed back, in this
            // order. The same computer serves computerOnly below, so its state runs on from one
            // form to the other.
            auto pass = computer.startVectorPass();
            split.processWithGainComputer (view (start), low, high, sideChain.getWritePointer (0),
                                           sideChain.getWritePointer (1), pass);
            computer.finishVectorPass (pass);
            benchmark::DoNotOptimize (sideChain.getReadPointer (1));
        };
        const std::function<void (int)> computerOnly = [&] (int start)
        {
            start %= numSamples - blockSize;
            auto* scratch = sideChain.getWritePointer (0);
            // The kernel gets a copy, so the precomputed levels stay as they are for later rounds
            // whatever it does with its input. The copy is part of the measured time.
            std::copy (levels.getReadPointer (0, start), levels.getReadPointer (0, start) + blockSize, scratch);
            auto pass = computer.startVectorPass();
            VectorKernels::compressorGains (scratch, sideChain.getWritePointer (1), blockSize, pass);
            computer.finishVectorPass (pass);
            benchmark::DoNotOptimize (sideChain.getReadPointer (1));
        };

        // The gain computer's recursion on its own: the static curve's reductions precomputed,
        // then the vector pass's per-sample attack/release step over them.
        std::vector<float> reductions ((size_t) numSamples), smoothed ((size_t) blockSize);
        {
            // Only the curve's constants are read from this pass, so it is not handed back.
            const auto c = computer.startVectorPass().curve;
            for (int i = 0; i < numSamples; ++i)
            {
                // Works in decibels, with negative results for a reduction. Silence gives minus
                // infinity, which the first test turns into 0. With a knee of 12 and a half of 6,
                // an overshoot of 6 gives slope * 0.5 * 12 * 12 / 12 = slope * 6, so the curve
                // meets the straight line without a jump. With a knee of 0 the first and last
                // cases cover everything and the division is never reached.
                const auto overshoot = 20.0f * std::log10 (levels.getSample (0, i)) - c.threshold;
                const auto intoKnee = overshoot + c.kneeHalf;
                reductions[(size_t) i] = overshoot <= -c.kneeHalf  ? 0.0f
                                         : overshoot <= c.kneeHalf ? c.slope * 0.5f * intoKnee * intoKnee / c.knee
                                                                   : c.slope * overshoot;
            }
        }
        // Lives outside the lambda so that each block continues from the last value of the one
        // before.
        auto recursionState = 0.0f;
        const std::function<void (int)> recursionOnly = [&] (int start)
        {
            start %= numSamples - blockSize;
            auto value = recursionState, lowest = 0.0f;
            for (int i = 0; i < blockSize; ++i)
            {
                // A negative difference asks for more reduction and takes the attack coefficient,
                // otherwise the release one. From -2 towards -10 with a coefficient of 0.25, the
                // value moves to -2 - 8 * 0.25 = -4. Both candidates are computed and one is
                // picked, and each value needs the one before it.
                const auto difference = reductions[(size_t) (start + i)] - value;
                const auto attacked = value + difference * computer.alphaAttack;
                const auto released = value + difference * computer.alphaRelease;
                value = difference < 0.0f ? attacked : released;
                smoothed[(size_t) i] = value;
                lowest = value < lowest ? value : lowest;
            }
            recursionState = value;
            benchmark::DoNotOptimize (smoothed.data());
            benchmark::DoNotOptimize (lowest);
        };

        std::vector<double> splitNs, splitComputerNs, computerNs, recursionNs;
        // The four forms take turns in every round, so a slow spell of the machine touches all of
        // them. Each entry is the median of 5 repeats, and the table shows the median of the 40
        // entries.
        for (int round = 0; round < 40; ++round)
        {
            splitNs.push_back (timeSplit (splitOnly, blockSize, numBlocks, 5) / ticksPerNs);
            splitComputerNs.push_back (timeSplit (splitWithComputer, blockSize, numBlocks, 5) / ticksPerNs);
            computerNs.push_back (timeSplit (computerOnly, blockSize, numBlocks, 5) / ticksPerNs);
            recursionNs.push_back (timeSplit (recursionOnly, blockSize, numBlocks, 5) / ticksPerNs);
        }

        std::printf ("| %d | %.2f | %.2f | %.2f | %.2f |\n", blockSize, median (splitNs), median (splitComputerNs),
                     median (computerNs), median (recursionNs));
    }

    // What a move of the crossover costs the block form.
    std::vector<double> rebuildNs;
    BlockCrossover::Matrices matrices;
    for (int i = 0; i < 2000; ++i)
    {
        const auto start = __rdtsc();
        // The cutoff changes on every turn, from 40 up to 249 Hz and back to 40. Computing the
        // coefficients is part of the time.
        matrices.build (BlockCrossover::Coefficients::forCutoff (40.0f + (float) (i % 210), sampleRate));
        benchmark::DoNotOptimize (&matrices);
        rebuildNs.push_back ((double) (__rdtsc() - start) / ticksPerNs);
    }
    std::printf ("\nblock split, matrices rebuilt for a new cutoff: %.2f us\n", median (rebuildNs) / 1000.0);
}
} // namespace

int main (int argc, char** argv)
{
    // Created first and thus destroyed last, so JUCE stays initialised for as long as the
    // processors exist.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Must come before the warm-up and the first processor, so that everything timed runs on the
    // chosen target. An unknown name ends the program with 1.
    if (! InstructionSetChoice::apply (argc, argv))
        return 1;

    VectorKernels::warmUp();
    // Made once; the feeders refer to it, and it lives until all tables are printed.
    const auto signal = BassClip::make (sampleRate, numChannels, sourceSeconds);
    const auto ticksPerNs = ticksPerNanosecond();

    // Both kernel files dispatch through Highway's one chosen target.
    std::printf ("Highway target: %s\n", InstructionSetChoice::current());

    for (auto overdrive : { true, false })
        for (auto blockSize : { 64, 512 })
            printStepTable (blockSize, overdrive, false, signal, ticksPerNs);

    // One case with the editor open, to set against the 512-frame overdrive table above.
    printStepTable (512, true, true, signal, ticksPerNs);
    printSplitTable (signal, ticksPerNs);
    return 0;
}
