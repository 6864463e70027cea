/*
  Whole-block passes of the compressor's gain computer and the shaper's curves, vectorised with
  Google Highway and dispatched at run time to the best instruction set the CPU has (AVX-512,
  AVX2, SSE4 or SSSE3 on x86-64, NEON on ARM64, portable scalar code on anything older). Each pass computes what the matching scalar code
  computes, within a few units in the last place: where the scalar arithmetic works in double
  precision or where single-precision vector math would be too coarse, the pass works in
  double precision too.
*/
#pragma once

namespace VectorKernels
{
/** The compressor's static curve, as GainReductionComputer sets it. */
struct CompressorCurve
{
    float threshold; // dB
    float knee;      // dB; 0 gives the hard knee
    float kneeHalf;  // dB
    float slope;     // 1 / ratio - 1
    /** A level (magnitude) below which the curve is certainly 0, with a margin for rounding;
        0 when unknown. */
    float quietLevel = 0.0f;

    /** quietLevel for a threshold and knee: 10^((threshold - kneeHalf) / 20), less 1e-4 of it
        (about 0.001 dB, far more than the float rounding of the level in dB). */
    static float quietLevelFor (float threshold, float kneeHalf) noexcept;
};

/** A run of the gain computer over one stretch of levels: the curve and the attack/release
    coefficients it runs with, the smoothed reduction it carries on from run to run (updated), and
    the lowest smoothed reduction of the run (set). All in dB but the coefficients. */
struct GainComputerPass
{
    CompressorCurve curve;
    float alphaAttack;
    float alphaRelease;
    float state;
    float deepest = 0.0f;
};

/** Chooses the instruction set now, so the first audio block does not. */
void warmUp() noexcept;

/** The gain computer over a block of side-chain levels (the band split's low band): levels
    (magnitudes, overwritten) -> static curve -> the attack/release recursion -> gains,
    10^(0.05 dB). */
void compressorGains (float* levels, float* gains, int numSamples, GainComputerPass& pass) noexcept;

/** The soft clip at a steady drive: inputGain single precision, outputGain double precision.
    Returns false, with nothing written, when a driven sample lies where the vector sine is not
    accurate (beyond +-39000 or not finite): the caller then runs the scalar curve. */
bool softClip (float* samples, int numSamples, float inputGain, double outputGain) noexcept;

/** The soft clip while the drive ramps: per sample, the two drive values (dB) of its call.
    Returns false, with nothing written, as softClip does. */
bool softClipRamp (float* samples, int numSamples, const float* inputDrives, const float* outputDrives) noexcept;

/** The overdrive at a steady drive, given its input gain, hardness k and output gain. */
void overdrive (float* samples, int numSamples, float inputGain, float hardness, float outputGain) noexcept;

/** The overdrive while the drive ramps: per sample, the two drive values (dB) of its call. */
void overdriveRamp (float* samples, int numSamples, const float* inputDrives, const float* outputDrives) noexcept;
} // namespace VectorKernels
