/*
  The block-form band split: the step matrices and the Highway pass, compiled once per
  instruction set (foreach_target) and chosen at run time (HWY_DYNAMIC_DISPATCH).

  Eight samples per step on every target: one vector of eight lanes where the CPU has 256-bit
  vectors (AVX2, AVX-512), two of four on 128-bit ones (SSE4, NEON), lane by lane in the scalar
  fallback. Every product is a fused multiply-add where the CPU has one: the matrices are
  rounded from double, so there is no float operation order to reproduce.
*/
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "BlockCrossover.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "BlockCrossover.h"

#include <algorithm>
#include <cmath>

HWY_BEFORE_NAMESPACE();

namespace BlockCrossover
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
using StepTag = hn::FixedTag<float, 1>;
#elif HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
using StepTag = hn::FixedTag<float, 8>;
#else
using StepTag = hn::FixedTag<float, 4>;
#endif

constexpr size_t lanes = hn::MaxLanes (StepTag());
static_assert (blockLength % lanes == 0, "a step is a whole number of vectors");

/** One sample through both filters, as juce::dsp::LinkwitzRileyFilter::processSample computes
    it: for the samples of a block after its last whole step. */
inline void stepOneSample (float x, float* s, float g, float R2, float h, float& low, float& high)
{
    const auto section = [g, R2, h] (float input, float& s1, float& s2, float& yH, float& yL)
    {
        yH = (input - (R2 + g) * s1 - s2) * h;
        const auto yB = g * yH + s1;
        s1 = g * yH + yB;
        yL = g * yB + s2;
        s2 = g * yB + yL;
    };

    auto firstHigh = 0.0f, firstLow = 0.0f, unused = 0.0f;
    section (x, s[0], s[1], firstHigh, firstLow);
    section (firstLow, s[2], s[3], unused, low);
    section (firstHigh, s[4], s[5], high, unused);
}

/** Sums the state's and the inputs' contributions to one chunk of lanes of a row set: state
    products in one chain, input products in another, so neither waits on the other. */
template <typename Vector>
HWY_INLINE Vector chunkProduct (const float* state, const float* input, const float (*fromState)[blockLength],
                                const float (*fromInput)[blockLength], size_t chunk, size_t inputsUsed)
{
    const StepTag d;
    const auto offset = chunk * lanes;
    auto fromStates = hn::Mul (hn::Set (d, state[0]), hn::Load (d, fromState[0] + offset));
    auto fromInputs = hn::Mul (hn::Set (d, input[0]), hn::Load (d, fromInput[0] + offset));

    for (size_t j = 1; j < (size_t) stateSize; ++j)
        fromStates = hn::MulAdd (hn::Set (d, state[j]), hn::Load (d, fromState[j] + offset), fromStates);

    for (size_t k = 1; k < inputsUsed; ++k)
        fromInputs = hn::MulAdd (hn::Set (d, input[k]), hn::Load (d, fromInput[k] + offset), fromInputs);

    return hn::Add (fromStates, fromInputs);
}

/** The next state's chunk: the state plus its change over the step. The change's state
    products run in two chains after the inputs' chain, which does not wait for the state. */
template <typename Vector>
HWY_INLINE Vector nextStateChunk (const float* state, const float* input, const Matrices& m, size_t chunk)
{
    const StepTag d;
    const auto offset = chunk * lanes;
    auto fromInputs = hn::Mul (hn::Set (d, input[0]), hn::Load (d, m.stateFromInput[0] + offset));

    for (size_t k = 1; k < (size_t) blockLength; ++k)
        fromInputs = hn::MulAdd (hn::Set (d, input[k]), hn::Load (d, m.stateFromInput[k] + offset), fromInputs);

    constexpr size_t half = stateSize / 2;
    auto first = fromInputs;
    auto second = hn::Mul (hn::Set (d, state[half]), hn::Load (d, m.stateFromState[half] + offset));

    for (size_t j = 0; j < half; ++j)
        first = hn::MulAdd (hn::Set (d, state[j]), hn::Load (d, m.stateFromState[j] + offset), first);

    for (size_t j = half + 1; j < (size_t) stateSize; ++j)
        second = hn::MulAdd (hn::Set (d, state[j]), hn::Load (d, m.stateFromState[j] + offset), second);

    return hn::Add (hn::Load (d, state + offset), hn::Add (first, second));
}

