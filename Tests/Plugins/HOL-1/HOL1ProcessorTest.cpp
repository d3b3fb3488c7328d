/*
 * Exercises the HOL-1 processor without its editor. Tests change parameters, rooms, presets or
 * host state, run the message loop so that deferred IR rebuilds happen, and then read back values,
 * state blocks, files or the convolution's IR size. A callback on the processor stands in for the
 * editor and counts the renders. The allocation test runs audio blocks itself, because the
 * convolution takes over a new IR during processBlock. Each test works in a temporary home.
 */
#include "HOL1AudioProcessor.h"

#include "Support/AllocationCounter.h"
#include "Support/MessageLoop.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

// HOL-1's processor: parameters, host state, the IR rebuilds, presets and its audio callback.
using namespace wirebank::test;

namespace
{
    class HOL1Processor : public TemporaryHomeTest
    {
    protected:
        /** Counts the IRs the processor renders, as the editor would see them. */
        void countRenders (HOL1AudioProcessor& processor)
        {
            // The callback captures the fixture. Processors are locals of the test body and are
            // destroyed before it, so the pointer stays valid.
            processor.setOnIRRendered ([this] (const juce::AudioBuffer<float>& ir, double, const juce::String& description)
            {
                ++renders;
                lastLength = ir.getNumSamples();
                lastDescription = description;
            });
        }

        int renders = 0;
        int lastLength = 0;
        juce::String lastDescription;
    };

    // Decodes the binary state block back into XML text, so that a test can search for an
    // attribute.
    juce::String stateText (HOL1AudioProcessor& processor)
    {
        const auto block = stateOf (processor);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->toString();
    }
}

TEST_F (HOL1Processor, ListsItsNineParametersWithTheDefaultPreset)
{
    HOL1AudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 9);
    // The order matters as well as the set: each parameter must sit at the index its ID has in
    // parameterIds().
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID(), HOL1AudioProcessor::parameterIds()[i]);

    auto& presets = processor.presetManager;
    ASSERT_EQ (presets.factoryPresets.size(), 16u);
    const auto& defaults = presets.factoryPresets.front();
    EXPECT_EQ (defaults.name, "Default");
    EXPECT_EQ (defaults.irName, "Concert Hall");
    EXPECT_EQ (defaults.values.size(), 9u);
    for (const auto& [parameterId, value] : defaults.values)
        EXPECT_NEAR (plainValue (processor, parameterId.toRawUTF8()), value, 1.0e-5f) << parameterId;
    EXPECT_EQ (presets.currentPresetName, "Default");
    EXPECT_EQ (processor.getSelectedIRName(), "Concert Hall");

    // Halfway along the control is 200 Hz for the low cut and 3000 Hz for the high cut, so both
    // ranges are skewed towards low frequencies.
    EXPECT_NEAR (processor.apvts.getParameterRange ("lowcut").convertFrom0to1 (0.5f), 200.0f, 0.5f);
    EXPECT_NEAR (processor.apvts.getParameterRange ("highcut").convertFrom0to1 (0.5f), 3000.0f, 2.0f);
    EXPECT_EQ (processor.apvts.getParameter ("predelay")->getCurrentValueAsText(), "20.0");
    // Covers the longest IR of 22 s plus the largest pre-delay of 0.5 s.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 25.0);
}

TEST_F (HOL1Processor, ConstructionAndPreparationWriteNoFile)
{
    {
        HOL1AudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        stateOf (processor);
        runMessageLoopFor (60);
    }
    // The inner scope has ended, so the destructor is covered too.
    EXPECT_EQ (listHomeContents(), "");
}

