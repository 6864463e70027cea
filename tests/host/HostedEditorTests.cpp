/*
  The built VST3 bundle's editor as a DAW shows it: loaded through JUCE's VST3 hosting, opened
  in a real window while audio flows, left running for a second and closed again.
*/
#include "PluginLoader.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Loading, prepareToPlay and the audio thread share these two values, so no block is longer than
// the plug-in was prepared for. One block lasts 512 / 48000 s, about 10.67 ms.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Runs blocks of a low tone through the plug-in on its own thread until stopped. */
class AudioThread
{
public:
    // The thread starts inside the initialiser list, so the plug-in must already be prepared and
    // blocks may be processed before the constructor returns.
    explicit AudioThread (juce::AudioPluginInstance& p)
        : plugin (p)
        , thread ([this]
                  { run(); })
    {
    }

    // A failed ASSERT returns from the test early. Stopping here still joins the thread, as
    // destroying a joinable std::thread would end the process.
    ~AudioThread() { stop(); }

    // May be called twice: after the first join the thread is no longer joinable, so the
    // destructor's call does nothing more. It returns only when the current block and the sleep
    // after it are over, and from then on nothing calls processBlock.
    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    // Written by the audio thread and read by the test while audio runs, hence atomic.
    std::atomic<int> blocks { 0 };
    // Goes from true to false at the first bad block and is never set back, so one check at the
    // end covers the whole run.
    std::atomic<bool> finite { true };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // The phase step per sample for 80 Hz: a cycle takes 48000 / 80 = 600 samples, longer than
        // one block, so the phase has to carry over from block to block to avoid a click at each
        // boundary.
        const auto increment = juce::MathConstants<double>::twoPi * 80.0 / sampleRate;
        // 1.0e6 * 512 / 48000 is 10666.67, which the cast cuts to 10666 microseconds.
        const auto blockDuration = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
        auto phase = 0.0;

        while (running)
        {
            // The buffer is filled afresh each time because processBlock writes its output over
            // the input. The phase advances once per sample frame, so both channels carry the same
            // tone.
            for (int i = 0; i < blockSize; ++i, phase += increment)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, 0.5f * (float) std::sin (phase));

            plugin.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                if (! std::isfinite (buffer.getMagnitude (channel, 0, blockSize)))
                    finite = false;

            // Counted after processBlock has returned, so the number stands for finished blocks
            // and stops rising if the plug-in hangs.
            ++blocks;
            std::this_thread::sleep_for (blockDuration); // about real time, as a host's audio thread runs
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    // Has to stay the last member: members are initialised in order of declaration, and run()
    // reads plugin, running, blocks and finite as soon as the thread exists.
    std::thread thread;
};

