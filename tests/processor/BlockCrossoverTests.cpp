/*
  The block form of the band split against JUCE's two float filters and against a
  double-precision evaluation of the same filters (the same float coefficients): on a loud,
  bass-heavy signal at three rates, cutoffs across the range, mono and stereo, block sizes that
  leave every remainder, and a cutoff that moves mid-run; then bad input and silence. On every
  instruction set the CPU has.
*/
#include "BlockCrossover.h"
#include "InstructionSets.h"
#include "LinkwitzRileyCrossover.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Feeds one synthetic bass signal, block by block, to several versions of the same two-band split
// and compares their output sample by sample. The wrappers take the same start and length and
// write into buffers that span the whole run, so a check can run them side by side in one loop.
// Each carries filter state from one block to the next, so blocks must go in order, with a cutoff
// set before the first. Farthest reduces the comparisons to one number per pair, which the
// expectations test. Each TEST hands one argument-free check to onEveryInstructionSet, and each
// check builds its own signals and filters, so nothing carries over between runs.
constexpr float peak = 4.0f;              // 12 dB over full scale: a hot low end before the input gain
// Measured against the peak of 4 this is 2.5e-6, about 112 dB down, or some forty float steps at
// values just under 4.
constexpr double agreementLimit = 1.0e-5; // against the float filters, absolute (the signal peaks at 4)

/** Bass-heavy material peaking at 4.0: three low partials, a kick-like sweep every half second
    and a little noise; the second channel is a different mix of the same. */
juce::AudioBuffer<float> bassSignal (double sampleRate, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    // The fixed seed makes the noise repeat from run to run. Both channels draw from this one
    // generator in turn, so the second channel's noise continues the sequence instead of copying
    // the first.
    std::mt19937 random (5);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double kickSeconds = 0.5;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // The peak is found per channel, so both channels reach 4.0 whatever their mix. The values
        // stay in double until the scale is known and are rounded to float once.
        auto loudest = 0.0;
        std::vector<double> values ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            const auto sinceKick = std::fmod (t, kickSeconds);
            // The phase, in cycles, is 45 t + 60 (1 - e^(-30 t)), so the pitch is its slope, 45 +
            // 1800 e^(-30 t) Hz: 1845 Hz at the start, about 135 Hz after 0.1 s, then towards 45
            // Hz. The envelope has fallen to e^(-12.5), about 4e-6, when the next kick starts, so
            // the restart adds no audible step.
            const auto kick = std::exp (-sinceKick * 25.0) * std::sin (twoPi * (45.0 * sinceKick + 60.0 * (1.0 - std::exp (-sinceKick * 30.0))));
            // The channel number is added as a phase in radians, to the lowest partial alone, so
            // the channels differ in more than level.
            const auto bass = std::sin (twoPi * 41.2 * t + channel) + 0.5 * std::sin (twoPi * 82.4 * t) + 0.3 * std::sin (twoPi * 190.0 * t);
            values[(size_t) i] = bass + (channel == 0 ? 1.5 : 0.8) * kick + 0.05 * noise (random);
            loudest = std::max (loudest, std::abs (values[(size_t) i]));
        }

        for (int i = 0; i < numSamples; ++i)
            signal.setSample (channel, i, (float) (values[(size_t) i] * peak / loudest));
    }

    return signal;
}

/** juce::dsp::LinkwitzRileyFilter's lowpass and highpass in double precision from the float
    coefficients, snapped to zero after each block as JUCE's filters are. */
class DoubleCrossover
{
public:
    // The new state arrays are value-initialised to zero, so the filters start from rest.
    explicit DoubleCrossover (int numChannels)
        : states ((size_t) numChannels)
    {
    }

    // The states are kept, so a cutoff change in mid-run acts on filters that are still ringing,
    // as it does in the float versions.
    void setCoefficients (const BlockCrossover::Coefficients& c) { coefficients = c; }

