/*
 * Exercises a track directly: regions are attached and read back by sample or by block, MIDI is
 * dispatched to listeners, and automation is drawn, cached and delivered to fake plugin
 * parameters. Expected values come from buffers whose samples encode their own channel and index,
 * so a wrong offset shows up as a wrong number. Buffers, listeners and plugin modules stay owned
 * by the test; the track holds plain pointers to them. In the plugin automation test order
 * matters: the id cache is built after the plugin is placed, and the navigator delivers values
 * after each block.
 */
#include "Support/FakePluginInstance.h"
#include "Support/TemporaryHome.h"

#include "engine/PluginModule.h"
#include "graph/Event.h"
#include "graph/EventListener.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/AutomationLane.h"
#include "ui/arrangement/TrackNavigator.h"

#include <gtest/gtest.h>

namespace
{
// Keeps each event as a line of text for comparing whole sequences, and takes ownership of the
// event itself, so it must be handed an object nobody else deletes.
class EventLog : public EventListener
{
public:
    void eventReceived (Event* event) override
    {
        const auto* data = event->message.getRawData();
        // Reads three raw bytes, so it suits three-byte messages such as notes and controllers. A
        // note-on for 60 at velocity 90 on channel 1 becomes "90 60 90 v90".
        lines.add (juce::String::toHexString (data[0]) + " " + juce::String (data[1]) + " " + juce::String (data[2])
                   + " v" + juce::String (event->value));
        events.emplace_back (event);
    }

    juce::StringArray lines;
    std::vector<std::unique_ptr<Event>> events;
};

class TrackTest : public TemporaryHomeTest
{
protected:
    // Sample i of channel c holds offset + 10000 * c + i, so a reading names its source: offset 1,
    // channel 1, index 999 gives 11000. Buffers must stay within 10000 samples or the channels'
    // values would overlap.
    static std::unique_ptr<juce::AudioBuffer<float>> counting (int channels, int length, float offset)
    {
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer->setSample (c, i, offset + (float) (c * 10000 + i));

        return buffer;
    }
};
} // namespace

TEST_F (TrackTest, NewTracksHaveTheirDefaults)
{
    Track audio (Track::AUDIO, 44100.0);
    Track midi (Track::MIDI, 44100.0);
    Track instrument (Track::INSTRUMENT, 48000.0);

    EXPECT_EQ (audio.name, "Audio Track");
    EXPECT_EQ (midi.name, "MIDI Track");
    EXPECT_EQ (instrument.name, "MIDI Track");

    for (auto* track : { &audio, &midi, &instrument })
    {
        EXPECT_EQ (track->midiChannel.load(), 1);
        EXPECT_EQ (track->zoom, 30.0f);
        EXPECT_EQ (track->getHeight(), 85);
    }
}

TEST_F (TrackTest, SamplesComeFromTheFirstRegionCoveringThePosition)
{
    Track track (Track::AUDIO, 44100.0);
    const auto first = counting (2, 1000, 1.0f);
    const auto overlapping = counting (2, 1000, 5000.0f);
    const auto mono = counting (1, 500, 0.5f);
    // The regions cover 1000 to 1999, 1500 to 2499 and 3000 to 3499. The first two share 1500 to
    // 1999, where the order of adding decides.
    track.addRegion (first.get(), 44100.0, 1000, 1000);
    track.addRegion (overlapping.get(), 44100.0, 1500, 1000);
    track.addRegion (mono.get(), 44100.0, 3000, 500);

    EXPECT_EQ (track.getSample (0, 1000), 1.0f);           // first sample of the region
    EXPECT_EQ (track.getSample (1, 1999), 10000.0f + 1000.0f);   // its last sample
    EXPECT_EQ (track.getSample (0, 2000), 5000.0f + 500.0f);     // past it: the next region
    EXPECT_EQ (track.getSample (0, 1600), 601.0f);          // overlap: the one added first
    EXPECT_EQ (track.getSample (0, 2500), 0.0f);            // in no region
    EXPECT_EQ (track.getSample (0, 3010), track.getSample (1, 3010));   // mono: both channels alike

    // Position 1000 gave 1 above, so the zero comes from the mute alone.
    track.mute = true;
    EXPECT_EQ (track.getSample (0, 1000), 0.0f);
}

