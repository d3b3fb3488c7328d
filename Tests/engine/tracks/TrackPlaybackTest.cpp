/*
 * Drives the audio engine block by block, without a sound device, and checks what tracks play,
 * send and record through their TrackIn bridges. The navigator holds the tracks and the transport
 * position, and the fixture's constructor ties it to the engine and the editor. Capture modules
 * collect a bridge's audio frames or events, so that a test can compare them with exact sample
 * positions. Most tests add a track, fill it, add a bridge and then a capture, start the transport
 * and call render.
 */
#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/BusOut.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Event.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"
#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <cmath>

namespace
{
/** Appends every frame of two watched pins' buffers each time it runs. */
class StereoCapture : public Module
{
public:
    // Holds references to the pins without connecting to them, so the pins must outlive the
    // capture and their module must run before it in each block.
    StereoCapture (Pin& leftPin, Pin& rightPin) : Module ("Capture"), left (leftPin), right (rightPin) {}

    void process() override
    {
        for (int i = 0; i < bufferSize; ++i)
        {
            // Each pin carries one side of the stereo pair, so channel 0 is read from both.
            leftFrames.push_back (left.buffer->getSample (0, i));
            rightFrames.push_back (right.buffer->getSample (0, i));
        }
    }

    Pin& left;
    Pin& right;
    std::vector<float> leftFrames, rightFrames;
};

/** Receives the events of the pin it listens to, noting the play position of the block. */
class EventCapture : public Module
{
public:
    struct Received
    {
        int blockStart;
        int status;
        int note;
        int velocity;
    };

    EventCapture (TrackNavigator& navigatorToRead) : Module ("Events"), navigator (navigatorToRead)
    {
        addPin (Terminal::IN, new Pin (Terminal::EVENT));
        // Listening to its own input pin is what brings the events arriving there to
        // eventReceived.
        pins.front()->addEventListener (this);
    }

    void eventReceived (Event* event) override
    {
        const auto* data = event->message.getRawData();
        // The status byte holds the channel, counted from 0, in its low four bits: 0x82 is a
        // note-off on channel 3. A two-byte message has no third byte to read, so its velocity is
        // noted as 0.
        received.push_back ({ navigator.getSamplePosition(), data[0], data[1], event->message.getRawDataSize() >= 3 ? data[2] : 0 });
        // The receiver owns the event, so it is deleted here once its bytes have been copied.
        delete event;
    }

    TrackNavigator& navigator;
    std::vector<Received> received;
};

class TrackPlaybackTest : public TemporaryHomeTest
{
protected:
    TrackPlaybackTest()
    {
        engine.patchEditor = &editor;
        engine.arrangement = &navigator;
        // Set by hand because no device is started; render calls the engine's callback directly.
        engine.engineRunning = true;
        engine.mixerPanel = std::make_shared<MixerPanel>();
    }

    ~TrackPlaybackTest() override
    {
        // Stopping can still send note-offs, so it happens while the engine, the modules and the
        // tracks exist. The Mixer is a singleton, and channels left in it would show up in the
        // next test.
        navigator.setPlaying (false);
        engine.mixerPanel.reset();
        Mixer::getInstance()->clearChannels();
    }

    Module& root() { return *editor.root; }

    TrackIn* addBridge (Track& track)
    {
        // The tests address the bridge's pins by number, so they must be configured first: 0 is
        // the left audio input, 2 and 3 are the audio outputs, 4 is the event input and 5 the
        // event output.
        auto* bridge = new TrackIn (0, &navigator, 44100.0, 512);
        bridge->configurePins();
        root().modules->push_back (bridge);
        bridge->bindTrack (&track);
        return bridge;
    }

    EventCapture* captureEventsOf (TrackIn& bridge)
    {
        auto* capture = new EventCapture (navigator);
        root().modules->push_back (capture);
        // An event output lists the pins it sends to, so the entry goes on the sending side. For
        // audio it is the input that lists its source, as the recording test does.
        bridge.pins[5]->connections.push_back (capture->pins.front());
        return capture;
    }

