/*
  Target setting for JUCE's linear smoothers with a float tolerance: a target that differs
  from the present one only by rounding leaves a running ramp alone.
*/
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace SmoothedTarget
{
/** True when a and b differ by no more than the smallest normal float, or by no more than
    float epsilon relative to the larger magnitude. */
inline bool nearlyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

/** Sets a ramped target unless it equals the present target within tolerance. JUCE 7.0.5's
    setTargetValue compares exactly, so a recomputed equal level would restart the ramp. */
template <typename Smoother>
void set (Smoother& smoother, float target) noexcept
{
    if (! nearlyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}
} // namespace SmoothedTarget
