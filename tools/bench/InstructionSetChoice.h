/*
  Lets a benchmark time one instruction set of the vector passes instead of the best the CPU
  has: --target=NAME on the command line, or VARNHOLT_TARGET=NAME in the environment, with
  Highway's name for it (AVX2, SSE4, AVX3, EMU128, ...).
*/
#pragma once

#include "BlockCrossover.h"

#include <hwy/targets.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace InstructionSetChoice
{
/** Takes a --target= argument out of argv (or reads VARNHOLT_TARGET) and restricts the dispatch
    to that target. False, with a message listing the choices, when this build or this CPU has no
    such target. */
inline bool apply (int& argc, char** argv)
{
    std::string name;
    constexpr const char* flag = "--target=";

    if (const auto* fromEnvironment = std::getenv ("VARNHOLT_TARGET"))
        name = fromEnvironment;

    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], flag, std::strlen (flag)) != 0)
            continue;

        name = argv[i] + std::strlen (flag);

        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];

        --argc;
        --i;
    }

    if (name.empty())
        return true;

    for (auto target : hwy::SupportedAndGeneratedTargets())
    {
        if (name == hwy::TargetName (target))
        {
            hwy::SetSupportedTargetsForTest (target);
            hwy::GetChosenTarget().Update (hwy::SupportedTargets());
            return true;
        }
    }

    std::fprintf (stderr, "no instruction set \"%s\" here; this CPU and build offer:", name.c_str());

    for (auto target : hwy::SupportedAndGeneratedTargets())
        std::fprintf (stderr, " %s", hwy::TargetName (target));

    std::fprintf (stderr, "\n");
    return false;
}

/** The instruction set the vector passes run on now. */
inline const char* current() noexcept
{
    return BlockCrossover::targetName();
}
} // namespace InstructionSetChoice
