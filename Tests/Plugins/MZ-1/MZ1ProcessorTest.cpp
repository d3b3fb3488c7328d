/*
 * Tests the processor directly, without a host or editor. Values set through the parameters are
 * followed into the saved state, the reverb engine and the preset files, and back again. Tests
 * build their own processor, so each starts from the Default preset, and a temporary home folder
 * holds the user presets. One test counts heap allocations around the audio callback, which must
 * make none once prepared.
 */
#include "MZ1AudioProcessor.h"

#include "Support/AllocationCounter.h"
#include "Support/MessageLoop.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace wirebank::test;

// MZ-1's processor: parameters, host state, presets and its audio callback.
class MZ1Processor : public TemporaryHomeTest
{
};

TEST_F (MZ1Processor, ListsItsElevenParametersWithTheDefaultPreset)
{
    MZ1AudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 11);
    // Compared index by index, so the order of the parameters is fixed along with their number.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID(), MZ1AudioProcessor::parameterIds()[i]);

    ASSERT_EQ (processor.presetManager.factoryPresets.size(), 20u);
    const auto& defaults = processor.presetManager.factoryPresets.front();
    EXPECT_EQ (defaults.name, "Default");
    // Ties the parameters' own defaults to the Default preset: changing one without the other
    // fails here.
    for (const auto& [parameterId, value] : defaults.values)
        EXPECT_NEAR (plainValue (processor, parameterId.toRawUTF8()), value, 1.0e-5f) << parameterId;
    EXPECT_EQ (processor.presetManager.currentPresetName, "Default");

    // The two cut-offs sit at 200 Hz and 3 kHz at mid-travel.
    EXPECT_NEAR (processor.apvts.getParameterRange ("lowcut").convertFrom0to1 (0.5f), 200.0f, 0.5f);
    EXPECT_NEAR (processor.apvts.getParameterRange ("highcut").convertFrom0to1 (0.5f), 3000.0f, 2.0f);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 25.0);
}

TEST_F (MZ1Processor, ARestoredStateSurvivesPrepareToPlay)
{
    MZ1AudioProcessor source;
    setPlain (source, "decay", 0.9f);
    setPlain (source, "character", 4.0f);
    setPlain (source, "predelay", 120.0f);
    const auto state = stateOf (source);

    MZ1AudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // Prepared twice, with different rates and block sizes, because a host may do so after
    // restoring; neither call may bring the defaults back. The loop then runs so that any update
    // still pending could do its damage before the state is compared.
    restored.prepareToPlay (48000.0, 512);
    restored.prepareToPlay (44100.0, 256);
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (stateOf (restored), state);
    EXPECT_NEAR (plainValue (restored, "decay"), 0.9f, 1.0e-6f);
    EXPECT_FLOAT_EQ (plainValue (restored, "character"), 4.0f);

    // The engine runs with the restored values.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    restored.processBlock (buffer, midi);
    // For a decay of 0.9 the formula gives 0.1 * 10^2.12, about 13.2 s.
    EXPECT_NEAR (restored.reverb.rt60Seconds.load(), 0.1f * std::pow (10.0f, 1.8f * 0.9f + 0.5f), 1.0e-3f);
    // 120 ms at 44.1 kHz are 5292 samples. The rate of the last prepareToPlay counts, as 48 kHz
    // would give 5760.
    EXPECT_EQ (restored.reverb.getPredelaySamples(), 5292);
}

TEST_F (MZ1Processor, StateBlocksOfOtherPluginsAreRefused)
{
    struct Case { const char* name; juce::MemoryBlock block; bool accepted; };
    // The length is given because the text holds zero bytes, which would end a plain C string
    // early: 4 letters, 4 bytes and 5 letters make 13.
    juce::MemoryBlock garbage ("VC2!\x05\x00\x00\x00<PARA", 13);
    // The root element's name decides: its letter case does not matter, but a different name is
    // refused. A refused block must leave size at its default of 0.55 instead of 0.1.
    const Case cases[] {
        { "other letter case", stateBlockWithXml ("<parameters><PARAM id=\"size\" value=\"0.1\"/></parameters>"), true },
        { "another root", stateBlockWithXml ("<PARAMS><PARAM id=\"size\" value=\"0.1\"/></PARAMS>"), false },
        { "cut off", garbage, false },
        { "empty", juce::MemoryBlock(), false },
    };
    for (const auto& testCase : cases)
    {
        MZ1AudioProcessor processor;
        processor.setStateInformation (testCase.block.getData(), (int) testCase.block.getSize());
        EXPECT_NEAR (plainValue (processor, "size"), testCase.accepted ? 0.1f : 0.55f, 1.0e-6f) << testCase.name;
    }
}