/** The state's new values and the remainder of a block after its last whole step, per sample
    as the JUCE filters run. */
template <size_t count>
HWY_INLINE void finishChannels (const float* const* inputs, float* const* lows, float* const* highs, float* const* states,
                                const Matrices& m, float (*state)[blockLength], size_t done, size_t total)
{
    for (size_t c = 0; c < count; ++c)
    {
        for (auto k = done; k < total; ++k)
            stepOneSample (inputs[c][k], state[c], m.coefficients.g, m.coefficients.R2, m.coefficients.h, lows[c][k],
                           highs[c][k]);

        std::copy (state[c], state[c] + stateSize, states[c]);
    }
}

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
/** The vector, in a register. Without this, g++ folds the load of a matrix row into each
    channel's multiply-add that uses it, so the rows are loaded once per channel, and the loads,
    not the multiply-adds, set the pace (measured: a tenth slower). */
template <typename Vector>
HWY_INLINE Vector inRegister (Vector v)
{
    asm(""
        : "+x"(v.raw));
    return v;
}

/** A step in one vector: count channels (1 or 2) at once, so each matrix row is loaded once for
    both, and the channels' recursions, which are independent, overlap. The inputs' products
    come first: they do not wait for the previous step. */
template <size_t count>
HWY_INLINE void processChannels (const float* const* inputs, float* const* lows, float* const* highs, float* const* states,
                                 const Matrices& m, int numSamples)
{
    using Vector = hn::Vec<StepTag>;
    const StepTag d;
    const auto total = (size_t) numSamples;
    // Each channel's state as plain floats: a step reads them one by one, as broadcasts.
    HWY_ALIGN float state[count][blockLength] {};

    for (size_t c = 0; c < count; ++c)
        std::copy (states[c], states[c] + stateSize, state[c]);

    size_t i = 0;

    for (; i + blockLength <= total; i += blockLength)
    {
        Vector low[count], high[count], next[count], nextSecond[count], nextThird[count];

        for (size_t c = 0; c < count; ++c)
        {
            const auto x = hn::Set (d, inputs[c][i]);
            low[c] = hn::Mul (x, hn::Load (d, m.lowFromInput[0]));
            high[c] = hn::Mul (x, hn::Load (d, m.highFromInput[0]));
            next[c] = hn::Mul (x, hn::Load (d, m.stateFromInput[0]));
        }

        for (size_t k = 1; k < (size_t) blockLength; ++k)
        {
            const auto lowRow = inRegister (hn::Load (d, m.lowFromInput[k]));
            const auto highRow = inRegister (hn::Load (d, m.highFromInput[k]));
            const auto stateRow = inRegister (hn::Load (d, m.stateFromInput[k]));

            for (size_t c = 0; c < count; ++c)
            {
                const auto x = hn::Set (d, inputs[c][i + k]);
                low[c] = hn::MulAdd (x, lowRow, low[c]);
                high[c] = hn::MulAdd (x, highRow, high[c]);
                next[c] = hn::MulAdd (x, stateRow, next[c]);
            }
        }

        // The state's products in three chains of two, so the recursion from step to step is
        // two multiply-adds and three adds long: the change of the state, then the state.
        for (size_t j = 0; j < (size_t) stateSize; ++j)
        {
            const auto lowRow = inRegister (hn::Load (d, m.lowFromState[j]));
            const auto highRow = inRegister (hn::Load (d, m.highFromState[j]));
            const auto stateRow = inRegister (hn::Load (d, m.stateFromState[j]));

            for (size_t c = 0; c < count; ++c)
            {
                const auto s = hn::Set (d, state[c][j]);
                low[c] = hn::MulAdd (s, lowRow, low[c]);
                high[c] = hn::MulAdd (s, highRow, high[c]);

                if (j < 2)
                    next[c] = hn::MulAdd (s, stateRow, next[c]);
                else if (j == 2)
                    nextSecond[c] = hn::Mul (s, stateRow);
                else if (j == 3)
                    nextSecond[c] = hn::MulAdd (s, stateRow, nextSecond[c]);
                else if (j == 4)
                    nextThird[c] = hn::Mul (s, stateRow);
                else
                    nextThird[c] = hn::MulAdd (s, stateRow, nextThird[c]);
            }
        }

        for (size_t c = 0; c < count; ++c)
        {
            hn::StoreU (low[c], d, lows[c] + i);
            hn::StoreU (high[c], d, highs[c] + i);
            const auto change = hn::Add (next[c], hn::Add (nextSecond[c], nextThird[c]));
            hn::Store (hn::Add (hn::Load (d, state[c]), change), d, state[c]); // lanes past the state stay zero
        }
    }

    finishChannels<count> (inputs, lows, highs, states, m, state, i, total);
}
#else
/** A step in several vectors (or lane by lane), channel by channel. */
template <size_t count>
HWY_INLINE void processChannels (const float* const* inputs, float* const* lows, float* const* highs, float* const* states,
                                 const Matrices& m, int numSamples)
{
    using Vector = hn::Vec<StepTag>;
    const StepTag d;
    constexpr size_t stateChunks = ((size_t) stateSize + lanes - 1) / lanes;
    const auto total = (size_t) numSamples;

    HWY_ALIGN float state[count][blockLength] {};

    for (size_t c = 0; c < count; ++c)
        std::copy (states[c], states[c] + stateSize, state[c]);

    size_t i = 0;

    for (; i + blockLength <= total; i += blockLength)
    {
        for (size_t c = 0; c < count; ++c)
        {
            const auto* x = inputs[c] + i;

            for (size_t chunk = 0; chunk < blockLength / lanes; ++chunk)
            {
                // Samples after the chunk's last lane give it nothing: their rows are zero there.
                const auto inputsUsed = (chunk + 1) * lanes;
                hn::StoreU (chunkProduct<Vector> (state[c], x, m.lowFromState, m.lowFromInput, chunk, inputsUsed), d,
                            lows[c] + i + chunk * lanes);
                hn::StoreU (chunkProduct<Vector> (state[c], x, m.highFromState, m.highFromInput, chunk, inputsUsed), d,
                            highs[c] + i + chunk * lanes);
            }

            HWY_ALIGN float next[stateChunks * lanes];

            for (size_t chunk = 0; chunk < stateChunks; ++chunk)
                hn::Store (nextStateChunk<Vector> (state[c], x, m, chunk), d, next + chunk * lanes);

            std::copy (next, next + stateSize, state[c]);
        }
    }

    finishChannels<count> (inputs, lows, highs, states, m, state, i, total);
}
#endif

