/*
  GainStage: juce::dsp::Gain's ramp and products.
*/
#include "GainStage.h"

void GainStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    values.assign (spec.maximumBlockSize, 0.0f);
    reset();
}

void GainStage::setRampDurationSeconds (double newDurationSeconds) noexcept
{
    if (rampDurationSeconds != newDurationSeconds)
    {
        rampDurationSeconds = newDurationSeconds;
        reset();
    }
}

void GainStage::reset() noexcept
{
    if (sampleRate > 0)
        gain.reset (sampleRate, rampDurationSeconds);
}

void GainStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = juce::jmin (buffer.getNumSamples(), (int) values.size());

    if (! gain.isSmoothing())
    {
        // Every step returns the target: one product per sample, none at all at unity.
        const auto steady = gain.getTargetValue();

        if (steady != 1.0f)
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), steady, numSamples);

        return;
    }

    if (scalarReference)
        for (int i = 0; i < numSamples; ++i)
            values[(size_t) i] = gain.getNextValue();
    else
        gain.fill (values.data(), numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), values.data(), numSamples);
}

void GainStage::Ramp::setTarget (float newTarget) noexcept
{
    // The smoother ignores a target equal to its present one; any other restarts the ramp from
    // the current value, with the step computed here as it computes it.
    const auto restarts = newTarget != target;
    setTargetValue (newTarget);

    if (restarts && isSmoothing())
        step = (target - currentValue) / (float) countdown;
}

void GainStage::Ramp::fill (float* output, int numSamples) noexcept
{
    auto value = currentValue;
    auto remaining = countdown;
    int i = 0;

    // getNextValue's steps, with the state in registers: value += step until the last step,
    // which lands on the target exactly.
    for (; i < numSamples && remaining > 0; ++i)
    {
        --remaining;
        value = remaining > 0 ? value + step : target;
        output[i] = value;

        // A step too small to move the value leaves it where it is until the last step.
        if (value + step == value && remaining > 0)
        {
            const auto unchanged = juce::jmin (numSamples - (i + 1), remaining - 1);
            juce::FloatVectorOperations::fill (output + i + 1, value, unchanged);
            i += unchanged;
            remaining -= unchanged;
        }
    }

    if (i < numSamples)
        juce::FloatVectorOperations::fill (output + i, target, numSamples - i);

    currentValue = value;
    countdown = remaining;
}