TEST_F (MZ1Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    MZ1AudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set input, output; bool accepted; };
    // Matching sides alone are not enough, as the quadraphonic pair shows.
    const Case cases[] {
        { Set::mono(), Set::mono(), true }, { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false }, { Set::stereo(), Set::mono(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };
    for (const auto& testCase : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (testCase.input);
        layout.outputBuses.add (testCase.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), testCase.accepted) << testCase.input.getDescription();
    }
}

TEST_F (MZ1Processor, APreparedProcessBlockAllocatesNothingEvenWhenParametersMove)
{
    MZ1AudioProcessor processor;
    processor.prepareToPlay (48000.0, 1024);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;

    {
        // Proves that the counter works before its zero is relied on: one make_unique must count
        // as exactly one allocation.
        wirebank::test::ScopedAllocationCounter counter;
        auto sample = std::make_unique<float> (0.0f);
        ASSERT_EQ (counter.getCount(), 1) << "the counter sees allocations";
    }

    int allocations = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 1024; ++i)
            buffer.setSample (0, i, (float) std::sin (0.01 * (block * 1024 + i)));
        buffer.copyFrom (1, 0, buffer, 0, 0, 1024);
        // Parameters move before the counter starts, so only what processBlock does in response is
        // counted. The cut-off climbs from 2000 to 13700 Hz over the 40 blocks, and the character
        // runs through all six choices again and again.
        setPlain (processor, "highcut", 2000.0f + 300.0f * (float) block);   // new filter designs
        setPlain (processor, "character", (float) (block % 6));
        wirebank::test::ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
}

TEST_F (MZ1Processor, UserPresetsSaveLoadAndDeleteThroughTheFolder)
{
    MZ1AudioProcessor processor;
    auto& presets = processor.presetManager;
    setPlain (processor, "size", 0.123f);
    // The spaces around the name are trimmed, both for the file and for the name stored in it.
    ASSERT_TRUE (presets.saveUserPreset ("  Big Hall  ").wasOk());
    const auto file = home().getChildFile (".config/MZ-1/Presets/Big Hall.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("name"), "Big Hall");
    EXPECT_EQ (presets.currentPresetName, "Big Hall");
    EXPECT_FALSE (presets.currentIsFactory);

    // Presets of another plug-in are passed over.
    file.getSiblingFile ("Other.xml").replaceWithText ("<TN1Preset name=\"Other\" size=\"1\"/>");
    // The folder now holds two XML files, but only the one with MZ-1's own root element may be
    // listed.
    presets.rescanUserPresets();
    ASSERT_EQ (presets.userPresets.size(), 1u);

    // Moves size away from both the default and the saved value, so that each selection below has
    // to change it.
    setPlain (processor, "size", 0.9f);
    presets.selectPresetAt (0);
    EXPECT_EQ (presets.currentPresetName, "Default");
    EXPECT_NEAR (plainValue (processor, "size"), 0.55f, 1.0e-6f);
    // Default is at index 0, so the step back goes past the start and lands on the last entry;
    // user presets come after the factory ones.
    presets.selectPreviousPreset();   // wraps to the last user preset
    EXPECT_EQ (presets.currentPresetName, "Big Hall");
    EXPECT_NEAR (plainValue (processor, "size"), 0.123f, 1.0e-3f);

    EXPECT_TRUE (presets.deleteUserPreset ("Big Hall"));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (presets.userPresets.empty());
}

TEST_F (MZ1Processor, FactoryPresetsSetTheirCharacterAndValues)
{
    MZ1AudioProcessor processor;
    auto& presets = processor.presetManager;
    ASSERT_TRUE (presets.selectPresetByName ("Dark Cellar"));
    EXPECT_EQ (processor.apvts.getParameter ("character")->getCurrentValueAsText(), "Chamber");
    EXPECT_NEAR (plainValue (processor, "highcut"), 4500.0f, 0.5f);
    EXPECT_NEAR (plainValue (processor, "damping"), 0.8f, 1.0e-6f);

    for (const auto* name : { "Spring Tank", "Surf Spring" })
    {
        ASSERT_TRUE (presets.selectPresetByName (name));
        EXPECT_EQ (processor.apvts.getParameter ("character")->getCurrentValueAsText(), "Spring") << name;
    }

    juce::StringArray names;
    for (const auto& preset : presets.factoryPresets)
    {
        names.add (preset.name);
        EXPECT_TRUE (preset.isFactory);
        // Eleven values cover the whole parameter list, so no preset leaves a setting to chance.
        EXPECT_EQ (preset.values.size(), 11u) << preset.name;
    }
    // Duplicates are dropped without regard to letter case, so names that differ only in case
    // would fail too. Presets are selected by name, which makes a repeated name ambiguous.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), 20);
}