    // Runs one channel over [start, start + length) and writes to the same positions in low and
    // high, which must already reach that far.
    void process (const juce::AudioBuffer<float>& input, int start, int length, std::vector<double>& low, std::vector<double>& high, int channel)
    {
        // The float coefficients are widened, not recomputed in double, so a difference from the
        // float filters comes from their arithmetic and not from a slightly different cutoff.
        const double g = coefficients.g, R2 = coefficients.R2, h = coefficients.h;
        auto& s = states[(size_t) channel];
        // One second-order state-variable section. It solves for the highpass output first and
        // integrates that twice, to band and to low. Each state is read before it is overwritten,
        // so the order of the lines matters. From rest with x = 1: yH = h, yB = g h, s1 = 2 g h,
        // yL = g² h and s2 = 2 g² h.
        const auto section = [&] (double x, double& s1, double& s2, double& yH, double& yL)
        {
            yH = (x - (R2 + g) * s1 - s2) * h;
            const auto yB = g * yH + s1;
            s1 = g * yH + yB;
            yL = g * yB + s2;
            s2 = g * yB + yL;
        };

        for (int i = start; i < start + length; ++i)
        {
            double firstHigh = 0, firstLow = 0, unused = 0;
            // The first section serves both bands: its lowpass output feeds a second lowpass and
            // its highpass output a second highpass, giving two fourth-order bands from three
            // sections. States 0 and 1 belong to the shared section, 2 and 3 to the low band, 4
            // and 5 to the high band.
            section (input.getSample (channel, i), s[0], s[1], firstHigh, firstLow);
            section (firstLow, s[2], s[3], unused, low[(size_t) i]);
            section (firstHigh, s[4], s[5], high[(size_t) i], unused);
        }

        // Because this happens once per call, the block boundaries affect the result. The
        // reference has to be given the same blocks as the filters it judges.
        for (auto& value : s)
            juce::dsp::util::snapToZero (value);
    }

private:
    BlockCrossover::Coefficients coefficients;
    std::vector<std::array<double, BlockCrossover::stateSize>> states;
};

/** JUCE's two float filters, block by block, as the scalar path runs them. */
struct JuceCrossover
{
    // The two filters differ in type alone. Their cutoff is left to setCutoffFrequency, which the
    // checks call before the first block.
    JuceCrossover (double sampleRate, int numChannels, int blockSize)
    {
        low.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        high.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
        low.prepare (spec);
        high.prepare (spec);
    }

    void setCutoffFrequency (float cutoff)
    {
        low.setCutoffFrequency (cutoff);
        high.setCutoffFrequency (cutoff);
    }

    void process (const juce::AudioBuffer<float>& input, int start, int length, juce::AudioBuffer<float>& lows,
                  juce::AudioBuffer<float>& highs)
    {
        // The filters work in place, so the input is first copied into both outputs. The input
        // itself must stay untouched, since the other splits read the same samples.
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            lows.copyFrom (channel, start, input, channel, start, length);
            highs.copyFrom (channel, start, input, channel, start, length);
        }

        // The sub-blocks refer to the buffers' own memory, so filtering them changes just this
        // block's range and leaves earlier output alone.
        auto lowBlock = juce::dsp::AudioBlock<float> (lows).getSubBlock ((size_t) start, (size_t) length);
        auto highBlock = juce::dsp::AudioBlock<float> (highs).getSubBlock ((size_t) start, (size_t) length);
        low.process (juce::dsp::ProcessContextReplacing<float> (lowBlock));
        high.process (juce::dsp::ProcessContextReplacing<float> (highBlock));
    }

    juce::dsp::LinkwitzRileyFilter<float> low, high;
};

/** The block form with its matrices rebuilt when the cutoff moves. */
struct BlockForm
{
    explicit BlockForm (double rate, int numChannels)
        : sampleRate (rate)
        , states ((size_t) numChannels)
    {
    }

