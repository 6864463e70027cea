/*
  A gain stage with a linear ramp: juce::dsp::Gain's behaviour, with the ramp stepped in
  registers over the whole block.
*/
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Behaves as juce::dsp::Gain<float> (same targets, ramp steps and products) for the calls the
    block chain makes. Written out because juce::dsp::Gain steps its ramp sample by sample
    through the smoother in memory, even while the ramp's step is too small to move the value,
    which the make-up stage (its target set twice per block) always is. */
class GainStage
{
public:
    GainStage() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void setGainLinear (float newGain) noexcept { gain.setTarget (newGain); }
    /** The target gain, as juce::dsp::Gain reports it. */
    float getGainLinear() const noexcept { return gain.getTargetValue(); }
    float getGainDecibels() const noexcept { return juce::Decibels::gainToDecibels (getGainLinear()); }
    void setRampDurationSeconds (double newDurationSeconds) noexcept;

    /** Multiplies every channel by the ramp's next values. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True: the ramp steps once per sample through juce::SmoothedValue::getNextValue, as
        juce::dsp::Gain does (the exact reference); false: in registers, the same values. */
    void setScalarReference (bool shouldUseScalarReference) noexcept { scalarReference = shouldUseScalarReference; }

private:
    /** JUCE's linear smoother, remembering its step so the ramp can be stepped outside it. */
    class Ramp : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
    {
    public:
        void setTarget (float newTarget) noexcept;
        /** The next numSamples values, as getNextValue would give them. */
        void fill (float* values, int numSamples) noexcept;

    private:
        float step = 0.0f;
    };

    void reset() noexcept;

    Ramp gain;
    bool scalarReference = false;
    double sampleRate = 0.0;
    double rampDurationSeconds = 0.0;
    std::vector<float> values; // one block of ramp values

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainStage)
};