static void ProcessBlocks (const float* const* inputs, float* const* lows, float* const* highs, float* const* states,
                           int numChannels, const Matrices* matrices, int numSamples)
{
    auto channel = 0;

    for (; channel + 2 <= numChannels; channel += 2)
        processChannels<2> (inputs + channel, lows + channel, highs + channel, states + channel, *matrices, numSamples);

    if (channel < numChannels)
        processChannels<1> (inputs + channel, lows + channel, highs + channel, states + channel, *matrices, numSamples);
}

static const char* TargetName()
{
    return hwy::TargetName (HWY_TARGET);
}

} // namespace HWY_NAMESPACE
} // namespace BlockCrossover

HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace BlockCrossover
{
HWY_EXPORT (ProcessBlocks);
HWY_EXPORT (TargetName);

namespace
{
/** One sample through both filters in double precision: the linear system the matrices
    describe, state as in ChannelState. Returns the low and the high output. */
std::array<double, 2> stepExactly (double x, std::array<double, stateSize>& s, const Coefficients& c)
{
    const double g = c.g, R2 = c.R2, h = c.h;
    const auto section = [g, R2, h] (double input, double& s1, double& s2, double& yH, double& yL)
    {
        yH = (input - (R2 + g) * s1 - s2) * h;
        const auto yB = g * yH + s1;
        s1 = g * yH + yB;
        yL = g * yB + s2;
        s2 = g * yB + yL;
    };

    auto firstHigh = 0.0, firstLow = 0.0, low = 0.0, high = 0.0, unused = 0.0;
    section (x, s[0], s[1], firstHigh, firstLow);
    section (firstLow, s[2], s[3], unused, low);
    section (firstHigh, s[4], s[5], high, unused);
    return { low, high };
}
} // namespace

Coefficients Coefficients::forCutoff (float cutoffHz, double sampleRate) noexcept
{
    // juce::dsp::LinkwitzRileyFilter::update, with its float cutoff promoted as it promotes it.
    constexpr double pi = 3.141592653589793238;
    Coefficients c;
    c.g = (float) std::tan (pi * cutoffHz / sampleRate);
    c.R2 = (float) std::sqrt (2.0);
    c.h = (float) (1.0 / (1.0 + c.R2 * c.g + c.g * c.g));
    return c;
}

void Matrices::build (const Coefficients& newCoefficients) noexcept
{
    coefficients = newCoefficients;

    // The system is linear, so a step is the sum of its answers to each state value alone and
    // to each input sample alone; every row is read off one of these answers.
    for (int unit = 0; unit < stateSize; ++unit)
    {
        std::array<double, stateSize> s {};
        s[(size_t) unit] = 1.0;

        for (int n = 0; n < blockLength; ++n)
        {
            const auto outputs = stepExactly (0.0, s, coefficients);
            lowFromState[unit][n] = (float) outputs[0];
            highFromState[unit][n] = (float) outputs[1];
        }

        // The change of the state, not the state: with the poles near 1 (a low cutoff) the
        // step matrix is nearly the identity, and its small remainder rounds to float with far
        // less error than the whole would.
        s[(size_t) unit] -= 1.0;

        for (int j = 0; j < stateSize; ++j)
            stateFromState[unit][j] = (float) s[(size_t) j];
    }

    // The system does not change with time either, so the answer to input sample k is the
    // answer to the first sample, k samples later: one impulse response gives every input row.
    std::array<double, stateSize> s {};

    for (int n = 0; n < blockLength; ++n)
    {
        const auto outputs = stepExactly (n == 0 ? 1.0 : 0.0, s, coefficients);

        for (int k = 0; k + n < blockLength; ++k)
        {
            lowFromInput[k][k + n] = (float) outputs[0];
            highFromInput[k][k + n] = (float) outputs[1];
        }

        // After n + 1 samples: the state at the end of a step whose input sample 7 - n it was.
        for (int j = 0; j < stateSize; ++j)
            stateFromInput[blockLength - 1 - n][j] = (float) s[(size_t) j];
    }
}

void process (const float* const* inputs, float* const* lows, float* const* highs, ChannelState* states,
              int numChannels, const Matrices& matrices, int numSamples) noexcept
{
    if (numSamples <= 0 || numChannels <= 0)
        return;

    constexpr int mostChannels = 2;

    for (int first = 0; first < numChannels; first += mostChannels)
    {
        const auto count = std::min (mostChannels, numChannels - first);
        float* statePointers[mostChannels] {};

        for (int c = 0; c < count; ++c)
            statePointers[c] = states[first + c].values.data();

        HWY_DYNAMIC_DISPATCH (ProcessBlocks)
        (inputs + first, lows + first, highs + first, statePointers, count, &matrices,
         numSamples);
    }

    // juce::dsp::util::snapToZero's rule, which also turns a NaN into zero. As a select, not a
    // branch: the state's signs vary from block to block, and each mispredicted branch cost more
    // than the whole snap.
    constexpr float smallest = 1.0e-8f;

    for (int c = 0; c < numChannels; ++c)
        for (auto& value : states[c].values)
            value = std::abs (value) > smallest ? value : 0.0f;
}

const char* targetName() noexcept
{
    return HWY_DYNAMIC_DISPATCH (TargetName)();
}
} // namespace BlockCrossover
#endif