TEST_F (HOL1Processor, ARestoredStateSurvivesPrepareToPlay)
{
    HOL1AudioProcessor source;
    setPlain (source, "decay", 0.9f);
    setPlain (source, "predelay", 120.0f);
    source.setSelectedIRName ("Drum Room");
    // Set directly, without saving a preset of that name, so the state block has to carry the name
    // and the flag itself.
    source.presetManager.currentPresetName = "My Room";
    source.presetManager.currentIsFactory = false;
    const auto state = stateOf (source);

    HOL1AudioProcessor restored;
    countRenders (restored);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // Hosts may restore the state before preparing, and prepare again with another rate and block
    // size. Neither call may bring back defaults.
    restored.prepareToPlay (48000.0, 512);
    restored.prepareToPlay (44100.0, 256);
    runMessageLoopFor (100);
    // Byte for byte the same block, which also catches values that drift in a round trip.
    EXPECT_EQ (stateOf (restored), state);
    EXPECT_NEAR (plainValue (restored, "decay"), 0.9f, 1.0e-6f);
    EXPECT_EQ (restored.getSelectedIRName(), "Drum Room");
    EXPECT_EQ (restored.presetManager.currentPresetName, "My Room");
    EXPECT_FALSE (restored.presetManager.currentIsFactory);
    EXPECT_TRUE (lastDescription.startsWith ("Drum Room")) << lastDescription;

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    restored.processBlock (buffer, midi);
    // 120 ms x 44.1 = 5292 samples, following the latest rate; the earlier 48 kHz would give 5760.
    // Read after a block has been processed.
    EXPECT_EQ (restored.engine.getPredelaySamples(), 5292);
}

TEST_F (HOL1Processor, StateBlocksOfOtherPluginsAreRefused)
{
    struct Case { const char* name; juce::MemoryBlock block; bool accepted; const char* irName; };
    // A four-byte tag, a four-byte length of 5 and five characters of XML that break off inside
    // the tag name. The size is passed explicitly because the text holds zero bytes.
    juce::MemoryBlock cutOff ("VC2!\x05\x00\x00\x00<PARA", 13);
    // A refused block must leave size at its default 0.5 and the room at "Drum Room". An accepted
    // one without a room does not keep "Drum Room" but goes to "Concert Hall".
    const Case cases[] {
        { "other letter case, no IR", stateBlockWithXml ("<parameters><PARAM id=\"size\" value=\"0.1\"/></parameters>"), true, "Concert Hall" },
        { "with IR", stateBlockWithXml ("<PARAMETERS hol1_ir=\"Vocal Room\"><PARAM id=\"size\" value=\"0.1\"/></PARAMETERS>"), true, "Vocal Room" },
        { "another root", stateBlockWithXml ("<PARAMS hol1_ir=\"Vocal Room\"><PARAM id=\"size\" value=\"0.1\"/></PARAMS>"), false, "Drum Room" },
        { "cut off", cutOff, false, "Drum Room" },
        { "empty", juce::MemoryBlock(), false, "Drum Room" },
    };
    for (const auto& testCase : cases)
    {
        HOL1AudioProcessor processor;
        processor.setSelectedIRName ("Drum Room");
        processor.setStateInformation (testCase.block.getData(), (int) testCase.block.getSize());
        EXPECT_NEAR (plainValue (processor, "size"), testCase.accepted ? 0.1f : 0.5f, 1.0e-6f) << testCase.name;
        EXPECT_EQ (processor.getSelectedIRName(), testCase.irName) << testCase.name;
    }
}

TEST_F (HOL1Processor, AnIRNameTheLibraryLacksFallsBackToTheFirstRoom)
{
    HOL1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    const auto state = stateBlockWithXml ("<PARAMETERS hol1_ir=\"[User] gone\"/>");
    processor.setStateInformation (state.getData(), (int) state.getSize());
    runMessageLoopFor (150);
    EXPECT_EQ (processor.getSelectedIRName(), "Grand Cathedral");
    // The replacement name must also reach the host state, so the next save no longer mentions the
    // lost file.
    EXPECT_TRUE (stateText (processor).contains ("hol1_ir=\"Grand Cathedral\""));
}

