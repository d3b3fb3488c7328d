/*
 * Checks how a TrackNavigator moves its playback position: block by block, back at loop markers
 * and loop ranges, and in step with the ruler, the position line and the display. The playback
 * tests set markers or a loop, run the fixture's block() as often as needed and read the sample
 * position afterwards, so the number of blocks fixes how much time is played. Rate, block size and
 * tempo live in the shared Project, so whatever a test changes there has to be put back.
 */
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"

#include "project/AudioManager.h"
#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/Track.h"
#include "ui/arrangement/PositionMarker.h"
#include "ui/arrangement/TimeLine.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/widgets/TransportDisplayComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
/** The arrangement at 44100 Hz with 512-frame blocks, driven as the audio callback drives it. */
class TransportNavigatorTest : public TemporaryHomeTest
{
protected:
    TransportNavigatorTest()
    {
        auto* project = Project::getInstance();
        savedRate = project->sampleRate.load();
        savedBlock = project->bufferSize.load();
        // The members are built before this body runs, so the navigator is constructed under the
        // project's earlier rate and block size and meets these values only afterwards.
        project->sampleRate = 44100.0;
        project->bufferSize = 512;
    }

    ~TransportNavigatorTest() override
    {
        navigator.setPlaying (false);
        auto* project = Project::getInstance();
        project->sampleRate = savedRate;
        project->bufferSize = savedBlock;
    }

    /** One block as the audio callback runs it: under the engine lock, tracks before, position after. */
    void block (TrackNavigator& arrangement, int frames = 512)
    {
        // Held across both calls, so that nothing else taking the engine lock can come between
        // preparing the block and moving the position.
        const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
        arrangement.prepareBlock (frames, nullptr);
        arrangement.advance (frames);
    }

    // Runs the blocks and returns the position after each backward move, in order. A block that
    // ends on a lower sample than it began counts as a jump; a move forward, however large, is not
    // seen.
    std::vector<int> playCollectingJumps (int numBlocks)
    {
        std::vector<int> jumps;

        for (int i = 0; i < numBlocks; ++i)
        {
            const int before = navigator.getSamplePosition();
            block (navigator);

            if (navigator.getSamplePosition() < before)
                jumps.push_back (navigator.getSamplePosition());
        }

        return jumps;
    }

    static TimelineMarker marker (double seconds, TimelineMarker::Type type, int repeats = 1)
    {
        return TimelineMarker::at (seconds, {}, type, repeats);
    }

    double savedRate = 44100.0;
    int savedBlock = 128;
    TrackNavigator navigator;
};
} // namespace

TEST_F (TransportNavigatorTest, PlaysALoopMarkersRepeatsAndReArmsThemOnEveryStart)
{
    ASSERT_TRUE (navigator.addMarker (marker (10.0, TimelineMarker::Loop, 2)));
    ASSERT_TRUE (navigator.addMarker (marker (4.0, TimelineMarker::Normal)));
    EXPECT_FALSE (navigator.addMarker (marker (std::nan (""), TimelineMarker::Normal)));

    const int back = 176128;   // 4 s rounded down to the block
    // 12 s hold 1033 whole blocks, so 3099 blocks play about 36 s. Two returns from 10 s to 4 s
    // bring the third crossing of the loop marker at about 22 s, which leaves time to show that it
    // no longer jumps.
    const int blocks = 3 * (int) (12.0 * 44100.0 / 512);

    navigator.setPlaying (true);
    EXPECT_EQ (playCollectingJumps (blocks), (std::vector<int> { back, back }));

    navigator.setPlaying (false);
    navigator.setSamplePosition (0);
    navigator.setPlaying (true);
    EXPECT_EQ (playCollectingJumps (blocks), (std::vector<int> { back, back }));
}

// The session keeps when a take began (its playback start) and when it
// ended, in whole seconds of the high-resolution counter.
TEST_F (TransportNavigatorTest, RecordingStampsTheSessionsStartAndStopTimes)
{
    auto* session = Session::getInstance();
    // Cut to whole seconds like the stamps, so before <= stamp <= now() holds even when the second
    // turns over in between.
    const auto now = [] { return (juce::int64) (juce::Time::getMillisecondCounterHiRes() * 0.001); };
    session->playbackStartTime = -1;
    session->recordingStopTime = -1;

    auto before = now();
    navigator.setRecording (true);
    EXPECT_GE (session->playbackStartTime, before);
    EXPECT_LE (session->playbackStartTime, now());
    EXPECT_EQ (session->recordingStopTime, -1);

    // Reset, so that a stop that wrote the start time would show in the last check.
    session->playbackStartTime = -1;
    before = now();
    navigator.setRecording (false);
    EXPECT_GE (session->recordingStopTime, before);
    EXPECT_LE (session->recordingStopTime, now());
    EXPECT_EQ (session->playbackStartTime, -1) << "the stop of a take is not a playback start";
}