TEST_F (TrackTest, TheTrimOffsetAndGainShapeWhatPlays)
{
    Track track (Track::AUDIO, 44100.0);
    const auto audio = counting (2, 3000, 0.0f);
    auto* region = track.addRegion (audio.get(), 44100.0, 0, 3000);
    // The region now starts at 500 and plays from 1000 samples into the buffer, so position p
    // plays buffer sample p + 500 at half gain: position 500 gives 1000 * 0.5 = 500.
    region->applyResizeState ({ 500, 1000, 1500 });
    region->setGain (0.5f);

    EXPECT_EQ (track.getSample (0, 500), 500.0f);   // buffer sample 1000 at the region's own start
    EXPECT_EQ (track.getSample (0, 499), 0.0f);

    std::vector<float> left (600), right (600);
    // The block covers positions 400 to 999, so index 100 is the region's first sample and index
    // 99 is still silent. Index 599 is position 999, buffer sample 1499; values rise along the
    // buffer, which makes this last sample the peak as well.
    const auto peaks = track.renderBlock (400, 600, left.data(), right.data());
    EXPECT_EQ (left[99], 0.0f);
    EXPECT_EQ (left[100], 500.0f);
    EXPECT_EQ (right[599], 0.5f * (10000.0f + 1499.0f));
    EXPECT_EQ (peaks.first, 0.5f * 1499.0f);
}

TEST_F (TrackTest, MagnitudesAreThePeaksOfTheBlockTimesTheGains)
{
    Track track (Track::AUDIO, 44100.0);
    const auto audio = counting (2, 1000, 0.0f);
    track.addRegion (audio.get(), 44100.0, 0, 1000);

    track.updateMagnitude (900, 512, 1.0f, 0.5f);   // runs past the audio: measured to its end
    // Only samples 900 to 999 exist for this block, so the left peak is 999. The right gain
    // applies to its own channel only and halves 10999.
    EXPECT_EQ (track.magnitudeLeft.load(), 999.0);
    EXPECT_EQ (track.magnitudeRight.load(), 0.5 * 10999.0);

    // A block without audio has to store zero, or the 999 of the call before would linger.
    track.updateMagnitude (5000, 512, 1.0f, 1.0f);
    EXPECT_EQ (track.magnitudeLeft.load(), 0.0);
    track.updateMagnitude (0, 0, 1.0f, 1.0f);
    EXPECT_EQ (track.magnitudeRight.load(), 0.0);
}

TEST_F (TrackTest, ATrackForgetsARegionItLosesAndPlaysItNoMore)
{
    Track track (Track::AUDIO, 44100.0);
    const auto audio = counting (2, 100, 1.0f);
    auto* region = track.addRegion (audio.get(), 44100.0, 0, 100);
    EXPECT_EQ (track.currentRegion, region);

    track.detachRegion (region);
    // Detaching does not delete the region, so the test owns it from here. The raw pointer stays
    // usable because the same object is attached again below.
    std::unique_ptr<Region> owned (region);
    EXPECT_EQ (track.currentRegion, nullptr);
    EXPECT_EQ (track.getSample (0, 10), 0.0f);

    track.attachRegion (owned.release());
    EXPECT_EQ (track.getSample (0, 10), 11.0f);
    EXPECT_EQ (region->getStartPosition(), 0);
}

TEST_F (TrackTest, ColoursFollowThePlaceInTheArrangement)
{
    TrackNavigator navigator;
    Track outside (Track::AUDIO, 44100.0);
    std::vector<Track*> lanes;

    for (int i = 0; i < 4; ++i)
        lanes.push_back (navigator.addTrack (Track::AUDIO, 44100.0));

    // A track in no arrangement gets the colour of the first lane.
    EXPECT_EQ (outside.getTrackColour(), lanes[0]->getTrackColour());
    // The hue is worked back from 8-bit colour components, so it is compared with a tolerance.
    EXPECT_NEAR (lanes[0]->getTrackColour().getHue(), 0.05f, 0.002f);
    EXPECT_NEAR (lanes[3]->getTrackColour().getHue(), 0.904102f, 0.002f);
    EXPECT_EQ (lanes[3]->getTrackColour().getAlpha(), 255);
}

