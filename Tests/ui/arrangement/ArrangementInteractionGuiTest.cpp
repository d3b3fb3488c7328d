/*
 * Tests the arrangement's zoom, keys, rubber band, drops and playback, first through the helper
 * classes and then through a whole navigator. The fixture builds mouse and wheel events and passes
 * them straight to the navigator's handlers, then the tests read the outcome from tracks, regions
 * and gates. Expected numbers share one geometry: time zero lies at x 140, the first lane starts
 * at y 25, and at tempo 120 a beat lasts 0.5 s, which is 22050 samples at 44100 Hz or 20 pixels at
 * zoom 40. Project state is shared, so tests that replace the patch root put the earlier one back.
 */
#include "ui/GuiTestSupport.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include "modules/control/MidiGate.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/ArrangementDrop.h"
#include "ui/arrangement/ArrangementKeys.h"
#include "ui/arrangement/ArrangementZoom.h"
#include "ui/arrangement/SelectionBand.h"
#include "ui/arrangement/TimeLine.h"
#include "ui/arrangement/TrackControl.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/TransportActions.h"

#include <gtest/gtest.h>

namespace
{
using Action = ArrangementKeys::Action;

const auto plainLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto addingLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

/** Keeps the log lines written while it lives. */
class LogCapture : public juce::Logger
{
public:
    // JUCE holds the current logger as a plain pointer and does not own it, so the earlier one is
    // remembered here and put back before this object goes away.
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
    juce::Logger* previous;
};

class ArrangementTest : public TemporaryHomeTest
{
protected:
    // The project is a singleton, so files registered by one test would be seen by the next; the
    // table is emptied on both sides of a test. The navigator member is already constructed when
    // this body runs.
    ArrangementTest()
    {
        Project::getInstance()->audioFiles.clear();
        Project::getInstance()->tempo = 120.0f;
    }

    ~ArrangementTest() override { Project::getInstance()->audioFiles.clear(); }

    /** A one-second stereo WAV file of a constant level. */
    juce::File writeWav (const juce::String& relativePath, double seconds = 1.0)
    {
        const auto file = home().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // The length is in frames: 0.5 s gives 22050 of them, which the back-to-back drop test
        // relies on.
        juce::AudioBuffer<float> audio (2, (int) (seconds * 44100.0));
        audio.clear();
        audio.applyGain (0.0f);
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 44100.0, 2, 16, {}, 0));

        // A writer that was created owns the stream and deletes it, so out lets go of it; if
        // creation failed, out still deletes the stream. The writer is destroyed on return, which
        // completes the file before the caller opens it.
        if (writer != nullptr)
        {
            out.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        return file;
    }

    // Builds an event whose coordinates are relative to target. The press point travels separately
    // from the current point, and the event counts as dragged as soon as the two differ, so a
    // press and its release in place must pass the same point twice.
    juce::MouseEvent event (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods, juce::Point<int> downAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                                 downAt.toFloat(), now, 1, at != downAt);
    }

    // Runs a whole press, drag and release with a single drag step. The three events carry the
    // same press point, as they would in one real gesture.
    void band (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods)
    {
        navigator.mouseDown (event (navigator, from, mods, from));
        navigator.mouseDrag (event (navigator, to, mods, from));
        navigator.mouseUp (event (navigator, to, mods, from));
    }

    void wheel (juce::Point<int> at, juce::ModifierKeys mods, float deltaY)
    {
        // The empty braces zero the other wheel fields, so there is no sideways movement and the
        // vertical delta alone decides the result.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        navigator.mouseWheelMove (event (navigator, at, mods, at), details);
    }

    // The pointers are borrowed from the track and hold only while it keeps those regions.
    std::vector<Region*> regionsOf (const Track& track)
    {
        std::vector<Region*> found;

        for (auto& region : track.getRegions())
            found.push_back (region.get());

        return found;
    }

    TrackNavigator navigator;
};

struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    bool focused;
    Action expected;
};
} // namespace