    // Uses the same forCutoff coefficients that the double reference is given. The channel states
    // are left alone, so the filters carry on through a change. It has to run before the first
    // process call, as nothing else here fills the matrices.
    void setCutoffFrequency (float cutoff) { matrices.build (BlockCrossover::Coefficients::forCutoff (cutoff, sampleRate)); }

    void process (const juce::AudioBuffer<float>& input, int start, int length, juce::AudioBuffer<float>& lows,
                  juce::AudioBuffer<float>& highs)
    {
        // The pointers are already moved on by start, so the block routine counts its samples from
        // zero. One entry per input channel is needed in each list.
        std::vector<const float*> in;
        std::vector<float*> lowPointers, highPointers;

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            in.push_back (input.getReadPointer (channel, start));
            lowPointers.push_back (lows.getWritePointer (channel, start));
            highPointers.push_back (highs.getWritePointer (channel, start));
        }

        // One set of matrices serves every channel, while each channel has its own state. The
        // input must therefore have no more channels than the constructor was told.
        BlockCrossover::process (in.data(), lowPointers.data(), highPointers.data(), states.data(), input.getNumChannels(),
                                 matrices, length);
    }

    double sampleRate;
    BlockCrossover::Matrices matrices;
    // Kept from call to call, and open to view so that the silence check can look at the values
    // directly.
    std::vector<BlockCrossover::ChannelState> states;
};

/** The fast path's band split, as the processor runs it. */
struct FastPathSplit
{
    FastPathSplit (double sampleRate, int numChannels, int blockSize)
    {
        crossover.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
    }

    void setCutoffFrequency (float cutoff) { crossover.setCutoffFrequency (cutoff); }

    void process (const juce::AudioBuffer<float>& input, int start, int length, juce::AudioBuffer<float>& lows,
                  juce::AudioBuffer<float>& highs)
    {
        // These buffers wrap the existing memory from start onwards without copying. The
        // constructor takes non-const channel pointers, hence the cast; the wrapper is const, so
        // the input is offered for reading.
        const juce::AudioBuffer<float> in (const_cast<float* const*> (input.getArrayOfReadPointers()), input.getNumChannels(), start, length);
        juce::AudioBuffer<float> lowPart (lows.getArrayOfWritePointers(), lows.getNumChannels(), start, length);
        juce::AudioBuffer<float> highPart (highs.getArrayOfWritePointers(), highs.getNumChannels(), start, length);
        crossover.process (in, lowPart, highPart);
    }

    LinkwitzRileyCrossover crossover;
};

/** Largest absolute difference, NaN counting as infinite. */
struct Farthest
{
    double error = 0.0;

    void compare (double expected, double actual)
    {
        // Two equal infinities also give NaN here, so they count as a mismatch. The NaN test is
        // needed because std::max (error, NaN) returns error, which would make a bad sample
        // vanish. Once infinite, the error stays infinite.
        const auto difference = std::abs (expected - actual);
        error = std::isnan (difference) ? std::numeric_limits<double>::infinity() : std::max (error, difference);
    }
};

struct Case
{
    double sampleRate;
    float cutoff, movedCutoff; // the cutoff moves halfway through the run
    int numChannels;
    int blockSize;
};

// Crosses 3 rates, 4 cutoff pairs, 2 channel counts and 5 block sizes into 120 cases.
std::vector<Case> agreementCases()
{
    std::vector<Case> cases;
    // Two pairs move the cutoff up and two move it down, so both directions are tried with filters
    // that hold energy.
    const std::array<std::array<float, 2>, 4> cutoffs { { { 40.0f, 120.0f }, { 90.0f, 40.0f }, { 160.0f, 250.0f }, { 250.0f, 63.0f } } };

    for (auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& cutoff : cutoffs)
            for (auto numChannels : { 1, 2 })
                for (auto blockSize : { 1, 7, 8, 63, 512 })
                    cases.push_back ({ sampleRate, cutoff[0], cutoff[1], numChannels, blockSize });

    return cases;
}

