/*
  The processor shell: identity, bus layouts, preparation and the trivial overrides.
*/
#include "BusLayoutCases.h"
#include "ProcessorTestRig.h"

#include <gtest/gtest.h>

namespace
{

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    KestruneAudioProcessor processor;

    for (const auto& c : BusLayoutCases::all())
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout()), c.accepted) << c.name;
}

TEST (ProcessorShell, LayoutWithoutBusesIsRefused)
{
    KestruneAudioProcessor processor;
    EXPECT_FALSE (processor.checkBusesLayoutSupported ({}));
}

TEST (ProcessorShell, IdentityAndTrivialOverrides)
{
    KestruneAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Varnholt");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (5), "");
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (ProcessorShell, PrepareSizesTheBandAndSideChainBuffers)
{
    KestruneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    for (size_t band = 0; band < 2; ++band)
    {
        EXPECT_EQ (ProcessorInspector::band (processor, band).getNumChannels(), 2);
        EXPECT_EQ (ProcessorInspector::band (processor, band).getNumSamples(), 512);
    }

    EXPECT_EQ (processor.compressor.sidechainBuffer.getNumChannels(), 2);
    EXPECT_EQ (processor.compressor.sidechainBuffer.getNumSamples(), 512);
}

TEST (ProcessorShell, InstancesShareNothing)
{
    KestruneAudioProcessor first, second;
    first.apvts.getParameter ("drive")->setValueNotifyingHost (0.75f);
    first.compressor.tempoBpm = 90.0f;

    EXPECT_EQ (second.apvts.getParameter ("drive")->getValue(), 0.0f);
    EXPECT_EQ (second.compressor.tempoBpm.load(), 120.0f);
}
} // namespace