TEST_F (TransportNavigatorTest, RecordingWithoutPlayingPassesLoopMarkers)
{
    navigator.addMarker (marker (1.0, TimelineMarker::Loop, 3));
    navigator.setPlaying (true);    // arms the marker
    navigator.setPlaying (false);
    navigator.setRecording (true);  // no armed tracks: only the flag

    // 200 blocks are 102400 samples, about 2.32 s, so the run crosses the marker at 1 s. The exact
    // end position also rules out a skip forward, which the list of jumps would miss.
    EXPECT_TRUE (playCollectingJumps (200).empty());
    EXPECT_EQ (navigator.getSamplePosition(), 200 * 512);
    navigator.setRecording (false);
}

TEST_F (TransportNavigatorTest, TheRulersLoopReachesTheTransportWhenADragEnds)
{
    auto* ruler = navigator.getTimeLine();
    ASSERT_NE (ruler, nullptr);
    ruler->setSize (800, 25);
    ruler->setLoopEnabled (true);
    ruler->setLoopRange (1.0, 1.0);

    // A drag from 1 s to 2 s: the transport learns nothing until the release.
    ruler->pressAt (40.0f, false);
    ruler->dragTo (80.0f);
    EXPECT_FALSE (navigator.isLoopEnabled());
    ruler->release();

    EXPECT_TRUE (navigator.isLoopEnabled());
    EXPECT_NEAR (navigator.getLoopStartSeconds(), ruler->getLoopStart(), 1.0e-12);
    EXPECT_NEAR (navigator.getLoopEndSeconds(), ruler->getLoopEnd(), 1.0e-12);

    // Played from 1.9 s the position wraps onto the loop start's block and never leaves the range.
    navigator.setSamplePosition (83968);
    navigator.setPlaying (true);
    // The bounds are read back from the ruler. For exactly 1 s and 2 s they would be 44100 and
    // 88200 samples, cut to 44032 and 88064; the end is then 8 blocks from 83968, and 400 blocks
    // go round the 86-block loop several times.
    const int start = (int) TransportStep::snapToBlock (TransportStep::toSamples (ruler->getLoopStart(), 44100.0), 512);
    const int end = (int) TransportStep::snapToBlock (TransportStep::toSamples (ruler->getLoopEnd(), 44100.0), 512);
    const auto jumps = playCollectingJumps (400);

    ASSERT_FALSE (jumps.empty());
    EXPECT_EQ (jumps.front(), start);
    EXPECT_GE (navigator.getSamplePosition(), start);
    EXPECT_LT (navigator.getSamplePosition(), end);
}

TEST_F (TransportNavigatorTest, TheDisplaysLoopButtonSwitchesRulerAndTransport)
{
    TransportDisplayComponent display;
    TrackNavigator withDisplay (nullptr, nullptr, nullptr, &display);
    ASSERT_TRUE (display.onLoopToggled != nullptr);

    for (bool on : { true, false, true })
    {
        // The callback carries no value, so the new state has to be in loopOn before the call. The
        // third round shows that the loop can be switched on again after off.
        display.loopOn = on;
        display.onLoopToggled();
        EXPECT_EQ (withDisplay.isLoopEnabled(), on);
        EXPECT_EQ (withDisplay.getTimeLine()->isLoopEnabled(), on);
    }
}

TEST_F (TransportNavigatorTest, SetPositionRoundsToTheBlockAndMovesTheLineAndTheDisplay)
{
    TransportDisplayComponent display;
    TrackNavigator withDisplay (nullptr, nullptr, nullptr, &display);
    withDisplay.setSize (1000, 300);
    withDisplay.setZoom (40.0f);
    withDisplay.setPosition (1.0);

    EXPECT_EQ (withDisplay.getSamplePosition(), 44032);
    // The seconds stay as asked; recomputed from the rounded sample they would be about 0.998.
    EXPECT_EQ (withDisplay.getPositionSeconds(), 1.0);
    // 44032 samples at 40 pixels a second give 39.94, cut to 39, so the line stands at 179; second
    // zero lies at 140.
    EXPECT_EQ (withDisplay.getPositionMarker()->getX(), 140 + (int) (44032.0 / 44100.0 * 40.0));
    EXPECT_EQ (display.position, 44032.0);
    EXPECT_EQ (display.sampleRate, 44100.0);

    withDisplay.ResetMarkerPosition();
    EXPECT_EQ (withDisplay.getSamplePosition(), 0);
    EXPECT_EQ (withDisplay.getPositionMarker()->getX(), 140);

    // The rate changes after the arrangement was made (a device opened at
    // 48000 Hz): the line stands at the same second at the new rate.
    Project::getInstance()->sampleRate = 48000.0;
    withDisplay.setPosition (1.0);
    // 48000 / 512 is 93.75, cut to 93 blocks or 47616 samples; rounding to the nearest block would
    // give 48128.
    EXPECT_EQ (withDisplay.getSamplePosition(), 47616);
    EXPECT_EQ (withDisplay.getPositionMarker()->getX(), 140 + (int) (47616.0 / 48000.0 * 40.0));
}

