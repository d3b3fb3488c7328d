/*
 * Checks the OV-1 processor as a host meets it: what a new instance reports and holds, what
 * preparing it leaves alone, how a saved state comes back, and how parameter values read as text.
 * Parameters are set and read in their own units by the shared helpers, and a state travels as a
 * memory block from one processor to another. Each test builds its own processors, so a changed
 * parameter does not reach the next test.
 */
#include "OV1Render.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace OV1Render;

namespace
{



    // The order counts: the test compares the whole list at once, so a preset moved, added or
    // dropped fails it.
    const juce::StringArray factoryNames { "Velvet Pad", "Cinematic Sky", "Warm Strings", "Glass Cathedral", "Choir Of Light", "Dream Weaver",
                                           "Solar Drift", "Underwater", "Crystal Wash", "Lush Vintage", "Endless Horizon", "Ambient Pulse",
                                           "Snow Field", "Deep Pulse", "Spectral Pad", "Old Tape Choir", "Dust And Stars", "Soft Bell Pad",
                                           "Neon Twilight", "Default" };
}

using OV1Processor = TemporaryHomeTest;

TEST_F (OV1Processor, FreshInstanceIsAStereoInstrumentAtVelvetPad)
{
    OV1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "OV-1");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 12.0);

    auto layout = processor.getBusesLayout();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    // Nothing but the output set differs from the layout accepted above, so the refusal is due to
    // mono.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));

    juce::StringArray names;
    for (const auto& preset : processor.presetManager.factoryPresets)
    {
        names.add (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.values.size(), 15u) << preset.name;
    }
    EXPECT_EQ (names, factoryNames);
    EXPECT_EQ (processor.presetManager.currentPresetName, "Velvet Pad");
    EXPECT_TRUE (processor.presetManager.currentIsFactory);
    EXPECT_NEAR (valueOf (processor, "release"), 2.4f, 1.0e-4f);
    EXPECT_NEAR (valueOf (processor, "drive"), 0.18f, 1.0e-4f);
    EXPECT_NEAR (valueOf (processor, "lforate"), 0.3f, 1.0e-4f);

    // "Default" holds the parameter defaults.
    const auto& defaults = processor.presetManager.factoryPresets.back();
    for (const auto& id : OV1AudioProcessor::parameterIds)
    {
        // getDefaultValue lies between 0 and 1 while presets hold real units, hence the
        // conversion. An id the preset lacks makes at() throw, which fails the test.
        auto* parameter = processor.apvts.getParameter (id);
        EXPECT_NEAR (defaults.values.at (id), parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-4f) << id;
    }
}

TEST_F (OV1Processor, PreparingKeepsTheParametersAndThePresetLists)
{
    OV1AudioProcessor processor;
    set (processor, "release", 7.5f);
    set (processor, "character", 3.0f);
    // Written straight into the fields: reloading a factory preset during preparation would
    // overwrite them and show up below.
    processor.presetManager.currentPresetName = "Mine";
    processor.presetManager.currentIsFactory = false;

    processor.prepareToPlay (44100.0, 512);
    processor.prepareToPlay (96000.0, 128);
    EXPECT_NEAR (valueOf (processor, "release"), 7.5f, 1.0e-3f);
    // No block has been rendered, so the engine had the new value without waiting for
    // processBlock.
    EXPECT_EQ (processor.synth.params.character, 3);
    EXPECT_EQ (processor.presetManager.factoryPresets.size(), 20u);
    EXPECT_EQ (processor.presetManager.currentPresetName, "Mine");
}

TEST_F (OV1Processor, ARestoredStateSurvivesPreparation)
{
    OV1AudioProcessor source;
    set (source, "texture", 0.9f);
    set (source, "octave", -2.0f);
    set (source, "character", 5.0f);
    const auto state = stateOf (source);
    ASSERT_GE (state.getSize(), 9u);

    OV1AudioProcessor host;
    // Restoring before preparing is the order in question: preparation must not put other values
    // back.
    restore (host, state);
    host.prepareToPlay (44100.0, 512);
    host.prepareToPlay (48000.0, 512);
    EXPECT_EQ (stateOf (host), state);

    // The next block hands the integers to the engine.
    render (host, 48000.0, 512, {}, 512, false);
    EXPECT_EQ (host.synth.params.octave, -2);
    EXPECT_EQ (host.synth.params.character, 5);
    EXPECT_NEAR (host.synth.params.texture, 0.9f, 1.0e-4f);
}

TEST_F (OV1Processor, ForeignDamagedAndShortStatesChangeNothing)
{
    OV1AudioProcessor processor;
    set (processor, "space", 0.77f);
    const auto before = stateOf (processor);

    // Four kinds of unusable input: a well-formed state under another root tag, a broken first
    // byte, eight bytes with no XML behind them, and nothing at all.
    juce::MemoryBlock foreign, damaged = before;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("LO1State"), foreign);
    static_cast<char*> (damaged.getData())[0] = 'X';
    for (const auto& block : { foreign, damaged, juce::MemoryBlock (before.getData(), 8), juce::MemoryBlock() })
    {
        restore (processor, block);
        EXPECT_EQ (stateOf (processor), before);
    }

    // A tag in other letter case is the same tree type.
    auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (before.getData()) + 8));
    // The XML text starts after the eight bytes that copyXmlToBinary writes in front of it.
    ASSERT_NE (xml, nullptr);
    xml->setTagName ("parameters");
    juce::MemoryBlock lowerCase;
    juce::AudioProcessor::copyXmlToBinary (*xml, lowerCase);
    OV1AudioProcessor other;
    restore (other, lowerCase);
    EXPECT_NEAR (valueOf (other, "space"), 0.77f, 1.0e-4f);
}

TEST_F (OV1Processor, ValueTextsAndUnitsFollowTheSteps)
{
    struct Row { const char* id; float value; const char* text; const char* label; };
    const Row rows[] { { "attack", 1.2f, "1.20", "s" }, { "release", 12.0f, "12.00", "s" }, { "volume", -6.0f, "-6.0", "dB" },
                       { "lforate", 0.35f, "0.350", "Hz" }, { "texture", 0.5f, "0.500", "" }, { "octave", -1.0f, "-1", "" },
                       { "character", 5.0f, "Air", "" } };
    OV1AudioProcessor processor;
    for (const auto& row : rows)
    {
        auto* parameter = processor.apvts.getParameter (row.id);
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (row.value), 64), row.text) << row.id;
        EXPECT_EQ (parameter->getLabel(), row.label) << row.id;
    }

    // Halfway along its range each parameter must give its centre value, within 0.2 percent: for
    // attack that is 1.5 s plus or minus 0.003 s.
    struct Centre { const char* id; float value; };
    for (const auto& centre : { Centre { "attack", 1.5f }, Centre { "release", 3.0f }, Centre { "lforate", 0.5f } })
        EXPECT_NEAR (processor.apvts.getParameter (centre.id)->convertFrom0to1 (0.5f), centre.value, centre.value * 0.002f) << centre.id;
}