TEST_F (HOL1Processor, OnlySizeDecayAndTheRoomRebuildTheImpulseResponse)
{
    HOL1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    countRenders (processor);
    // Lets renders still pending from the preparation finish, so that the count starts from zero
    // afterwards.
    runMessageLoopFor (80);
    renders = 0;

    setPlain (processor, "output", -6.0f);
    setPlain (processor, "mix", 0.8f);
    // Choosing the room that is already selected must not count as a change.
    processor.setSelectedIRName ("Concert Hall");   // the current one
    runMessageLoopFor (120);
    EXPECT_EQ (renders, 0);

    // Twenty moves from 0.02 to 0.4 without running the loop in between, so they fall into a
    // single rebuild that uses the last value.
    for (int step = 1; step <= 20; ++step)
        setPlain (processor, "size", 0.02f * (float) step);
    runMessageLoopFor (150);
    EXPECT_EQ (renders, 1) << "one rebuild for many moves";
    // 0.4 x 1.8 + 0.4 = 1.12, times 3.2 s is 3.584 s, or 158054 samples at 44.1 kHz.
    EXPECT_EQ (lastLength, (int) (44100.0 * (double) juce::jlimit (0.2f, 22.0f, (0.4f * 1.8f + 0.4f) * 3.2f)));

    processor.setSelectedIRName ("Vocal Room");
    runMessageLoopFor (120);
    EXPECT_EQ (renders, 2);
    EXPECT_TRUE (lastDescription.startsWith ("Vocal Room"));
}

TEST_F (HOL1Processor, APreparedProcessBlockAllocatesNothingEvenWhenParametersMove)
{
    HOL1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 2048);   // longer than prepared: taken in pieces
    juce::MidiBuffer midi;

    // Let the convolution take over the prepared room and end its crossfade.
    for (int block = 0; block < 200 && processor.engine.convolution.getCurrentIRSize() < 1000; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        juce::Thread::sleep (5);
    }
    ASSERT_GT (processor.engine.convolution.getCurrentIRSize(), 1000);

    {
        // Proves that the counter works, since a counter that saw nothing would make the zero
        // checks below pass for no reason.
        ScopedAllocationCounter counter;
        auto sample = std::make_unique<float> (0.0f);
        ASSERT_EQ (counter.getCount(), 1) << "the counter sees allocations";
    }

    int allocations = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 2048; ++i)
            buffer.setSample (0, i, (float) std::sin (0.01 * (block * 2048 + i)));
        buffer.copyFrom (1, 0, buffer, 0, 0, 2048);
        setPlain (processor, "highcut", 2000.0f + 300.0f * (float) block);   // new filter designs
        setPlain (processor, "predelay", (float) (block * 7));
        // Starts after the parameter changes, so only allocations inside processBlock are counted,
        // not those of setting a parameter.
        ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0);

    // A new room, prepared here as the message thread would: the audio side takes it over,
    // crossfades and sets the old one aside without allocating.
    const auto firstRoom = processor.engine.convolution.getCurrentIRSize();
    // Size 0.5 to 1 lengthens the room from 1.3 x 3.2 = 4.16 s to 2.2 x 3.2 = 7.04 s, which makes
    // the takeover visible in the IR size.
    setPlain (processor, "size", 1.0f);
    processor.rebuildAndLoadIR();
    for (int block = 0; block < 10; ++block)
    {
        setPlain (processor, "highcut", 2000.0f + 300.0f * (float) block);
        ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
    // Without this the zero count could simply mean that the new room had not been taken over
    // during the counted blocks.
    EXPECT_GT (processor.engine.convolution.getCurrentIRSize(), firstRoom);
}

TEST_F (HOL1Processor, FactoryPresetsSetTheirRoomAndValues)
{
    HOL1AudioProcessor processor;
    auto& presets = processor.presetManager;
    ASSERT_TRUE (presets.selectPresetByName ("Lush Opera"));
    EXPECT_EQ (processor.getSelectedIRName(), "Opera House");
    EXPECT_NEAR (plainValue (processor, "width"), 1.1f, 1.0e-3f);
    EXPECT_NEAR (plainValue (processor, "highcut"), 9000.0f, 0.5f);
    EXPECT_EQ (presets.currentPresetName, "Lush Opera");

    juce::StringArray names;
    for (const auto& preset : presets.factoryPresets)
    {
        names.add (preset.name);
        EXPECT_TRUE (preset.isFactory);
        // A preset whose room name is misspelt would otherwise fall back to another room without
        // an error.
        EXPECT_GE (IRLibrary().indexOf (preset.irName), 0) << preset.name;
    }
    // Names must be unique because presets are selected by name. The comparison respects letter
    // case.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), 16);
}