TEST_F (TransportNavigatorTest, TheViewTimerMovesTheLineWhilePlaying)
{
    navigator.setSize (1000, 300);
    navigator.setZoom (40.0f);
    navigator.setPlaying (true);

    for (int i = 0; i < 87; ++i)   // 44544 samples, about a second
        block (navigator);

    // 44544 samples give 40.4 pixels, cut to 40, so the line is expected at 180. The blocks above
    // ran without the message loop, so the wait below lets the view catch up.
    const int expectedX = 140 + (int) (44544.0 / 44100.0 * 40.0);
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil (
        [this, expectedX] { return navigator.getPositionMarker()->getX() == expectedX; }, 5000));
}

TEST_F (TransportNavigatorTest, StepsOnAnotherThreadWhileMarkersAndTheLoopChange)
{
    // Two MIDI tracks with notes, so the step dispatches while the lists change.
    for (int t = 0; t < 2; ++t)
    {
        auto* track = navigator.addTrack (Track::MIDI, 44100.0);
        auto* region = track->addMidiRegion (44100.0, 0, 44100 * 8);

        for (int n = 0; n < 64; ++n)
        {
            // Each note lasts 2000 samples, nearly four blocks, so its on and off fall in
            // different blocks. The last off lies at 317000, inside the region's 352800 samples.
            region->addMessageRaw (juce::MidiMessage::noteOn (1, 40 + n % 20, (juce::uint8) 90), n * 5000);
            region->addMessageRaw (juce::MidiMessage::noteOff (1, 40 + n % 20), n * 5000 + 2000);
        }
    }

    auto* ruler = navigator.getTimeLine();
    navigator.setPlaying (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, outOfRange { 0 };

    // The thread uses the test's locals by reference and must be joined before they go. An ASSERT
    // between here and the join could return early and destroy a joinable std::thread, which ends
    // the process.
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            block (navigator);
            const int position = navigator.getSamplePosition();

            // Every jump and wrap lands on the block grid, inside the arrangement.
            if (position < 0 || position % 512 != 0)
                ++outOfRange;

            ++blocks;
        }
    });

    juce::Random random (7);

    for (int i = 0; i < 3000; ++i)
    {
        switch (i % 6)
        {
            case 0: ruler->addMarker (marker (random.nextDouble() * 8.0, random.nextBool() ? TimelineMarker::Loop : TimelineMarker::Normal, 1 + random.nextInt (3))); break;
            case 1: if (! ruler->getMarkers().empty()) ruler->applyMarkerMenuResult (random.nextInt ((int) ruler->getMarkers().size()), 2); break;
            case 2: ruler->removeMarkerAt (ruler->getMarkers().empty() ? 0.0 : ruler->getMarkers().front().position); break;
            // The start lies between 0 and 4 s and the end between 2 and 8 s, so a range can
            // arrive with its end before its start, such as 3.5 to 2.5.
            case 3: navigator.setLoopRange (random.nextDouble() * 4.0, 2.0 + random.nextDouble() * 6.0, random.nextBool()); break;
            case 4: navigator.setPlaying (false); navigator.setPlaying (true); break;
            case 5: if (ruler->getMarkers().size() > 40) ruler->clearMarkers(); break;
        }

        // Let the stepping thread in now and then.
        if (i % 50 == 0)
            std::this_thread::yield();
    }

    // Wait until the step has run alongside the edits for a while.
    while (blocks.load() < 2000)
        std::this_thread::yield();

    stop = true;
    audio.join();

    EXPECT_EQ (outOfRange.load(), 0);
}

namespace
{
struct LineCollector : public juce::Logger
{
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};
} // namespace

TEST_F (TransportNavigatorTest, OnlyARealTempoChangeReStretchesEachAudioRegionOnce)
{
    auto* project = Project::getInstance();
    const float savedTempo = project->tempo.load();
    juce::AudioBuffer<float> audio (2, 4410);
    audio.clear();
    navigator.addTrack (Track::AUDIO, 44100.0)->addRegion (&audio, 44100.0, 0, 4410);
    navigator.addTrack (Track::MIDI, 44100.0)->addMidiRegion (44100.0, 0, 44100);

    LineCollector log;
    juce::Logger::setCurrentLogger (&log);

    // 120.0005 is too close to 120 to count as a change and 126 is a real one, so the three calls
    // together may walk the regions just once.
    for (float tempo : { 120.0f, 120.0005f, 126.0f })
    {
        project->tempo = tempo;
        navigator.changeListenerCallback (project);
    }

    // JUCE does not own the current logger, so it has to be unset before log goes out of scope.
    juce::Logger::setCurrentLogger (nullptr);
    project->tempo = savedTempo;

    juce::StringArray visits;

    for (const auto& line : log.lines)
        if (line.startsWith ("TrackNavigator: visited") || line.startsWith ("TrackNavigator: tempo change"))
            visits.add (line);

    // The count is 1 although two tracks hold a region, because the MIDI region is not counted as
    // an AudioRegion.
    EXPECT_EQ (visits, juce::StringArray ({ "TrackNavigator: tempo change detected, walking regions",
                                            "TrackNavigator: visited 1 AudioRegions" }))
        << log.lines.joinIntoString ("\n");
}