void checkAgreementWithBothReferences()
{
    // Long enough for kicks at 0 and 0.5 s with the cutoff moving near 0.375 s, so each cutoff
    // meets a fresh kick.
    constexpr double runSeconds = 0.75;
    const juce::ScopedNoDenormals noDenormals; // as on the audio thread
    double worstBlockToDouble = 0.0, worstScalarToDouble = 0.0, worstBlockToScalar = 0.0;

    for (const auto& c : agreementCases())
    {
        const auto numSamples = (int) (runSeconds * c.sampleRate);
        const auto input = bassSignal (c.sampleRate, c.numChannels, numSamples);
        juce::AudioBuffer<float> scalarLow (c.numChannels, numSamples), scalarHigh (c.numChannels, numSamples),
            blockLow (c.numChannels, numSamples), blockHigh (c.numChannels, numSamples), fastLow (c.numChannels, numSamples),
            fastHigh (c.numChannels, numSamples);
        std::vector<std::vector<double>> exactLow ((size_t) c.numChannels, std::vector<double> ((size_t) numSamples)),
            exactHigh = exactLow;

        JuceCrossover scalar (c.sampleRate, c.numChannels, c.blockSize);
        BlockForm block (c.sampleRate, c.numChannels);
        FastPathSplit fast (c.sampleRate, c.numChannels, c.blockSize);
        DoubleCrossover exact (c.numChannels);

        for (int start = 0; start < numSamples; start += c.blockSize)
        {
            // True for the first block and for the one block that reaches the middle sample. At 48
            // kHz there are 36000 samples with the middle at 18000; in blocks of 512 the change
            // comes at 17920, since 17920 + 512 passes 18000. All four splits must change before
            // the same block, or the comparison would measure the timing and not the filters.
            if (start == 0 || (start < numSamples / 2 && start + c.blockSize >= numSamples / 2))
            {
                const auto cutoff = start == 0 ? c.cutoff : c.movedCutoff;
                scalar.setCutoffFrequency (cutoff);
                block.setCutoffFrequency (cutoff);
                fast.setCutoffFrequency (cutoff);
                exact.setCoefficients (BlockCrossover::Coefficients::forCutoff (cutoff, c.sampleRate));
            }

            // The last block may be short: at 44.1 kHz, 33075 samples in blocks of 512 leave 307.
            const auto length = std::min (c.blockSize, numSamples - start);
            scalar.process (input, start, length, scalarLow, scalarHigh);
            block.process (input, start, length, blockLow, blockHigh);
            fast.process (input, start, length, fastLow, fastHigh);

            for (int channel = 0; channel < c.numChannels; ++channel)
                exact.process (input, start, length, exactLow[(size_t) channel], exactHigh[(size_t) channel], channel);
        }

        Farthest blockToDouble, scalarToDouble, blockToScalar, fastToDouble, fastToScalar;

        for (int channel = 0; channel < c.numChannels; ++channel)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                // Goes through the low band and then the high band. The ties hold references, so
                // no buffer is copied, and each error covers both bands and every channel.
                for (const auto& [exactBand, scalarBand, blockBand, fastBand] :
                     { std::tie (exactLow, scalarLow, blockLow, fastLow), std::tie (exactHigh, scalarHigh, blockHigh, fastHigh) })
                {
                    const auto expected = exactBand[(size_t) channel][(size_t) i];
                    blockToDouble.compare (expected, blockBand.getSample (channel, i));
                    scalarToDouble.compare (expected, scalarBand.getSample (channel, i));
                    blockToScalar.compare (scalarBand.getSample (channel, i), blockBand.getSample (channel, i));
                    fastToDouble.compare (expected, fastBand.getSample (channel, i));
                    fastToScalar.compare (scalarBand.getSample (channel, i), fastBand.getSample (channel, i));
                }
            }
        }

        // Added to any failure up to the end of this pass, which tells which of the many cases
        // went wrong.
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, cutoff " << c.cutoff << " then " << c.movedCutoff << " Hz, "
                                         << c.numChannels << " channels, blocks of " << c.blockSize);
        // The allowance here is the error JUCE's own float filters make on the same case, so it
        // adapts to rate and cutoff. The fixed limit below it also bounds the distance between the
        // two float results.
        EXPECT_LE (blockToDouble.error, scalarToDouble.error) << "the block form is farther from the exact filters";
        EXPECT_LE (blockToScalar.error, agreementLimit);
        EXPECT_LE (fastToDouble.error, scalarToDouble.error) << "the fast path's band split is farther from the exact filters";
        EXPECT_LE (fastToScalar.error, agreementLimit) << "the fast path's band split";

        worstBlockToDouble = std::max (worstBlockToDouble, blockToDouble.error);
        worstScalarToDouble = std::max (worstScalarToDouble, scalarToDouble.error);
        worstBlockToScalar = std::max (worstBlockToScalar, blockToScalar.error);
    }

    // For information, with no expectation attached: one line per run of the check, labelled with
    // the target in use.
    std::cout << "  " << BlockCrossover::targetName() << ": farthest from the double evaluation: block form "
              << worstBlockToDouble << ", JUCE's float filters " << worstScalarToDouble << "; block form from JUCE's "
              << worstBlockToScalar << std::endl;
}

