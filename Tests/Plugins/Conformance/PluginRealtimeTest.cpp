#include "Plugins/AllPlugins/PluginRegistry.h"
#include "Plugins/Conformance/PluginExpectations.h"
#include "Plugins/DrumSynthTesting/AudioThreadTrap.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <thread>
#include <tuple>

// Every plug-in's built bundle, hosted as a DAW hosts it: after a second of
// warm-up, the bundle's code makes no more heap allocations in processBlock
// than JUCE's bare plug-in wrapper does for the same blocks and parameter
// changes, and while no parameter moves it takes no blocking lock but the
// wrapper's callback lock around each block.
// The bare wrapper is measured on the fixture gain plug-in, built the same
// way. This program exports its operator new and pthread_mutex_lock, so the
// trap reaches into the bundles; calls from the host's own code (JUCE's
// hosting, compiled into this program) are not the bundle's and are not counted.

using namespace HostedPluginFormats;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksPerSecond = (int) (sampleRate / blockSize);

    bool isOutsideThisProgram (const void* returnAddress)
    {
        static const auto* programBase = []
        {
            Dl_info info {};
            return ::dladdr (reinterpret_cast<const void*> (&isOutsideThisProgram), &info) != 0 ? info.dli_fbase : nullptr;
        }();
        Dl_info info {};
        return ::dladdr (returnAddress, &info) != 0 && info.dli_fbase != programBase;
    }

    /** The parameters of the plug-in's own, not its wrapper's switches and MIDI controllers. */
    std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        std::vector<juce::AudioProcessorParameter*> own;
        for (auto* parameter : plugin.getParameters())
        {
            const auto name = parameter->getName (64);
            if (parameter != plugin.getBypassParameter() && ! name.containsIgnoreCase ("bypass")
                && ! name.containsIgnoreCase ("enabled") && ! name.startsWith ("MIDI CC "))
                own.push_back (parameter);
        }
        return own;
    }

    struct Counts
    {
        int allocations = 0, locks = 0, blocks = 0, changes = 0;
    };

    /** Noise into every input and a chord every half second into the MIDI
        input, for the seconds given. Before every `movePeriod`-th block (none
        when 0) every parameter of the plug-in's own moves to a new value, as a
        host's automation does; the change reaches the plug-in with the block.
        The trap counts in the blocks after the warm-up second. The plug-in
        comes prepared. */
    Counts process (juce::AudioPluginInstance& plugin, int countedSeconds, int movePeriod)
    {
        const auto parameters = ownParameters (plugin);
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::Random random (9);
        Counts counts;
        const auto warmUpBlocks = blocksPerSecond;
        for (int block = 0; block < warmUpBlocks + countedSeconds * blocksPerSecond; ++block)
        {
            for (int channel = 0; channel < plugin.getTotalNumInputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.5f * random.nextFloat() - 0.25f);
            for (int channel = plugin.getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
                buffer.clear (channel, 0, blockSize);

            midi.clear();
            const auto beat = block % (blocksPerSecond / 2);
            for (const auto note : { 36, 42, 48, 55, 60, 64, 67 })
            {
                if (beat == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note % 16);
                if (beat == blocksPerSecond / 4)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), note % 16);
            }

            const auto counted = block >= warmUpBlocks;
            if (movePeriod > 0 && block % movePeriod == 0)
            {
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost (0.05f + 0.9f * (float) ((block / movePeriod + (int) (parameter->getParameterIndex())) % 7) / 6.0f);
                counts.changes += counted ? (int) parameters.size() : 0;
            }

            const auto allocationsBefore = AudioThreadTrap::allocations.load();
            const auto locksBefore = AudioThreadTrap::locks.load();
            {
                const AudioThreadTrap::Scope audioThread (counted);
                plugin.processBlock (buffer, midi);
            }
            counts.allocations += AudioThreadTrap::allocations.load() - allocationsBefore;
            counts.locks += AudioThreadTrap::locks.load() - locksBefore;
            counts.blocks += counted ? 1 : 0;
        }
        return counts;
    }

    /** Blocks run on an audio thread of their own while the message thread
        stays responsive, as in a host. The message thread prepares the
        plug-in before and releases it after, as a host does and as JUCE's
        LV2 host expects (its preparation makes the plug-in anew). */
    Counts processOnAudioThread (juce::AudioPluginInstance& plugin, int countedSeconds, int movePeriod)
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        Counts counts;
        std::atomic<bool> done { false };
        std::thread audio ([&]
        {
            counts = process (plugin, countedSeconds, movePeriod);
            done = true;
        });
        while (! done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        audio.join();
        plugin.releaseResources();
        return counts;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadAs (const juce::String& formatName, const juce::String& vst3Bundle,
                                                       const juce::String& lv2Bundle, const juce::String& lv2Uri,
                                                       std::unique_ptr<juce::AudioPluginFormat>& format)
    {
        for (const auto& formatCase : bothFormats (vst3Bundle, lv2Bundle, lv2Uri))
            if (formatName == formatCase.name)
            {
                format = formatCase.createFormat();
                const auto identifier = formatCase.identifier (*format);
                return identifier.isEmpty() ? nullptr : load (*format, identifier, sampleRate, blockSize);
            }
        return nullptr;
    }

    /** What JUCE's bare wrapper costs in processBlock, per block and per parameter change. */
    struct WrapperCost
    {
        double allocationsPerBlock, locksPerBlock, allocationsPerChange, locksPerChange;
    };

    WrapperCost measureBareWrapper (const juce::String& formatName, int movePeriod)
    {
        std::unique_ptr<juce::AudioPluginFormat> format;
        auto bare = loadAs (formatName, FIXTURE_GAIN_VST3, FIXTURE_GAIN_LV2, FIXTURE_GAIN_LV2_URI, format);
        if (bare == nullptr)
        {
            ADD_FAILURE() << "could not load the fixture gain plug-in as " << formatName;
            return {};
        }
        const auto still = processOnAudioThread (*bare, 1, 0);
        const auto moving = processOnAudioThread (*bare, 1, movePeriod);
        return { (double) still.allocations / still.blocks, (double) still.locks / still.blocks,
                 (double) (moving.allocations - still.allocations) / juce::jmax (1, moving.changes),
                 (double) (moving.locks - still.locks) / juce::jmax (1, moving.changes) };
    }
}

