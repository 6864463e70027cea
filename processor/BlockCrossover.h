/*
  The Linkwitz-Riley band split in block form: the fourth-order lowpass and highpass of
  juce::dsp::LinkwitzRileyFilter, eight samples at a time over eight float lanes.
*/
#pragma once

#include <array>

/** The filters of juce::dsp::LinkwitzRileyFilter (lowpass and highpass at one cutoff, its
    coefficients g, R2, h and its state variables), computed as a linear state-space system
    advanced by eight samples per step: each step takes the eight outputs of each band and the
    state eight samples later as matrix products of the state and the eight inputs. The
    recursion then runs once per eight samples instead of once per sample, and the products fill
    eight float lanes where the per-sample recursion of a stereo pair fills two.

    The matrices depend only on the coefficients: build them when the crossover moves, not per
    block. The results differ from the JUCE filters' by rounding only (a few 1e-6 at a peak of
    4.0; the JUCE filters themselves lie as far from an exact evaluation). */
namespace BlockCrossover
{
/** Samples per step. */
constexpr int blockLength = 8;

/** State values per channel: the first section's s1 and s2 (the same in both JUCE filters, so
    kept once), then the lowpass's s3 and s4, then the highpass's. */
constexpr int stateSize = 6;

/** juce::dsp::LinkwitzRileyFilter's coefficients, as it computes them (in float). */
struct Coefficients
{
    float g = 0.0f, R2 = 0.0f, h = 0.0f;

    static Coefficients forCutoff (float cutoffHz, double sampleRate) noexcept;
};

/** One channel's state, in the JUCE filters' own variables, so that a change of cutoff
    carries it over as theirs is carried over. */
struct ChannelState
{
    std::array<float, stateSize> values {};
};

/** The step matrices for one set of coefficients. Each row holds eight lanes: for the outputs,
    the eight samples of the step; for the state, its six values (and two zeros). */
struct Matrices
{
    /** Computes every row in double precision from the float coefficients, rounded once. */
    void build (const Coefficients& newCoefficients) noexcept;

    Coefficients coefficients; // the remainder of a block shorter than a step runs per sample on these
    alignas (32) float lowFromState[stateSize][blockLength] {};
    alignas (32) float highFromState[stateSize][blockLength] {};
    // Row j: what state value j adds to the change of the state over a step (the step matrix
    // less the identity).
    alignas (32) float stateFromState[stateSize][blockLength] {};
    // Row k: the response to the k-th input of the step (zero in the lanes before k).
    alignas (32) float lowFromInput[blockLength][blockLength] {};
    alignas (32) float highFromInput[blockLength][blockLength] {};
    alignas (32) float stateFromInput[blockLength][blockLength] {};
};

/** Splits numSamples of each channel into lows and highs (which may not alias the inputs),
    advancing states (one per channel). At the end, as the JUCE filters do after every block,
    every state value within 1e-8 of zero becomes zero; so does a NaN, which is how a non-finite
    input stops at the end of its block. */
void process (const float* const* inputs, float* const* lows, float* const* highs, ChannelState* states,
              int numChannels, const Matrices& matrices, int numSamples) noexcept;

/** The instruction set the vector passes run on now (Highway's name for it). */
const char* targetName() noexcept;
} // namespace BlockCrossover