    // The capture goes behind the bridge in the module list, so that it reads the buffers once the
    // bridge has filled them for the block.
    StereoCapture* captureAudioOf (TrackIn& bridge)
    {
        auto* capture = new StereoCapture (*bridge.pins[2], *bridge.pins[3]);
        root().modules->push_back (capture);
        return capture;
    }

    /** Runs device blocks of the given lengths, in turn, until frames are rendered. */
    void render (int frames, std::vector<int> blockLengths = { 512 })
    {
        // The last block is cut to what remains. For 5000 frames in lengths of 512, 300, 1100 and
        // 64, two rounds give 3952, the next two blocks reach 4764, and the last shrinks from 1100
        // to 236. The list must not be empty, as its size is the divisor.
        for (size_t i = 0; frames > 0; ++i)
        {
            const int n = juce::jmin (frames, blockLengths[i % blockLengths.size()]);
            juce::AudioBuffer<float> block (2, n);
            block.clear();
            engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, n));
            frames -= n;
        }
    }

    // The first frame is one step up, not 0, so that a region starting one sample early or late
    // shows. The right side is the left one negated, which exposes swapped channels.
    static std::unique_ptr<juce::AudioBuffer<float>> ramp (int length, float scale)
    {
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (2, length);

        for (int i = 0; i < length; ++i)
        {
            buffer->setSample (0, i, scale * (float) (i + 1));
            buffer->setSample (1, i, -scale * (float) (i + 1));
        }

        return buffer;
    }

    // Members are destroyed in reverse order, so the navigator goes before the editor and the
    // engine goes last.
    AudioEngine engine;
    SynthEditor editor { 44100.0, 512 };
    TrackNavigator navigator;
};

constexpr float centre = 0.70710678f;   // cos and sin of pi / 4
}

// Neither end of the region falls on a block edge: its start at 1000 lies 188 frames into the
// block from 812, and its end at 4000 lies 48 frames into the block from 3952. Frame 1000 holds
// the ramp's first step times the centre gain, and frame 3999 its last, 0.3 times that gain.
TEST_F (TrackPlaybackTest, AudioRegionsStartAtTheirSampleWhateverTheDeviceBlockLengths)
{
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    const auto audio = ramp (3000, 1.0e-4f);
    track->addRegion (audio.get(), 44100.0, 1000, 3000);
    auto* capture = captureAudioOf (*addBridge (*track));

    navigator.setPlaying (true);
    render (5000, { 512, 300, 1100, 64 });

    ASSERT_EQ (capture->leftFrames.size(), 5000u);

    for (int frame = 0; frame < 5000; ++frame)
    {
        const bool inside = frame >= 1000 && frame < 4000;
        const float expected = inside ? 1.0e-4f * (float) (frame - 1000 + 1) * centre : 0.0f;
        ASSERT_NEAR (capture->leftFrames[(size_t) frame], expected, 1.0e-6f) << "frame " << frame;
        ASSERT_NEAR (capture->rightFrames[(size_t) frame], -expected, 1.0e-6f) << "frame " << frame;
    }

    EXPECT_EQ (navigator.getSamplePosition(), 5000);
}

// The flags change between two blocks during playback, so each half of the 1024 captured frames
// shows one state of them.
TEST_F (TrackPlaybackTest, MutedTrackAndUnsoloedTrackPlaySilenceAndTheSoloedOneSounds)
{
    const auto audio = ramp (2048, 1.0e-3f);
    auto* first = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* second = navigator.addTrack (Track::AUDIO, 44100.0);
    first->addRegion (audio.get(), 44100.0, 0, 2048);
    second->addRegion (audio.get(), 44100.0, 0, 2048);
    auto* firstOut = captureAudioOf (*addBridge (*first));
    auto* secondOut = captureAudioOf (*addBridge (*second));

    // Takes the largest absolute value from the first index up to, but not including, the second.
    const auto peak = [] (const std::vector<float>& frames, size_t from, size_t to)
    {
        float p = 0.0f;

        for (auto i = from; i < to; ++i)
            p = juce::jmax (p, std::abs (frames[i]));

        return p;
    };

    navigator.setPlaying (true);
    second->solo = true;
    render (512);
    first->solo = true;   // both soloed: both sound
    first->mute = true;   // muted wins over solo
    render (512);

    EXPECT_EQ (peak (firstOut->leftFrames, 0, 512), 0.0f);
    EXPECT_GT (peak (secondOut->leftFrames, 0, 512), 0.0f);
    EXPECT_EQ (peak (firstOut->leftFrames, 512, 1024), 0.0f);
    EXPECT_GT (peak (secondOut->leftFrames, 512, 1024), 0.0f);
}