class PluginRealtime : public ::testing::TestWithParam<std::tuple<PluginRegistry::Entry, const char*>>
{
protected:
    ScopedTemporaryHome temporaryHome;
};

TEST_P (PluginRealtime, ProcessBlockAllocatesAndWaitsNoMoreThanTheBareWrapper)
{
    if (! AudioThreadTrap::available)
        GTEST_SKIP() << "the sanitizers replace the allocation and lock hooks this trap needs";
    AudioThreadTrap::countsCaller = isOutsideThisProgram;

    const auto& entry = std::get<0> (GetParam());
    const juce::String formatName (std::get<1> (GetParam()));
    constexpr int movePeriod = 4;
    const auto bare = measureBareWrapper (formatName, movePeriod);
    EXPECT_GE (bare.locksPerBlock, 1.0) << "the wrapper's lock around each block shows that the trap reaches into a bundle";
    EXPECT_EQ (bare.allocationsPerBlock, 0.0) << "JUCE's wrappers, as built here, allocate nothing in a block";

    std::unique_ptr<juce::AudioPluginFormat> format;
    auto plugin = loadAs (formatName, entry.vst3Bundle, entry.lv2Bundle, entry.lv2Uri, format);
    ASSERT_NE (plugin, nullptr);

    const auto& expected = PluginExpectations::of (entry.name);
    const juce::String knownFault (expected.knownRealtimeFault != nullptr ? expected.knownRealtimeFault : "");

    // Parameters still: nothing but the wrapper's callback lock.
    const auto still = processOnAudioThread (*plugin, 2, 0);
    EXPECT_EQ (still.blocks, 2 * blocksPerSecond);
    EXPECT_LE (still.allocations, std::ceil ((bare.allocationsPerBlock + expected.knownAllocationsPerBlock) * still.blocks))
        << still.blocks << " blocks " << knownFault;
    EXPECT_LE (still.locks, std::ceil ((bare.locksPerBlock + expected.knownLocksPerBlock) * still.blocks))
        << still.blocks << " blocks " << knownFault;

    // Every parameter moving: no allocation beyond what the wrapper makes for
    // the changes. (The locks JUCE's parameter listeners take for each change
    // are the wrapper's and the processor's listeners', not counted here.)
    const auto moving = processOnAudioThread (*plugin, 30, movePeriod);
    EXPECT_EQ (moving.blocks, 30 * blocksPerSecond);
    const auto allowedAllocations = (bare.allocationsPerBlock + expected.knownAllocationsPerBlock) * moving.blocks
                                    + bare.allocationsPerChange * moving.changes;
    EXPECT_LE (moving.allocations, std::ceil (allowedAllocations))
        << moving.blocks << " blocks, " << moving.changes << " parameter changes; the bare wrapper: "
        << bare.allocationsPerBlock << " per block, " << bare.allocationsPerChange << " per change " << knownFault;
}

INSTANTIATE_TEST_SUITE_P (AllPlugins, PluginRealtime,
                          ::testing::Combine (::testing::ValuesIn (PluginRegistry::all()), ::testing::Values ("VST3", "LV2")),
                          [] (const auto& testInfo)
                          {
                              return juce::String (std::get<0> (testInfo.param).name).removeCharacters ("-").toStdString()
                                     + "_" + std::get<1> (testInfo.param);
                          });
