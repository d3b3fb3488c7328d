#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// RIF-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
namespace
{
    struct NoteOn
    {
        int64_t time;
        int note;
        int channel;
    };

    /** Holds the chord from the first block on and collects the note-ons that come out. */
    std::vector<NoteOn> arpeggiate (juce::AudioPluginInstance& plugin, std::initializer_list<int> chord, int blocks)
    {
        plugin.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        std::vector<NoteOn> ons;
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (block == 0)
                for (auto note : chord)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            plugin.processBlock (buffer, midi);
            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();
                if (message.isNoteOn())
                    ons.push_back ({ (int64_t) block * 512 + metadata.samplePosition, message.getNoteNumber(), message.getChannel() });
            }
        }
        plugin.releaseResources();
        return ons;
    }

    /** Ons at 1/16 and 120 bpm, 5512.5 samples apart: {note, step number}. */
    std::vector<std::pair<int, int>> notesBySteps (const std::vector<NoteOn>& ons)
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto& on : ons)
            notes.push_back ({ on.note, (int) std::lround ((double) on.time / 5512.5) });
        return notes;
    }
}

class RIF1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    ScopedTemporaryHome temporaryHome;   // the plug-in's pattern library goes there
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (RIF1Hosting, ArpeggiatesAHeldChordOnChannelOne)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);

    // 1/16 at the 120 bpm used without a tempo: a step every 5512.5 samples.
    const auto ons = arpeggiate (*plugin, { 60, 64, 67 }, 60);
    ASSERT_GE (ons.size(), 5u);
    const int expected[] { 60, 64, 67, 60, 64 };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (ons[i].note, expected[i]) << i;
        EXPECT_EQ (ons[i].channel, 1) << i;
        EXPECT_NEAR ((double) ons[i].time, 5512.5 * (double) i, 1.0) << i;
    }
}

TEST_P (RIF1Hosting, StateRoundTripsThroughAFreshInstance)
{
    // The library holds a "Default" pattern with rests, so what plays shows the pattern in use.
    // (An LV2 host also applies the bundle's saved state when it instantiates the plug-in, and
    // a pattern the library already holds wins over the copy a state carries.)
    const auto patterns = temporaryHome.getHome().getChildFile (".config/RIF-1/Patterns");
    ASSERT_TRUE (patterns.createDirectory().wasOk());
    ASSERT_TRUE (patterns.getChildFile ("Default.rif1pattern")
                     .replaceWithText ("<RIF1Pattern name=\"Default\" numSteps=\"4\" on=\"1010\"/>"));

    auto first = load (*format, identifier);
    ASSERT_NE (first, nullptr);
    const auto state = stateOf (*first);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load (*format, identifier);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*second);
    EXPECT_EQ (stateOf (*second), state);

    const std::vector<std::pair<int, int>> withRests { { 60, 0 }, { 67, 2 }, { 64, 4 } };
    for (auto* plugin : { first.get(), second.get() })
    {
        auto played = notesBySteps (arpeggiate (*plugin, { 60, 64, 67 }, 50));
        played.resize (std::min<size_t> (played.size(), 3));
        EXPECT_EQ (played, withRests);
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, RIF1Hosting, ::testing::ValuesIn (bothFormats (RIF1_VST3_BUNDLE, RIF1_LV2_BUNDLE, RIF1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
