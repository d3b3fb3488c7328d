/*
 * Loads the built plug-in the way a host does and checks its description, parameters, sound and
 * saved state. Each test runs once per format and loads its own instance, so no settings carry
 * over between tests. Parameters are found by their display name and set as normalised values from
 * 0 to 1. Tests that listen prepare the plug-in, feed it blocks of 512 samples with a note-on in
 * the first, and release it afterwards.
 */
#include "Support/HostedPluginTest.h"
#include "Support/SignalMeasures.h"

using namespace HostedPluginFormats;

// NB-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class NB1Hosting : public HostedPluginTest {};

TEST_P (NB1Hosting, IsAnInstrumentWithItsParameters)
{
    auto plugin = loadPlugin();
    // An assertion, not an expectation, because the lines below use the pointer.
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;
    EXPECT_EQ (plugin->getName(), "NB-1");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    // name; text at the minimum and the maximum; the plain values at the minimum, the default and the maximum
    struct Row { const char* name; const char* atMinimum; const char* atMaximum; float minimum, defaultValue, maximum; };
    const Row rows[] {
        { "Source", "Vocal", "Air", 0, 0, 5 }, { "Position", "0.000", "1.000", 0, 0.3f, 1 }, { "Spray", "0.000", "1.000", 0, 0.2f, 1 },
        { "Grain Size", "20.0", "400.0", 20, 120, 400 }, { "Density", "4.0", "160.0", 4, 30, 160 }, { "Pitch", "-24", "24", -24, 0, 24 },
        { "Pitch Spray", "0.000", "1.000", 0, 0.04f, 1 }, { "Reverse", "0.000", "1.000", 0, 0.1f, 1 },
        { "Pan Spread", "0.000", "1.000", 0, 0.65f, 1 }, { "Movement", "0.000", "1.000", 0, 0.3f, 1 },
        { "Attack", "0.05", "8.00", 0.05f, 0.5f, 8 }, { "Release", "0.10", "12.00", 0.1f, 1.8f, 12 }, { "Tone", "0.000", "1.000", 0, 0.5f, 1 },
        { "Drive", "0.000", "1.000", 0, 0.15f, 1 }, { "Lushness", "0.000", "1.000", 0, 0.55f, 1 }, { "Space", "0.000", "1.000", 0, 0.55f, 1 },
        { "Width", "0.000", "1.000", 0, 0.85f, 1 }, { "Volume", "-36.0", "6.0", -36, -6, 6 }, { "Octave", "-2", "2", -2, 0, 2 },
        { "LFO Rate", "0.050", "4.000", 0.05f, 0.3f, 4 },
    };
    // VST3 shows the plug-in's own texts; JUCE's LV2 host shows the plain value.
    const auto showsOwnTexts = std::string (GetParam().name) == "VST3";
    for (const auto& row : rows)
    {
        auto* parameter = findParameter (*plugin, row.name);
        ASSERT_NE (parameter, nullptr) << row.name;
        EXPECT_TRUE (parameter->isAutomatable()) << row.name;
        // getDefaultValue() is normalised, so the default is compared through its text, which is
        // in the row's plain units.
        const auto defaultText = parameter->getText (parameter->getDefaultValue(), 64);
        // 0.6 % of the range, which covers rounding in the texts and in the normalised values:
        // 2.28 for Grain Size, 0.006 for a range of 0 to 1.
        const auto tolerance = 0.006f * (row.maximum - row.minimum);
        if (showsOwnTexts || std::string (row.name) == "Source")   // both show the choice's names
        {
            // Only the start is compared, so a text may carry something after the number.
            EXPECT_TRUE (parameter->getText (0.0f, 64).startsWith (row.atMinimum)) << row.name << ": " << parameter->getText (0.0f, 64);
            EXPECT_TRUE (parameter->getText (1.0f, 64).startsWith (row.atMaximum)) << row.name << ": " << parameter->getText (1.0f, 64);
            if (std::string (row.name) == "Source")
                EXPECT_EQ (defaultText, "Vocal");
            else
                EXPECT_NEAR (defaultText.getFloatValue(), row.defaultValue, tolerance) << row.name;
        }
        else
        {
            EXPECT_NEAR (parameter->getText (0.0f, 64).getFloatValue(), row.minimum, tolerance) << row.name;
            EXPECT_NEAR (defaultText.getFloatValue(), row.defaultValue, tolerance) << row.name;
            EXPECT_NEAR (parameter->getText (1.0f, 64).getFloatValue(), row.maximum, tolerance) << row.name;
        }
    }
    // VST3 adds MIDI controller parameters, LV2 a bypass.
    EXPECT_GE (plugin->getParameters().size(), 20);
}

