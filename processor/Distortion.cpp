/*
  The parallel shaper's curves, preparation and per-block settings.
*/
#include "Distortion.h"

void Distortion::prepare (double sampleRate)
{
    juce::ignoreUnused (sampleRate);
}

void Distortion::updateFromParameters()
{
}

void Distortion::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ignoreUnused (buffer);
}

float Distortion::processSoftClip (float sample) noexcept
{
    return sample;
}

float Distortion::processOverdrive (float sample) noexcept
{
    return sample;
}
