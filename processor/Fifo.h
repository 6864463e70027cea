/*
  The lock-free two-slot hand-over of audio blocks from the audio thread to the editor.
*/
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Single-producer single-consumer hand-over of audio buffers with a fixed number of slots.
    A push into a full FIFO drops the item instead of replacing the one that waits, so a pull
    receives the first item pushed after the previous pull.

    A push never allocates: reserve() gives every slot its storage beforehand, and an item
    larger than the reservation is dropped. */
template <typename ItemType, int numSlots>
class Fifo
{
public:
    /** Gives every slot room for items of up to numChannels x numSamples, keeping a waiting item.
        Must not run at the same time as push or pull. */
    void reserve (int numChannels, int numSamples)
    {
        for (auto& slot : buffers)
        {
            // Sized through setSize, not the constructor: the constructor's storage can be a few
            // bytes short of what setSize later asks for the same shape, which would reallocate.
            ItemType resized;
            resized.setSize (numChannels, numSamples);
            resized.makeCopyOf (slot, true);
            slot = std::move (resized);
        }

        reservedChannels = numChannels;
        reservedSamples = numSamples;
    }

    /** Audio thread: copies the item in when a slot is free and the item fits the reservation;
        false when the item was dropped. */
    bool push (const ItemType& item) noexcept
    {
        if (item.getNumChannels() > reservedChannels || item.getNumSamples() > reservedSamples)
            return false;

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (1, start1, size1, start2, size2);

        if (size1 + size2 < 1)
            return false;

        // Fits the reserved storage, so this copy reuses it.
        buffers[(size_t) (size1 > 0 ? start1 : start2)].makeCopyOf (item, true);
        fifo.finishedWrite (1);
        return true;
    }

    /** Message thread: copies the waiting item out (the item takes its size); false, with the
        item untouched, when none waits. */
    bool pull (ItemType& item)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (1, start1, size1, start2, size2);

        if (size1 + size2 < 1)
            return false;

        item.makeCopyOf (buffers[(size_t) (size1 > 0 ? start1 : start2)], true);
        fifo.finishedRead (1);
        return true;
    }

private:
    juce::AbstractFifo fifo { numSlots };
    std::array<ItemType, (size_t) numSlots> buffers;
    int reservedChannels = 0;
    int reservedSamples = 0;
};