/** A NaN or an infinity in one channel: it stays in its channel, and once JUCE's filters have
    recovered (their state snaps to zero at the end of a block), the block form has too. */
void checkRecoveryFromBadInput()
{
    constexpr double sampleRate = 48000.0;
    constexpr float cutoff = 120.0f;
    // Four ordinary blocks come first, so the filters hold real signal when the bad sample
    // arrives, and seven follow it.
    constexpr int numBlocks = 12, badBlock = 4;
    const juce::ScopedNoDenormals noDenormals;

    struct BadInput
    {
        const char* name;
        float value;
        int blockSize, position; // within the bad block
    };

    // Position 60 of 63 falls in the tail left over by steps of 4, 8, 16 or 32 samples. Position
    // 63 of 64 leaves no later sample in the block in which an infinity could turn into NaN.
    const BadInput cases[] {
        { "NaN in a step", std::numeric_limits<float>::quiet_NaN(), 512, 100 },
        { "NaN in the per-sample remainder", std::numeric_limits<float>::quiet_NaN(), 63, 60 },
        { "infinity in a step", std::numeric_limits<float>::infinity(), 512, 203 },
        { "infinity as a block's last sample", -std::numeric_limits<float>::infinity(), 64, 63 },
    };

    for (const auto& bad : cases)
    {
        SCOPED_TRACE (bad.name);
        const auto numSamples = numBlocks * bad.blockSize;
        auto input = bassSignal (sampleRate, 2, numSamples);
        // The copy has to be taken before the bad sample is written, as it is the reference for
        // the untouched channel.
        const auto clean = input;
        // Written to channel 0 alone; in the first case it lands at 4 * 512 + 100 = 2148.
        input.setSample (0, badBlock * bad.blockSize + bad.position, bad.value);

        juce::AudioBuffer<float> scalarLow (2, numSamples), scalarHigh (2, numSamples), blockLow (2, numSamples),
            blockHigh (2, numSamples), cleanLow (2, numSamples), cleanHigh (2, numSamples);
        JuceCrossover scalar (sampleRate, 2, bad.blockSize);
        BlockForm block (sampleRate, 2), cleanBlock (sampleRate, 2);
        scalar.setCutoffFrequency (cutoff);
        block.setCutoffFrequency (cutoff);
        cleanBlock.setCutoffFrequency (cutoff);
        auto recoveredBlocks = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto start = b * bad.blockSize;
            scalar.process (input, start, bad.blockSize, scalarLow, scalarHigh);
            block.process (input, start, bad.blockSize, blockLow, blockHigh);
            cleanBlock.process (clean, start, bad.blockSize, cleanLow, cleanHigh);

            auto scalarFinite = true;
            Farthest fromScalar, otherChannel;

            for (int i = start; i < start + bad.blockSize; ++i)
            {
                scalarFinite = scalarFinite && std::isfinite (scalarLow.getSample (0, i)) && std::isfinite (scalarHigh.getSample (0, i));
                fromScalar.compare (scalarLow.getSample (0, i), blockLow.getSample (0, i));
                fromScalar.compare (scalarHigh.getSample (0, i), blockHigh.getSample (0, i));
                otherChannel.compare (cleanLow.getSample (1, i), blockLow.getSample (1, i));
                otherChannel.compare (cleanHigh.getSample (1, i), blockHigh.getSample (1, i));
            }

            // Exact equality is fair, since both runs use the same code on the same samples in
            // channel 1. Any difference would have come across from channel 0, and this is tested
            // in the bad block too.
            EXPECT_EQ (otherChannel.error, 0.0) << "block " << b;

            // If the block form still gave NaN here, the error would be infinite and the
            // expectation would fail. JUCE's output decides when the comparison starts.
            if (b > badBlock && scalarFinite)
            {
                EXPECT_LE (fromScalar.error, agreementLimit) << "block " << b;
                ++recoveredBlocks;
            }
        }

        // A NaN costs the rest of block 4, and blocks 5 to 11 can be compared. An infinity on the
        // last sample can leave infinite states, which become NaN in block 5 through infinity
        // minus infinity and are cleared at its end. That leaves blocks 6 to 11, so 12 - 4 - 2 = 6
        // is the least accepted. Without this count the test would pass even if no block were ever
        // compared.
        EXPECT_GE (recoveredBlocks, numBlocks - badBlock - 2); // JUCE's filters need at most two blocks
    }
}