//==============================================================================
TEST (ArrangementZoom, StepsByAnEighthOfTheTempoAndNeverBelowOnePixelPerSecond)
{
    // A wheel delta of 1 is worth 120 / 8 = 15 pixels per second, so 0.25 adds 3.75 to 40. A key
    // press is a full step: 2 - 15 would be negative and stops at 1, while 2 + 15 gives 17.
    EXPECT_FLOAT_EQ (*ArrangementZoom::wheelZoom (40.0f, 0.25f, 120.0), 43.75f);
    EXPECT_FLOAT_EQ (*ArrangementZoom::wheelZoom (40.0f, -0.25f, 120.0), 36.25f);
    EXPECT_FLOAT_EQ (ArrangementZoom::keyZoom (2.0f, -1, 120.0), 1.0f);
    EXPECT_FLOAT_EQ (ArrangementZoom::keyZoom (2.0f, 1, 120.0), 17.0f);
    EXPECT_FALSE (ArrangementZoom::wheelZoom (1.0f, -1.0f, 120.0).has_value());   // already at the floor
    // Not a number yields no zoom at all, which keeps it out of later position arithmetic.
    EXPECT_FALSE (ArrangementZoom::wheelZoom (40.0f, std::numeric_limits<float>::quiet_NaN(), 120.0).has_value());

    // The time under the pointer stays: 10 s at x 540 with zoom 40 lies at 940 with zoom 80.
    EXPECT_EQ (ArrangementZoom::viewXAfterZoom (540, 40.0f, 80.0f, 0), 400);
    // The pointer is 540 - 300 = 240 pixels into the view. Its time, 10 s, moves to x 140 + 10 *
    // 20 = 340, and the view must start at 340 - 240 = 100 to keep it in place.
    EXPECT_EQ (ArrangementZoom::viewXAfterZoom (540, 40.0f, 20.0f, 300), 100);

    // A delta this small produces no factor, so a caller must test the result before using it.
    EXPECT_FALSE (ArrangementZoom::laneHeightFactor (0.0001f).has_value());
    int height = 85;

    // Forty full steps are more than enough to reach the limit, so the surplus steps show that the
    // height stays at 400 on the way up and at 24 on the way down.
    for (int i = 0; i < 40; ++i)
        height = ArrangementZoom::scaledLaneHeight (height, *ArrangementZoom::laneHeightFactor (1.0f));

    EXPECT_EQ (height, 400);

    for (int i = 0; i < 40; ++i)
        height = ArrangementZoom::scaledLaneHeight (height, *ArrangementZoom::laneHeightFactor (-1.0f));

    EXPECT_EQ (height, 24);

    // The overlay is 320 by 100 and centred in the given view: the centre is (500, 250), and
    // taking off half the size gives (340, 200).
    EXPECT_EQ (ArrangementZoom::overlayBounds ({ 100, 50, 800, 400 }), juce::Rectangle<int> (340, 200, 320, 100));
    // One beat is 0.5 s, which at 40 pixels per second makes a grid of 20 pixels.
    EXPECT_EQ (ArrangementZoom::draggerGrid (44100.0, 120.0, 40.0f), 20);
}

