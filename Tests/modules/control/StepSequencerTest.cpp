/*
 * Drives a step sequencer with start, stop, clock and gate events on its input pin and compares
 * the gates recorded at its output. Six clock ticks make a step, and the step's cell in the shared
 * grid gives the note. The fixture installs a small known grid for each test and restores the old
 * one afterwards. Later tests call the sequencer from several threads at once, or from a real
 * internal clock, to check that no tick is lost, no note hangs and no lock order blocks.
 */
#include "ControlTestRig.h"

#include "graph/EventListener.h"
#include "modules/control/MidiClock.h"
#include "modules/control/StepSequencerModule.h"
#include "project/AudioManager.h"
#include "ui/patch/SequenceEditor.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace controltest;

namespace
{
    /** The program-wide grid, set to one active cell per step (notes
        60, 61, ...) in one row, and put back afterwards. */
    struct SequencerFixture : ::testing::Test
    {
        void SetUp() override
        {
            // The program's first sequence editor resets the shared grid, so
            // the sequencer (and its editor) comes before the grid is set.
            sequencer = configured<StepSequencerModule> (44100.0f, 512);

            // The grid and its size are static members of the editor, so changes made here would
            // reach other tests unless they were saved.
            savedGrid = SequenceEditor::grid;
            savedWidth = SequenceEditor::gridWidth;
            savedHeight = SequenceEditor::gridHeight;

            SequenceEditor::grid = {};
            SequenceEditor::setGridWidth (4);
            SequenceEditor::setGridHeight (1);

            // Step and note match one to one, 60 for step 0 up to 63 for step 3, so a recorded
            // note tells which step played.
            for (int step = 0; step < 4; ++step)
                *SequenceEditor::getCell (step, 0) = { 60 + step, 100, true };

            sequencer->getSequenceEditor()->setGateTime (0.5f);  // three ticks
            // Recording starts before any event is sent, so played() covers the whole test.
            recorder = &rig.recordFrom (sequencer->pins[1]);
        }

        void TearDown() override
        {
            // The sequencer goes first, so it no longer exists while the grid it plays from is
            // swapped.
            sequencer.reset();
            SequenceEditor::grid = savedGrid;
            SequenceEditor::setGridWidth (savedWidth);
            SequenceEditor::setGridHeight (savedHeight);
            // The selection is set to the first cell rather than to a saved one, since some tests
            // move it.
            SequenceEditor::selectCell (0, 0);
        }

        void clocks (int count)
        {
            for (int i = 0; i < count; ++i)
                clock (input());
        }

        Pin* input() { return sequencer->pins[0]; }

        // Works on a snapshot and keeps only name and note, so velocities don't matter when
        // sequences are compared.
        std::vector<std::pair<juce::String, int>> played()
        {
            std::vector<std::pair<juce::String, int>> result;
            for (const auto& e : recorder->snapshot())
                result.emplace_back (e.name, e.note);
            return result;
        }

        std::array<std::array<SequenceEditor::Cell, SequenceEditor::maxRows>, SequenceEditor::maxColumns> savedGrid;
        int savedWidth = 0, savedHeight = 0;
        Rig rig;
        std::unique_ptr<StepSequencerModule> sequencer;
        PinRecorder* recorder = nullptr;
    };

    using Played = std::vector<std::pair<juce::String, int>>;
}

TEST_F (SequencerFixture, ClocksChangeNothingWhileStopped)
{
    clocks (24);
    EXPECT_TRUE (played().empty());
    // The current step is -1 until a first step has been played.
    EXPECT_EQ (sequencer->getSequenceEditor()->getCurrentStep(), -1);
    EXPECT_FALSE (sequencer->isSynced());
}

TEST_F (SequencerFixture, StartThenClocksPlayOneStepEverySixTicksWithItsGateTime)
{
    send (input(), Event::START);
    // The first tick plays at once. Gates go on at ticks 1, 7 and 13 and off three ticks later, at
    // 4 and 10, so the third note is still sounding after 13.
    clocks (13);

    EXPECT_TRUE (sequencer->isSynced());
    EXPECT_EQ (played(), (Played { { "gate on", 60 }, { "gate off", 60 },
                                   { "gate on", 61 }, { "gate off", 61 },
                                   { "gate on", 62 } }));
    EXPECT_EQ (sequencer->getSequenceEditor()->getCurrentStep(), 2);

    clocks (11);  // wraps round after the fourth step
    // This is tick 25, the first after 4 x 6 = 24, so step 0 plays again.
    clocks (1);
    EXPECT_EQ (played().back(), (std::pair<juce::String, int> { "gate on", 60 }));
}

