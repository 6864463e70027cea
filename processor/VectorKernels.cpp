/*
  Highway implementations of the vector passes, compiled once per instruction set
  (foreach_target) and chosen at run time (HWY_DYNAMIC_DISPATCH).

  Precision (Highway's documented bounds: Sin 3 ULP, Tanh 4 ULP, Log10 2 ULP, Exp 1 ULP; the
  agreement with the scalar code is 1e-5, relative above 1.0):
  - the compressor's level (log10) and gain (e^x) in float at full width: 2 ULP of a float log10
    of about -2 is 1e-5 dB of level, 1 ULP of Exp 1e-7 of gain, together about 1e-6 of relative
    gain, which the attack/release recursion smooths and does not grow;
  - the shaper while the drive ramps: its gains and the overdrive's sine in double precision;
  - the soft clip at a steady drive in float (its scalar form takes tanh in double): 3 ULP of
    the sine, 4 ULP of tanh and four float roundings are a few 1e-7 on a curve within +-0.56;
  - the overdrive curve: the scalar code's float operations, the same bits.
  Built with -ffp-contract=off, so no multiply and add are fused where the scalar code rounds
  twice (Highway's math functions use fused operations by design, within their bounds).

  The band split is BlockCrossover's; the gain computer runs on its low band afterwards.
*/
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "VectorKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "ShaperCurves.h"
#include "VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <limits>

HWY_BEFORE_NAMESPACE();

namespace VectorKernels
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Double lanes, and float lanes of the same count: the passes that mix precisions convert
// between them lane for lane.
using DoubleTag = hn::ScalableTag<double>;
using FloatTag = hn::Rebind<float, DoubleTag>;
using FloatVector = hn::Vec<FloatTag>;
using DoubleVector = hn::Vec<DoubleTag>;
using FullFloatTag = hn::ScalableTag<float>; // where a pass stays in float: twice the lanes
using FullFloatVector = hn::Vec<FullFloatTag>;

constexpr double ln10 = 2.302585092994045684;
constexpr float sineRange = 39000.0f;   // Highway's Sin is specified within +-39000
constexpr double expUnderflow = -760.0; // e^x is 0 in double below about -745
constexpr double expOverflow = 700.0;   // and far beyond float range above this
constexpr size_t maxLanes = HWY_MAX_BYTES / sizeof (float);
const std::array<const float*, 0> noInputs {};

/** 10^x for float x, computed in double and rounded: powf (10, x) to within rounding. */
HWY_INLINE FloatVector pow10 (FloatVector x)
{
    const DoubleTag dd;
    const FloatTag df;
    const auto wide = hn::PromoteTo (dd, x);
    auto result = hn::Exp (dd, hn::Mul (hn::Min (wide, hn::Set (dd, expOverflow)), hn::Set (dd, ln10)));
    result = hn::IfThenZeroElse (hn::Lt (wide, hn::Set (dd, expUnderflow)), result);
    auto narrow = hn::DemoteTo (df, result);
    narrow = hn::IfThenElse (hn::Gt (x, hn::Set (df, std::numeric_limits<float>::max())), x, narrow);
    return hn::IfThenElse (hn::IsNaN (x), x, narrow);
}

/** 10^x for double x, as the double-precision pow. */
HWY_INLINE DoubleVector pow10 (DoubleVector x)
{
    const DoubleTag dd;
    auto result = hn::Exp (dd, hn::Mul (hn::Min (x, hn::Set (dd, expOverflow)), hn::Set (dd, ln10)));
    result = hn::IfThenZeroElse (hn::Lt (x, hn::Set (dd, expUnderflow)), result);
    return hn::IfThenElse (hn::IsNaN (x), x, result);
}

/** juce::Decibels::decibelsToGain in float: 0 at or below -100 dB. */
HWY_INLINE FloatVector decibelsToGain (FloatVector decibels)
{
    const FloatTag df;
    const auto gain = pow10 (hn::Mul (decibels, hn::Set (df, ShaperCurves::gainPerDb)));
    return hn::IfThenElseZero (hn::Gt (decibels, hn::Set (df, ShaperCurves::silentDb)), gain);
}