TEST_F (HOL1Processor, UserPresetsKeepTheirRoomAndSaveLoadAndDelete)
{
    HOL1AudioProcessor processor;
    auto& presets = processor.presetManager;
    processor.setSelectedIRName ("Wood Chamber");
    setPlain (processor, "predelay", 123.4f);
    // The outer spaces are trimmed. The slash stays in the preset's name but becomes an underscore
    // in the file name, where it would separate folders.
    ASSERT_TRUE (presets.saveUserPreset ("  Wood/Room  ").wasOk());

    const auto file = home().getChildFile (".config/HOL-1/Presets/Wood_Room.xml");
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "HOL1Preset");
    juce::StringArray attributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i));
    // Order counts in this comparison: name and room first, then the nine parameters.
    EXPECT_EQ (attributes, juce::StringArray ({ "name", "ir", "size", "decay", "predelay", "lowcut", "highcut", "modulation", "width", "mix", "output" }));
    EXPECT_EQ (xml->getStringAttribute ("name"), "Wood/Room");
    EXPECT_EQ (xml->getStringAttribute ("ir"), "Wood Chamber");
    EXPECT_EQ (presets.currentPresetName, "Wood/Room");
    EXPECT_FALSE (presets.currentIsFactory);

    // Moves to another room and other values first, so the reload below has something to restore.
    ASSERT_TRUE (presets.selectPresetByName ("Default"));
    EXPECT_EQ (processor.getSelectedIRName(), "Concert Hall");
    ASSERT_TRUE (presets.selectPresetByName ("Wood/Room"));
    EXPECT_EQ (processor.getSelectedIRName(), "Wood Chamber");
    EXPECT_NEAR (plainValue (processor, "predelay"), 123.4f, 0.05f);

    EXPECT_TRUE (presets.deleteUserPreset ("Wood/Room"));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (presets.userPresets.empty());
}

TEST_F (HOL1Processor, ForeignAndOddPresetFilesAreReadOrPassedOver)
{
    HOL1AudioProcessor processor;
    auto& presets = processor.presetManager;
    const auto folder = presets.getUserPresetsFolder();
    // One file with several oddities: a lower-case tag, an empty room, a pre-delay beyond the 500
    // ms limit and an unknown attribute. It must still load.
    folder.getChildFile ("a.xml").replaceWithText ("<hol1preset name=\"Lower\" ir=\"\" predelay=\"900\" nonsense=\"3\"/>");
    folder.getChildFile ("B.xml").replaceWithText ("<HOL1Preset size=\"0.25\"/>");
    // This file and the next two must be passed over: another plugin's tag, text that does not
    // parse, and a different extension.
    folder.getChildFile ("c.xml").replaceWithText ("<MZ1Preset name=\"Other\" size=\"1\"/>");
    folder.getChildFile ("d.xml").replaceWithText ("not xml at all <");
    folder.getChildFile ("e.txt").replaceWithText ("<HOL1Preset name=\"Text\"/>");
    presets.rescanUserPresets();

    ASSERT_EQ (presets.userPresets.size(), 2u);
    // The order follows the file names, a.xml before B.xml; sorting by preset name would put "B"
    // first.
    EXPECT_EQ (presets.userPresets[0].name, "Lower");
    EXPECT_EQ (presets.userPresets[1].name, "B") << "named after its file";

    processor.setSelectedIRName ("Drum Room");
    ASSERT_TRUE (presets.selectPresetByName ("Lower"));
    EXPECT_FLOAT_EQ (plainValue (processor, "predelay"), 500.0f) << "clamped to the range";
    EXPECT_EQ (processor.getSelectedIRName(), "Drum Room") << "an empty room keeps the current one";
    ASSERT_TRUE (presets.selectPresetByName ("B"));
    EXPECT_NEAR (plainValue (processor, "size"), 0.25f, 1.0e-6f);
}
