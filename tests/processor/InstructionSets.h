/*
  Runs a check once on every instruction set that the vector passes were built for and this CPU
  has, so each Highway target is tested and not only the one the dispatcher picks.
*/
#pragma once

#include <gtest/gtest.h>
#include <hwy/targets.h>

namespace TestRig
{
template <typename Check>
void onEveryInstructionSet (Check&& check)
{
    for (auto target : hwy::SupportedAndGeneratedTargets())
    {
        SCOPED_TRACE (hwy::TargetName (target));
        hwy::SetSupportedTargetsForTest (target);
        hwy::GetChosenTarget().Update (hwy::SupportedTargets());
        check();
    }

    hwy::SetSupportedTargetsForTest (0);
    hwy::GetChosenTarget().Update (hwy::SupportedTargets());
}
} // namespace TestRig