// The pan sets an angle of (pan + 1) * pi / 4. A pan of -0.5 gives pi / 8, so with volume 0.5 the
// left side is 0.5 * 0.9239 = 0.4619 and the right 0.5 * 0.3827 = 0.1913. A pan of 0 gives pi / 4,
// the centre gain used above.
TEST_F (TrackPlaybackTest, PanAndVolumeUseExactSineAndCosine)
{
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    // A region with a single channel feeds both sides, so the two outputs differ by the pan alone.
    juce::AudioBuffer<float> ones (1, 512);
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 512);
    track->addRegion (&ones, 44100.0, 0, 512);
    track->pan = -0.5f;
    track->volume = 0.5f;
    auto* capture = captureAudioOf (*addBridge (*track));

    navigator.setPlaying (true);
    render (512);

    const double theta = 0.5 * juce::MathConstants<double>::pi / 4.0;
    EXPECT_NEAR (capture->leftFrames[10], 0.5 * std::cos (theta), 1.0e-6);
    EXPECT_NEAR (capture->rightFrames[10], 0.5 * std::sin (theta), 1.0e-6);
    // The magnitude is taken after the pan but before the volume, hence no factor of 0.5.
    EXPECT_NEAR (track->magnitudeLeft.load(), std::cos (theta), 1.0e-6);
}

// The times crowd around the block edges at 300, 512 and 1400, where an event could be lost or
// sent twice: 511 belongs to the block from 300, and 512 to the next one.
TEST_F (TrackPlaybackTest, EachMidiEventArrivesOnceInTheBlockThatRendersIt)
{
    auto* track = navigator.addTrack (Track::MIDI, 44100.0);
    auto* region = track->addMidiRegion (44100.0, 0, 44100);
    const std::vector<int> times { 0, 1, 299, 300, 511, 512, 513, 1399, 1400, 4095 };

    // The note number marks the event, 40 plus its place in the list, so the order of arrival is
    // checked too.
    for (size_t i = 0; i < times.size(); ++i)
        region->addMessageRaw (juce::MidiMessage::noteOn (1, 40 + (int) i, (juce::uint8) 100), times[i]);

    auto* events = captureEventsOf (*addBridge (*track));

    navigator.setPlaying (true);
    std::vector<int> blockStarts;
    const std::vector<int> lengths { 300, 212, 888, 64, 1024, 512 };

    for (int position = 0, i = 0; position < 5000; ++i)
    {
        blockStarts.push_back (position);
        const int n = lengths[(size_t) i % lengths.size()];
        // A single length equal to the frame count makes each call exactly one device block.
        render (n, { n });
        position += n;
    }

    ASSERT_EQ (events->received.size(), times.size());

    // The search finds the first block start after the event's time and steps back by one: for
    // 4095 it finds 4400 and steps back to 3512.
    for (size_t i = 0; i < times.size(); ++i)
    {
        const auto& got = events->received[i];
        EXPECT_EQ (got.note, 40 + (int) i);

        // The block that delivered it is the one whose span holds the event's time.
        const auto block = std::upper_bound (blockStarts.begin(), blockStarts.end(), times[i]) - 1;
        EXPECT_EQ (got.blockStart, *block) << "event at " << times[i];
    }
}