HWY_INLINE DoubleVector decibelsToGain (DoubleVector decibels)
{
    const DoubleTag dd;
    const auto gain = pow10 (hn::Mul (decibels, hn::Set (dd, ShaperCurves::gainPerDbDouble)));
    return hn::IfThenElseZero (hn::Gt (decibels, hn::Set (dd, (double) ShaperCurves::silentDb)), gain);
}

/** Runs body (samples, inputs, offset) over every full vector, then once over a zero-padded
    copy of the tail, whose samples are copied back. */
template <typename Tag = FloatTag, size_t numInputs, typename Body>
HWY_INLINE void forEachVector (float* samples, int numSamples, const std::array<const float*, numInputs>& inputs, Body&& body)
{
    const Tag df;
    const auto lanes = hn::Lanes (df);
    const auto count = (size_t) numSamples;
    size_t i = 0;

    for (; i + lanes <= count; i += lanes)
        body (samples, inputs, i);

    if (i == count)
        return;

    const auto rest = count - i;
    HWY_ALIGN float tailSamples[maxLanes] = {};
    HWY_ALIGN float tailInputs[numInputs + 1][maxLanes] = {};
    std::array<const float*, numInputs> tailPointers {};

    for (size_t j = 0; j < rest; ++j)
        tailSamples[j] = samples[i + j];

    for (size_t a = 0; a < numInputs; ++a)
    {
        for (size_t j = 0; j < rest; ++j)
            tailInputs[a][j] = inputs[a][i + j];

        tailPointers[a] = tailInputs[a];
    }

    body (tailSamples, tailPointers, size_t { 0 });

    for (size_t j = 0; j < rest; ++j)
        samples[i + j] = tailSamples[j];
}

/** The static curve of 20 log10 |level| over one vector, in float at full width. */
class StaticCurve
{
public:
    explicit StaticCurve (const CompressorCurve& curve)
        : quiet (hn::Set (df, curve.quietLevel))
        , thresholdV (hn::Set (df, curve.threshold))
        , kneeV (hn::Set (df, curve.knee))
        , upperKnee (hn::Set (df, curve.kneeHalf))
        , lowerKnee (hn::Set (df, -curve.kneeHalf))
        , halfSlope (hn::Set (df, curve.slope * 0.5f))
        , slopeV (hn::Set (df, curve.slope))
    {
    }

    FullFloatVector operator() (FullFloatVector level) const
    {
        const auto twenty = hn::Set (df, 20.0f);
        const auto smallestNormal = hn::Set (df, std::numeric_limits<float>::min());
        const auto infinity = hn::Set (df, std::numeric_limits<float>::infinity());

        const auto magnitude = hn::Abs (level);

        if (hn::AllTrue (df, hn::Lt (magnitude, quiet)))
            return hn::Zero (df);

        auto logLevel = hn::Log10 (df, hn::Max (magnitude, smallestNormal));
        // Below the smallest normal float the level counts as silence (minus infinity), as it does
        // once denormals are flushed; infinity and NaN pass through as log10 passes them.
        logLevel = hn::IfThenElse (hn::Lt (magnitude, smallestNormal), hn::Neg (infinity), logLevel);
        logLevel = hn::IfThenElse (hn::Eq (magnitude, infinity), infinity, logLevel);
        logLevel = hn::IfThenElse (hn::IsNaN (magnitude), magnitude, logLevel);

        const auto overshoot = hn::Sub (hn::Mul (twenty, logLevel), thresholdV);
        const auto intoKnee = hn::Add (overshoot, upperKnee);
        const auto inKnee = hn::Div (hn::Mul (halfSlope, hn::Mul (intoKnee, intoKnee)), kneeV);
        const auto aboveKnee = hn::Mul (slopeV, overshoot);
        const auto reduction = hn::IfThenElse (hn::Le (overshoot, upperKnee), inKnee, aboveKnee);
        return hn::IfThenZeroElse (hn::Le (overshoot, lowerKnee), reduction);
    }

private:
    FullFloatTag df;
    FullFloatVector quiet; // below this every level is below the knee: no logarithm needed
    FullFloatVector thresholdV, kneeV, upperKnee, lowerKnee, halfSlope, slopeV;
};

