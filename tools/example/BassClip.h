/*
  The bass-heavy test signal of the example clip and the benchmark: a sub-bass line under a
  kick, with upper harmonics on the bass and a quiet hi-hat, at 120 bpm. Every sample comes from
  a formula or a fixed-seed generator, so the signal is the same on every run.
*/
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace BassClip
{
constexpr double tempoBpm = 120.0;
constexpr double beatSeconds = 60.0 / tempoBpm;
constexpr float peakDb = -8.0f; // leaves room for the plug-in's doubled low band

namespace detail
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// One note per beat, an octave line around E1 (in Hz), repeating every two bars.
constexpr double bassNotesHz[] { 41.20, 41.20, 49.00, 55.00, 41.20, 41.20, 36.71, 49.00 };

/** A kick: a sine falling from 150 Hz to 45 Hz with a fast exponential decay. */
inline double kick (double t)
{
    constexpr double startHz = 150.0, endHz = 45.0;
    constexpr double sweepSeconds = 0.04, decaySeconds = 0.12;

    // Phase of an exponential frequency sweep: the integral of f(t) = end + (start - end) e^(-t/sweep).
    const auto phase = twoPi * (endHz * t + (startHz - endHz) * sweepSeconds * (1.0 - std::exp (-t / sweepSeconds)));
    return std::sin (phase) * std::exp (-t / decaySeconds);
}

/** The bass note with its harmonics; ducked under the kick, as a mix engineer would. */
inline double bass (double noteHz, double t, double beatTime)
{
    constexpr double attackSeconds = 0.01, duckSeconds = 0.09;
    constexpr double duckDepth = 0.7; // the bass dips by 70 % right on the beat
    constexpr double harmonicLevels[] { 1.0, 0.35, 0.2, 0.12, 0.08, 0.05 };

    double sum = 0.0;

    for (size_t k = 0; k < std::size (harmonicLevels); ++k)
        sum += harmonicLevels[k] * std::sin (twoPi * noteHz * (double) (k + 1) * t);

    const auto attack = juce::jmin (1.0, beatTime / attackSeconds);
    const auto duck = 1.0 - duckDepth * std::exp (-beatTime / duckSeconds);
    return sum * attack * duck;
}
} // namespace detail

/** The signal at the given rate, one or two channels, normalised to peakDb. */
inline juce::AudioBuffer<float> make (double sampleRate, int numChannels, double seconds)
{
    using namespace detail;

    const auto numSamples = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> clip (numChannels, numSamples);
    juce::Random noise (0x5eed); // fixed seed: the hi-hat is the same on every run
    double previousNoise = 0.0;

    constexpr double kickLevel = 0.9, bassLevel = 0.55, hatLevel = 0.05;
    constexpr double hatDecaySeconds = 0.03;
    constexpr double hatPan[] { 0.6, 1.0 }; // a little right of centre
    constexpr int numNotes = (int) std::size (bassNotesHz);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = (double) i / sampleRate;
        const auto beat = (int) (t / beatSeconds);
        const auto beatTime = t - beat * beatSeconds;

        // The hat sits on the off-beat eighths; first differences of white noise keep it bright.
        const auto eighthTime = std::fmod (t + beatSeconds / 2.0, beatSeconds);
        const auto white = noise.nextDouble() * 2.0 - 1.0;
        const auto bright = white - previousNoise;
        previousNoise = white;
        const auto hat = bright * std::exp (-eighthTime / hatDecaySeconds);

        const auto centre = kickLevel * kick (beatTime) + bassLevel * bass (bassNotesHz[beat % numNotes], t, beatTime);

        for (int channel = 0; channel < numChannels; ++channel)
            clip.setSample (channel, i, (float) (centre + hatLevel * hatPan[numChannels == 1 ? 0 : channel] * hat));
    }

    const auto peak = clip.getMagnitude (0, numSamples);

    if (peak > 0.0f)
        clip.applyGain (juce::Decibels::decibelsToGain (peakDb) / peak);

    return clip;
}
} // namespace BassClip
