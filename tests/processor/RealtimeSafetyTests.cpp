/*
  Real-time safety of the block chain: no heap allocation on the audio thread once prepared,
  and the audio thread, the editor's timer and a host thread working side by side.

  Allocations are counted by interposing glibc's malloc family for this test executable, which
  also sees operator new and JUCE's HeapBlock. Sanitizer runtimes interpose malloc themselves, so
  there the counting test is skipped. Define VARNHOLT_TRACE_ALLOCATIONS to print a backtrace for
  each counted allocation.
*/
#include "ProcessorTestRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#ifdef VARNHOLT_TRACE_ALLOCATIONS
#include <execinfo.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VARNHOLT_SANITIZED_BUILD 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARNHOLT_SANITIZED_BUILD 1
#endif

#if defined(__GLIBC__) && ! defined(VARNHOLT_SANITIZED_BUILD)
#define VARNHOLT_COUNTS_ALLOCATIONS 1
#include <malloc.h> // memalign, which the interposed family below includes

namespace
{
thread_local bool countingThisThread = false;
thread_local long allocationsOnThisThread = 0;

void noteAllocation() noexcept
{
    if (countingThisThread)
    {
        ++allocationsOnThisThread;
#ifdef VARNHOLT_TRACE_ALLOCATIONS
        countingThisThread = false;
        void* frames[32];
        backtrace_symbols_fd (frames, backtrace (frames, 32), 2);
        countingThisThread = true;
#endif
    }
}
} // namespace

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }

    void free (void* pointer)
    {
        __libc_free (pointer);
    }
}
#endif

namespace
{
/** Counts allocations made by this thread while it lives. */
struct AllocationCounter
{
#if VARNHOLT_COUNTS_ALLOCATIONS
    AllocationCounter()
    {
        allocationsOnThisThread = 0;
        countingThisThread = true;
    }

    ~AllocationCounter() { countingThisThread = false; }

    long count() const { return allocationsOnThisThread; }
#else
    long count() const
    {
        return 0;
    }
#endif
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

TEST (RealtimeSafety, CountingSeesHeapAllocations)
{
#if ! VARNHOLT_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs glibc's malloc without a sanitizer";
#else
    AllocationCounter counter;
    juce::AudioBuffer<float> buffer (2, 1000);
    auto text = std::make_unique<std::string> (100, 'x');
    EXPECT_GE (counter.count(), 2);
#endif
}

TEST (RealtimeSafety, ProcessBlockAllocatesNothingOncePrepared)
{
#if ! VARNHOLT_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocation counting needs glibc's malloc without a sanitizer";
#else
    for (auto channels : { 1, 2 })
    {
        TestRig::Rig rig (48000.0, 1024, channels);
        TestRig::ScriptedPlayHead playHead;
        playHead.bpm = 128.0;
        rig.processor.setPlayHead (&playHead);

        juce::Random random (3);
        juce::AudioBuffer<float> editorCopy;
        juce::AudioBuffer<float> buffer (channels, 4096);
        long allocations = 0;

        for (int blockIndex = 0; blockIndex < 400; ++blockIndex)
        {
            // What the host and the editor do between blocks happens outside the count.
            for (auto* parameter : rig.processor.getParameters())
                if (random.nextInt (4) == 0)
                    parameter->setValueNotifyingHost (random.nextFloat());

            if (blockIndex % 3 == 0)
            {
                rig.processor.inputFifo.pull (editorCopy);
                rig.processor.outputFifo.pull (editorCopy);
            }

            const auto size = random.nextInt ({ 1, 2 * 1024 + 1 });
            buffer.setSize (channels, size, false, false, true);
            fillNoise (buffer, random, 1.5f);

            AllocationCounter counter;
            rig.process (buffer);
            allocations += counter.count();
        }

        EXPECT_EQ (allocations, 0) << channels << " channels";
    }
#endif
}

//==============================================================================
TEST (Threads, AudioEditorAndHostThreadsSideBySide)
{
    TestRig::Rig rig (48000.0, 512);
    auto& processor = rig.processor;
    TestRig::ScriptedPlayHead playHead;
    playHead.bpm = 100.0;
    processor.setPlayHead (&playHead);

    // The host's guarantee: prepareToPlay never runs while a block is processed.
    std::mutex hostCallbacks;
    std::atomic<bool> running { true };
    std::atomic<int> blocksDone { 0 };

    std::thread audio ([&]
                       {
        juce::Random random (11);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        while (running)
        {
            const std::lock_guard<std::mutex> lock (hostCallbacks);

            for (int i = 0; i < 8; ++i)
            {
                buffer.setSize (2, random.nextInt ({ 1, 513 }), false, false, true);
                fillNoise (buffer, random, 1.0f);
                processor.processBlock (buffer, midi);
                ++blocksDone;
            }
        } });

    std::thread host ([&]
                      {
        juce::Random random (12);
        juce::MemoryBlock state;

        for (int round = 0; running && round < 200; ++round)
        {
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
            processor.apvts.getParameter ("sync")->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
            processor.apvts.getParameter ("bypass")->setValueNotifyingHost (random.nextInt (4) == 0 ? 1.0f : 0.0f);

            if (round % 10 == 0)
            {
                const std::lock_guard<std::mutex> lock (hostCallbacks);
                processor.prepareToPlay (round % 20 == 0 ? 44100.0 : 48000.0, 512);
            }

            std::this_thread::yield();
        } });

    // This thread is the message thread: it does what the editor's timer does.
    juce::TextEditor field;
    field.setText ("90", false);
    juce::AudioBuffer<float> inputCopy, outputCopy;
    int snapshots = 0;
    float deepest = 0.0f;

    for (int tick = 0; tick < 300; ++tick)
    {
        {
            const juce::ScopedLock lock (processor.meterLock);

            while (processor.inputFifo.pull (inputCopy))
                ++snapshots;

            while (processor.outputFifo.pull (outputCopy))
                ++snapshots;

            const auto level = [] (const juce::AudioBuffer<float>& b, int channel)
            {
                return channel < b.getNumChannels()
                           ? juce::jmax (-100.0f, juce::Decibels::gainToDecibels (b.getMagnitude (channel, 0, b.getNumSamples()), -100.0f))
                           : -100.0f;
            };

            processor.processLevelValue (processor.inputLevelLeft, level (inputCopy, 0), 512.0f);
            processor.processLevelValue (processor.inputLevelRight, level (inputCopy, 1), 512.0f);
            processor.processLevelValue (processor.outputLevelLeft, level (outputCopy, 0), 512.0f);
            processor.processLevelValue (processor.outputLevelRight, level (outputCopy, 1), 512.0f);

            for (auto* smoother : { &processor.inputLevelLeft, &processor.inputLevelRight, &processor.outputLevelLeft, &processor.outputLevelRight })
                EXPECT_TRUE (std::isfinite (smoother->getNextValue()));
        }

        processor.compressor.updateBpmField (field);
        deepest = juce::jmin (deepest, processor.compressor.gainReductionComputer.maxGainReduction.load());
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    running = false;
    host.join();
    audio.join();

    EXPECT_GT (blocksDone.load(), 0);
    EXPECT_GT (snapshots, 0);
    EXPECT_LE (deepest, 0.0f);

    for (const auto* copy : { &inputCopy, &outputCopy })
        EXPECT_TRUE (TestRig::allFiniteAndNormal (*copy));
}
} // namespace