TEST (HostedEditor, OpensInARealWindowRunsWithAudioAndClosesCleanly)
{
    if (! WindowSupport::hasWindowManager())
        GTEST_SKIP() << "needs a display with a window manager (CI runs Xvfb with openbox)";

    auto loaded = PluginLoader::loadVst3 (juce::File (VARNHOLT_BUILT_BUNDLE), sampleRate, blockSize);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (sampleRate, blockSize);

    auto* masterInput = PluginLoader::findParameterByName (plugin, "Master Input");
    ASSERT_NE (masterInput, nullptr);

    // Declared after the loaded instance, so on any exit from the test the thread is joined before
    // the plug-in is destroyed.
    AudioThread audio (plugin);

    {
        // The caller owns the returned editor. It is declared before the window, so if an ASSERT
        // leaves this scope the window goes first and never holds a deleted component.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 700);
        EXPECT_EQ (editor->getHeight(), 500);

        juce::DocumentWindow window ("Varnholt", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setUsingNativeTitleBar (true);
        // The window does not take ownership, which stays with the unique_ptr; the true makes the
        // window fit itself to the editor's size.
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        auto* messages = juce::MessageManager::getInstance();
        const auto opened = juce::Time::getMillisecondCounter();
        // The unsigned subtraction stays right even if the millisecond counter wraps while the
        // editor is open.
        const auto elapsedMs = [opened]
        { return juce::Time::getMillisecondCounter() - opened; };
        // A baseline, so that blocks played before the window opened do not count towards the
        // check below.
        const auto blocksAtOpen = audio.blocks.load();

        // A value the host sets just off 0 dB stays: only the user's own gestures on the knob
        // land on 0 dB.
        masterInput->setValueNotifyingHost (masterInput->getValueForText ("0.5"));
        EXPECT_EQ (masterInput->getCurrentValueAsText(), "0.50");

        constexpr juce::uint32 openForMs = 1000;

        // The editor's painting, timers and asynchronous updates run on this thread, and only
        // while messages are dispatched. A plain sleep would leave the editor frozen for the whole
        // second.
        while (elapsedMs() < openForMs)
            messages->runDispatchLoopUntil (20);

        // One second holds about 93 blocks at the nominal pace; asking for more than 10 leaves
        // room for a slow, loaded machine.
        EXPECT_GT (audio.blocks.load() - blocksAtOpen, 10) << "audio flowed while the editor was open";
        EXPECT_EQ (masterInput->getCurrentValueAsText(), "0.50") << "the host's value stayed while the editor was open";
        EXPECT_EQ (editor->getWidth(), 700);
        EXPECT_EQ (editor->getHeight(), 500);

        // The order matters: the window lets go of the editor, then the editor is deleted, then
        // messages already queued are handled while the window still exists.
        window.clearContentComponent();
        editor.reset();
        messages->runDispatchLoopUntil (100);
    }

    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
    // Taken after the editor is gone. The 200 ms that follow hold about 18 blocks, so the count
    // must rise if audio survived the closing.
    const auto blocksWithEditor = audio.blocks.load();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    // Joins before the final checks and before releaseResources, which must not run while a block
    // is being processed.
    audio.stop();

    EXPECT_GT (audio.blocks.load(), blocksWithEditor) << "audio went on after the editor closed";
    EXPECT_TRUE (audio.finite.load());

    plugin.releaseResources();
}

/** Counts what the plug-in tells the host of its parameters: value changes and gestures. */
struct HostSide : juce::AudioProcessorParameter::Listener
{
    explicit HostSide (juce::AudioProcessor& p)
        : plugin (p)
    {
        // The parameters keep a bare pointer to this listener, so the processor must outlive it
        // and the destructor has to remove it from every one of them.
        for (auto* parameter : plugin.getParameters())
            parameter->addListener (this);
    }

    ~HostSide() override
    {
        for (auto* parameter : plugin.getParameters())
            parameter->removeListener (this);
    }

    // The new value is ignored: each notification counts, even one that repeats the current value.
    void parameterValueChanged (int index, float) override { note (index, changes); }
    // Called at the start and at the end of a gesture, so one complete gesture counts as two.
    void parameterGestureChanged (int index, bool) override { note (index, gestures); }

    void note (int index, std::atomic<int>& count)
    {
        // The counters are atomic and need no lock, whereas the string array does, since
        // notifications can come from the audio thread as well as the message thread.
        ++count;
        const juce::ScopedLock lock (namesLock);
        names.addIfNotAlreadyThere (plugin.getParameters()[index]->getName (64));
    }

    juce::String changedNames()
    {
        const juce::ScopedLock lock (namesLock);
        return names.joinIntoString (", ");
    }

    juce::AudioProcessor& plugin;
    std::atomic<int> changes { 0 }, gestures { 0 };
    juce::CriticalSection namesLock;
    juce::StringArray names;
};

TEST (HostedEditor, AnIdleOpenEditorSendsTheHostNoParameterChanges)
{
    if (! WindowSupport::hasWindowManager())
        GTEST_SKIP() << "needs a display with a window manager (CI runs Xvfb with openbox)";

    auto loaded = PluginLoader::loadVst3 (juce::File (VARNHOLT_BUILT_BUNDLE), sampleRate, blockSize);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (sampleRate, blockSize);

    auto* sync = PluginLoader::findParameterByName (plugin, "Sync");
    auto* manual = PluginLoader::findParameterByName (plugin, "Manual");
    ASSERT_NE (sync, nullptr);
    ASSERT_NE (manual, nullptr);
    manual->setValueNotifyingHost (1.0f); // the tempo field in use while Sync is off

    AudioThread audio (plugin);
    auto* messages = juce::MessageManager::getInstance();
    // Keeps the message loop turning in slices of 20 ms, so the editor's timers fire during the
    // wait.
    const auto runFor = [messages] (juce::uint32 milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            messages->runDispatchLoopUntil (20);
    };

    for (const auto syncOn : { false, true })
    {
        // Set before the editor and the listener exist, so the editor opens in this state and the
        // test's own change is not counted.
        sync->setValueNotifyingHost (syncOn ? 1.0f : 0.0f);

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window ("Varnholt", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        runFor (500); // the host's own change above has reached the editor

        {
            // Lives only for the three quiet seconds: it is registered after the editor has
            // settled and removed before the window closes, so neither opening nor closing adds to
            // the counts.
            HostSide host (plugin);
            runFor (3000);
            EXPECT_EQ (host.changes.load(), 0) << (syncOn ? "Sync on: " : "Sync off: ") << host.changedNames();
            EXPECT_EQ (host.gestures.load(), 0) << (syncOn ? "Sync on: " : "Sync off: ") << host.changedNames();
        }

        window.clearContentComponent();
        editor.reset();
        runFor (100);
    }

    audio.stop();
    plugin.releaseResources();
}

/** The pointer moved and pressed through the X server's test extension: events reach the
    plug-in's own window exactly as a user's mouse does. */
class XTestPointer
{
public:
    // The X libraries are loaded at run time, so a machine without them skips the test instead of
    // failing to start. Each early return leaves display null, which is what isAvailable()
    // reports.
    XTestPointer()
    {
        if (! x11.open ("libX11.so.6") || ! xtst.open ("libXtst.so.6"))
            return;

        openDisplay = (OpenDisplay) x11.getFunction ("XOpenDisplay");
        closeDisplay = (CloseDisplay) x11.getFunction ("XCloseDisplay");
        flush = (Flush) x11.getFunction ("XFlush");
        fakeMotion = (FakeMotion) xtst.getFunction ("XTestFakeMotionEvent");
        fakeButton = (FakeButton) xtst.getFunction ("XTestFakeButtonEvent");
        const auto query = (QueryExtension) xtst.getFunction ("XTestQueryExtension");

        if (openDisplay == nullptr || closeDisplay == nullptr || flush == nullptr || fakeMotion == nullptr || fakeButton == nullptr || query == nullptr)
            return;

        // A null name makes Xlib use the DISPLAY environment variable.
        display = openDisplay (nullptr);
        int unused[4] {};

        // The query returns 0 if the server lacks the extension. Its four results go unread but
        // need valid addresses. Setting display back to null keeps the destructor from closing it
        // a second time.
        if (display != nullptr && query (display, unused, unused + 1, unused + 2, unused + 3) == 0)
        {
            closeDisplay (display);
            display = nullptr;
        }
    }

    ~XTestPointer()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isAvailable() const { return display != nullptr; }

    // Call only when isAvailable() is true. The -1 selects the screen the pointer is on and the
    // final 0 means no delay. Xlib buffers requests, so without the flush the event could stay in
    // this process.
    void moveTo (juce::Point<int> screenPosition)
    {
        fakeMotion (display, -1, screenPosition.x, screenPosition.y, 0);
        flush (display);
    }

    void leftButton (bool down)
    {
        fakeButton (display, 1, down ? 1 : 0, 0);
        flush (display);
    }

private:
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Flush = int (*) (void*);
    using FakeMotion = int (*) (void*, int, int, int, unsigned long);
    using FakeButton = int (*) (void*, unsigned int, int, unsigned long);
    using QueryExtension = int (*) (void*, int*, int*, int*, int*);

    // The function pointers below lead into these libraries. The destructor's body runs before
    // members are destroyed, so closeDisplay is still loaded when it is called.
    juce::DynamicLibrary x11, xtst;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Flush flush = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    void* display = nullptr;
};

TEST (RealPointer, ADragOnTheHostedEditorEndingJustOffZeroDecibelsLandsOnIt)
{
    if (! WindowSupport::hasWindowManager())
        GTEST_SKIP() << "needs a display with a window manager (CI runs Xvfb with openbox)";

    XTestPointer pointer;

    if (! pointer.isAvailable())
        GTEST_SKIP() << "needs the X server's XTEST extension and libXtst.so.6 (Debian's libxtst6)";

    auto loaded = PluginLoader::loadVst3 (juce::File (VARNHOLT_BUILT_BUNDLE), sampleRate, blockSize);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (sampleRate, blockSize);

    auto* masterInput = PluginLoader::findParameterByName (plugin, "Master Input");
    ASSERT_NE (masterInput, nullptr);
    // Both drags are relative, so the readings expected below hold only from a start at 0.00.
    ASSERT_EQ (masterInput->getCurrentValueAsText(), "0.00");

    auto* messages = juce::MessageManager::getInstance();
    const auto runFor = [messages] (juce::uint32 milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            messages->runDispatchLoopUntil (10);
    };

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("Varnholt", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    runFor (1000); // mapped, placed by the window manager and painted

    // The Master Input knob's centre in the editor's fixed layout; its 800-pixel drag spans
    // the 24 dB range, 33.3 pixels per dB to the right.
    const auto knob = editor->getScreenPosition() + juce::Point<int> (35, 423);

    // Performs one complete press, move and release from the knob's centre. The pauses let the
    // plug-in handle each event before the next one arrives.
    const auto drag = [&] (int dx)
    {
        pointer.moveTo (knob);
        runFor (100);
        pointer.leftButton (true);
        runFor (100);

        constexpr int steps = 10;

        for (int i = 1; i <= steps; ++i)
        {
            // Multiplying before dividing keeps the integer steps even: a dx of -80 gives -8, -16
            // and so on to exactly -80.
            pointer.moveTo (knob + juce::Point<int> (dx * i / steps, 0));
            runFor (30);
        }

        pointer.leftButton (false);
        runFor (300);
    };

    drag (100); // 3 dB: the pointer reaches the plug-in's knob
    // 100 pixels at 33.3 per dB make 3.00 dB, which also shows that a drag ending well away from 0
    // dB keeps its value.
    EXPECT_EQ (masterInput->getCurrentValueAsText(), "3.00");

    // 80 pixels to the left take off 2.4 dB from 3.00, close enough to zero for the release to
    // land on 0.00.
    drag (-80); // ends at 0.6 dB
    EXPECT_EQ (masterInput->getCurrentValueAsText(), "0.00");

    window.clearContentComponent();
    editor.reset();
    runFor (100);
    plugin.releaseResources();
}
} // namespace