// The region holds only note-ons, so the track itself has to release what it started. The region
// ends at 2000, inside the block from 1536, and the releases come with the next block.
TEST_F (TrackPlaybackTest, NoteOffsFollowWhenTheRegionEndsAndWhenPlaybackStops)
{
    auto* track = navigator.addTrack (Track::MIDI, 44100.0);
    track->midiChannel = 3;
    auto* region = track->addMidiRegion (44100.0, 0, 2000);
    region->addMessageRaw (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 90), 100);
    region->addMessageRaw (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 150);
    auto* events = captureEventsOf (*addBridge (*track));

    navigator.setPlaying (true);
    render (4096);

    ASSERT_EQ (events->received.size(), 4u);
    EXPECT_EQ (events->received[2].status, 0x82);
    EXPECT_EQ (events->received[2].note, 60);
    EXPECT_EQ (events->received[3].note, 64);
    EXPECT_EQ (events->received[3].blockStart, 2048);   // the first block starting past the region's end
    EXPECT_EQ (track->getNumSoundingNotes(), 0);

    // A seek back plays the region again; stopping releases what sounds, lowest note first.
    region->addMessageRaw (juce::MidiMessage::noteOn (3, 67, (juce::uint8) 90), 0);
    // Four events have arrived so far, and the replayed block adds three note-ons, for 67, 60 and
    // 64, so the releases are found at places 7 to 9.
    navigator.setSamplePosition (0);
    render (512);
    // The note-offs are sent within this call; no further block is rendered before they are
    // counted.
    navigator.setPlaying (false);
    ASSERT_EQ (events->received.size(), 10u);

    for (size_t i = 7; i < 10; ++i)
        EXPECT_EQ (events->received[i].status, 0x82);

    EXPECT_EQ (events->received[7].note, 60);
    EXPECT_EQ (events->received[9].note, 67);
}

// Being unsoloed must hold back a track's events just as a mute does. Both notes lie at 700, in
// the second of the two blocks rendered first.
TEST_F (TrackPlaybackTest, MutedOrUnsoloedMidiTrackSendsNothing)
{
    auto* quiet = navigator.addTrack (Track::MIDI, 44100.0);
    auto* soloed = navigator.addTrack (Track::MIDI, 44100.0);

    for (auto* track : { quiet, soloed })
        track->addMidiRegion (44100.0, 0, 44100)->addMessageRaw (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 80), 700);

    auto* quietEvents = captureEventsOf (*addBridge (*quiet));
    auto* soloedEvents = captureEventsOf (*addBridge (*soloed));
    soloed->solo = true;

    navigator.setPlaying (true);
    render (1024);
    EXPECT_TRUE (quietEvents->received.empty());
    EXPECT_EQ (soloedEvents->received.size(), 1u);

    // Muting releases the note that sounds and sends nothing more.
    soloed->mute = true;
    // Times count from the region's start, so this note is due at 2010, inside the frames 1024 to
    // 3071 rendered next, and only the mute keeps it out.
    soloed->addMidiRegion (44100.0, 2000, 1000)->addMessageRaw (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 80), 10);
    render (2048);
    ASSERT_EQ (soloedEvents->received.size(), 2u);
    EXPECT_EQ (soloedEvents->received[1].status, 0x80);
    EXPECT_EQ (soloedEvents->received[1].note, 50);
    EXPECT_TRUE (quietEvents->received.empty());
}

// Of four messages two get through: the channel 1 note fails the channel test, and the pitch wheel
// is dropped although its channel fits. The status 0xB1 is a controller on channel 2.
TEST_F (TrackPlaybackTest, TheBridgePassesOnlyTheTracksMidiChannel)
{
    auto* track = navigator.addTrack (Track::MIDI, 44100.0);
    track->midiChannel = 2;
    auto* region = track->addMidiRegion (44100.0, 0, 44100);
    region->addMessageRaw (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 80), 10);
    region->addMessageRaw (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 80), 20);
    region->addMessageRaw (juce::MidiMessage::controllerEvent (2, 7, 100), 30);
    region->addMessageRaw (juce::MidiMessage::pitchWheel (2, 9000), 40);   // never played by a track
    auto* events = captureEventsOf (*addBridge (*track));

    navigator.setPlaying (true);
    render (512);

    ASSERT_EQ (events->received.size(), 2u);
    EXPECT_EQ (events->received[0].note, 61);
    EXPECT_EQ (events->received[1].status, 0xB1);
}