// The channel set on the track and the status byte its note-offs should carry, 0x80 plus the
// zero-based channel. Settings outside 1 to 16 are clamped: 0 acts as channel 1 (0x80) and 20 as
// channel 16 (0x8f).
struct NotesOffCase { int channel; int status; };

class AllNotesOff : public TrackTest, public ::testing::WithParamInterface<NotesOffCase> {};

TEST_P (AllNotesOff, ReleasesEachSoundingNoteOnceOnTheTracksChannel)
{
    EventLog log;   // outlives the track, which still holds it when it goes
    Track track (Track::MIDI, 44100.0);
    track.AddEventListener (&log);
    track.midiChannel = GetParam().channel;

    // Note 60 starts twice but is released once. The notes arrive on channel 1 whatever the
    // track's own channel, and the releases are expected in ascending order, not in the order
    // played.
    for (int note : { 64, 60, 60 })
        track.dispatchMidiMessages (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90));

    // A controller must not count as a sounding note. The log is then emptied so that only the
    // releases are compared.
    track.dispatchMidiMessages (juce::MidiMessage::controllerEvent (1, 7, 3));
    log.lines.clear();
    track.sendAllNotesOff();

    const auto status = juce::String::toHexString (GetParam().status);
    EXPECT_EQ (log.lines.joinIntoString (","), status + " 60 0 v0," + status + " 64 0 v0");
    EXPECT_EQ (track.getNumSoundingNotes(), 0);

    // The first call cleared the record of sounding notes, which leaves the second nothing to
    // send.
    log.lines.clear();
    track.sendAllNotesOff();
    EXPECT_TRUE (log.lines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Channels, AllNotesOff, ::testing::Values (
    NotesOffCase { 2, 0x81 }, NotesOffCase { 0, 0x80 }, NotesOffCase { 20, 0x8f }));

