/*
  Writes the bundled example clip: four seconds of a sub-bass line under a kick, with upper
  harmonics on the bass and a quiet hi-hat, at 120 bpm. Every sample comes from a formula or a
  fixed-seed generator, so the clip is the same on every run.

  Usage: varnholt-make-example OUTPUT.wav
*/
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;
constexpr int bitsPerSample = 16;
constexpr double tempoBpm = 120.0;
constexpr int numBeats = 8; // two bars of 4/4: four seconds at 120 bpm
constexpr double beatSeconds = 60.0 / tempoBpm;
constexpr double targetPeakDb = -8.0; // leaves room for the plug-in's doubled low band

// The bass plays one note per beat, an octave line around E1 (in Hz).
constexpr double bassNotesHz[numBeats] { 41.20, 41.20, 49.00, 55.00, 41.20, 41.20, 36.71, 49.00 };

constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** A kick: a sine falling from 150 Hz to 45 Hz with a fast exponential decay. */
double kick (double t)
{
    constexpr double startHz = 150.0, endHz = 45.0;
    constexpr double sweepSeconds = 0.04, decaySeconds = 0.12;

    // Phase of an exponential frequency sweep: the integral of f(t) = end + (start - end) e^(-t/sweep).
    const auto phase = twoPi * (endHz * t + (startHz - endHz) * sweepSeconds * (1.0 - std::exp (-t / sweepSeconds)));
    return std::sin (phase) * std::exp (-t / decaySeconds);
}

/** The bass note with its harmonics; ducked under the kick, as a mix engineer would. */
double bass (double noteHz, double t, double beatTime)
{
    constexpr double attackSeconds = 0.01, duckSeconds = 0.09;
    constexpr double harmonicLevels[] { 1.0, 0.35, 0.2, 0.12, 0.08, 0.05 };

    double sum = 0.0;

    for (size_t k = 0; k < std::size (harmonicLevels); ++k)
        sum += harmonicLevels[k] * std::sin (twoPi * noteHz * (double) (k + 1) * t);

    const auto attack = juce::jmin (1.0, beatTime / attackSeconds);
    const auto duck = 1.0 - 0.7 * std::exp (-beatTime / duckSeconds); // 70 % dip right on the beat
    return sum * attack * duck;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Usage: varnholt-make-example OUTPUT.wav\n";
        return 2;
    }

    const auto numSamples = (int) std::lround (numBeats * beatSeconds * sampleRate);
    juce::AudioBuffer<float> clip (numChannels, numSamples);
    juce::Random noise (0x5eed); // fixed seed: the hi-hat is the same on every run
    double previousNoise = 0.0;

    constexpr double kickLevel = 0.9, bassLevel = 0.55, hatLevel = 0.05;
    constexpr double hatDecaySeconds = 0.03;
    constexpr double hatPan[numChannels] { 0.6, 1.0 }; // a little right of centre

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = (double) i / sampleRate;
        const auto beat = juce::jmin (numBeats - 1, (int) (t / beatSeconds));
        const auto beatTime = t - beat * beatSeconds;

        // The hat sits on the off-beat eighths; first differences of white noise keep it bright.
        const auto eighthTime = std::fmod (t + beatSeconds / 2.0, beatSeconds);
        const auto white = noise.nextDouble() * 2.0 - 1.0;
        const auto bright = white - previousNoise;
        previousNoise = white;
        const auto hat = bright * std::exp (-eighthTime / hatDecaySeconds);

        const auto centre = kickLevel * kick (beatTime) + bassLevel * bass (bassNotesHz[beat], t, beatTime);

        for (int channel = 0; channel < numChannels; ++channel)
            clip.setSample (channel, i, (float) (centre + hatLevel * hatPan[channel] * hat));
    }

    clip.applyGain (juce::Decibels::decibelsToGain ((float) targetPeakDb) / clip.getMagnitude (0, numSamples));

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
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

    if (writer == nullptr)
        return 1;

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (clip, 0, numSamples))
    {
        std::cerr << "varnholt-make-example: could not write " << file.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