// Volume is interpolated between points: at 512, halfway from 0.25 at 0 to 0.75 at 1024, it is
// 0.5. Mute is a threshold, where 0.5 is still off and 0.51 is on.
TEST_F (TrackPlaybackTest, AutomationIsAppliedAtEachBlockStart)
{
    auto& panel = *engine.mixerPanel;

    for (int index : { 3, 7 })
    {
        auto* bus = new BusOut();
        bus->index = index;
        // Lane names use the bus index, while the Mixer's list follows the order of adding: index
        // 3 is at place 0 and index 7 at place 1.
        bus->channelId = panel.addChannel ("Bus " + juce::String (index), Mixer::Channel::bus);
        root().modules->push_back (bus);
        panel.busOutputs.push_back (bus);
    }

    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    // Both sends go to the same bus, and the lane drives only the first of them; the second keeps
    // its 0.9.
    track->addSend (3, 0.0f);
    track->addSend (3, 0.9f);

    auto* volume = track->automation.findOrCreate ("bus:7:volume");
    volume->addPoint ({ 0, 0.25f });
    volume->addPoint ({ 1024, 0.75f });
    auto* send = track->automation.findOrCreate ("bus:3:send");
    send->addPoint ({ 0, 1.5f });   // applied clamped to 1
    auto* mute = track->automation.findOrCreate ("bus:7:mute");
    mute->addPoint ({ 0, 0.5f });
    mute->addPoint ({ 512, 0.51f, 1 });
    track->automationChanged();

    navigator.setPlaying (true);
    render (512);   // the block at 0

    auto* secondBus = Mixer::getInstance()->buses[1];
    EXPECT_NEAR (secondBus->volume.load(), 0.25, 1.0e-6);
    EXPECT_FALSE (secondBus->mute.load());
    EXPECT_EQ (track->getSend (0).amount, 1.0f);
    EXPECT_EQ (track->getSend (1).amount, 0.9f);

    render (512);   // the block at 512
    EXPECT_NEAR (secondBus->volume.load(), 0.5, 1.0e-6);
    EXPECT_TRUE (secondBus->mute.load());
    EXPECT_NEAR (Mixer::getInstance()->buses[0]->volume.load(), 1.0, 1.0e-9);   // no lane for bus 3's volume

    // Edits reach playback once published; the copy playback reads is never half edited.
    volume->addPoint ({ 1024, 0.0f });
    // The block at 1024 still reads the published 0.75. After automationChanged, the block at 1536
    // lies past the last point and holds that point's value, now 0.
    render (512);
    EXPECT_NEAR (secondBus->volume.load(), 0.75, 1.0e-6);
    track->automationChanged();
    render (512);
    EXPECT_NEAR (secondBus->volume.load(), 0.0, 1.0e-6);
}