/** After a loud passage, silence: the state snaps to zero as JUCE's does, and the bands become
    exact zeros (no subnormals, no endless decay) at the lowest cutoff and the highest rate. */
void checkSilenceSettlesToZero()
{
    constexpr double sampleRate = 96000.0;
    // At 96 kHz this is about 0.53 s of signal, ending just after the second kick, and 2.1 s of
    // silence.
    constexpr int blockSize = 512, loudBlocks = 100, silentBlocks = 400;
    auto input = bassSignal (sampleRate, 2, loudBlocks * blockSize);
    // Keeps the loud part and clears the added samples. Without the last argument the silence
    // would be whatever the memory held.
    input.setSize (2, (loudBlocks + silentBlocks) * blockSize, true, true);
    juce::AudioBuffer<float> low (input.getNumChannels(), input.getNumSamples()), high = low;

    BlockForm block (sampleRate, 2);
    block.setCutoffFrequency (40.0f);

    for (int b = 0; b < loudBlocks + silentBlocks; ++b)
        block.process (input, b * blockSize, blockSize, low, high);

    // The states are tested as well as the output, because a leftover state could still feed later
    // blocks.
    for (const auto& state : block.states)
        for (auto value : state.values)
            EXPECT_EQ (value, 0.0f);

    // Only the final block has to be zero; the filters may ring in the silent blocks before it.
    const auto last = input.getNumSamples() - blockSize;
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (low.getMagnitude (channel, last, blockSize), 0.0f);
        EXPECT_EQ (high.getMagnitude (channel, last, blockSize), 0.0f);
    }
}

using TestRig::onEveryInstructionSet;
} // namespace

// Both demands are made of the direct block form and of the split that the processor runs.
TEST (BlockCrossover, NoFartherFromExactFiltersThanJuceFiltersAndWithin1e5OfThem)
{
    onEveryInstructionSet (checkAgreementWithBothReferences);
}

TEST (BlockCrossover, BadInputStaysInItsChannelAndIsGoneWhenJuceFiltersRecover)
{
    onEveryInstructionSet (checkRecoveryFromBadInput);
}

TEST (BlockCrossover, SilenceAfterALoudPassageSettlesToExactZeros)
{
    onEveryInstructionSet (checkSilenceSettlesToZero);
}
