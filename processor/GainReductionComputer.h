/*
  The compressor's gain computer: a soft-knee static curve followed by attack/release
  smoothing in the dB domain, turning side-chain levels into per-sample linear gains.
*/
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "LastResult.h"
#include "VectorKernels.h"

#include <atomic>

class GainReductionComputer
{
public:
    GainReductionComputer() = default;

    void prepare (double newSampleRate);

    /** Attack time constant in milliseconds. */
    void setAttackTime (float attackTimeMs);
    /** Release time constant in milliseconds. */
    void setReleaseTime (float releaseTimeMs);
    /** Knee width in dB; 0 gives a hard knee. */
    void setKnee (float kneeWidthDb);
    void setThreshold (float thresholdDb);
    void setRatio (float ratio);

    /** Reads numSamples side-chain magnitudes and writes one linear gain per sample. */
    void computeLinearGain (const float* sideChain, float* gains, int numSamples);

    /** computeLinearGain with the level and gain conversions done by the vector passes; the
        attack/release recursion is the same. The side chain is overwritten (scratch). The fast
        path's fallback for side chains that do not come out of the band split. */
    void computeLinearGainVectorised (float* sideChain, float* gains, int numSamples) noexcept;

    /** What a vector pass of the gain computer runs from: the curve, the coefficients and the
        smoothed state. The pass may run inside another one (the band split's); finishVectorPass
        then takes over its state and deepest reduction, and until then nothing here changes. */
    VectorKernels::GainComputerPass startVectorPass() noexcept;
    void finishVectorPass (const VectorKernels::GainComputerPass& pass) noexcept;

    double sampleRate = 0.0;
    float knee = 0.0f;
    float kneeHalf = 0.0f;
    float threshold = 0.0f;
    float attackTime = 0.01f;
    float releaseTime = 0.15f;
    float slope = -0.8f;
    std::atomic<float> maxGainReduction { 0.0f };
    float state = 0.0f;
    float alphaAttack = 0.0f;
    float alphaRelease = 0.0f;

private:
    /** The static curve's settings as the vector passes take them. */
    VectorKernels::CompressorCurve vectorCurve() noexcept;

    static float coefficientFor (float sampleRateHz, float timeSeconds) noexcept;

    // The block chain sets the same times before nearly every block: no exp for those.
    LastResult<2> lastAttackCoefficient, lastReleaseCoefficient, lastQuietLevel;
};