// Recording moves the transport by itself, so setPlaying is not called here.
TEST_F (TrackPlaybackTest, ArmedTrackRecordsItsInputBeyondTheRegionItStartedIn)
{
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    track->recording = true;
    auto* bridge = addBridge (*track);

    // A source that counts frames, on the left input only.
    struct Counter : Module
    {
        // Each frame carries its own number modulo 1000, divided by 1000, so a lost, repeated or
        // shifted frame changes the values after it.
        Counter() : Module ("Counter") { addPin (Terminal::OUT, new Pin (Terminal::AUDIO)); }
        void process() override
        {
            auto& b = *pins.front()->buffer;

            for (int i = 0; i < bufferSize; ++i)
                b.setSample (0, i, (float) (next++ % 1000) / 1000.0f);

            b.setNotClear();
        }
        int next = 0;
    };

    auto* counter = new Counter();
    // Placed at the front of the list, so that the counter fills its buffer before the bridge
    // reads it in the same block.
    root().modules->insert (root().modules->begin(), counter);
    bridge->pins[0]->connections.push_back (counter->pins.front());

    // The track has to be armed before this call, which gives it its recordingRegion.
    navigator.setRecording (true);
    auto* region = dynamic_cast<AudioRegion*> (track->recordingRegion);
    ASSERT_NE (region, nullptr);

    // Twelve seconds into a ten-second region: the storage grows ahead on the message thread.
    const int frames = 12 * 44100;

    for (int done = 0; done < frames; done += 44100)
    {
        // Rendering goes one second at a time, since twelve at once would run past the first ten
        // seconds before serviceRecording had a chance to enlarge the storage.
        render (44100);
        track->serviceRecording();
    }

    navigator.setRecording (false);

    ASSERT_NE (region->getAudio(), nullptr);
    const auto& audio = *region->getAudio();
    // Stopping leaves the audio at exactly the recorded length, without the storage that was added
    // ahead.
    ASSERT_EQ (audio.getNumSamples(), frames);

    // Index 441007 lies past the first ten seconds and must read 0.007; the last frame, 529199,
    // must read 0.199.
    for (int i : { 0, 1, 999, 1000, 44100 * 10 + 7, frames - 1 })
        EXPECT_FLOAT_EQ (audio.getSample (0, i), (float) (i % 1000) / 1000.0f) << i;

    EXPECT_EQ (audio.getSample (1, 12345), 0.0f);   // the right input had no source
    EXPECT_EQ (region->getNumSamples(), frames);
}

TEST_F (TrackPlaybackTest, ABridgeFollowsOnlyItsLatestTrackAndForgetsADeletedOne)
{
    auto* first = navigator.addTrack (Track::MIDI, 44100.0);
    auto* second = navigator.addTrack (Track::MIDI, 44100.0);
    second->setName ("Second");
    first->addMidiRegion (44100.0, 0, 44100)->addMessageRaw (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 80), 10);
    second->addMidiRegion (44100.0, 0, 44100)->addMessageRaw (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 80), 10);

    auto* bridge = addBridge (*first);
    auto* events = captureEventsOf (*bridge);

    // Binding another track leaves the earlier one: it no longer reaches the bridge.
    bridge->bindTrack (second);

    navigator.setPlaying (true);
    render (512);
    ASSERT_EQ (events->received.size(), 1u);
    EXPECT_EQ (events->received[0].note, 41);

    int index = -1;
    // The caller receives ownership of the track, along with its place in the list, 1 for the
    // second track. The reset then destroys it, after which the bridge must hold null.
    auto detached = navigator.detachTrack (second, index);
    EXPECT_EQ (index, 1);
    detached.reset();
    EXPECT_EQ (bridge->getTrack(), nullptr);

    render (512);   // no track: nothing to play, nothing freed is touched
    EXPECT_EQ (events->received.size(), 1u);
}

TEST_F (TrackPlaybackTest, AnArmedMidiTrackRecordsWhatArrivesAtTheBridgeOnItsChannel)
{
    auto* track = navigator.addTrack (Track::MIDI, 44100.0);
    track->recording = true;
    auto* bridge = addBridge (*track);

    // The region starts at the transport position and its times count from there, so a note that
    // arrives before any block has run is stored at 0.0 and not at 1280.
    navigator.setSamplePosition (1280);
    navigator.setRecording (true);
    auto* region = dynamic_cast<MidiRegion*> (track->recordingRegion);
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (region->getStartPosition(), 1280);

    for (int channel : { 1, 2 })
    {
        auto* event = new Event();
        event->type = Event::NOTE;
        event->message = juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100);
        // The track's midiChannel is left at its default, which lets channel 1 through and drops
        // channel 2.
        bridge->pins[4]->sendEvent (event);   // arrives as it would from a keyboard module
    }

    navigator.setRecording (false);

    // The channel-1 note, and its note-off from the clean-up when recording stopped.
    ASSERT_EQ (region->getMessageList().size(), 2u);
    EXPECT_EQ (region->getMessageList()[0].getTimeStamp(), 0.0);
    EXPECT_TRUE (region->getMessageList()[1].isNoteOff());
}

