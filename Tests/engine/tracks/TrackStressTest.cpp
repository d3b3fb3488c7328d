#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/TrackIn.h"
#include "graph/Pin.h"
#include "project/MidiRegion.h"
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

/** The device callback on a thread of its own, 256-frame blocks at about four
    times real time (the take's storage stays ahead as it would on a device). */
class CallbackThread
{
public:
    explicit CallbackThread (AudioEngine& engineToRun) : engine (engineToRun), thread ([this] { run(); }) {}
    ~CallbackThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int getFramesRendered() const noexcept { return frames.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, 256);

        while (running.load())
        {
            block.clear();
            engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 256));
            frames += 256;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    AudioEngine& engine;
    std::atomic<bool> running { true };
    std::atomic<int> frames { 0 };
    std::thread thread;
};
}

/** A patch and an arrangement played by the engine, as the application wires them. */
class TrackStress : public TemporaryHomeTest
{
protected:
    TrackStress()
    {
        engine.patchEditor = &editor;
        engine.arrangement = &navigator;
        engine.engineRunning = true;
        engine.mixerPanel = std::make_shared<MixerPanel>();
    }

    SynthEditor editor { 44100.0, 256 };
    TrackNavigator navigator;
    AudioEngine engine;
};

// The callback plays and records on its own thread while this (message) thread
// moves, adds and removes regions, edits lanes and the plug-in cache, and
// keeps the take growing. Run it under ThreadSanitizer to see the hand-over;
// in any build a torn read shows as a frame no region holds.
TEST_F (TrackStress, PlaybackAndRecordingStayWholeWhileTheArrangementIsEdited)
{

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

    CallbackThread audio (engine);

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

    audio.stop();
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
    ASSERT_GT (audio.getFramesRendered(), 1000);
    ASSERT_EQ (audioTaken.getNumSamples(), audio.getFramesRendered());

    int mismatches = 0;

    for (int i = 0; i < audioTaken.getNumSamples(); ++i)
        if (audioTaken.getSample (0, i) != (float) (i % 4096))
            ++mismatches;

    EXPECT_EQ (mismatches, 0);
}

// The message thread adds and removes lanes, puts markers on the ruler and
// builds the tracks file's content while the callback plays and records on
// its own thread: what a save during playback does. Run it under
// ThreadSanitizer; in any build the take must stay whole and the content
// must hold every lane and marker of the moment.
TEST_F (TrackStress, LanesMarkersAndTheTracksFileChangeWhileTheTransportPlays)
{
    navigator.patchEditor = &editor;

    auto* recorder = navigator.addTrack (Track::AUDIO, 44100.0);
    recorder->recording = true;
    auto* counter = new Counter();
    auto* recordBridge = new TrackIn (0, &navigator, 44100.0, 256);
    recordBridge->configurePins();
    editor.root->modules->insert (editor.root->modules->end(), { counter, recordBridge });
    recordBridge->bindTrack (recorder);
    recordBridge->pins[0]->connections.push_back (counter->pins.front());
    recorder->addRegion (nullptr, 44100.0, 0, 1000);

    navigator.setPlaying (true);
    navigator.setRecording (true);

    CallbackThread audio (engine);

    juce::Random random (7);
    const auto until = juce::Time::getMillisecondCounter() + 1500;
    juce::ValueTree content;
    int markers = 0;

    while (juce::Time::getMillisecondCounter() < until)
    {
        auto* lane = navigator.addTrack (Track::MIDI, 44100.0);
        lane->addMidiRegion (44100.0, random.nextInt (100000), 44100)
            ->addMessageRaw (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), random.nextInt (44100));

        if (navigator.getNumTracks() > 5)
        {
            int index = 0;
            auto removed = navigator.detachTrack (navigator.getTrack (1), index);
            EXPECT_NE (removed, nullptr);
        }

        if (navigator.addMarker (TimelineMarker::at (random.nextDouble() * 4.0, "m",
                                                     random.nextBool() ? TimelineMarker::Loop : TimelineMarker::Normal, 2)))
            ++markers;

        content = navigator.getConfiguration();
        ASSERT_EQ (content.getNumChildren() - (content.getChildWithName ("Markers").isValid() ? 1 : 0),
                   navigator.getNumTracks());
        recorder->serviceRecording();
        std::this_thread::yield();
    }

    audio.stop();
    ASSERT_NE (recorder->getRecordingTake(), nullptr);
    EXPECT_EQ (recorder->getRecordingTake()->getLostFrames(), 0);
    navigator.setRecording (false);
    navigator.setPlaying (false);

    EXPECT_GT (markers, 0);
    EXPECT_EQ (content.getChildWithName ("Markers").getNumChildren(), markers);
}