TEST_P (NB1Hosting, PlaysGrainsAtTheNotesPitch)
{
    // Long, sparse, unsprayed grains of the Bell table near its start, dry.
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // Normalised over the choices 0 to 5, so 0.6 picks 3, the Bell table.
    findParameter (*plugin, "Source")->setValueNotifyingHost (0.6f);
    // 1.0 and 0.0 are the ends of each range: the longest grains (400) at the lowest density (4),
    // with the random pitch, position and direction and the effects turned down, so that the note
    // alone sets the reading speed.
    for (const auto& [name, normalised] : { std::pair { "Position", 0.02f }, { "Spray", 0.0f }, { "Grain Size", 1.0f },
                                            { "Density", 0.0f }, { "Pitch Spray", 0.0f }, { "Reverse", 0.0f }, { "Movement", 0.0f },
                                            { "Space", 0.0f }, { "Lushness", 0.0f }, { "Drive", 0.0f } })
        findParameter (*plugin, name)->setValueNotifyingHost (normalised);

    const auto renderNote = [&plugin] (int note)
    {
        // Prepared anew for each note, since both renders use the same instance and the first note
        // is never released.
        plugin->prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        std::vector<float> left;
        // 172 blocks are 88064 samples, just enough for the window measured below, which ends at
        // 22050 + 66000 = 88050.
        for (int block = 0; block < 172; ++block)
        {
            // The same buffer is used for each block and still holds the previous output, so it is
            // emptied before being passed in again.
            buffer.clear();
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
            plugin->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        plugin->releaseResources();
        return left;
    };

    // Every grain reads the table twice as fast an octave up.
    const auto middle = renderNote (60), octaveUp = renderNote (72);
    // Starts half a second in, past the beginning of the attack. It also guards the ratio below,
    // which would mean nothing if the render were silent.
    EXPECT_GT (SignalMeasures::rms (octaveUp.data(), 22050, 44100), 0.005f);
    // Grains start at random points of a noisy source, so the crossings are
    // counted over a second and a half of sound, not one second.
    const auto ratio = SignalMeasures::zeroCrossingFrequency (octaveUp.data(), 22050, 66000, 44100.0)
                       / SignalMeasures::zeroCrossingFrequency (middle.data(), 22050, 66000, 44100.0);
    // Twelve semitones are a factor of 2 in speed. The tolerance of 0.15 allows for the randomness
    // that remains in where grains start.
    EXPECT_NEAR (ratio, 2.0, 0.15);
}

TEST_P (NB1Hosting, PlaysANote)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    float loudest = 0.0f;
    // 120 blocks are 61440 samples, about 1.4 seconds, which leaves the note time to swell in.
    for (int block = 0; block < 120; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        plugin->processBlock (buffer, midi);
        // The maximum over the whole render, so it doesn't matter in which block the grains are
        // loudest.
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
    }
    plugin->releaseResources();
    EXPECT_GT (loudest, 0.01f);
}

TEST_P (NB1Hosting, ARestoredStateSurvivesPreparation)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // Both values differ from the defaults, so a fresh instance that ignored the state couldn't
    // pass by accident.
    findParameter (*plugin, "Grain Size")->setValueNotifyingHost (0.7f);
    findParameter (*plugin, "Source")->setValueNotifyingHost (1.0f);
    // A hosted plug-in may receive parameter changes along with the next processed block, so one
    // is run before the state is read.
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 9u);
    auto fresh = expectStateSurvivesAFreshInstance (state, "NB1Preset");
    ASSERT_NE (fresh, nullptr);
    // The helper returns the second instance with the state restored. The small tolerance allows
    // for the trip through plain units and back.
    EXPECT_NEAR (findParameter (*fresh, "Grain Size")->getValue(), 0.7f, 2.0e-3f);
}

TEST_P (NB1Hosting, LoadingWritesNothingIntoTheHome)
{
    expectLoadingWritesNothing();
}

// The lambda puts the format's name at the end of each test's name, as in
// BothFormats/NB1Hosting.PlaysANote/VST3. GoogleTest needs these names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (BothFormats, NB1Hosting, ::testing::ValuesIn (bothFormats (NB1_VST3_BUNDLE, NB1_LV2_BUNDLE, NB1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