TEST_F (TrackTest, DispatchedNotesAreCountedAndEveryListenerGetsItsOwnCopy)
{
    EventLog first, second;   // outlive the track, which still holds them when it goes
    Track track (Track::MIDI, 44100.0);
    track.AddEventListener (&first);
    track.AddEventListener (&second);

    track.dispatchMidiMessages (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    track.dispatchMidiMessages (juce::MidiMessage (0x90, 60, 0));   // a note-on of velocity 0 releases
    track.dispatchMidiMessages (juce::MidiMessage::controllerEvent (1, 7, 3));

    EXPECT_EQ (track.getNumSoundingNotes(), 0);
    ASSERT_EQ (first.events.size(), 3u);
    ASSERT_EQ (second.events.size(), 3u);
    // Each log deletes its own events, so one shared object would be deleted twice.
    EXPECT_NE (first.events[0].get(), second.events[0].get());
    EXPECT_EQ (first.events[0]->value, 90);
    EXPECT_EQ (first.events[0]->note, 60);
    EXPECT_EQ (first.events[0]->type, (int) Event::NOTE);
    EXPECT_EQ (first.events[1]->value, 0);
    first.events.clear();
    EXPECT_EQ (second.events[0]->note, 60);   // the other copy lives on
}

TEST_F (TrackTest, SelectingLanesCreatesTheLanesOnceAndAnEmptyTargetNone)
{
    Track track (Track::AUDIO, 44100.0);
    // A parameter name without a plugin id selects nothing: no lane is made and no target id is
    // kept.
    track.setAutomationTarget ({}, "cutoff");
    EXPECT_TRUE (track.automation.lanes.empty());
    EXPECT_TRUE (track.automationTargetId.isEmpty());

    // Selecting the same bus parameter again must find the existing lane by its id. The lane on
    // show is that very object, not a copy.
    track.setBusAutomationTarget (4, Track::PAN);
    track.setBusAutomationTarget (4, Track::PAN);
    ASSERT_EQ (track.automation.lanes.size(), 1u);
    EXPECT_EQ (track.automation.lanes[0]->paramId, "bus:4:pan");
    EXPECT_EQ (&track.busAutomationLane->getShownLane(), track.automation.lanes[0].get());

    track.setAutomationTarget ("fx1", "cutoff");
    EXPECT_EQ (track.automationTargetId, "fx1:cutoff");
    EXPECT_EQ (track.automation.lanes.size(), 2u);
}

TEST_F (TrackTest, PluginTargetsAndTheirParameterIds)
{
    Track track (Track::INSTRUMENT, 44100.0);
    PluginModule instrument (44100.0, 512), emptySlot (44100.0, 512), effect (44100.0, 512);
    instrument.instance = std::make_unique<FakeInstance>();
    effect.instance = std::make_unique<FakeInstance>();
    track.instrument = &instrument;
    // A slot whose module has no instance is left out, but later slots keep their number: the
    // effect stays fx2 although it is the only working insert.
    track.inserts[1] = &emptySlot;
    track.inserts[2] = &effect;

    const auto targets = track.getAutomationTargets();
    ASSERT_EQ (targets.size(), 2u);
    EXPECT_EQ (targets[0].first, "instr");
    EXPECT_EQ (targets[1].first, "fx2");
    EXPECT_EQ (targets[1].second, &effect);

    track.rebuildAutomationParamIdCache();
    const auto cache = track.getParamCache();
    // Two fakes of one class give four entries each, the instrument's first, so entry 7 is the
    // effect's parameter 3. Its id is built from index and name, unlike that of the cutoff.
    ASSERT_EQ (cache->size(), 8u);
    EXPECT_EQ ((*cache)[0]->paramId, "instr:cutoff");
    EXPECT_EQ ((*cache)[7]->paramId, "fx2:3:Resonance");
}

TEST_F (TrackTest, PluginAutomationReachesTheParameterOncePerChangeThroughTheTimer)
{
    TrackNavigator navigator;
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    PluginModule effect (44100.0, 512);
    effect.instance = std::make_unique<FakeInstance>();
    auto* fake = static_cast<FakeInstance*> (effect.instance.get());
    track->inserts[0] = &effect;
    // Comes after filling the slot, because the ids are taken from the plugins found there.
    track->rebuildAutomationParamIdCache();

    auto* lane = track->automation.findOrCreate ("fx0:3:Resonance");
    lane->addPoint ({ 0, 0.3f });
    track->automationChanged();

    // The value stays 0.3 through three blocks, so only one delivery writes. Each pass moves the
    // track first, then lets the navigator send what is pending.
    for (int block = 0; block < 3; ++block)
    {
        track->setSamplePosition (block * 512, true, 512);
        navigator.sendPendingAutomation();
    }

    EXPECT_EQ (fake->resonance->writes, 1);
    EXPECT_FLOAT_EQ (fake->resonance->value, 0.3f);

    lane->addPoint ({ 0, 1.7f });   // applied clamped
    track->automationChanged();
    track->setSamplePosition (2048, true, 512);
    navigator.sendPendingAutomation();
    EXPECT_EQ (fake->resonance->writes, 2);
    EXPECT_FLOAT_EQ (fake->resonance->value, 1.0f);

    track->rebuildAutomationParamIdCache();   // a rebuild forgets what was sent
    // The value is still 1, so the third write comes only from the rebuild.
    track->setSamplePosition (2560, true, 512);
    navigator.sendPendingAutomation();
    EXPECT_EQ (fake->resonance->writes, 3);

    track->setSamplePosition (3072, false, 512);   // not playing: nothing applied
    navigator.sendPendingAutomation();
    EXPECT_EQ (fake->resonance->writes, 3);
    // The effect is destroyed before the navigator and its track, so the slot is emptied first.
    track->inserts[0] = nullptr;
}
