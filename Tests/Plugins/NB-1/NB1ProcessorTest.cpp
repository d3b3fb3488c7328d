/*
 * Checks what a host can see of the NB-1 processor: its fixed properties, its output layouts,
 * factory presets, parameter curves, saved state, and the moment a changed parameter takes effect.
 * Tests write parameters by id with set and read them back with valueOf, and some look straight
 * into the engine's fields. Values reach the engine in two places here: during prepareToPlay, and
 * at the next processed block while parametersDirty is set.
 */
#include "NB1Render.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace NB1Render;

using NB1Processor = TemporaryHomeTest;

TEST_F (NB1Processor, FreshInstanceIsAStereoInstrument)
{
    NB1AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "NB-1");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 12.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // There is one program, so index 5 has to be ignored and the current program stays 0; index 3
    // below is also out of range and yields an empty name.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (3), "");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getParameters().size(), 20);

    auto layout = processor.getBusesLayout();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    for (const auto& refused : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::create5point1() })
    {
        // Only the output set changes from the layout accepted above, so a refusal can come from
        // nothing else.
        layout.outputBuses.getReference (0) = refused;
        EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
    }
}

TEST_F (NB1Processor, FactoryPresetsAreListedFromTheStartAndNeverRebuilt)
{
    NB1AudioProcessor processor;
    auto& manager = processor.presetManager;
    ASSERT_EQ (manager.factoryPresets.size(), 16u);
    EXPECT_EQ (manager.factoryPresets.front().name, "Velvet Cloud");
    EXPECT_EQ (manager.factoryPresets.back().name, "Default");
    // The size alone would miss a rebuild that ends with 16 presets again. The storage address
    // also shows whether the vector was filled anew elsewhere in memory.
    const auto* storage = manager.factoryPresets.data();
    processor.prepareToPlay (44100.0, 512);
    processor.prepareToPlay (96000.0, 64);
    EXPECT_EQ (manager.factoryPresets.size(), 16u);
    EXPECT_EQ (manager.factoryPresets.data(), storage) << "preparation leaves the list an editor may be reading";

    // No preset is applied: the parameters keep their defaults.
    EXPECT_NEAR (valueOf (processor, "pitchspray"), 0.04f, 1.0e-5f);
    EXPECT_NEAR (valueOf (processor, "reverse"), 0.1f, 1.0e-5f);
}

TEST_F (NB1Processor, PresetsSetTheirValues)
{
    struct Row { const char* preset; const char* id; float value; };
    const Row rows[] { { "Glass Shimmer", "source", 4.0f }, { "Glass Shimmer", "octave", 1.0f }, { "Glass Shimmer", "pitch", 12.0f },
                       { "Twilight Vox", "octave", -1.0f }, { "Twilight Vox", "pitch", -12.0f }, { "Bowed Whispers", "grainsize", 280.0f },
                       { "Default", "pitchspray", 0.0f }, { "Default", "reverse", 0.15f }, { "Default", "density", 30.0f } };
    for (const auto& row : rows)
    {
        NB1AudioProcessor processor;
        // Asks for a value unlike the preset's first, such as 0.77 where Default holds a
        // pitchspray of 0.0, so a parameter that applyPreset skipped would show.
        set (processor, row.id, 0.77f);
        for (const auto& preset : processor.presetManager.factoryPresets)
            if (preset.name == row.preset)
                processor.presetManager.applyPreset (preset);
        EXPECT_NEAR (valueOf (processor, row.id), row.value, 1.0e-3f) << row.preset << " " << row.id;
    }
}

TEST_F (NB1Processor, SkewsPutTheNamedValuesAtMidTravel)
{
    const std::pair<const char*, float> rows[] { { "grainsize", 120.0f }, { "density", 35.0f }, { "attack", 1.0f }, { "release", 2.5f }, { "lforate", 0.5f } };
    NB1AudioProcessor processor;
    // The tolerance is half a percent of the centre, so grainsize may miss 120 by 0.6 but lforate
    // may miss 0.5 by only 0.0025.
    for (const auto& [id, centre] : rows)
        EXPECT_NEAR (processor.apvts.getParameter (id)->convertFrom0to1 (0.5f), centre, centre * 0.005f) << id;
}

TEST_F (NB1Processor, ARestoredStateSurvivesPreparationAndReachesTheEngine)
{
    NB1AudioProcessor source;
    set (source, "grainsize", 333.0f);
    set (source, "source", 5.0f);
    set (source, "octave", -2.0f);
    const auto state = stateOf (source);

    NB1AudioProcessor host;
    // The state arrives before the first preparation, and the second one changes the rate. Neither
    // may put defaults back over the restored values.
    restore (host, state);
    host.prepareToPlay (44100.0, 512);
    host.prepareToPlay (48000.0, 512);
    EXPECT_EQ (stateOf (host), state);
    EXPECT_EQ (host.engine.source, 5);
    EXPECT_EQ (host.engine.octave, -2);
    EXPECT_NEAR (host.engine.grainSize, 333.0f, 0.5f);
}

TEST_F (NB1Processor, ForeignShortAndDamagedStatesChangeNothing)
{
    NB1AudioProcessor processor;
    set (processor, "spray", 0.66f);
    const auto before = stateOf (processor);

    // Three blocks to refuse: well-formed XML under another root tag, a state whose leading marker
    // is altered at byte 1, and the first 8 bytes alone, which are JUCE's marker and length with
    // no XML after them.
    juce::MemoryBlock preset, damaged = before;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("NB1Preset"), preset);
    static_cast<char*> (damaged.getData())[1] = 'X';
    for (const auto& block : { preset, damaged, juce::MemoryBlock (before.getData(), 8) })
    {
        restore (processor, block);
        EXPECT_EQ (stateOf (processor), before);
    }

    // A count larger than the block reads what is there.
    juce::MemoryBlock longCount = before;
    // Bytes 4 to 7 hold the text length in little-endian order, so 0x7f in byte 6 claims over
    // eight million bytes. The reader has to stop at the end of the block.
    static_cast<unsigned char*> (longCount.getData())[6] = 0x7f;
    // A fresh processor, since the first one already holds 0.66 and would pass without reading
    // anything.
    NB1AudioProcessor other;
    restore (other, longCount);
    EXPECT_NEAR (valueOf (other, "spray"), 0.66f, 1.0e-4f);
}

TEST_F (NB1Processor, ManyChangesBetweenBlocksGiveOneUpdate)
{
    NB1AudioProcessor processor;
    prepareSeeded (processor, 44100.0);
    // Preparation has already delivered the parameters, so the flag starts clear and the two
    // changes below are what raise it.
    EXPECT_FALSE (processor.parametersDirty.load());
    set (processor, "tone", 0.9f);
    set (processor, "width", 0.1f);
    EXPECT_TRUE (processor.parametersDirty.load());
    EXPECT_NE (processor.engine.tone, 0.9f) << "nothing reaches the engine before the block";
    // Renders without preparing again; otherwise prepareToPlay could deliver the values and the
    // block's own update would go untested.
    renderPrepared (processor, 512, {});
    EXPECT_FALSE (processor.parametersDirty.load());
    EXPECT_NEAR (processor.engine.tone, 0.9f, 1.0e-4f);
    EXPECT_NEAR (processor.engine.width, 0.1f, 1.0e-4f);
}