// The table pairs a key with whether the arrangement has the focus. Space, plus and minus work
// bare when it is focused; Alt or Command makes a known key count without focus. Shift is no such
// modifier: Shift and Space do nothing even with focus, while Shift and = count because they type
// a plus. The upper-case D row shows that letter case in the key code does not matter.
TEST (ArrangementKeys, KeysCountWithAModifierOrTheFocus)
{
    // JUCE maps this to Control on platforms other than macOS.
    const auto cmd = juce::ModifierKeys::commandModifier;
    const KeyCase cases[] = {
        { "space with focus", juce::KeyPress (juce::KeyPress::spaceKey), true, Action::togglePlayback },
        { "space without focus", juce::KeyPress (juce::KeyPress::spaceKey), false, Action::none },
        { "shift space", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' '), true, Action::none },
        { "minus with focus", juce::KeyPress ('-', {}, '-'), true, Action::zoomOut },
        { "minus without focus", juce::KeyPress ('-', {}, '-'), false, Action::none },
        { "plus typed with shift", juce::KeyPress ('=', juce::ModifierKeys::shiftModifier, '+'), true, Action::zoomIn },
        { "alt minus without focus", juce::KeyPress ('-', juce::ModifierKeys::altModifier, '-'), false, Action::zoomOut },
        { "command B", juce::KeyPress ('b', cmd, 0), false, Action::bounce },
        { "command C", juce::KeyPress ('c', cmd, 0), false, Action::copy },
        { "command D", juce::KeyPress ('D', cmd, 0), false, Action::duplicate },
        { "command E", juce::KeyPress ('e', cmd, 0), false, Action::openPianoRoll },
        { "command I", juce::KeyPress ('i', cmd, 0), false, Action::logRegionStarts },
        { "command L", juce::KeyPress ('l', cmd, 0), false, Action::toggleLoop },
        { "command M", juce::KeyPress ('m', cmd, 0), false, Action::openEventEditor },
        { "command T", juce::KeyPress ('t', cmd, 0), false, Action::split },
        { "command V", juce::KeyPress ('v', cmd, 0), false, Action::paste },
        { "command X", juce::KeyPress ('x', cmd, 0), false, Action::cut },
        { "command Q", juce::KeyPress ('q', cmd, 0), true, Action::none },
        { "plain C with focus", juce::KeyPress ('c', {}, 'c'), true, Action::none },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ArrangementKeys::actionFor (c.key, c.focused), c.expected) << c.name;
}