/** The static curve over count side-chain levels, in place: they become reductions (dB). */
HWY_INLINE void applyStaticCurve (float* levels, size_t count, const StaticCurve& curve)
{
    const FullFloatTag df;
    const auto reduce = [&] (float* r, const auto&, size_t i)
    {
        hn::StoreU (curve (hn::LoadU (df, r + i)), df, r + i);
    };
    forEachVector<FullFloatTag> (levels, (int) count, noInputs, reduce);
}

/** The attack/release recursion over reductions (dB), in order: the scalar arithmetic, with
    each step's product and sum fused where the CPU has FMA (one rounding instead of two). It
    runs in one vector lane, so the fused form is there on every target that has it, and keeps
    its state in a register from one stretch of samples to the next. */
class Smoothing
{
public:
    Smoothing (float alphaAttack, float alphaRelease, float state, float deepest)
        : attack (hn::Set (d, alphaAttack))
        , release (hn::Set (d, alphaRelease))
        , value (hn::Set (d, state))
        , lowest (hn::Set (d, deepest))
    {
    }

    void run (const float* reductions, float* smoothed, size_t count)
    {
        const auto zero = hn::Zero (d);

        for (size_t i = 0; i < count; ++i)
        {
            // Both candidates before the comparison picks one: the comparison stays off the
            // chain, which is a subtraction, a multiply-add and a blend long.
            const auto difference = hn::Sub (hn::LoadU (d, reductions + i), value);
            const auto attacked = hn::MulAdd (difference, attack, value);
            const auto released = hn::MulAdd (difference, release, value);
            value = hn::IfThenElse (hn::Lt (difference, zero), attacked, released);
            hn::StoreU (value, d, smoothed + i);
            lowest = hn::IfThenElse (hn::Lt (value, lowest), value, lowest);
        }
    }

    float state() const { return hn::GetLane (value); }
    float deepest() const { return hn::GetLane (lowest); }

private:
    hn::FixedTag<float, 1> d;
    hn::Vec<hn::FixedTag<float, 1>> attack, release, value, lowest;
};

/** Smoothed reductions (dB) to linear gains over one vector, in place. 0 dB is a gain of exactly
    1, which is what the conversion would give: a vector without reduction needs no conversion. */
class GainConversion
{
public:
    GainConversion()
        : exponentPerDb (hn::Set (df, (float) (ShaperCurves::gainPerDbDouble * ln10)))
        , lowest (hn::Set (df, -87.0f))
        , highest (hn::Set (df, 80.0f))
    {
    }

    void operator() (float* values, size_t i) const
    {
        const auto decibels = hn::LoadU (df, values + i);

        if (hn::AllTrue (df, hn::Eq (decibels, hn::Zero (df))))
        {
            hn::StoreU (hn::Set (df, 1.0f), df, values + i);
            return;
        }

        const auto exponent = hn::Mul (exponentPerDb, decibels);
        auto gains = hn::Exp (df, hn::Min (hn::Max (exponent, lowest), highest));
        gains = hn::IfThenZeroElse (hn::Lt (exponent, lowest), gains);
        hn::StoreU (hn::IfThenElse (hn::IsNaN (decibels), decibels, gains), df, values + i);
    }

private:
    // e^(dB ln10 / 20) in float. The reductions are 0 dB or below (an infinite level gives minus
    // infinity); below e^-87, about the smallest normal float, the gain is 0, and the bounds keep
    // Exp within its range.
    FullFloatTag df;
    FullFloatVector exponentPerDb, lowest, highest;
};

