/*
  Opening and closing the editor over and over while the audio thread processes, with the
  editor's timer running: nothing crashes or touches freed memory (run under AddressSanitizer
  in CI), and the processor carries on after the last editor has gone.
*/
#include "EditorTestSupport.h"
#include "Render.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace EditorTest;

TEST (EditorLifetime, OpensAndClosesManyTimesWhileAudioRuns)
{
    PreparedProcessor rig;
    auto& processor = rig.processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
                       {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        auto phase = 0.0;

        while (running)
        {
            for (int i = 0; i < blockSize; ++i, phase += 0.01)
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample (channel, i, 0.5f * (float) std::sin (phase));

            processor.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                if (! std::isfinite (block.getMagnitude (channel, 0, blockSize)))
                    finite = false;

            ++blocks;
            std::this_thread::yield();
        } });

    // Meters that moved before the test ticked an editor itself prove that its own timer ran.
    int openingsWithOwnTicks = 0;
    constexpr int openings = 40;

    for (int i = 0; i < openings; ++i)
    {
        // Created by the processor, as a wrapper does; its timer runs on the message loop.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        if (i % 4 == 0)
            Render::renderComponent (*editor, editor->getWidth(), editor->getHeight());

        pumpMessagesFor (i % 5 == 0 ? 70 : 5); // some openings live through a few ticks

        if (auto* ours = dynamic_cast<KestruneAudioProcessorEditor*> (editor.get()))
        {
            const auto levels = EditorInspector (*ours).levels();

            if (std::any_of (levels.begin(), levels.end(), [] (float level)
                             { return level > -60.0f; }))
                ++openingsWithOwnTicks;

            ours->timerCallback();
        }
        else
            ADD_FAILURE() << "createEditor made another kind of editor";

        editor.reset();
        pumpMessages(); // anything the editor left queued must not reach it
    }

    running = false;
    audio.join();
    EXPECT_GT (openingsWithOwnTicks, 0) << "the editors' own timers ticked too";
    EXPECT_GT (blocks.load(), openings);
    EXPECT_TRUE (finite.load());
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // The processor keeps working, and a new editor still receives its snapshots.
    EditorRig after;
    after.open();

    for (int i = 0; i < 8; ++i)
        after.blockAndTick (0.5f);

    EXPECT_NEAR (after.ui().levels()[0], juce::Decibels::gainToDecibels (0.5f), 1e-3);
}

TEST (EditorLifetime, ClosingWhileParameterChangesAreQueuedIsSafe)
{
    EditorRig rig;

    for (int i = 0; i < 20; ++i)
    {
        rig.open();

        // Host changes from another thread queue async updates for the attachments; the
        // editor goes before they are delivered.
        std::thread host ([&]
                          {
            setParameter (rig.processor, "compBypass", (float) (i % 2));
            setParameter (rig.processor, "masterInput", 0.5f);
            setParameter (rig.processor, "od", (float) ((i / 2) % 2)); });
        host.join();

        Render::renderComponent (*rig.editor, 700, 500);
        rig.editor.reset();
        rig.inspector.reset();
        pumpMessages();
    }

    EXPECT_NEAR (rig.value ("masterInput"), 0.5f, 1e-3) << "the host's value stays";
}

TEST (EditorLifetime, PreparationOnAHostThreadWhileTheTimerTicksIsSafe)
{
    // A host may prepare again (new rate or block size) from its own thread while the window
    // is open; the meter lock keeps the reset of the FIFO slots and smoothers out of the ticks.
    EditorRig rig;
    rig.open();
    std::atomic<bool> running { true };

    std::thread host ([&]
                      {
        const int sizes[] { 64, 512, 2048, 17 };

        for (int i = 0; running; ++i)
        {
            const auto size = sizes[i % 4];
            rig.processor.setRateAndBufferSizeDetails (i % 2 == 0 ? 44100.0 : 96000.0, size);
            rig.processor.prepareToPlay (i % 2 == 0 ? 44100.0 : 96000.0, size);

            juce::AudioBuffer<float> block (2, size);
            block.clear();
            block.setSample (0, 0, 0.5f);
            juce::MidiBuffer midi;
            rig.processor.processBlock (block, midi); // a block at the new size, as after any preparation
        } });

    for (int tick = 0; tick < 400; ++tick)
        rig.editor->timerCallback();

    running = false;
    host.join();

    for (const auto level : rig.ui().levels())
        EXPECT_TRUE (std::isfinite (level));
}
