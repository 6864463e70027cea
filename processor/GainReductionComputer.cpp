/*
  Gain computer of the low-band compressor.
*/
#include "GainReductionComputer.h"

float GainReductionComputer::coefficientFor (float sampleRateHz, float timeSeconds) noexcept
{
    return 1.0f - std::exp (-1.0f / (sampleRateHz * timeSeconds));
}

void GainReductionComputer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    alphaAttack = coefficientFor ((float) sampleRate, attackTime);
    alphaRelease = coefficientFor ((float) sampleRate, releaseTime);
}

void GainReductionComputer::setAttackTime (float attackTimeMs)
{
    attackTime = attackTimeMs / 1000.0f;
    alphaAttack = coefficientFor ((float) sampleRate, attackTime);
}

void GainReductionComputer::setReleaseTime (float releaseTimeMs)
{
    releaseTime = releaseTimeMs / 1000.0f;
    alphaRelease = coefficientFor ((float) sampleRate, releaseTime);
}

void GainReductionComputer::setKnee (float kneeWidthDb)
{
    knee = kneeWidthDb;
    kneeHalf = kneeWidthDb * 0.5f;
}

void GainReductionComputer::setThreshold (float thresholdDb)
{
    threshold = thresholdDb;
}

void GainReductionComputer::setRatio (float ratio)
{
    slope = 1.0f / ratio - 1.0f;
}

void GainReductionComputer::computeLinearGain (const float* sideChain, float* gains, int numSamples)
{
    // Completed with the audio engine; until then the compressor passes audio at unity gain.
    juce::ignoreUnused (sideChain);
    maxGainReduction.store (0.0f);

    for (int i = 0; i < numSamples; ++i)
        gains[i] = 1.0f;
}