// Hosted plug-ins see the transport as it runs: a take is recording (and
// playing, as the position moves), starting playback during a take keeps it
// recording, and when the take stops they reset and follow playback.
TEST_F (TrackPlaybackTest, HostedPluginsSeeATakeAsRecordingAndPlaying)
{
    // Gives the navigator the editor, through which transport changes reach the plug-ins in the
    // patch.
    navigator.patchEditor = &editor;
    auto* plugin = new PluginModule (44100.0, 512);
    root().modules->push_back (plugin);

    struct Step { const char* what; std::function<void()> act; bool playingFlag, recordingFlag; };
    // Each step starts from the state the one before it left, so their order is part of the test.
    const Step steps[] = {
        { "recording starts", [this] { navigator.setRecording (true); }, true, true },
        { "playback starts during the take", [this] { navigator.setPlaying (true); }, true, true },
        { "the take stops, playback goes on", [this] { navigator.setRecording (false); }, true, false },
        { "playback stops", [this] { navigator.setPlaying (false); }, false, false },
    };

    for (const auto& step : steps)
    {
        plugin->resetRequest = false;
        step.act();
        EXPECT_EQ (plugin->playHead.playing.load(), step.playingFlag) << step.what;
        EXPECT_EQ (plugin->playHead.recording.load(), step.recordingFlag) << step.what;
    }

    // This take runs without playback, so stopping it turns playing off, unlike the third step
    // above. The request is cleared after the take starts, so only the stop can have raised it.
    navigator.setRecording (true);
    plugin->resetRequest = false;
    navigator.setRecording (false);
    EXPECT_TRUE (plugin->resetRequest.load()) << "a stopped take resets the plug-ins";
    EXPECT_FALSE (plugin->playHead.playing.load());
    // Undoes the link made at the start, so the fixture's destructor stops playback without going
    // through the editor.
    navigator.patchEditor = nullptr;
}

// A save while a MIDI take records reads the region's events on the message
// thread, the only thread that appends to them: events delivered on another
// thread never reach the list the save copies.
TEST_F (TrackPlaybackTest, ASaveWhileAMidiTakeRecordsWritesTheEventsSoFarAndTheTakeGoesOn)
{
    auto* track = navigator.addTrack (Track::MIDI, 44100.0);
    track->recording = true;
    auto* bridge = addBridge (*track);

    const auto send = [bridge] (const juce::MidiMessage& message)
    {
        auto* event = new Event();
        event->type = Event::NOTE;
        event->message = message;
        bridge->pins[4]->sendEvent (event);
    };

    navigator.setRecording (true);
    auto* region = dynamic_cast<MidiRegion*> (track->recordingRegion);
    ASSERT_NE (region, nullptr);
    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    const auto saved = navigator.getConfiguration();
    // Goes four levels down to the element that holds the region's events. A missing level gives
    // an invalid tree without children, so a changed layout fails the count below instead of
    // crashing.
    const auto events = saved.getChild (0).getChild (0).getChild (0).getChild (0);
    ASSERT_EQ (events.getNumChildren(), 1);
    EXPECT_EQ (events.getChild (0).getProperty ("type").toString(), "noteon");

    std::thread elsewhere ([&send] { send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100)); });
    // Joined before the list is read, so the unchanged size does not depend on timing.
    elsewhere.join();
    EXPECT_EQ (region->getMessageList().size(), 1u);

    send (juce::MidiMessage::noteOff (1, 60));
    // The two are the first note-on and this note-off: the take went on after the save, and the
    // other thread's note is still not in the list.
    EXPECT_EQ (region->getMessageList().size(), 2u);
    navigator.setRecording (false);
}