/** The gain computer: static curve, recursion, conversion. The recursion waits on itself from
    sample to sample and leaves the vector units idle, so the same loop runs the static curve of
    the next vector of levels and the conversion of the previous vector of smoothed reductions
    beside it: the three overlap. The samples after the last whole vector follow one step after
    the other. */
static void CompressorGains (float* levels, float* gains, int numSamples, GainComputerPass& pass)
{
    const FullFloatTag df;
    const auto lanes = hn::Lanes (df);
    const auto count = (size_t) numSamples;
    const auto whole = count / lanes;
    const StaticCurve curve (pass.curve);
    const GainConversion convert;
    Smoothing smoothing (pass.alphaAttack, pass.alphaRelease, pass.state, pass.deepest);

    for (size_t v = 0; v < whole + 2; ++v)
    {
        if (v < whole)
            hn::StoreU (curve (hn::LoadU (df, levels + v * lanes)), df, levels + v * lanes);

        if (v >= 1 && v <= whole)
            smoothing.run (levels + (v - 1) * lanes, gains + (v - 1) * lanes, lanes);

        if (v >= 2)
            convert (gains, (v - 2) * lanes);
    }

    if (const auto done = whole * lanes; done < count)
    {
        const auto rest = count - done;
        applyStaticCurve (levels + done, rest, curve);
        smoothing.run (levels + done, gains + done, rest);
        forEachVector<FullFloatTag> (gains + done, (int) rest, noInputs,
                                     [&] (float* values, const auto&, size_t i)
                                     { convert (values, i); });
    }

    pass.state = smoothing.state();
    pass.deepest = smoothing.deepest();
}

/** The soft clip with its drive gains given per lane. */
HWY_INLINE FloatVector softClipCurve (FloatVector sample, FloatVector inputGain, DoubleVector outputGain)
{
    const DoubleTag dd;
    const FloatTag df;
    const auto fold = hn::Set (dd, ShaperCurves::softClipFold);
    const auto folded = hn::Sin (df, hn::Mul (inputGain, sample));
    const auto clipped = hn::DemoteTo (df, hn::Div (hn::Tanh (dd, hn::Mul (fold, hn::PromoteTo (dd, folded))), fold));
    return hn::DemoteTo (df, hn::Mul (hn::PromoteTo (dd, clipped), outputGain));
}

template <typename Tag>
HWY_INLINE bool withinSineRange (hn::Vec<Tag> sample, hn::Vec<Tag> inputGain)
{
    const Tag d;
    return hn::AllTrue (d, hn::Le (hn::Abs (hn::Mul (inputGain, sample)), hn::Set (d, sineRange)));
}

/** tanh (x) for |x| <= 1.8 (the fold of a sine): Lambert's continued fraction to its seventh
    term, a rational function within 3.2e-9 of tanh there, below float rounding; Highway's Tanh,
    made for every x, costs about twice as much. */
HWY_INLINE FullFloatVector foldedTanh (FullFloatVector x)
{
    const FullFloatTag df;
    const auto x2 = hn::Mul (x, x);
    auto numerator = hn::Add (x2, hn::Set (df, 378.0f));
    numerator = hn::MulAdd (numerator, x2, hn::Set (df, 17325.0f));
    numerator = hn::MulAdd (numerator, x2, hn::Set (df, 135135.0f));
    auto denominator = hn::MulAdd (x2, hn::Set (df, 28.0f), hn::Set (df, 3150.0f));
    denominator = hn::MulAdd (denominator, x2, hn::Set (df, 62370.0f));
    denominator = hn::MulAdd (denominator, x2, hn::Set (df, 135135.0f));
    return hn::Div (hn::Mul (x, numerator), denominator);
}

