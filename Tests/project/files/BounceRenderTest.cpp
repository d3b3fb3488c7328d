/*
 * Bounces MIDI regions offline through a track's instrument and inserts and checks the audio, the
 * refusals and the locking. The tests put fake plug-ins into modules on the stack, point the track
 * at those modules, call bounceRegionToBuffer and then read back what the fakes recorded. One fake
 * delays and counts blocks, so the rendered length can be worked out from its counter. The other
 * tests, from inside the render, whether a second thread could enter the module's lock. A refused
 * bounce shows as a null result.
 */
#include "Support/DelayingInstance.h"
#include "Support/FakePluginInstance.h"

#include "engine/PluginModule.h"
#include "project/MidiRegion.h"
#include "project/Track.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <future>


namespace
{
    /** Asks, from its first block, whether another thread could take its module's processing lock. */
    class LockProbe : public FakeInstance
    {
    public:
        // Keeps a reference to the module that will own this instance, because the probe needs
        // that module's lock while it is being processed.
        explicit LockProbe (PluginModule& owner) : module (owner) {}

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
        {
            // One answer is enough, so later blocks return at once and start no further threads.
            if (probed)
                return;

            probed = true;
            auto& lock = module.getProcessingLock();
            // The lock is re-entrant, so a try from the rendering thread would succeed even while
            // it holds the lock. The async launch policy forces a real second thread, and get()
            // waits for its answer within the block.
            lockedAgainstOthers = ! std::async (std::launch::async, [&lock]
            {
                const bool taken = lock.tryEnter();

                // A lock that was taken must be left on the same thread that entered it, before
                // that thread ends.
                if (taken)
                    lock.exit();

                return taken;
            }).get();
        }

        PluginModule& module;
        bool probed = false, lockedAgainstOthers = false;
    };

    // Positions of the samples above 0.5 in the first channel; the second channel is not looked
    // at.
    std::vector<int> impulses (const juce::AudioBuffer<float>& buffer)
    {
        std::vector<int> at;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (0, i) > 0.5f)
                at.push_back (i);

        return at;
    }
}

TEST (BounceRender, TheChainsLatencyIsRenderedPastTheEndAndDroppedAtTheStart)
{
    Track track (Track::INSTRUMENT, 48000.0);
    PluginModule instrument (48000.0, 512), insert (48000.0, 512), emptySlot (48000.0, 512);
    // The latencies add up along the chain: 64 here and 128 in the insert give 192 samples.
    instrument.instance = std::make_unique<DelayingInstance> (64, true);
    insert.instance = std::make_unique<DelayingInstance> (128, false);
    track.instrument = &instrument;
    // A module without a plug-in and null slots both sit in the chain, and the render has to pass
    // over them.
    track.inserts = { &emptySlot, &insert, nullptr, nullptr };

    auto* region = track.addMidiRegion (48000.0, 96000, 48000);
    // The region plays the source window from 500 up to, but not including, 48500. An event at
    // 1500 therefore lands at sample 1000 of the result, wherever the region sits on the timeline.
    region->sourceStartSample = 500;
    MidiRegion::Messages events;
    events.push_back (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (500.0 + 1000.0));
    events.push_back (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100).withTimeStamp (500.0 + 47999.0));
    events.push_back (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100).withTimeStamp (400.0));     // before the window
    events.push_back (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 100).withTimeStamp (500.0 + 48000.0));  // after it
    region->setMessageList (events);

    const auto result = track.bounceRegionToBuffer (region, 48000.0, 512);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->getNumChannels(), 2);
    EXPECT_EQ (result->getNumSamples(), 48000);
    // Without compensation the notes would appear at 1192 and 48191. The second is the last of the
    // 48192 rendered samples, so a render without the extra tail would lose it.
    EXPECT_EQ (impulses (*result), (std::vector<int> { 1000, 47999 })) << "192 samples of latency compensated";

    // 48192 samples in blocks of 512: 95 blocks through each plug-in.
    auto& first = static_cast<DelayingInstance&> (*instrument.instance);
    auto& second = static_cast<DelayingInstance&> (*insert.instance);
    // 48192 / 512 is 94.125, so a 95th block is needed for the remaining 64 samples.
    EXPECT_EQ (first.blocks, 95);
    EXPECT_EQ (second.blocks, 95);
    EXPECT_FALSE (instrument.externallyDriven.load()) << "offline mode ends with the render";
    EXPECT_FALSE (insert.externallyDriven.load());
    EXPECT_FALSE (instrument.instance->isNonRealtime());
}

