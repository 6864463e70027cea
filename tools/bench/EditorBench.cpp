/*
  varnholt-editor-bench: what the open editor costs the message thread while audio flows.

  A prepared processor runs the bass-heavy test signal in real time on its own thread, as a
  host's audio thread would, while the message thread runs the editor in a real window. The
  tool prints the message thread's CPU time per second of wall time, and how often the meter
  panels and the whole window were redrawn, for three cases:

  - closed: no editor, only the message loop;
  - open, repainting on every paint: the editor with a child that asks for a repaint of the
    whole window each time it is painted, which is how the editor used to keep its meters
    moving (it redrew the whole window as fast as the windowing system took frames);
  - open: the editor as it ships, redrawing from its timer only what changed.

  Needs a display with a window manager: run it under xvfb-run with openbox, or on a desktop.
  It is no test and CTest does not run it.

      build/tools/bench/varnholt-editor-bench [--seconds=S] [--runs=N] [--case=closed|before|open]

  Each case runs N times (default 3), interleaved with the others; the median is printed.
*/
#include "BassClip.h"
#include "ParameterIDs.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "WindowSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own Linux message loop step (juce_linux_Messaging.cpp): the plug-in's code is built
// without modal loops, so this is how a tool outside a host runs the message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double clipSeconds = 8 * BassClip::beatSeconds; // two bars; the signal loops after them
constexpr int settleMs = 1000;                            // the window maps and paints once before anything is measured

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** The processor fed in real time on its own thread, looping the test signal. */
class AudioFeed
{
public:
    explicit AudioFeed (KestruneAudioProcessor& p)
        : processor (p)
        , clip (BassClip::make (sampleRate, 2, clipSeconds))
        , thread ([this]
                  { run(); })
    {
    }

    ~AudioFeed()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        int position = 0;

        while (running)
        {
            for (int i = 0; i < blockSize; ++i, position = (position + 1) % clip.getNumSamples())
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample (channel, i, clip.getSample (channel, position));

            processor.processBlock (block, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    KestruneAudioProcessor& processor;
    juce::AudioBuffer<float> clip;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** A one-pixel child that counts how often the area under it is painted. */
struct PaintProbe : juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** A child that asks for a repaint of its parent's whole area each time it is painted. */
struct RepaintOnPaint : juce::Component
{
    RepaintOnPaint() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics&) override
    {
        if (auto* parent = getParentComponent())
            parent->repaint();
    }
};

struct Figures
{
    double cpuMsPerSecond = 0.0;
    double meterFramesPerSecond = 0.0;
    double windowFramesPerSecond = 0.0;
};

/** Runs the message loop for `seconds` after the settling time and measures it. */
Figures measure (KestruneAudioProcessor& processor, bool open, bool repaintOnPaint, double seconds)
{
    std::unique_ptr<KestruneAudioProcessorEditor> editor;
    PaintProbe meterProbe, windowProbe;
    RepaintOnPaint repainter;

    if (open)
    {
        editor = std::make_unique<KestruneAudioProcessorEditor> (processor);

        // Inside the input meter's level bars, and in the empty bottom strip that only a
        // repaint of the whole window reaches.
        editor->addAndMakeVisible (meterProbe);
        meterProbe.setBounds (20, 300, 1, 1);
        editor->addAndMakeVisible (windowProbe);
        windowProbe.setBounds (350, 480, 1, 1);

        if (repaintOnPaint)
        {
            editor->addAndMakeVisible (repainter);
            repainter.setBounds (editor->getLocalBounds());
        }

        editor->setVisible (true);
        editor->addToDesktop (0);
    }

    const auto runFor = [] (double s)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * s;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    };

    runFor (settleMs / 1000.0);

    const auto meterPaints = meterProbe.paints;
    const auto windowPaints = windowProbe.paints;
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    const auto cpuStart = threadCpuSeconds();
    runFor (seconds);
    const auto cpu = threadCpuSeconds() - cpuStart;
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;

    Figures figures;
    figures.cpuMsPerSecond = 1000.0 * cpu / wall;
    figures.meterFramesPerSecond = (meterProbe.paints - meterPaints) / wall;
    figures.windowFramesPerSecond = (windowProbe.paints - windowPaints) / wall;

    if (editor != nullptr)
    {
        editor->removeFromDesktop();
        editor.reset();
        runFor (0.2);
    }

    return figures;
}
} // namespace

int main (int argc, char* argv[])
{
    double seconds = 5.0;
    int runs = 3;
    juce::String onlyCase;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto value = argument.fromFirstOccurrenceOf ("=", false, false);

        if (argument.startsWith ("--seconds=") && value.getDoubleValue() > 0.0)
            seconds = value.getDoubleValue();
        else if (argument.startsWith ("--runs=") && value.getIntValue() > 0)
            runs = value.getIntValue();
        else if (argument.startsWith ("--case=") && juce::StringArray { "closed", "before", "open" }.contains (value))
            onlyCase = value;
        else
        {
            std::fprintf (stderr, "usage: varnholt-editor-bench [--seconds=S] [--runs=N] [--case=closed|before|open]\n");
            return 2;
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;

    if (! WindowSupport::hasWindowManager())
    {
        std::fprintf (stderr, "varnholt-editor-bench needs a display with a window manager (xvfb-run with openbox)\n");
        return 1;
    }

    KestruneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The compressor reducing, so that the gain-reduction bar moves too.
    if (auto* threshold = processor.apvts.getParameter (ParameterIDs::threshold))
        threshold->setValueNotifyingHost (threshold->convertTo0to1 (60.0f));

    auto audio = std::make_unique<AudioFeed> (processor);

    struct Row
    {
        const char* key;
        const char* name;
        bool open, repaintOnPaint;
        std::vector<Figures> figures;
    };

    std::vector<Row> rows {
        { "closed", "closed", false, false, {} },
        { "before", "open, repainting on every paint", true, true, {} },
        { "open", "open", true, false, {} },
    };

    for (int run = 0; run < runs; ++run)
        for (auto& row : rows)
            if (onlyCase.isEmpty() || onlyCase == row.key)
                row.figures.push_back (measure (processor, row.open, row.repaintOnPaint, seconds));

    std::printf ("Message thread while audio flows (48 kHz, %d-sample blocks), medians of %d runs of %.1f s:\n\n",
                 blockSize, runs, seconds);
    std::printf ("%-34s %14s %16s %17s\n", "case", "CPU ms/s", "meter frames/s", "window frames/s");

    const auto median = [] (std::vector<Figures> all, double Figures::*field)
    {
        std::sort (all.begin(), all.end(), [field] (const Figures& a, const Figures& b)
                   { return a.*field < b.*field; });
        return all[all.size() / 2].*field;
    };

    for (const auto& row : rows)
        if (! row.figures.empty())
            std::printf ("%-34s %14.1f %16.1f %17.1f\n", row.name, median (row.figures, &Figures::cpuMsPerSecond),
                         median (row.figures, &Figures::meterFramesPerSecond), median (row.figures, &Figures::windowFramesPerSecond));

    audio.reset();
    processor.releaseResources();
    return 0;
}
