#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

#include "Support/HeapCallCounter.h"
#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// QZ-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class QZ1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (QZ1Hosting, CrushesASineToFewLevels)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Bits")->setValueNotifyingHost (0.0f);   // 1 bit: -1.5, 0 or 1.5 before the filters
    findParameter (*plugin, "Drive")->setValueNotifyingHost (1.0f);
    plugin->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 0.3f * (float) std::sin (0.02 * (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        if (block > 10)
            loudest = std::max (loudest, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (loudest, 1.3f) << "a hard 1.5 square comes out";
    plugin->releaseResources();
}

namespace
{
    /** Heap calls during processBlock over half a minute at 48 kHz after a
        warm-up, as a host's audio thread runs the plug-in: every parameter
        moves every block, the host's bypass switches now and then. No message
        loop runs meanwhile, so whatever the plug-in sends back to the host
        piles up in the host's queue instead of being taken away. The plug-in's
        own "Bypass" stays, since the wrapper ties it to the host's switch. */
    std::size_t heapCallsWhileParametersMove (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (48000.0, 512);
        const auto parameters = plugin.getParameters();
        auto* bypass = plugin.getBypassParameter();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        std::size_t heapCalls = 0;
        const auto warmUpBlocks = 50, blocksInHalfAMinute = 30 * 48000 / 512;
        for (int block = 0; block < warmUpBlocks + blocksInHalfAMinute; ++block)
        {
            for (int index = 0; index < parameters.size(); ++index)
                if (parameters[index]->getName (64) != "Bypass")
                    parameters[index]->setValueNotifyingHost (std::fmod (0.37f * (float) block + 0.11f * (float) index, 1.0f));
            if (bypass != nullptr)
                bypass->setValueNotifyingHost (block % 600 < 300 ? 0.0f : 1.0f);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (channel, i, 0.3f * (float) std::sin (0.01 * (block * 512 + i)));

            HeapCallCounter::Scope heap;
            plugin.processBlock (buffer, midi);
            if (block >= warmUpBlocks)
                heapCalls += heap.count();
        }
        plugin.releaseResources();
        return heapCalls;
    }
}

// JUCE's wrappers may allocate of their own accord (its VST3 wrapper does,
// once a block): QZ-1 must add nothing to what a bare plug-in in the same
// wrapper costs.
TEST_P (QZ1Hosting, AllocatesNoMoreThanABarePluginWhileParametersMove)
{
    if (! HeapCallCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer's runtime owns the heap functions";

    const auto bareCases = bothFormats (FIXTURE_GAIN_VST3_BUNDLE, FIXTURE_GAIN_LV2_BUNDLE, FIXTURE_GAIN_LV2_URI);
    const std::string formatName = GetParam().name;
    const auto bareCase = std::find_if (bareCases.begin(), bareCases.end(),
                                        [&] (const auto& candidate) { return candidate.name == formatName; });
    ASSERT_NE (bareCase, bareCases.end());
    auto bareFormat = bareCase->createFormat();
    auto bare = load (*bareFormat, bareCase->identifier (*bareFormat), 48000.0);
    auto plugin = load (*format, identifier, 48000.0);
    ASSERT_NE (bare, nullptr);
    ASSERT_NE (plugin, nullptr);

    EXPECT_LE (heapCallsWhileParametersMove (*plugin), heapCallsWhileParametersMove (*bare));
}

INSTANTIATE_TEST_SUITE_P (BothFormats, QZ1Hosting, ::testing::ValuesIn (bothFormats (QZ1_VST3_BUNDLE, QZ1_LV2_BUNDLE, QZ1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