// Each step removes the previous reason for refusal, so that every null result has one cause of
// its own.
TEST (BounceRender, RegionsThatCannotBeRenderedGiveNothing)
{
    Track track (Track::INSTRUMENT, 48000.0);
    auto* region = track.addMidiRegion (48000.0, 0, 48000);
    EXPECT_EQ (track.bounceRegionToBuffer (region, 48000.0, 512), nullptr) << "no instrument";

    PluginModule instrument (48000.0, 512);
    track.instrument = &instrument;
    EXPECT_EQ (track.bounceRegionToBuffer (region, 48000.0, 512), nullptr) << "an instrument module without a plug-in";

    // Zero latency keeps the rendered length at exactly the region's 48000 samples, which the
    // block count at the end relies on.
    instrument.instance = std::make_unique<DelayingInstance> (0, true);
    EXPECT_EQ (track.bounceRegionToBuffer (region, 0.5, 512), nullptr) << "no whole rate";
    EXPECT_EQ (track.bounceRegionToBuffer (nullptr, 48000.0, 512), nullptr);

    auto* empty = track.addMidiRegion (48000.0, 96000, 0);
    EXPECT_EQ (track.bounceRegionToBuffer (empty, 48000.0, 512), nullptr) << "no samples";

    // A length read from a file may be anything: a region longer than memory
    // can hold as audio is refused before anything is allocated.
    auto* huge = track.addMidiRegion (48000.0, 0, 48000);
    // One above the limit is the smallest length that has to be refused. The field is set
    // directly, after the region was added with an ordinary length.
    huge->numSamples = (int) Track::maxBounceSamples + 1;
    EXPECT_EQ (track.bounceRegionToBuffer (huge, 48000.0, 512), nullptr) << "too long for memory";

    const auto rendered = track.bounceRegionToBuffer (region, 48000.0, 16);
    ASSERT_NE (rendered, nullptr) << "blocks below 64 become 64";
    // That makes 750 blocks; blocks of 16 would have given 3000.
    EXPECT_EQ (static_cast<DelayingInstance&> (*instrument.instance).blocks, 48000 / 64);
}

// The render drives the live instances the audio thread also plays: the
// callback only tries their modules' processing locks, so the render holds
// them for its whole run and lets them go afterwards.
TEST (BounceRender, TheRenderHoldsEveryChainModulesProcessingLock)
{
    Track track (Track::INSTRUMENT, 48000.0);
    PluginModule instrument (48000.0, 512), insert (48000.0, 512);
    instrument.instance = std::make_unique<LockProbe> (instrument);
    insert.instance = std::make_unique<LockProbe> (insert);
    track.instrument = &instrument;
    track.inserts = { &insert, nullptr, nullptr, nullptr };

    auto* region = track.addMidiRegion (48000.0, 0, 4096);
    ASSERT_NE (track.bounceRegionToBuffer (region, 48000.0, 512), nullptr);

    for (auto* module : { &instrument, &insert })
    {
        const auto& probe = static_cast<LockProbe&> (*module->instance);
        // Tells a probe that never ran from one that found the lock free, since
        // lockedAgainstOthers starts as false in both cases.
        EXPECT_TRUE (probe.probed);
        EXPECT_TRUE (probe.lockedAgainstOthers);

        // Asked from another thread again: this thread could re-enter a lock that the render had
        // left held, and the check would prove nothing.
        const bool freeAgain = std::async (std::launch::async, [module]
        {
            const bool taken = module->getProcessingLock().tryEnter();

            if (taken)
                module->getProcessingLock().exit();

            return taken;
        }).get();
        EXPECT_TRUE (freeAgain) << "released after the render";
    }
}
