/*
 * Loads the built QZ-1 plug-in as a host would, once for each bundle format, and checks what comes
 * through the wrapper: buses, parameter texts, latency, state, sound and heap use. SetUp prepares
 * the format object and the identifier, and each test loads its own instances from them, so tests
 * share no plug-in state. Parameters are looked up by name and set in normalized 0 to 1 units. The
 * heap test has no fixed limit: it puts a bare plug-in through the same run and takes that count
 * as the yardstick.
 */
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
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // identifier that is not empty.
        ASSERT_TRUE (identifier.isNotEmpty());
    }

    // Declared first, so the temporary home is in place before the format is created and is
    // removed only after the format is gone.
    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

TEST_P (QZ1Hosting, ShowsItsBusesParametersAndNoTail)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;

    EXPECT_EQ (plugin->getName(), "QZ-1");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);

    struct ParameterCase { const char* name; const char* minimum; const char* maximum; const char* defaultText; };
    const ParameterCase parameters[] {
        { "Drive", "-12.0 dB", "24.0 dB", "0.0 dB" }, { "Bits", "1.00 bit", "16.00 bit", "16.00 bit" },
        { "Rate", "200 Hz", "50.00 kHz", "50.00 kHz" }, { "Dither", "0 %", "100 %", "0 %" },
        { "Tone", "-9.0 dB", "+9.0 dB", "Flat" }, { "Mix", "0 %", "100 %", "100 %" },
        { "Output", "-24.0 dB", "12.0 dB", "0.0 dB" },
    };
    for (const auto& expected : parameters)
    {
        auto* parameter = findParameter (*plugin, expected.name);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_TRUE (parameter->isAutomatable()) << expected.name;
        if (juce::String (GetParam().name) == "VST3")   // JUCE's LV2 hosting shows numbers, not the plug-in's texts
        {
            // Normalized 0 and 1 are the ends of the range, so these texts check the range along
            // with the wording: Rate reads 200 Hz at one end and 50.00 kHz at the other.
            EXPECT_EQ (parameter->getText (0.0f, 64), expected.minimum) << expected.name;
            EXPECT_EQ (parameter->getText (1.0f, 64), expected.maximum) << expected.name;
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), expected.defaultText) << expected.name;
        }
    }

    // The bypass is the host's own bypass switch.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
}

TEST_P (QZ1Hosting, ReportsTheOversamplersLatency)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        auto plugin = load (*format, identifier, rate);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 512);
        // Lets messages posted while loading and preparing be handled before the latency is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        EXPECT_GT (plugin->getLatencySamples(), 0) << rate;
        EXPECT_LT (plugin->getLatencySamples(), 32) << rate;
        plugin->releaseResources();
    }
}

TEST_P (QZ1Hosting, StateRoundTripsThroughAFreshInstance)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    // Both values lie away from the defaults, 16 bits being the top of its range and Flat the
    // middle of Tone's, so a restore that did nothing could not pass.
    findParameter (*plugin, "Bits")->setValueNotifyingHost (0.3f);
    findParameter (*plugin, "Tone")->setValueNotifyingHost (0.8f);
    // Runs a block between setting the parameters and reading the state, so that the changes have
    // gone through processing before they are saved.
    runOneBlock (*plugin);
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load (*format, identifier);
    ASSERT_NE (fresh, nullptr);
    // The two states must differ first; otherwise the equality below would prove nothing about the
    // restore.
    EXPECT_NE (stateOf (*fresh), state);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    EXPECT_NEAR (findParameter (*fresh, "Bits")->getValue(), 0.3f, 1.0e-3f);
    EXPECT_NEAR (findParameter (*fresh, "Tone")->getValue(), 0.8f, 1.0e-3f);
}

TEST_P (QZ1Hosting, CrushesASineToFewLevels)
{
    auto plugin = load (*format, identifier);
    ASSERT_NE (plugin, nullptr);
    findParameter (*plugin, "Bits")->setValueNotifyingHost (0.0f);   // 1 bit: -1.5, 0 or 1.5 before the filters
    // Full drive is 24 dB, a gain of about 15.8, which takes the 0.3 sine to a peak near 4.75, far
    // beyond the 1.5 level.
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
        // Blocks 0 to 10 are left out so that the start-up does not count; the 29 blocks after
        // them are measured.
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
        // The integer division gives 2812 counted blocks, half a block short of 30 s, and they
        // come after the 50 uncounted ones.
        const auto warmUpBlocks = 50, blocksInHalfAMinute = 30 * 48000 / 512;
        for (int block = 0; block < warmUpBlocks + blocksInHalfAMinute; ++block)
        {
            // fmod keeps each value from 0 up to, but not including, 1. The value moves by 0.37 a
            // block and the index offsets the parameters from each other: block 3, index 1 gives
            // 1.11 + 0.11 = 1.22, so 0.22.
            for (int index = 0; index < parameters.size(); ++index)
                if (parameters[index]->getName (64) != "Bypass")
                    parameters[index]->setValueNotifyingHost (std::fmod (0.37f * (float) block + 0.11f * (float) index, 1.0f));
            // Off for 300 blocks, then on for 300, which is 3.2 s each at 48 kHz. A plug-in that
            // offers no bypass parameter goes through the rest of the run all the same.
            if (bypass != nullptr)
                bypass->setValueNotifyingHost (block % 600 < 300 ? 0.0f : 1.0f);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (channel, i, 0.3f * (float) std::sin (0.01 * (block * 512 + i)));

            // Opened only after the parameters and the buffer are set, so that the host side's own
            // allocations stay out of the count. A new scope for each block starts a new count.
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
    // A std::string makes the comparison below go by characters, even where name is a plain char
    // pointer.
    const std::string formatName = GetParam().name;
    const auto bareCase = std::find_if (bareCases.begin(), bareCases.end(),
                                        [&] (const auto& candidate) { return candidate.name == formatName; });
    ASSERT_NE (bareCase, bareCases.end());
    auto bareFormat = bareCase->createFormat();
    // Both plug-ins are loaded at the rate the measurement later prepares them with.
    auto bare = load (*bareFormat, bareCase->identifier (*bareFormat), 48000.0);
    auto plugin = load (*format, identifier, 48000.0);
    ASSERT_NE (bare, nullptr);
    ASSERT_NE (plugin, nullptr);

    // Both instances go through the same number of blocks, the same input and the same rule for
    // moving parameters. Equal counts pass.
    EXPECT_LE (heapCallsWhileParametersMove (*plugin), heapCallsWhileParametersMove (*bare));
}

// The returned text becomes part of the test's name, so GoogleTest needs it to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (BothFormats, QZ1Hosting, ::testing::ValuesIn (bothFormats (QZ1_VST3_BUNDLE, QZ1_LV2_BUNDLE, QZ1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