TEST_F (SequencerFixture, StopReleasesSoundingNotesAndTheNextStartRealigns)
{
    send (input(), Event::START);
    // Step 1 starts at tick 7 and would end at tick 10, so after 8 ticks only the stop can release
    // it.
    clocks (8);  // step 1 (note 61) sounding
    send (input(), Event::STOP);

    EXPECT_EQ (played().back(), (std::pair<juce::String, int> { "gate off", 61 }));
    EXPECT_FALSE (sequencer->isSynced());
    EXPECT_FALSE (sequencer->getSequenceEditor()->isRunning());

    const auto before = played().size();
    send (input(), Event::START);
    clocks (1);  // realigned: the first step again
    // One event more shows that the stop left nothing else to release.
    ASSERT_EQ (played().size(), before + 1);
    EXPECT_EQ (played().back(), (std::pair<juce::String, int> { "gate on", 60 }));
}

TEST_F (SequencerFixture, AStartWhileSyncedRestartsWithoutASecondRealignment)
{
    send (input(), Event::START);
    clocks (3);
    send (input(), Event::START);
    // Without the second start this would be tick 4, which ends note 60. The restart makes it the
    // first tick of step 0.
    clocks (1);
    EXPECT_EQ (played().back(), (std::pair<juce::String, int> { "gate on", 60 }));
    EXPECT_EQ (sequencer->getSequenceEditor()->getCurrentStep(), 0);
}

TEST_F (SequencerFixture, OnlyGateOnEventsEnterNotesIntoTheSelectedCell)
{
    SequenceEditor::selectCell (2, 0);

    // An entered note always gets velocity 127, whatever the gate's value: 30 becomes 127 here.
    // The note 188 becomes 188 - 128 = 60.
    const struct { int type; int value; int note; bool entered; } cases[] = {
        { Event::GATE, 0, 50, false },
        { Event::NOTE, 100, 51, false },
        { Event::CONTROLLER, 100, 52, false },
        { Event::PITCH_BEND, 100, 53, false },
        { Event::GATE, 30, 60 + 128, true },  // the note is taken modulo 128
    };

    for (const auto& c : cases)
    {
        *SequenceEditor::getCell (2, 0) = { 36, 64, false };
        send (input(), c.type, c.value, c.note);
        const auto cell = *SequenceEditor::getCell (2, 0);
        EXPECT_EQ (cell.active, c.entered) << c.type;
        EXPECT_EQ (cell.note, c.entered ? 60 : 36);
        EXPECT_EQ (cell.velocity, c.entered ? 127 : 64);
    }

    EXPECT_TRUE (played().empty());
}

TEST_F (SequencerFixture, NoteEntryLogsOnTheMessageThreadOnly)
{
    // Stores with each line whether it was written on the message thread. The mutex is there
    // because a logger can be called from any thread.
    struct Lines : juce::Logger
    {
        void logMessage (const juce::String& line) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            lines.push_back ({ line, juce::MessageManager::existsAndIsCurrentThread() });
        }

        std::mutex mutex;
        std::vector<std::pair<juce::String, bool>> lines;
    } logged;

    auto* const previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&logged);
    SequenceEditor::selectCell (1, 0);

    // A gate from the audio or the clock thread enters its note without writing the log.
    std::thread ([this] { gateOn (input(), 100, 48); }).join();
    EXPECT_EQ (SequenceEditor::getCell (1, 0)->note.load(), 48);
    gateOn (input(), 100, 50);
    EXPECT_EQ (SequenceEditor::getCell (1, 0)->note.load(), 50);

    // Comes before the assertions, because a failed ASSERT returns at once and would leave the
    // global logger pointing at a destroyed local.
    juce::Logger::setCurrentLogger (previous);
    ASSERT_EQ (logged.lines.size(), 1u);
    EXPECT_TRUE (logged.lines[0].first.startsWith ("received message "));
    EXPECT_TRUE (logged.lines[0].second);
}

