/*
  libFuzzer target for the state restore: any byte string a host or a damaged project hands
  to setStateInformation must neither crash nor leave a parameter outside its range, and what
  is saved afterwards must restore to the same values.
*/
#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct FuzzHost
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    KestruneAudioProcessor processor;
    KestruneAudioProcessor copy;
};

FuzzHost* host = nullptr;

void checkParametersAreUsable (KestruneAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            std::abort();
    }
}
} // namespace

// libFuzzer's entry points, declared as its own header would.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    host = new FuzzHost(); // lives for the whole run, as a plug-in instance does in a host
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = host->processor;
    const auto length = (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max());

    processor.setStateInformation (data, length);
    checkParametersAreUsable (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    auto& copy = host->copy;
    copy.setStateInformation (saved.getData(), (int) saved.getSize());

    const auto originals = processor.getParameters();
    const auto copies = copy.getParameters();

    for (int i = 0; i < originals.size(); ++i)
        if (std::abs (originals[i]->getValue() - copies[i]->getValue()) > 1.0e-6f)
            std::abort();

    return 0;
}