TEST (SelectionBand, ArmsOnAPlainLeftPressOffRegionsAndStartsAfterFourPixels)
{
    SelectionBand band;
    // Three presses that must not arm the band: the wrong button, an extra Alt, and a press over a
    // region, which is what the second argument says.
    band.press ({ 200, 50 }, false, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (band.isArmed());
    band.press ({ 200, 50 }, false, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_FALSE (band.isArmed());
    band.press ({ 200, 50 }, true, plainLeft);
    EXPECT_FALSE (band.isArmed());

    band.press ({ 200, 50 }, false, addingLeft);
    EXPECT_TRUE (band.isArmed());
    EXPECT_TRUE (band.isAdditive());
    // Three pixels are within the tolerance, so the band stays armed but inactive and a shaky
    // click does not become a selection.
    EXPECT_FALSE (band.drag ({ 203, 50 }, addingLeft));
    EXPECT_FALSE (band.isActive());
    EXPECT_TRUE (band.drag ({ 190, 54 }, addingLeft));   // the start, reported once
    EXPECT_FALSE (band.drag ({ 150, 90 }, addingLeft));
    // The pointer has moved left of the press point, yet the rectangle keeps a positive size: x
    // runs from 150 to 200 and y from 50 to 90.
    EXPECT_EQ (band.getRect(), juce::Rectangle<int> (150, 50, 50, 40));
    EXPECT_EQ (band.release(), juce::Rectangle<int> (150, 50, 50, 40));
    EXPECT_FALSE (band.isArmed());
    // The first release handed over the rectangle and disarmed the band, so a second one has
    // nothing left to report.
    EXPECT_TRUE (band.release().isEmpty());
}

//==============================================================================
TEST_F (ArrangementTest, AWheelStepWithControlZoomsByAnEighthOfTheTempoAndShiftScalesLanes)
{
    // The track keeps a zoom of its own, so both values are compared to show that the navigator
    // passes the change on.
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.setZoom (40.0f);

    wheel ({ 400, 60 }, ctrl, 0.25f);
    EXPECT_FLOAT_EQ (navigator.getZoom(), 43.75f);
    EXPECT_FLOAT_EQ (track->zoom, 43.75f);

    // Without Control the wheel scrolls and leaves the zoom.
    wheel ({ 400, 60 }, {}, 0.25f);
    EXPECT_FLOAT_EQ (navigator.getZoom(), 43.75f);

    for (int i = 0; i < 30; ++i)
        wheel ({ 400, 60 }, ctrl.withFlags (juce::ModifierKeys::shiftModifier), 1.0f);

    EXPECT_EQ (track->getHeight(), 400);
    // The header control has to follow its lane's height, otherwise the two columns would drift
    // apart.
    EXPECT_EQ (navigator.getTrackControls()[0]->getHeight(), 400);

    for (int i = 0; i < 30; ++i)
        wheel ({ 400, 60 }, ctrl.withFlags (juce::ModifierKeys::shiftModifier), -1.0f);

    EXPECT_EQ (track->getHeight(), 24);
}

TEST_F (ArrangementTest, KeyZoomStopsAtOnePixelPerSecond)
{
    navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.setZoom (2.0f);
    EXPECT_TRUE (navigator.perform (Action::zoomOut));
    EXPECT_FLOAT_EQ (navigator.getZoom(), 1.0f);
    navigator.perform (Action::zoomIn);
    // The step starts from the floor of 1, not from the lost value below it, so 1 + 15 gives 16.
    EXPECT_FLOAT_EQ (navigator.getZoom(), 16.0f);
    // False tells the caller that nothing was done with the action.
    EXPECT_FALSE (navigator.perform (Action::none));
}

TEST_F (ArrangementTest, ARightClickInTheHeaderColumnMovesThePositionToTheStart)
{
    navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.setZoom (40.0f);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    navigator.mouseDown (event (navigator, { 340, 300 }, right, { 340, 300 }));
    // x 340 is 200 pixels past time zero, or 5 s, which is sample 220500. The position is rounded
    // down to a multiple of 128 and becomes 220416.
    EXPECT_EQ (navigator.getSamplePosition(), 5 * 44100 - (5 * 44100) % 128);

    // x 100 is left of time zero at 140, and the result is clamped to 0 instead of going negative.
    navigator.mouseDown (event (navigator, { 100, 300 }, right, { 100, 300 }));
    EXPECT_EQ (navigator.getSamplePosition(), 0);
}

TEST_F (ArrangementTest, OpensAtFortyPixelsPerSecondOnEveryPart)
{
    // A new navigator is used because no setZoom call has reached it; the track, the time line and
    // the dragger must agree with it from the start.
    TrackNavigator fresh;
    auto* track = fresh.addTrack (Track::AUDIO, 44100.0);
    EXPECT_FLOAT_EQ (fresh.getZoom(), 40.0f);
    EXPECT_FLOAT_EQ (track->zoom, 40.0f);
    EXPECT_FLOAT_EQ (fresh.getTimeLine()->getPixelsPerSecond(), 40.0f);
    EXPECT_EQ (fresh.dragger.grid, 20) << "region drags snap to beats of 20 pixels at 120 bpm before any zoom";
}

TEST_F (ArrangementTest, AnyPressWhilePlayingReleasesTheNotesThePatchHolds)
{
    Module root ("Root");
    auto* gate = new MidiGate();
    root.modules->push_back (gate);
    // The navigator is not handed the gate, so the patch is reached through the project. root
    // lives on this function's stack, and the project's pointer has to be restored before it ends.
    auto* previousRoot = std::exchange (Project::getInstance()->root, &root);
    navigator.addTrack (Track::AUDIO, 44100.0);

    struct Case { const char* what; bool playing; juce::ModifierKeys mods; bool released; };
    const Case cases[] = {
        { "left press while playing", true, juce::ModifierKeys::leftButtonModifier, true },
        { "middle press while playing", true, juce::ModifierKeys::middleButtonModifier, true },
        { "left press while stopped", false, juce::ModifierKeys::leftButtonModifier, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The note starts before the playing state is set, so the gate is open in both states and
        // a press has something to release.
        gate->liveNoteOn (60, 100);
        ASSERT_TRUE (gate->isOpen());
        navigator.setPlaying (c.playing);

        navigator.mouseDown (event (navigator, { 400, 60 }, c.mods, { 400, 60 }));
        navigator.mouseUp (event (navigator, { 400, 60 }, c.mods, { 400, 60 }));
        // This check must come before playback is stopped below, because stopping releases held
        // notes too and would hide what the press did.
        EXPECT_EQ (gate->isOpen(), ! c.released);

        navigator.setPlaying (false);
        // Ends the note in the stopped case, where the press left it held, so the next case starts
        // with a closed gate.
        gate->liveNoteOff (60);
    }

    Project::getInstance()->root = previousRoot;
}

TEST_F (ArrangementTest, StoppingReleasesTheNotesOfEveryChannel)
{
    Module root ("Root");
    auto* previousRoot = std::exchange (Project::getInstance()->root, &root);

    // 1 and 16 are the ends of the MIDI channel range. Gates from earlier rounds stay in the
    // patch, so the later stops run with several gates present.
    for (int channel : { 1, 2, 16 })
    {
        SCOPED_TRACE (channel);
        auto* gate = new MidiGate();
        root.modules->push_back (gate);
        gate->setChannel (channel);
        gate->liveNoteOn (64, 100);

        // Playback is started first so that the second call is a real change from playing to
        // stopped.
        navigator.setPlaying (true);
        navigator.setPlaying (false);
        EXPECT_FALSE (gate->isOpen());
        EXPECT_TRUE (gate->getHeldNotes().empty());
    }

    Project::getInstance()->root = previousRoot;
}

// The transport's Stop ends playback before the take: the notes an armed
// MIDI track's gate holds from the keyboard end with playback, take or not.
TEST_F (ArrangementTest, StopDuringATakeReleasesTheNotesAMidiTrackHolds)
{
    Module root ("Root");
    auto* gate = new MidiGate();
    root.modules->push_back (gate);
    auto* previousRoot = std::exchange (Project::getInstance()->root, &root);
    navigator.addTrack (Track::MIDI, 44100.0)->recording = true;

    navigator.setPlaying (true);
    navigator.setRecording (true);
    // The key goes down after playback and recording have begun, so the closed gate below can be
    // put down to the stop and not to the start.
    gate->liveNoteOn (60, 100);
    ASSERT_TRUE (gate->isOpen());

    TransportActions::stop (navigator, nullptr, nullptr);
    EXPECT_FALSE (navigator.isPlaying());
    EXPECT_FALSE (navigator.isRecording());
    EXPECT_FALSE (gate->isOpen());
    EXPECT_TRUE (gate->getHeldNotes().empty());

    Project::getInstance()->root = previousRoot;
}

TEST_F (ArrangementTest, TheRubberBandSelectsWhatItTouchesAndShiftAddsToTheSelection)
{
    auto* track = navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.setZoom (40.0f);
    juce::AudioBuffer<float> second (2, 44100);
    second.clear();
    auto* a = track->addRegion (&second, 44100.0, 0, 44100);             // x 140 .. 180 in the navigator
    auto* b = track->addRegion (&second, 44100.0, 10 * 44100, 44100);    // x 540 .. 580
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    // The press at y 200 is below the lane, which covers y 25 to 110, so it lands off the regions
    // and can arm the band. The drag goes up into the lane and spans x 120 to 200, touching a at
    // 140 to 180 but not b.
    band ({ 120, 200 }, { 200, 30 }, plainLeft);
    EXPECT_TRUE (navigator.dragger.isSelected (a));
    EXPECT_FALSE (navigator.dragger.isSelected (b));

    // Without shift the old selection goes as the band starts; with shift it stays.
    band ({ 500, 200 }, { 600, 30 }, plainLeft);
    EXPECT_FALSE (navigator.dragger.isSelected (a));
    EXPECT_TRUE (navigator.dragger.isSelected (b));

    // The same rectangle as the first time, now with Shift: b stays selected although the band
    // does not reach it.
    band ({ 120, 200 }, { 200, 30 }, addingLeft);
    EXPECT_TRUE (navigator.dragger.isSelected (a));
    EXPECT_TRUE (navigator.dragger.isSelected (b));

    // A press alone is no band and clears nothing.
    navigator.mouseDown (event (navigator, { 900, 200 }, plainLeft, { 900, 200 }));
    navigator.mouseUp (event (navigator, { 900, 200 }, plainLeft, { 900, 200 }));
    EXPECT_TRUE (navigator.dragger.isSelected (b));
}

// Space with the arrangement focused toggles playback once: the window's
// own space handler (the main window's) does not see the press again.
TEST_F (ArrangementTest, SpaceWithFocusTogglesPlaybackOnce)
{
    struct WindowSpace : public juce::KeyListener
    {
        explicit WindowSpace (TrackNavigator& n) : navigator (n) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            if (key.getKeyCode() != juce::KeyPress::spaceKey)
                return false;

            // A second toggle for the same press would cancel the first, so a key handled twice
            // shows up as playback that did not change.
            navigator.setPlaying (! navigator.isPlaying());
            return true;
        }
        TrackNavigator& navigator;
    } windowSpace (navigator);

    juce::Component window;
    window.setBounds (0, 0, 800, 400);
    window.addAndMakeVisible (navigator);
    window.addKeyListener (&windowSpace);
    // The navigator listens on the window as well as being its focused child, which gives one
    // press more than one route to it.
    window.addKeyListener (&navigator);
    window.addToDesktop (0);
    window.setVisible (true);
    navigator.grabKeyboardFocus();
    // Focus arrives through window system messages, so they need time to be delivered before it is
    // tested.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    // Focus depends on the display and not on the code under test, so its absence skips the test
    // instead of failing it.
    if (! navigator.hasKeyboardFocus (true))
        GTEST_SKIP() << "the display gave the test window no keyboard focus";

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (navigator.isPlaying());
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (navigator.isPlaying());

    // The window dies at the end of this test while the navigator lives on in the fixture, so the
    // links between them are undone first.
    window.removeKeyListener (&navigator);
    window.removeKeyListener (&windowSpace);
    window.removeChildComponent (&navigator);
}

//==============================================================================
TEST (ArrangementDrop, AcceptsByExtensionCaseByWhereTheDragComesFrom)
{
    // Files from outside match in either letter case and include m4a. Descriptions from inside the
    // application match in lower case here and leave m4a out, so the two checks cannot stand in
    // for each other.
    EXPECT_TRUE (ArrangementDrop::acceptsFile (juce::File ("/tmp/LOOP.WAV")));
    EXPECT_TRUE (ArrangementDrop::acceptsFile (juce::File ("/tmp/voice.m4a")));
    EXPECT_FALSE (ArrangementDrop::acceptsFile (juce::File ("/tmp/notes.txt")));
    EXPECT_TRUE (ArrangementDrop::acceptsDescription ("/tmp/loop.aif"));
    EXPECT_FALSE (ArrangementDrop::acceptsDescription ("/tmp/LOOP.WAV"));
    EXPECT_FALSE (ArrangementDrop::acceptsDescription ("/tmp/voice.m4a"));
    EXPECT_TRUE (ArrangementDrop::lacksReader (juce::File ("/tmp/song.WMA")));
    EXPECT_FALSE (ArrangementDrop::lacksReader (juce::File ("/tmp/song.flac")));

    EXPECT_EQ (ArrangementDrop::snap (11024, 22050), 0);
    EXPECT_EQ (ArrangementDrop::snap (11025, 22050), 22050);   // halves go up
    // A step of 0 means no grid: the position comes back unchanged, with no division by the step.
    EXPECT_EQ (ArrangementDrop::snap (11025, 0), 11025);
    // 88200 is four beats of 22050 samples. A setting of 4 gives a sixteenth of that, 5512.5, cut
    // to 5512. A tempo of 0 has no beat length and yields 0, which snap takes as no grid.
    EXPECT_EQ (ArrangementDrop::gridStep (44100.0, 120.0, 0), 88200);
    EXPECT_EQ (ArrangementDrop::gridStep (44100.0, 120.0, 4), 5512);
    EXPECT_EQ (ArrangementDrop::gridStep (44100.0, 0.0, 2), 0);
}

TEST (ArrangementDrop, ThePreviewSitsOnTheLaneUnderThePointerSnappedToItsGrid)
{
    // A lane is its height and its snap step in samples. Stacked from y 25, these two cover 25 to
    // 110 and 110 to 150, and the second has no grid.
    const std::vector<ArrangementDrop::Lane> lanes { { 85, 22050 }, { 40, 0 } };
    struct Case
    {
        const char* name;
        std::vector<ArrangementDrop::Lane> lanes;
        int x, y;
        double zoom;
        int lane;
        juce::int64 sample;
        juce::Rectangle<int> box;
    };

    // At x 150 the pointer is 10 pixels or 0.25 s in, sample 11025, which is exactly half a beat
    // and goes up to 22050, drawn at x 160. A clip of 2 s is 80 pixels wide. Lane -1 means that no
    // lane was hit, and the box then sits under the last one. Without zoom there is no time scale,
    // so the sample is 0 and the box keeps a width of 2.
    const Case cases[] = {
        { "snapped up on the first lane", lanes, 150, 30, 40.0, 0, 22050, { 160, 25, 80, 85 } },
        { "the second lane does not snap", lanes, 150, 120, 40.0, 1, 11025, { 150, 110, 80, 40 } },
        { "below the lanes: a beat grid", lanes, 150, 400, 40.0, -1, 22050, { 160, 150, 80, 40 } },
        { "no lanes", {}, 150, 400, 40.0, -1, 22050, { 160, 25, 80, 80 } },
        { "in the header column", lanes, 20, 30, 40.0, 0, 0, { 140, 25, 80, 85 } },
        { "no zoom", lanes, 900, 30, 0.0, 0, 0, { 140, 25, 2, 85 } },
    };

    for (const auto& c : cases)
    {
        const auto placement = ArrangementDrop::preview (c.lanes, c.x, c.y, 44100.0, c.zoom, 120.0, 2.0);
        EXPECT_EQ (placement.lane, c.lane) << c.name;
        EXPECT_EQ (placement.sample, c.sample) << c.name;
        EXPECT_EQ (placement.box, c.box) << c.name;
    }
}

TEST_F (ArrangementTest, ThreeFilesDroppedOnAnEmptyArrangementMakeOneLaneBackToBack)
{
    // The text file is not even created: its extension rules it out. It sits between two good
    // files to show that it neither blocks the drop nor leaves a gap in the row.
    const juce::StringArray files { writeWav ("a/one.wav").getFullPathName(), home().getChildFile ("notes.txt").getFullPathName(),
                                    writeWav ("a/two.wav", 0.5).getFullPathName(), writeWav ("a/three.wav").getFullPathName() };
    ASSERT_TRUE (navigator.isInterestedInFileDrag (files));

    navigator.filesDropped (files, 140, 300);

    ASSERT_EQ (navigator.getNumTracks(), 1);
    const auto regions = regionsOf (*navigator.getTrack (0));
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (regions[0]->getStartPosition(), 0);
    EXPECT_EQ (regions[1]->getStartPosition(), 44100);
    // The third region starts where the second ends: 44100 plus the 22050 frames of the
    // half-second file.
    EXPECT_EQ (regions[2]->getStartPosition(), 44100 + 22050);
    EXPECT_EQ (regions[1]->name, "two");
    EXPECT_TRUE (navigator.getTrack (0)->selected);
    EXPECT_FALSE (navigator.dropPreviewVisible);
}

// One id names one file: the same name from another folder gets an id of its own.
TEST_F (ArrangementTest, TheSameFileNameFromTwoFoldersKeepsBothFiles)
{
    const auto first = writeWav ("one/kick.wav"), second = writeWav ("two/kick.wav");
    auto& table = Project::getInstance()->audioFiles;
    table["kick (2)"] = home().getChildFile ("elsewhere/kick.wav").getFullPathName();   // taken by a third file

    // The first drop finds no lane and makes one; the next two aim at y 40, inside that lane, so
    // the three regions share a track and are listed in drop order.
    navigator.filesDropped ({ first.getFullPathName() }, 140, 300);
    navigator.filesDropped ({ second.getFullPathName() }, 600, 40);
    navigator.filesDropped ({ first.getFullPathName() }, 900, 40);

    ASSERT_EQ (navigator.getNumTracks(), 1);
    const auto regions = regionsOf (*navigator.getTrack (0));
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (dynamic_cast<AudioRegion*> (regions[0])->clipReference, "kick");
    // kick belongs to the first file and kick (2) is taken, so the search goes on to 3. The third
    // drop finds its path already registered and reuses kick, which is why the table ends with
    // three entries.
    EXPECT_EQ (dynamic_cast<AudioRegion*> (regions[1])->clipReference, "kick (3)");
    EXPECT_EQ (dynamic_cast<AudioRegion*> (regions[2])->clipReference, "kick");
    EXPECT_EQ (table["kick"], first.getFullPathName());
    EXPECT_EQ (table["kick (3)"], second.getFullPathName());
    EXPECT_EQ (table.size(), 3u);
}

TEST_F (ArrangementTest, FormatsWithoutAReaderAreLoggedAndMakeNoRegion)
{
    // The capture has to be in place before the drop, since it records just what is logged during
    // its life.
    LogCapture log;
    const auto voice = home().getChildFile ("voice.m4a");
    voice.replaceWithText ("not audio");

    navigator.filesDropped ({ voice.getFullPathName() }, 140, 300);

    EXPECT_EQ (navigator.getNumTracks(), 0);   // no empty lane for nothing
    EXPECT_TRUE (Project::getInstance()->audioFiles.empty());
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("voice.m4a")) << log.lines.joinIntoString ("\n");
}

TEST_F (ArrangementTest, DropsFromInsideTheApplicationLandOnTheLaneUnderThePointer)
{
    auto* first = navigator.addTrack (Track::AUDIO, 44100.0);
    auto* second = navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.setZoom (40.0f);
    const auto file = writeWav ("loop.wav");

    // A drag inside the application carries the file's path as its description, with the pointer
    // position relative to the navigator.
    juce::DragAndDropTarget::SourceDetails inside (file.getFullPathName(), nullptr, { 150, 30 });
    ASSERT_TRUE (navigator.isInterestedInDragSource (inside));
    navigator.itemDragMove (inside);
    EXPECT_TRUE (navigator.dropPreviewVisible);
    // x 150 is sample 11025, which snaps up to 22050 and so to x 160; one second of audio is 40
    // pixels wide.
    EXPECT_EQ (navigator.dropPreviewBounds, juce::Rectangle<int> (160, 25, 40, 85));

    navigator.itemDropped (inside);
    EXPECT_FALSE (navigator.dropPreviewVisible);
    ASSERT_EQ (first->getRegions().size(), 1u);
    EXPECT_EQ (first->getRegions()[0]->getStartPosition(), 22050);   // on the lane's beat grid
    EXPECT_TRUE (first->selected);
    EXPECT_FALSE (second->selected);
}

// The drop preview and the rubber band as drawn over the lanes.
TEST_F (ArrangementTest, PreviewAndBandPicture)
{
    navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.addTrack (Track::AUDIO, 44100.0);
    navigator.setZoom (40.0f);
    navigator.setSize (800, 300);
    const auto file = writeWav ("loop.wav", 4.0);

    // x 300 is 4 s, exactly eight beats, so snapping leaves it there. y 130 falls in the second
    // lane, which begins at 110, and the file's 4 s make the box 160 wide.
    navigator.updateDragPreview (file.getFullPathName(), 300, 130);
    navigator.mouseDown (event (navigator, { 500, 60 }, plainLeft, { 500, 60 }));
    // The button is still down when the picture is taken, because the release ends the band.
    navigator.mouseDrag (event (navigator, { 700, 180 }, plainLeft, { 500, 60 }));

    const auto image = saveSnapshot (navigator, "arrangement-drop-and-band");

    // The preview: its insertion line opaque aqua, its body tinted.
    const auto box = navigator.dropPreviewBounds;
    EXPECT_EQ (box, juce::Rectangle<int> (300, 110, 160, 85));
    const auto line = image.getPixelAt (box.getX(), box.getCentreY());
    EXPECT_GT (line.getGreen(), 200);
    EXPECT_GT (line.getBlue(), 200);
    const auto inside = image.getPixelAt (box.getX() + 40, box.getCentreY());
    // y 250 is below both lanes, which end at 195, so this pixel gives the plain background to
    // compare the tint with.
    const auto outside = image.getPixelAt (box.getX() + 40, 250);
    EXPECT_GT (inside.getBlue(), outside.getBlue());

    // The band: an aqua outline.
    const auto edge = image.getPixelAt (600, 60);
    EXPECT_GT (edge.getGreen(), 200);
    EXPECT_GT (edge.getBlue(), 200);
    EXPECT_LT (edge.getRed(), 60);
    navigator.mouseUp (event (navigator, { 700, 180 }, plainLeft, { 500, 60 }));
}
