/*
  Shared helpers of the processor tests: private-member access, a prepared processor that
  runs blocks of generated signals, a scriptable play head and level measurements.
*/
#pragma once

#include "PluginProcessor.h"

#include <cmath>
#include <functional>
#include <limits>

/** Friend of the processor: lets the tests reach its private parts. */
class ProcessorInspector
{
public:
    static const juce::AudioBuffer<float>& band (const KestruneAudioProcessor& p, size_t index) { return p.bandBuffers[index]; }
    static const juce::AudioBuffer<float>& parallelCopy (const KestruneAudioProcessor& p) { return p.parallelCopy; }
    static juce::AudioParameterChoice* releaseSync (const KestruneAudioProcessor& p) { return p.releaseSyncParam; }

    static float automaticMakeupDb (float attackTime, float releaseTime, float threshold, float ratio)
    {
        return KestruneAudioProcessor::automaticMakeupDb (attackTime, releaseTime, threshold, ratio);
    }
};

namespace TestRig
{
/** A play head that reports what the test asks for. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    bool hasPosition = true;
    juce::Optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

/** A sine whose phase runs on from block to block. */
struct Sine
{
    double frequency = 100.0;
    double sampleRate = 48000.0;
    float amplitude = 0.5f;
    double phase = 0.0;

    void fill (juce::AudioBuffer<float>& buffer)
    {
        const auto increment = juce::MathConstants<double>::twoPi * frequency / sampleRate;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = amplitude * (float) std::sin (phase);
            phase += increment;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, value);
        }
    }
};

/** A processor prepared for a rate, block size and channel count (1 or 2). */
struct Rig
{
    KestruneAudioProcessor processor;
    double sampleRate;
    int blockSize;
    int channels;
    juce::MidiBuffer midi;

    explicit Rig (double rate = 48000.0, int block = 512, int numChannels = 2)
        : sampleRate (rate)
        , blockSize (block)
        , channels (numChannels)
    {
        if (numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor.setBusesLayout (mono);
        }

        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    /** Sets a parameter by ID to a plain (unnormalised) value. */
    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Both the compressor and the shaper out of the way, unity gains. */
    void passBands()
    {
        set ("compBypass", 1.0f);
        set ("distortionBypass", 1.0f);
    }

    juce::AudioBuffer<float> makeBlock (int numSamples = -1) const
    {
        return juce::AudioBuffer<float> (channels, numSamples < 0 ? blockSize : numSamples);
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

    /** Runs blocks of the sine and returns the last one (processed). */
    juce::AudioBuffer<float> runSine (Sine& sine, int numBlocks)
    {
        auto buffer = makeBlock();

        for (int i = 0; i < numBlocks; ++i)
        {
            sine.fill (buffer);
            process (buffer);
        }

        return buffer;
    }
};

inline float rmsDb (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    return juce::Decibels::gainToDecibels (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()), -300.0f);
}

/** True when every sample is finite and none is subnormal. */
inline bool allFiniteAndNormal (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = buffer.getSample (channel, i);

            if (! std::isfinite (value) || (value != 0.0f && std::abs (value) < std::numeric_limits<float>::min()))
                return false;
        }
    }

    return true;
}
} // namespace TestRig