static bool SoftClip (float* samples, int numSamples, float inputGain, double outputGain)
{
    // At a steady drive the whole curve runs in float at full width. Against the scalar curve's
    // double tanh this adds a few ULP of the rational tanh to the sine's 3 ULP and rounds to
    // float four times (the products by the drive gain, the fold, its inverse and the output
    // gain) where the scalar curve rounds three times: a few 1e-7 at most, for a curve whose
    // output stays within +-0.56.
    const FullFloatTag df;
    const auto inputGainV = hn::Set (df, inputGain);
    const auto outputGainV = hn::Set (df, (float) outputGain);
    const auto fold = hn::Set (df, (float) ShaperCurves::softClipFold);
    const auto unfold = hn::Set (df, (float) (1.0 / ShaperCurves::softClipFold)); // a product, not a second division
    auto inRange = true;

    const auto check = [&] (float* x, const auto&, size_t i)
    {
        inRange = inRange && withinSineRange<FullFloatTag> (hn::LoadU (df, x + i), inputGainV);
    };
    forEachVector<FullFloatTag> (samples, numSamples, noInputs, check);

    if (! inRange)
        return false;

    const auto shape = [&] (float* x, const auto&, size_t i)
    {
        const auto folded = hn::Sin (df, hn::Mul (inputGainV, hn::LoadU (df, x + i)));
        const auto clipped = hn::Mul (foldedTanh (hn::Mul (fold, folded)), unfold);
        hn::StoreU (hn::Mul (clipped, outputGainV), df, x + i);
    };
    forEachVector<FullFloatTag> (samples, numSamples, noInputs, shape);

    return true;
}

static bool SoftClipRamp (float* samples, int numSamples, const float* inputDrives, const float* outputDrives)
{
    const DoubleTag dd;
    const FloatTag df;
    const auto levelPerDrive = hn::Set (dd, ShaperCurves::softClipLevelPerDriveDb);
    const std::array<const float*, 2> drives { inputDrives, outputDrives };
    auto inRange = true;

    const auto check = [&] (float* x, const auto& d, size_t i)
    {
        const auto inputGain = decibelsToGain (hn::LoadU (df, d[0] + i));
        inRange = inRange && withinSineRange<FloatTag> (hn::LoadU (df, x + i), inputGain);
    };
    forEachVector (samples, numSamples, drives, check);

    if (! inRange)
        return false;

    const auto shape = [&] (float* x, const auto& d, size_t i)
    {
        const auto inputGain = decibelsToGain (hn::LoadU (df, d[0] + i));
        const auto outputGain = decibelsToGain (hn::Mul (levelPerDrive, hn::PromoteTo (dd, hn::LoadU (df, d[1] + i))));
        hn::StoreU (softClipCurve (hn::LoadU (df, x + i), inputGain, outputGain), df, x + i);
    };
    forEachVector (samples, numSamples, drives, shape);

    return true;
}

/** The overdrive with its drive values given per lane; the same float operations as the scalar
    curve, so the results are the same bits. */
HWY_INLINE FloatVector overdriveCurve (FloatVector sample, FloatVector inputGain, FloatVector hardness,
                                       FloatVector outputGain)
{
    const DoubleTag dd;
    const FloatTag df;
    const auto one = hn::Set (df, 1.0f);
    const auto driven = hn::Mul (inputGain, sample);
    const auto shaped = hn::Div (hn::Mul (hn::Add (one, hardness), driven), hn::Add (one, hn::Mul (hardness, hn::Abs (driven))));
    const auto limited = hn::DemoteTo (df, hn::Mul (hn::PromoteTo (dd, shaped), hn::Set (dd, ShaperCurves::overdriveHeadroom)));
    return hn::Mul (limited, outputGain);
}

static void Overdrive (float* samples, int numSamples, float inputGain, float hardness, float outputGain)
{
    const FloatTag df;
    const auto inputGainV = hn::Set (df, inputGain);
    const auto hardnessV = hn::Set (df, hardness);
    const auto outputGainV = hn::Set (df, outputGain);
    const auto shape = [&] (float* x, const auto&, size_t i)
    {
        hn::StoreU (overdriveCurve (hn::LoadU (df, x + i), inputGainV, hardnessV, outputGainV), df, x + i);
    };
    forEachVector (samples, numSamples, noInputs, shape);
}

