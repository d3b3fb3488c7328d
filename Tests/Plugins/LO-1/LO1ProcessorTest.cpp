/*
 * Checks what a host sees of the processor apart from its sound: bus layouts, parameter texts and
 * ranges, and saved state. The state tests pass a memory block from one processor to another and
 * compare both parameter values and the bytes saved again. Rejected blocks must leave the earlier
 * state as it was, including the preset name.
 */
#include "LO1Render.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace LO1Render;

namespace
{
    juce::String textOf (LO1AudioProcessor& processor, const char* parameterId, float value)
    {
        // getText expects a normalised value, so the plain value is converted first; 64 is the
        // maximum text length.
        auto* parameter = processor.apvts.getParameter (parameterId);
        return parameter->getText (parameter->convertTo0to1 (value), 64);
    }

    juce::MemoryBlock binaryOf (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        // Packs the XML into JUCE's binary state form, so a test can build a block with content of
        // its choosing. parseXML returns null for malformed text and the result is dereferenced
        // here, so xmlText must be well-formed.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }
}

using LO1Processor = TemporaryHomeTest;

TEST_F (LO1Processor, FreshInstanceIsAMidiInstrumentNamedInit)
{
    LO1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "LO-1");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 3.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");

    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
}

TEST_F (LO1Processor, ValueTextsFollowEachParametersRule)
{
    struct Row { const char* id; float value; const char* text; };
    // Rows sit on both sides of each rule's limits. Percentages are relative to the parameter's
    // own range, so noise 0.02 of 0.4 reads 5 %. Warmth spans 12 dB around 0.5: 0.7 gives (0.7 -
    // 0.5) * 12 = +2.4 dB, while 0.505 would be 0.06 dB and reads "Flat". Glide shows "Off" below
    // 0.5 ms.
    const Row rows[] {
        { "tone", 0.0f, "Sine" }, { "tone", 0.299f, "Sine\xe2\x86\x92Tri" }, { "tone", 0.3f, "Tri" },
        { "tone", 0.5f, "Tri\xe2\x86\x92Saw" }, { "tone", 0.7f, "Saw" }, { "tone", 0.8f, "Saw\xe2\x86\x92Sqr" }, { "tone", 0.92f, "Square" },
        { "drive", 0.3f, "30 %" }, { "subLevel", 0.555f, "56 %" }, { "noiseLevel", 0.4f, "100 %" }, { "noiseLevel", 0.02f, "5 %" },
        { "octave", 0.0f, "+0" }, { "octave", -1.0f, "-1" }, { "octave", 2.0f, "+2" }, { "octave", -2.0f, "-2" },
        { "cutoff", 999.0f, "999 Hz" }, { "cutoff", 1000.0f, "1.00 kHz" }, { "cutoff", 1500.0f, "1.50 kHz" }, { "cutoff", 30.0f, "30 Hz" },
        { "resonance", 0.55f, "55 %" }, { "envAmount", 1.0f, "100 %" },
        { "filterDecay", 280.0f, "280 ms" }, { "ampAttack", 6.0f, "6.0 ms" }, { "ampAttack", 9.9f, "9.9 ms" },
        { "ampAttack", 10.0f, "10 ms" }, { "ampAttack", 12.3f, "12.3 ms" }, { "ampAttack", 250.0f, "250 ms" },
        { "ampSustain", 0.85f, "85 %" }, { "ampRelease", 2500.0f, "2500 ms" },
        { "glide", 0.0f, "Off" }, { "glide", 0.4f, "Off" }, { "glide", 0.5f, "1 ms" }, { "glide", 60.0f, "60 ms" },
        { "warmth", 0.5f, "Flat" }, { "warmth", 0.505f, "Flat" }, { "warmth", 0.7f, "+2.4 dB" }, { "warmth", 1.0f, "+6.0 dB" },
        { "warmth", 0.0f, "-6.0 dB" }, { "output", 0.0f, "0.0 dB" }, { "output", 6.5f, "6.5 dB" }, { "output", -24.0f, "-24.0 dB" },
    };

    LO1AudioProcessor processor;
    for (const auto& row : rows)
        EXPECT_EQ (textOf (processor, row.id, row.value), juce::String::fromUTF8 (row.text)) << row.id << " at " << row.value;
}

