/*
  Runs a program for the tests that drive a real one (the offline host, Ardour, readelf): from an
  argument array, never through a shell, bounded in time.
*/
#pragma once

#include <juce_core/juce_core.h>

struct CommandRun
{
    int exitCode = -1;   // -1: it did not start or did not finish in time
    juce::String output; // stdout and stderr together
};

/** Starts the program and waits for it; one still running after timeoutMs is killed. */
inline CommandRun runCommand (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;
    CommandRun result;

    if (! process.start (arguments))
        return result;

    result.output = process.readAllProcessOutput();

    if (process.waitForProcessToFinish (timeoutMs))
        result.exitCode = (int) process.getExitCode();
    else
        process.kill();

    return result;
}
