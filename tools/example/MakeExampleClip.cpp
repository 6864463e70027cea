/*
  Writes the bundled example clip: four seconds (two bars at 120 bpm) of the bass-heavy test
  signal, stereo, 44.1 kHz, 16-bit.

  Usage: varnholt-make-example OUTPUT.wav
*/
#include "BassClip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

int main (int argc, char* argv[])
{
    constexpr double sampleRate = 44100.0;
    constexpr int numChannels = 2;
    constexpr int bitsPerSample = 16;
    // Eight beats of 0.5 s make 4.0 s, or 176400 samples per channel, which is one pass through
    // the eight bass notes.
    constexpr double seconds = 8 * BassClip::beatSeconds;

    if (argc != 2)
    {
        std::cerr << "Usage: varnholt-make-example OUTPUT.wav\n";
        return 2;
    }

    const auto clip = BassClip::make (sampleRate, numChannels, seconds);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // A FileOutputStream opens an existing file at its end, so without this a second run would
    // append to the old clip.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
    {
        std::cerr << "varnholt-make-example: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));

    // The stream still belongs to the unique_ptr here and is freed by it; releasing it before this
    // check would leak it.
    if (writer == nullptr)
        return 1;

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples()))
    {
        std::cerr << "varnholt-make-example: could not write " << file.getFullPathName() << "\n";
        return 1;
    }

    // Returning destroys the writer, which completes the WAV header and deletes the stream.
    return 0;
}