TEST_F (LO1Processor, SkewsPutTheNamedValuesAtMidTravel)
{
    struct Row { const char* id; float centre; };
    // Each centre is the plain value expected at normalised 0.5, so changing a range or its skew
    // shows up here. The tolerance is 0.2 % of the centre, which is 1 Hz at 500 Hz.
    const Row rows[] { { "cutoff", 500.0f }, { "filterDecay", 200.0f }, { "ampAttack", 10.0f }, { "ampRelease", 250.0f }, { "glide", 80.0f } };
    LO1AudioProcessor processor;
    for (const auto& row : rows)
        EXPECT_NEAR (processor.apvts.getParameter (row.id)->convertFrom0to1 (0.5f), row.centre, row.centre * 0.002f) << row.id;
}

TEST_F (LO1Processor, StateRoundTripsWithItsPresetName)
{
    LO1AudioProcessor source;
    source.presetManager.loadPreset ("Acid 303");
    // Moves the cutoff off the preset's own value, so a restore that merely reloaded "Acid 303" by
    // name would fail.
    set (source, "cutoff", 1234.0f);
    const auto state = stateOf (source);
    ASSERT_GT (state.getSize(), 8u);
    EXPECT_EQ (juce::String (static_cast<const char*> (state.getData()), 4), "VC2!");

    LO1AudioProcessor restored;
    restore (restored, state);
    EXPECT_EQ (restored.presetManager.getCurrentPresetName(), "Acid 303");
    for (const auto* id : { "tone", "cutoff", "resonance", "ampSustain", "glide", "octave" })
        EXPECT_FLOAT_EQ (valueOf (restored, id), valueOf (source, id)) << id;
    // Saving the restored processor must give identical bytes, which also covers parameters
    // missing from the list above.
    EXPECT_EQ (stateOf (restored), state);
}

TEST_F (LO1Processor, ARestoredStateSurvivesPreparation)
{
    LO1AudioProcessor source;
    source.presetManager.loadPreset ("Sub Drone");
    const auto state = stateOf (source);

    LO1AudioProcessor host;
    restore (host, state);
    host.prepareToPlay (44100.0, 512);
    // Prepares twice with different rates and block sizes, since a host may do so after restoring
    // a session; neither call may reset parameters.
    host.prepareToPlay (96000.0, 256);
    EXPECT_EQ (stateOf (host), state);
    EXPECT_FLOAT_EQ (valueOf (host, "octave"), -2.0f);
}

TEST_F (LO1Processor, ForeignAndDamagedStatesChangeNothing)
{
    LO1AudioProcessor processor;
    // Drive and preset name are both moved off their defaults, so a rejected block that reset the
    // processor would be noticed as well as one that was applied.
    set (processor, "drive", 0.9f);
    processor.presetManager.setCurrentPresetName ("Mine");
    const auto before = stateOf (processor);

    // Begins with the marker of a valid state, so it has to be turned down for what follows the
    // marker. The three-byte and empty blocks below are too short to hold even the marker.
    const char garbage[] = "VC2!\x40\x00\x00\x00<<LO1State";
    const juce::MemoryBlock damaged[] {
        binaryOf (R"(<OV1State drive="0.1" currentPreset="Other"/>)"),   // another plug-in's tree
        juce::MemoryBlock (garbage, sizeof (garbage)),
        juce::MemoryBlock ("VC2", 3),
        juce::MemoryBlock(),
    };
    for (const auto& block : damaged)
    {
        restore (processor, block);
        EXPECT_EQ (stateOf (processor), before);
    }
}

TEST_F (LO1Processor, AStateWithoutPresetNameRestoresAsInit)
{
    LO1AudioProcessor source;
    set (source, "glide", 300.0f);
    // Takes the tree straight from apvts instead of through stateOf, to get a state that carries
    // no preset name.
    auto tree = source.apvts.copyState();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);

    LO1AudioProcessor processor;
    // Sets another name first, so "Init" must come from the restore and cannot be the old name
    // left in place.
    processor.presetManager.setCurrentPresetName ("Mine");
    restore (processor, block);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Init");
    EXPECT_NEAR (valueOf (processor, "glide"), 300.0f, 0.1f);
}