TEST_F (SequencerFixture, ClocksFromTwoThreadsAreEachCountedOnce)
{
    // With a single column each step plays the same cell, so the steps can be counted by their
    // gate-ons alone.
    SequenceEditor::setGridWidth (1);
    send (input(), Event::START);

    // Within the hand-over's capacity, so no tick may be dropped.
    constexpr int perThread = 120;
    std::thread other ([this] { clocks (perThread); });
    clocks (perThread);
    other.join();

    int gateOns = 0;
    for (const auto& [name, note] : played())
        gateOns += name == "gate on" ? 1 : 0;

    // Two threads with 120 ticks each give 240, and at six ticks a step that makes 40 gate-ons. A
    // lost or doubled tick could shift the count.
    EXPECT_EQ (gateOns, 2 * perThread / SequenceEditor::ticksPerStep);
}

TEST_F (SequencerFixture, StartsAndStopsFromTheAudioThreadAndTheEditorsButtonsNeverDeadlock)
{
    auto* editor = sequencer->getSequenceEditor();
    auto& engineLock = AudioManager::getInstance()->getEngineLock();
    constexpr int rounds = 400;

    // The audio thread delivers its events while it holds the engine lock;
    // the editor's play button stops the sequence with notes sounding, which
    // sends their gate-offs under the same lock.
    auto audio = std::async (std::launch::async, [&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            const juce::ScopedLock graph (engineLock);
            send (input(), Event::START);
            // The seventh tick starts the second step, so each stop finds a note sounding and has
            // to send its gate-off.
            clocks (7);
            send (input(), Event::STOP);
        }
    });

    auto button = std::async (std::launch::async, [&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            editor->setRunning (true);
            for (int tick = 0; tick < 7; ++tick)
                editor->triggerNextStep();
            editor->setRunning (false);
        }
    });

    const auto deadline = std::chrono::seconds (30 * wirebank::test::timeScale);
    if (audio.wait_for (deadline) != std::future_status::ready || button.wait_for (deadline) != std::future_status::ready)
    {
        // The threads cannot be ended; leave at once rather than hang the run.
        ADD_FAILURE() << "starts and stops deadlocked";
        std::fflush (nullptr);
        // Returning isn't possible here: the futures from std::async wait for their threads when
        // destroyed. _Exit skips that and all other clean-up, which is why the output is flushed
        // by hand first.
        std::_Exit (1);
    }

    EXPECT_FALSE (editor->isRunning());
    // The two threads' rounds mix in no fixed order, so only the balance of gate-ons and gate-offs
    // can be checked.
    int sounding = 0;
    for (const auto& [name, note] : played())
        sounding += name == "gate on" ? 1 : (name == "gate off" ? -1 : 0);
    EXPECT_EQ (sounding, 0);  // every note that started was ended
}

TEST_F (SequencerFixture, AnInternalClockAt120BeatsPerMinutePlaysAStepEvery125Milliseconds)
{
    struct StepTimes : EventListener
    {
        void eventReceived (Event* event) override
        {
            if (event->type == Event::GATE && event->value > 0)
            {
                const std::lock_guard<std::mutex> lock (mutex);
                times.push_back (juce::Time::getMillisecondCounterHiRes());
            }

            // The listener owns the event it receives, so it is deleted whether or not it was
            // counted.
            delete event;
        }

        std::mutex mutex;
        std::vector<double> times;
        Pin pin { Terminal::EVENT };
    } steps;

    steps.pin.addEventListener (&steps);
    sequencer->pins[1]->connections.push_back (&steps.pin);

    MidiClock clock;
    clock.configurePins();
    clock.pins[1]->connections.push_back (input());
    clock.setTempo (120.0f);

    // The start has to precede the clock, since ticks change nothing while the sequencer is
    // stopped.
    send (input(), Event::START);
    clock.setInternal (true);
    juce::Thread::sleep (700);
    clock.setInternal (false);  // waits for a callback under way

    const std::lock_guard<std::mutex> lock (steps.mutex);
    // At 120 beats a minute a beat lasts 500 ms and a step a quarter of it, 125 ms. In 700 ms
    // steps are due at 0, 125 and so on up to 625, six in all, and one may be missing.
    ASSERT_GE (steps.times.size(), 5u);

    // The clock catches up on late ticks, so a late step is followed by an
    // early one; the mean spacing is the tempo's, whatever the machine's load.
    const auto span = steps.times.back() - steps.times.front();
    // The number of gaps is one less than the number of steps, hence size() - 1.
    EXPECT_NEAR (span / (double) (steps.times.size() - 1), 125.0, 15.0);

    for (size_t i = 1; i < steps.times.size(); ++i)
        EXPECT_NEAR (steps.times[i] - steps.times[i - 1], 125.0, 100.0) << i;  // never a skipped or doubled step
}