static void OverdriveRamp (float* samples, int numSamples, const float* inputDrives, const float* outputDrives)
{
    const DoubleTag dd;
    const FloatTag df;
    const auto one = hn::Set (df, 1.0f);
    const auto two = hn::Set (df, 2.0f);
    const auto span = hn::Set (df, ShaperCurves::overdriveDriveSpan);
    const auto halfPi = hn::Set (df, ShaperCurves::halfPi);
    const auto levelPerDrive = hn::Set (df, ShaperCurves::overdriveLevelPerDriveDb);
    const std::array<const float*, 2> drives { inputDrives, outputDrives };

    const auto shapeWithDrives = [&] (float* x, const auto& d, size_t i)
    {
        const auto drive = hn::LoadU (df, d[0] + i);
        const auto inputGain = decibelsToGain (drive);
        const auto outputGain = decibelsToGain (hn::Mul (levelPerDrive, hn::LoadU (df, d[1] + i)));

        // The float sine of a float argument, through the double sine: within rounding of sinf.
        const auto angle = hn::Mul (hn::Div (hn::Add (drive, one), span), halfPi);
        const auto shape = hn::DemoteTo (df, hn::Sin (dd, hn::PromoteTo (dd, angle)));
        const auto hardness = hn::Div (hn::Mul (two, shape), hn::Sub (one, shape));

        hn::StoreU (overdriveCurve (hn::LoadU (df, x + i), inputGain, hardness, outputGain), df, x + i);
    };
    forEachVector (samples, numSamples, drives, shapeWithDrives);
}

static void WarmUp() {}

} // namespace HWY_NAMESPACE
} // namespace VectorKernels

HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace VectorKernels
{
HWY_EXPORT (CompressorGains);

float CompressorCurve::quietLevelFor (float threshold, float kneeHalf) noexcept
{
    constexpr double margin = 1.0 - 1.0e-4;
    const auto level = std::pow (10.0, ((double) threshold - (double) kneeHalf) / 20.0) * margin;
    return std::isfinite (level) ? (float) level : 0.0f;
}
HWY_EXPORT (SoftClip);
HWY_EXPORT (SoftClipRamp);
HWY_EXPORT (Overdrive);
HWY_EXPORT (OverdriveRamp);
HWY_EXPORT (WarmUp);

// clang-format takes the dispatch macro for a statement of its own and would break each call.
// clang-format off

void warmUp() noexcept
{
    HWY_DYNAMIC_DISPATCH (WarmUp)();
}

void compressorGains (float* levels, float* gains, int numSamples, GainComputerPass& pass) noexcept
{
    pass.deepest = 0.0f;

    if (numSamples > 0)
        HWY_DYNAMIC_DISPATCH (CompressorGains) (levels, gains, numSamples, pass);
}

bool softClip (float* samples, int numSamples, float inputGain, double outputGain) noexcept
{
    return numSamples <= 0 || HWY_DYNAMIC_DISPATCH (SoftClip) (samples, numSamples, inputGain, outputGain);
}

bool softClipRamp (float* samples, int numSamples, const float* inputDrives, const float* outputDrives) noexcept
{
    return numSamples <= 0 || HWY_DYNAMIC_DISPATCH (SoftClipRamp) (samples, numSamples, inputDrives, outputDrives);
}

void overdrive (float* samples, int numSamples, float inputGain, float hardness, float outputGain) noexcept
{
    if (numSamples > 0)
        HWY_DYNAMIC_DISPATCH (Overdrive) (samples, numSamples, inputGain, hardness, outputGain);
}

void overdriveRamp (float* samples, int numSamples, const float* inputDrives, const float* outputDrives) noexcept
{
    if (numSamples > 0)
        HWY_DYNAMIC_DISPATCH (OverdriveRamp) (samples, numSamples, inputDrives, outputDrives);
}
// clang-format on
} // namespace VectorKernels
#endif
