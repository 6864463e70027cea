/*
  Gain computer of the low-band compressor.
*/
#include "GainReductionComputer.h"

#include "VectorKernels.h"

#include <cmath>

// The share of the remaining distance a one-pole smoother covers per sample, so about 63 % of a
// step is covered after timeSeconds. At 48 kHz, 10 ms is 480 samples and gives about 0.0021; a
// time of zero gives 1, an immediate jump.
float GainReductionComputer::coefficientFor (float sampleRateHz, float timeSeconds) noexcept
{
    return 1.0f - std::exp (-1.0f / (sampleRateHz * timeSeconds));
}

// Both coefficients depend on the rate, so they are recomputed from the stored times. The smoothed
// reduction in state carries on.
void GainReductionComputer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    alphaAttack = coefficientFor ((float) sampleRate, attackTime);
    alphaRelease = coefficientFor ((float) sampleRate, releaseTime);
}

void GainReductionComputer::setAttackTime (float attackTimeMs)
{
    attackTime = attackTimeMs / 1000.0f;
    const auto rate = (float) sampleRate;
    // The key holds both inputs of the coefficient, so a new sample rate counts as a change just
    // as a new time does.
    alphaAttack = lastAttackCoefficient.get ({ rate, attackTime }, [&]
                                             { return coefficientFor (rate, attackTime); });
}

void GainReductionComputer::setReleaseTime (float releaseTimeMs)
{
    releaseTime = releaseTimeMs / 1000.0f;
    const auto rate = (float) sampleRate;
    alphaRelease = lastReleaseCoefficient.get ({ rate, releaseTime }, [&]
                                               { return coefficientFor (rate, releaseTime); });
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

// Zero at a ratio of 1 and negative above it: a ratio of 4 gives -0.75, so 10 dB over the
// threshold asks for -7.5 dB.
void GainReductionComputer::setRatio (float ratio)
{
    slope = 1.0f / ratio - 1.0f;
}

// Works in two passes: gains first holds the smoothed reduction in dB, then is converted in place
// to linear factors. The smoothing continues from the previous call's state.
void GainReductionComputer::computeLinearGain (const float* sideChain, float* gains, int numSamples)
{
    maxGainReduction.store (0.0f);
    auto deepest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // A silent sample gives minus infinity, which lands below the knee: no reduction.
        const auto levelDb = 20.0f * std::log10 (std::abs (sideChain[i]));
        const auto overshoot = levelDb - threshold;

        auto reduction = 0.0f;

        if (overshoot <= -kneeHalf)
            reduction = 0.0f;
        else if (overshoot <= kneeHalf) // never reached with a zero knee, so no division by zero
        {
            // The parabola meets both straight parts: with a 6 dB knee it gives 0 at 3 dB below
            // the threshold and 3 * slope at 3 dB above, just what the line gives there.
            const auto intoKnee = overshoot + kneeHalf;
            reduction = slope * 0.5f * (intoKnee * intoKnee) / knee;
        }
        else
            reduction = slope * overshoot;

        // Reductions are negative, so a negative difference means more reduction is wanted and
        // takes the attack coefficient.
        const auto difference = reduction - state;
        state += difference * (difference < 0.0f ? alphaAttack : alphaRelease);
        gains[i] = state;

        if (deepest > state)
        {
            deepest = state;
            maxGainReduction.store (state, std::memory_order_relaxed);
        }
    }

    for (int i = 0; i < numSamples; ++i)
        gains[i] = std::pow (10.0f, 0.05f * gains[i]);
}

void GainReductionComputer::computeLinearGainVectorised (float* sideChain, float* gains, int numSamples) noexcept
{
    auto pass = startVectorPass();
    VectorKernels::compressorGains (sideChain, gains, numSamples, pass);
    finishVectorPass (pass);
}

// Copies the settings and the running state into a pass; finishVectorPass must follow the kernel,
// or the next block would start from the old state.
VectorKernels::GainComputerPass GainReductionComputer::startVectorPass() noexcept
{
    return { vectorCurve(), alphaAttack, alphaRelease, state };
}

void GainReductionComputer::finishVectorPass (const VectorKernels::GainComputerPass& pass) noexcept
{
    state = pass.state;
    maxGainReduction.store (pass.deepest);
}

VectorKernels::CompressorCurve GainReductionComputer::vectorCurve() noexcept
{
    // The key leaves out slope, so a ratio change alone does not recompute the quiet level.
    const auto quiet = lastQuietLevel.get ({ threshold, kneeHalf }, [this]
                                           { return VectorKernels::CompressorCurve::quietLevelFor (threshold, kneeHalf); });
    return { threshold, knee, kneeHalf, slope, quiet };
}
