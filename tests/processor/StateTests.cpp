/*
  The saved state: its exact bytes, round trips, the fixture of the released version, and the
  refusal of blocks that come from outside and cannot be trusted.
*/
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace StateTestSupport;

// Drives whole processors through save and restore and judges the outcome by parameter values, by
// the saved bytes or by the XML inside them. Tests that need to notice a lost or reset value first
// move the parameters off their defaults with setNonDefaults. Crafted input is built as a framed
// block: a four-byte magic, a four-byte text length, the XML text and a closing zero byte. That
// layout is why the number 9, eight header bytes plus the zero, recurs in the size arithmetic. The
// list in setNonDefaults and the one in fixtureValues describe the same state and have to change
// together.
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"

juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    // Skips the eight header bytes and leaves out the closing zero, so a 109-byte block yields 100
    // bytes of text. The block must hold at least 9 bytes, or the count goes negative.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

/** A processor whose every parameter is away from its default. */
void setNonDefaults (KestruneAudioProcessor& processor)
{
    // These are plain values in each parameter's own units, not normalised ones. The fixture
    // writer saves exactly this set, and the loading test expects it back through fixtureValues.
    const std::pair<const char*, float> values[] = {
        { "masterInput", -3.5f },
        { "bypass", 1.0f },
        { "makeup", 0.0f },
        { "solo", 1.0f },
        { "sync", 1.0f },
        { "manual", 1.0f },
        { "compBypass", 1.0f },
        { "Attack", 0.0f },
        { "Release", 0.0f },
        { "threshold", 42.25f },
        { "ratio", 7.5f },
        { "lowPassComp", 97.0f },
        { "lowEndMakeup", -6.3f },
        { "bpm", 93.0f },
        { "distortionBypass", 1.0f },
        { "drive", 61.5f },
        { "od", 0.0f },
        { "softClip", 1.0f },
        { "saturation", 1.0f },
        { "releaseSync", 4.0f },
        { "masterOutput", 2.75f },
        { "showOutput", 0.0f },
    };

    for (const auto& [id, value] : values)
    {
        // The result is used without a null check, so each id above must name an existing
        // parameter.
        auto* parameter = processor.apvts.getParameter (id);
        // The setter takes a normalised value from 0 to 1, so the plain value goes through the
        // parameter's own range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

TEST (State, BlockHasTheFramingAndASingleLineOfXml)
{
    KestruneAudioProcessor processor;
    auto block = save (processor);

    ASSERT_GT (block.getSize(), 9u);
    // Read as a little-endian integer, 0x21324356 lies in the block as the bytes 56 43 32 21,
    // which spell the magic in reading order.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (block.getData()), stateMagic);
    // The length field counts the text alone: 100 bytes of XML make a block of 109 with 100 in
    // this field.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<char*> (block.getData()) + 4), block.getSize() - 9);
    EXPECT_EQ (block[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parameters>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.endsWith ("</parameters>"));
}

TEST (State, SaveReplacesTheDestinationInsteadOfAppending)
{
    KestruneAudioProcessor processor;
    // The block starts with 14 bytes of its own, so an appending save would come out 14 bytes
    // longer than the reference and begin with the wrong magic.
    juce::MemoryBlock block ("leftover bytes", 14);
    processor.getStateInformation (block);
    EXPECT_EQ (block, save (processor));
}

TEST (State, FreshInstanceSavesTheDefaultsAsPlainValues)
{
    KestruneAudioProcessor processor;
    const auto xml = juce::parseXML (xmlTextOf (save (processor)));
    ASSERT_NE (xml, nullptr);

    std::map<juce::String, juce::String> saved;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        saved[child->getStringAttribute ("id")] = child->getStringAttribute ("value");

    // The count comes before the lookups because operator[] inserts an empty string for a missing
    // id. The map also merges equal ids, so 22 means 22 different parameters.
    EXPECT_EQ (saved.size(), 22u);
    // Values are stored in plain units: a normalised save would show a number between 0 and 1
    // here.
    EXPECT_EQ (saved["lowPassComp"], "200.0");
    EXPECT_EQ (saved["bpm"], "120.0");
    EXPECT_EQ (saved["ratio"], "4.0");
    EXPECT_EQ (saved["releaseSync"], "2.0");
    EXPECT_EQ (saved["makeup"], "1.0");
    EXPECT_EQ (saved["bypass"], "0.0");
}

TEST (State, RoundTripIntoAnotherInstanceRestoresEveryValue)
{
    KestruneAudioProcessor source, destination;
    setNonDefaults (source);
    restore (destination, save (source));

    EXPECT_EQ (plainValues (destination), plainValues (source));
    // Comparing the bytes as well catches differences outside the parameter values, such as extra
    // properties or a changed order of children.
    EXPECT_EQ (save (destination), save (source));
}

TEST (State, WorkingTempoIsNotPartOfTheState)
{
    KestruneAudioProcessor source, destination;
    // 77 differs from both the bpm parameter that is saved, 93, and the expected 120. If either
    // the working tempo or the restored parameter reached the destination's tempoBpm, the result
    // would show which one.
    source.compressor.tempoBpm = 77.0f;
    setNonDefaults (source);
    restore (destination, save (source));

    EXPECT_FLOAT_EQ (destination.compressor.tempoBpm.load(), 120.0f);
}

// The state saved by version 1.0.1 with every parameter away from its default; every later
// version must load it to these values, so saved projects keep working.
const std::map<std::string, float> fixtureValues = {
    { "masterInput", -3.5f },
    { "bypass", 1.0f },
    { "makeup", 0.0f },
    { "solo", 1.0f },
    { "sync", 1.0f },
    { "manual", 1.0f },
    { "compBypass", 1.0f },
    { "Attack", 0.0f },
    { "Release", 0.0f },
    { "threshold", 42.25f },
    { "ratio", 7.5f },
    { "lowPassComp", 97.0f },
    { "lowEndMakeup", -6.3f },
    { "bpm", 93.0f },
    { "distortionBypass", 1.0f },
    { "drive", 61.5f },
    { "od", 0.0f },
    { "softClip", 1.0f },
    { "saturation", 1.0f },
    { "releaseSync", 4.0f },
    { "masterOutput", 2.75f },
    { "showOutput", 0.0f },
};

const juce::File fixtureFile = juce::File (VARNHOLT_FIXTURES_DIR).getChildFile ("state-1.0.1.bin");

TEST (State, StateSavedByVersion101StillLoads)
{
    juce::MemoryBlock block;
    // Stops the test when the fixture is missing; otherwise the loop below would report every
    // value as wrong and hide the cause.
    ASSERT_TRUE (fixtureFile.loadFileAsData (block)) << fixtureFile.getFullPathName();

    KestruneAudioProcessor processor;
    restore (processor, block);

    const auto values = plainValues (processor);
    // Walks the fixture's ids rather than the processor's, so a parameter added later does not
    // fail this test, while a removed or renamed id makes at() throw.
    for (const auto& [id, expected] : fixtureValues)
        EXPECT_NEAR (values.at (id), expected, 1.0e-4f) << id;
}

// Run with --gtest_also_run_disabled_tests once per release to add that version's fixture;
// it is named after the version being built, so the fixtures of earlier versions stay.
TEST (State, DISABLED_WriteFixtureOfThisVersion)
{
    KestruneAudioProcessor processor;
    setNonDefaults (processor);
    // Checked before anything is written: a parameter added to the processor but not to
    // fixtureValues stops the run here, so no fixture is saved with that parameter at its default.
    ASSERT_EQ (plainValues (processor).size(), fixtureValues.size());

    const auto block = save (processor);
    const auto thisVersionsFixture = juce::File (VARNHOLT_FIXTURES_DIR).getChildFile (juce::String ("state-") + JucePlugin_VersionString + ".bin");
    // Overwrites a fixture of the same name, so running it again for one version replaces that
    // version's file.
    ASSERT_TRUE (thisVersionsFixture.replaceWithData (block.getData(), block.getSize()));
}

//==============================================================================
struct RefusalCase
{
    const char* name;
    juce::MemoryBlock block;
};

/** Frames raw bytes, which need not be valid UTF-8. */
juce::MemoryBlock rawFrame (const char* bytes)
{
    // Takes bytes rather than a juce::String so that malformed sequences arrive unchanged. The
    // length comes from strlen, so the bytes cannot contain a zero.
    juce::MemoryOutputStream out;
    out.writeInt ((int) stateMagic);
    out.writeInt ((int) std::strlen (bytes));
    out.write (bytes, std::strlen (bytes));
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock validBlockWithThreshold (float threshold, const char* rootName = "parameters")
{
    // Starts from a real processor's state, so the block differs from a genuine save only in the
    // threshold and, if asked, in the root name. A refusal can then be put down to that one
    // change.
    KestruneAudioProcessor donor;
    auto* parameter = donor.apvts.getParameter ("threshold");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (threshold));
    auto xml = donor.apvts.copyState().createXml();
    xml->setTagName (rootName);
    return frame (xml->toString (juce::XmlElement::TextFormat().singleLine()));
}

TEST (State, UntrustedBlocksThatCannotBeReadChangeNothing)
{
    auto tooLong = validBlockWithThreshold (50.0f);
    setLength (tooLong, (juce::int32) tooLong.getSize() * 4);
    auto truncated = validBlockWithThreshold (50.0f);
    // The header survives with its old length: a 1000-byte block becomes 500 bytes that still
    // announce 991 bytes of text, and the XML ends midway.
    truncated.setSize (truncated.getSize() / 2);
    auto zeroLength = validBlockWithThreshold (50.0f);
    setLength (zeroLength, 0);
    auto negativeLength = validBlockWithThreshold (50.0f);
    setLength (negativeLength, -20);
    auto minimumLength = validBlockWithThreshold (50.0f);
    // This value has no positive counterpart in 32 bits, so code that negates it or takes its
    // absolute value overflows.
    setLength (minimumLength, std::numeric_limits<juce::int32>::min());

    // Some cases fail in the framing, others only in the text. The binary noise has the right
    // magic, a length of 0x7fffffff and just three bytes of text. In the overlong case, C0 BC is a
    // two-byte spelling of the character 3C, "<", which UTF-8 forbids.
    const RefusalCase cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock ("VC2!\x05\0\0\0", 8) },
        { "other magic", frame (validBlockWithThreshold (50.0f).toString(), 0x21324357) },
        { "length zero", zeroLength },
        { "negative length", negativeLength },
        { "most negative length", minimumLength },
        { "cut off inside the XML", truncated },
        { "not XML", frame ("this is not xml at all") },
        { "unterminated element", frame ("<parameters><PARAM id=\"threshold\" value=\"50\"/>") },
        { "other root name", validBlockWithThreshold (50.0f, "settings") },
        { "root name with a prefix", validBlockWithThreshold (50.0f, "xparameters") },
        { "raw XML without framing", juce::MemoryBlock ("<parameters/>", 13) },
        { "binary noise", juce::MemoryBlock ("\x56\x43\x32\x21\xff\xff\xff\x7f\x01\x02\x03", 11) },
        { "malformed UTF-8", rawFrame ("<parameters><PARAM id=\"threshold\" value=\"50\"/></p\xd0\xd0\xd0"
                                       "arameters>") },
        { "UTF-8 cut off at the end", rawFrame ("<parameters><PARAM id=\"threshold\" value=\"50\"/></parameters>\xe2\x82") },
        { "overlong UTF-8", rawFrame ("<parameters><PARAM id=\"threshold\" value=\"50\"/>\xc0\xbc</parameters>") },
        { "processing instruction inside the tree", frame ("<?xml version=\"1.0\"?> <parameters>x<?p?>y</parameters>") },
        { "processing instruction before the root", frame ("<?p?><parameters/>") },
        { "attribute given twice", frame ("<parameters><PARAM id=\"bpm\" value=\"9\" value=\"3\"/></parameters>") },
    };

    for (const auto& c : cases)
    {
        KestruneAudioProcessor processor;
        // With defaults in place, a refusal that wrongly reset the parameters would go unnoticed.
        // A new processor for each case keeps one case from affecting the next.
        setNonDefaults (processor);
        const auto before = save (processor);

        restore (processor, c.block);
        // Also hands over the raw pointer and size directly; for the empty case that is a null
        // pointer with size 0.
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (save (processor), before) << c.name;
    }

    // A length field past the data is no refusal in itself: the bytes present are parsed.
    KestruneAudioProcessor processor;
    restore (processor, tooLong);
    EXPECT_FLOAT_EQ (plainValues (processor).at ("threshold"), 50.0f);
}

TEST (State, NullDataIsIgnored)
{
    KestruneAudioProcessor processor;
    const auto before = save (processor);
    // A null pointer with a non-zero size shows that the pointer itself has to be checked, not
    // only the size.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (save (processor), before);
}

TEST (State, NonAsciiTextInAnUnknownChildIsKept)
{
    KestruneAudioProcessor processor;
    // fromUTF8 is needed because the literal holds multi-byte characters: C3 A9 is one accented
    // letter and E2 99 AA a music note.
    restore (processor, frame (juce::String::fromUTF8 ("<parameters><PARAM id=\"threshold\" value=\"30\"/>"
                                                       "<note text=\"Bass \xc3\xa9t\xc3\xa9 \xe2\x99\xaa\"/></parameters>")));

    EXPECT_FLOAT_EQ (plainValues (processor).at ("threshold"), 30.0f);
    const auto resaved = juce::parseXML (xmlTextOf (save (processor)));
    ASSERT_NE (resaved, nullptr);
    ASSERT_NE (resaved->getChildByName ("note"), nullptr);
    EXPECT_EQ (resaved->getChildByName ("note")->getStringAttribute ("text"),
               juce::String::fromUTF8 ("Bass \xc3\xa9t\xc3\xa9 \xe2\x99\xaa"));
}

TEST (State, RootNameIsComparedWithoutRegardToCase)
{
    KestruneAudioProcessor processor;
    // Only the case of the letters may differ: the refusal test above shows that "xparameters" is
    // turned away.
    restore (processor, validBlockWithThreshold (25.0f, "PARAMETERS"));
    EXPECT_FLOAT_EQ (plainValues (processor).at ("threshold"), 25.0f);
}

TEST (State, MissingChildKeepsItsValueAndUnknownChildSurvives)
{
    KestruneAudioProcessor processor;
    // Moves drive to 61.5 and bpm to 93 first, so that keeping the current value can be told apart
    // from falling back to the default.
    setNonDefaults (processor);

    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parameters>"
                              "<PARAM id=\"threshold\" value=\"12.5\"/>"
                              "<PARAM id=\"fromAFutureVersion\" value=\"3.0\"/>"
                              "</parameters>";
    restore (processor, frame (text));

    const auto values = plainValues (processor);
    EXPECT_FLOAT_EQ (values.at ("threshold"), 12.5f);
    EXPECT_FLOAT_EQ (values.at ("drive"), 61.5f);
    EXPECT_FLOAT_EQ (values.at ("bpm"), 93.0f);

    const auto resaved = xmlTextOf (save (processor));
    EXPECT_TRUE (resaved.contains ("id=\"fromAFutureVersion\" value=\"3.0\"")) << resaved;
    // The restored text had no drive child, yet the next save must write one with the value that
    // was kept.
    EXPECT_TRUE (resaved.contains ("id=\"drive\" value=\"61.5\"")) << resaved;
}

TEST (State, HostileValuesNeverLeaveAParameterOutsideItsRange)
{
    // Covers text that is no number, numbers far outside the ranges, and the limits of float: 1e39
    // fits a double but becomes infinity as a float, and 1e-45 lies at the very bottom of the
    // denormals.
    const char* hostileValues[] = { "nan", "NaN", "inf", "-inf", "1e39", "-1e39", "999999", "-999999",
                                    "", "abc", "0x10", "1e-45" };

    for (const auto* hostile : hostileValues)
    {
        KestruneAudioProcessor processor;
        juce::String text = "<parameters>";
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                text << "<PARAM id=\"" << ranged->getParameterID() << "\" value=\"" << hostile << "\"/>";
        text << "</parameters>";

        restore (processor, frame (text));

        for (auto* parameter : processor.getParameters())
        {
            // The cast is used unchecked, so this loop relies on every parameter of the processor
            // being a ranged one.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto normalised = parameter->getValue();
            const auto& range = ranged->getNormalisableRange();
            const auto plain = ranged->convertFrom0to1 (normalised);
            EXPECT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f)
                << hostile << " " << ranged->getParameterID();
            // Comparisons with NaN are false, so this check fails on NaN as well as on a value
            // outside the range.
            EXPECT_TRUE (plain >= range.start && plain <= range.end) << hostile << " " << ranged->getParameterID();
        }
    }
}
} // namespace
