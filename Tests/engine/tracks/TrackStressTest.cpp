#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/TrackIn.h"
#include "graph/Pin.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Checks every frame of a watched pin against the values a correct read can give. */
class FrameCheck : public Module
{
public:
    FrameCheck (Pin& pinToWatch, std::vector<float> allowedValues)
        : Module ("Check"), watched (pinToWatch), allowed (std::move (allowedValues)) {}

    void process() override
    {
        for (int i = 0; i < bufferSize; ++i)
        {
            const float sample = watched.buffer->getSample (0, i);

            if (std::none_of (allowed.begin(), allowed.end(), [sample] (float a) { return std::abs (a - sample) < 1.0e-6f; }))
                ++wrongFrames;
        }

        ++blocks;
    }

    Pin& watched;
    std::vector<float> allowed;
    std::atomic<int> wrongFrames { 0 }, blocks { 0 };
};

/** Writes a running count into its output, so a take shows any lost or doubled frame. */
class Counter : public Module
{
public:
    Counter() : Module ("Counter") { addPin (Terminal::OUT, new Pin (Terminal::AUDIO)); }

    void process() override
    {
        auto& buffer = *pins.front()->buffer;

        for (int i = 0; i < bufferSize; ++i)
            buffer.setSample (0, i, (float) (next++ % 4096));

        buffer.setNotClear();
    }

    int next = 0;
};
}

using TrackStress = TemporaryHomeTest;

// The callback plays and records on its own thread while this (message) thread
// moves, adds and removes regions, edits lanes and the plug-in cache, and
// keeps the take growing. Run it under ThreadSanitizer to see the hand-over;
// in any build a torn read shows as a frame no region holds.
TEST_F (TrackStress, PlaybackAndRecordingStayWholeWhileTheArrangementIsEdited)
{
    SynthEditor editor (44100.0, 256);
    TrackNavigator navigator;
    AudioEngine engine;
    engine.patchEditor = &editor;
    engine.arrangement = &navigator;
    engine.engineRunning = true;
    engine.mixerPanel = std::make_shared<MixerPanel>();

    auto* player = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* recorder = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* midi = navigator.addTrack (Track::MIDI, 44100.0);
    recorder->recording = true;

    juce::AudioBuffer<float> quarter (2, 20000), half (2, 20000);
    quarter.clear();
    half.clear();

    for (int c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::fill (quarter.getWritePointer (c), 0.25f, 20000);
        juce::FloatVectorOperations::fill (half.getWritePointer (c), 0.5f, 20000);
    }

    auto* counter = new Counter();
    auto* playBridge = new TrackIn (0, &navigator, 44100.0, 256);
    auto* recordBridge = new TrackIn (0, &navigator, 44100.0, 256);
    auto* midiBridge = new TrackIn (0, &navigator, 44100.0, 256);

    for (auto* bridge : { playBridge, recordBridge, midiBridge })
        bridge->configurePins();

    const float centre = 0.70710678f;
    auto* check = new FrameCheck (*playBridge->pins[2], { 0.0f, 0.25f * centre, 0.5f * centre });
    editor.root->modules->insert (editor.root->modules->end(), { counter, playBridge, recordBridge, midiBridge, check });
    playBridge->bindTrack (player);
    recordBridge->bindTrack (recorder);
    midiBridge->bindTrack (midi);
    recordBridge->pins[0]->connections.push_back (counter->pins.front());

    // A short region under the play position takes the take, which soon outgrows it.
    recorder->addRegion (nullptr, 44100.0, 0, 1000);

    // Recording runs the transport: unarmed tracks play, the armed one records.
    navigator.setRecording (true);

    std::atomic<bool> running { true };
    std::atomic<int> framesRendered { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);

        while (running.load())
        {
            block.clear();
            engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 256));
            framesRendered += 256;

            // About four times real time: the take's storage stays ahead as it would on a device.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    juce::Random random (42);
    auto* lane = player->automation.findOrCreate ("bus:1:send");
    player->addSend (1, 0.0f);
    auto* clip = midi->addMidiRegion (44100.0, 0, 44100 * 60);
    const auto until = juce::Time::getMillisecondCounter() + 1500;

    for (int round = 0; juce::Time::getMillisecondCounter() < until; ++round)
    {
        auto* region = player->addRegion (random.nextBool() ? &quarter : &half, 44100.0,
                                          random.nextInt (200000), 20000);
        region->setGain (1.0f);

        if (player->getRegions().size() > 6)
            player->removeRegion (player->getRegions().front().get());

        lane->addPoint ({ random.nextInt (100000), random.nextFloat() });
        player->automationChanged();

        if (round % 10 == 0)
            player->rebuildAutomationParamIdCache();

        clip->addMessageRaw (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), random.nextInt (200000));
        recorder->serviceRecording();
        navigator.sendPendingAutomation();
        std::this_thread::yield();
    }

    running = false;
    audio.join();
    ASSERT_NE (recorder->getRecordingTake(), nullptr);
    EXPECT_EQ (recorder->getRecordingTake()->getLostFrames(), 0);
    navigator.setRecording (false);

    EXPECT_GT (check->blocks.load(), 0);
    EXPECT_EQ (check->wrongFrames.load(), 0);

    // Every frame of the take is the counter's, in order, however long the take grew.
    auto* take = dynamic_cast<AudioRegion*> (recorder->getRegions().front().get());
    ASSERT_NE (take, nullptr);
    ASSERT_NE (take->getAudio(), nullptr);
    const auto& audioTaken = *take->getAudio();
    ASSERT_GT (framesRendered.load(), 1000);
    ASSERT_EQ (audioTaken.getNumSamples(), framesRendered.load());

    int mismatches = 0;

    for (int i = 0; i < audioTaken.getNumSamples(); ++i)
        if (audioTaken.getSample (0, i) != (float) (i % 4096))
            ++mismatches;

    EXPECT_EQ (mismatches, 0);
}
