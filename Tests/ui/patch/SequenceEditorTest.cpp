/*
 * Runs the step sequencer editor tick by tick and records the gate events that reach a connected
 * pin. The pattern, its size, the selection and the current step are static and shared by all
 * editors, so the fixture resets the grid and selection before it makes one. setRunning() starts
 * and stops play and triggerNextStep() advances one tick, six of which make a step. The other
 * tests edit the pattern by slider, key, mouse and MIDI input, then check layout and painted
 * pixels.
 */
#include "graph/Pin.h"
#include "ui/patch/SequenceEditor.h"
#include "Support/EventRecorder.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// One gate event as the tests compare it, with the tick it came on counted from the start of
// play(). Gate-off events carry velocity 0.
struct Sent
{
    int tick;
    juce::String name;
    int note;
    int velocity;

    bool operator== (const Sent& other) const
    {
        return tick == other.tick && name == other.name && note == other.note && velocity == other.velocity;
    }
};

// Lets the test framework print readable events when two lists differ.
std::ostream& operator<< (std::ostream& out, const Sent& s)
{
    return out << "{tick " << s.tick << ", " << s.name << ", note " << s.note << ", velocity " << s.velocity << "}";
}

class SequenceEditorTest : public ::testing::Test
{
protected:
    // The grid outlives each test, so size, cells and selection are set back here. Cleared cells
    // are inactive with note 36 and velocity 64, the values the key and mouse tests count from.
    // The pins are wired up first, so the recorder hears whatever the editor sends.
    SequenceEditorTest()
    {
        SequenceEditor::setGridHeight (6);
        SequenceEditor::setGridWidth (32);
        SequenceEditor::clearGrid();
        SequenceEditor::selectCell (0, 0);
        output.connections.push_back (&input);
        input.addEventListener (&recorder);
        editor = std::make_unique<SequenceEditor> (&output);
    }

    // Writes the cell directly and so bypasses the limits of keys and mouse, which lets a test
    // store a velocity such as 200.
    void setCell (int column, int row, int note, int velocity = 100)
    {
        auto* cell = SequenceEditor::getCell (column, row);
        cell->note = note;
        cell->velocity = velocity;
        cell->active = true;
    }

    /** Runs ticks from a fresh start and lists what reached the output, tick by tick. */
    std::vector<Sent> play (int ticks)
    {
        editor->setRunning (true);
        std::vector<Sent> sent;

        for (int t = 0; t < ticks; ++t)
        {
            // Clearing before each tick ties the events to tick t, and on the first pass also
            // drops anything that starting may have sent.
            recorder.events.clear();
            editor->triggerNextStep();
            for (const auto& e : recorder.events)
                sent.push_back ({ t, e.name, e.note, e.value });
        }

        // Leave the recorder empty, so that a test which stops the editor next sees just the
        // events of that stop. The editor is still running on return.
        recorder.events.clear();
        return sent;
    }

    // Builds an event as the grid panel would report it, in panel coordinates. It counts as a drag
    // when the position differs from where the button went down.
    juce::MouseEvent mouse (juce::Point<float> position, juce::Point<float> downAt, juce::ModifierKeys mods = {})
    {
        auto& panel = editor->getPanel();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &panel, &panel, juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), 1, position != downAt };
    }

    Pin output { Terminal::EVENT };
    Pin input { Terminal::EVENT };
    EventRecorder recorder;
    // Declared last so that it is destroyed first, before the output pin whose address it was
    // given.
    std::unique_ptr<SequenceEditor> editor;
};
}

TEST_F (SequenceEditorTest, GatesFollowTheStepsAndTheGateLength)
{
    struct Case
    {
        int gatePercent;
        std::vector<Sent> expected;
    };

    // 16 steps; row 0 plays note 40 on step 2 and note 41 on step 3.
    const Case cases[] = {
        { 50, { { 12, "gate on", 40, 100 }, { 15, "gate off", 40, 0 }, { 18, "gate on", 41, 100 }, { 21, "gate off", 41, 0 } } },
        { 75, { { 12, "gate on", 40, 100 }, { 16, "gate off", 40, 0 }, { 18, "gate on", 41, 100 }, { 22, "gate off", 41, 0 } } },
        { 5, { { 12, "gate on", 40, 100 }, { 13, "gate off", 40, 0 }, { 18, "gate on", 41, 100 }, { 19, "gate off", 41, 0 } } },
        // A full gate ends the note on the next step's tick, before that step's note starts.
        { 100, { { 12, "gate on", 40, 100 }, { 18, "gate off", 40, 0 }, { 18, "gate on", 41, 100 }, { 24, "gate off", 41, 0 } } },
    };

    editor->widthControl.setValue (16, juce::sendNotificationSync);
    ASSERT_EQ (SequenceEditor::gridWidth.load(), 16);
    setCell (2, 0, 40);
    setCell (3, 0, 41);

    for (const auto& c : cases)
    {
        editor->gateControl.setValue (c.gatePercent, juce::sendNotificationSync);
        // 30 ticks reach past tick 24, where the full gate of step 3 ends.
        EXPECT_EQ (play (30), c.expected) << c.gatePercent << " %";
        // Stop here so that the next case starts again from step 0.
        editor->setRunning (false);
    }

    // The pattern wraps after 16 steps: step 2 again at tick 6 x 18.
    editor->gateControl.setValue (50, juce::sendNotificationSync);
    // One cycle is 16 x 6 = 96 ticks, and step 2 comes 12 ticks later, at 108. Ticks count from 0,
    // so 109 are needed for that one to be the last played.
    const auto cycle = play (6 * 18 + 1);
    ASSERT_FALSE (cycle.empty());
    EXPECT_EQ (cycle.back(), (Sent { 108, "gate on", 40, 100 }));
    EXPECT_EQ (SequenceEditor::getCurrentStep(), 2);
}

TEST_F (SequenceEditorTest, GateTicksRoundHalfToEvenAndNeverDropBelowOne)
{
    struct Case { float fraction; int ticks; };
    // 0.75 gives 4.5 and goes down to 4, while 0.25 gives 1.5 and goes up to 2: both halves go to
    // the even number. 0.05 gives 0.3, which would round to 0, a note without length, and is
    // raised to 1.
    for (const auto& c : { Case { 1.0f, 6 }, Case { 0.75f, 4 }, Case { 0.5f, 3 }, Case { 0.25f, 2 }, Case { 0.05f, 1 } })
        EXPECT_EQ (SequenceEditor::gateTicksFor (c.fraction), c.ticks) << c.fraction;
}

TEST_F (SequenceEditorTest, EveryStopEndsTheSoundingNotesAtOnce)
{
    setCell (0, 1, 50);
    setCell (0, 4, 55);

    struct Case { const char* how; std::function<void()> stop; };
    // Each way has to work on a running editor. The button clicks arrive as messages and need the
    // loop to run; the event and the key act at once.
    const Case cases[] = {
        { "stop event", [this] { editor->setRunning (false); } },
        { "Play button", [this] { editor->playButton.triggerClick(); wirebank::test::runMessageLoopFor (30); } },
        { "Record button", [this] { editor->recordButton.triggerClick(); wirebank::test::runMessageLoopFor (30); } },
        { "space key", [this] { editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); } },
    };

    for (const auto& c : cases)
    {
        // Both notes start on tick 0. The default gate has to last longer than one tick, or their
        // gate-offs would already be in this list.
        ASSERT_EQ (play (2).size(), 2u) << c.how;
        c.stop();
        EXPECT_FALSE (editor->isRunning()) << c.how;
        // play() emptied the recorder, so these two are the gate-offs caused by the stop, with the
        // upper row first.
        ASSERT_EQ (recorder.events.size(), 2u) << c.how;
        EXPECT_EQ (recorder.events[0].name, "gate off");
        EXPECT_EQ (recorder.events[0].message.getNoteNumber(), 50);
        EXPECT_TRUE (recorder.events[1].message.isNoteOff());
        recorder.events.clear();
    }

    // A tick while stopped sends nothing.
    editor->triggerNextStep();
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (SequenceEditorTest, EventsCarryTheirMidiMessageOnChannelOne)
{
    setCell (0, 0, 60, 200);
    editor->setRunning (true);
    editor->triggerNextStep();
    ASSERT_EQ (recorder.events.size(), 1u);
    const auto& on = recorder.events[0];
    EXPECT_EQ (on.type, Event::GATE);
    EXPECT_TRUE (on.message.isNoteOn());
    EXPECT_EQ (on.message.getChannel(), 1);
    EXPECT_EQ (on.message.getNoteNumber(), 60);
    // The cell holds 200, but a MIDI velocity ends at 127, so the message carries 127.
    EXPECT_EQ (on.message.getVelocity(), 127) << "the velocity byte is clamped";
}

TEST_F (SequenceEditorTest, ASecondEditorKeepsTheSharedPatternAndBothAdvanceOneStep)
{
    setCell (5, 2, 70);
    Pin otherOutput { Terminal::EVENT };
    SequenceEditor second (&otherOutput);
    EXPECT_TRUE (SequenceEditor::getCell (5, 2)->active.load()) << "a new editor does not wipe the pattern";

    editor->setRunning (true);
    second.setRunning (true);
    // Each editor counts its own ticks, so the first tick of each begins a step. The first moves
    // the shared step to 0 and the second to 1; two ticks of a single editor would leave it at 0.
    editor->triggerNextStep();
    second.triggerNextStep();
    EXPECT_EQ (SequenceEditor::getCurrentStep(), 1) << "both move the one current step";
}

TEST_F (SequenceEditorTest, TheGridSitsUnderTheControls)
{
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 768);
    // The component two levels above the panel is the visible area, 800 wide and starting at y 50.
    // The panel inside is larger: 32 columns x 32 pixels = 1024 wide, and 6 rows x 32 = 192 high.
    EXPECT_EQ (editor->getPanel().getParentComponent()->getParentComponent()->getBounds(), juce::Rectangle<int> (0, 50, 800, 224));
    EXPECT_EQ (editor->getPanel().getBounds().getWidth(), 1024);
    EXPECT_EQ (editor->getPanel().getBounds().getHeight(), 192);
    EXPECT_EQ (editor->playButton.getBounds(), juce::Rectangle<int> (10, 10, 150, 24));
}

TEST_F (SequenceEditorTest, StepsSliderIgnoresValuesAbove32AndPullsTheSelectionIn)
{
    SequenceEditor::selectCell (20, 3);
    editor->widthControl.setValue (40, juce::sendNotificationSync);
    EXPECT_EQ (SequenceEditor::gridWidth.load(), 32);
    // Narrowing to 8 steps leaves columns 0 to 7, so the selected column 20 is pulled to 7. The
    // row is not affected.
    editor->widthControl.setValue (8, juce::sendNotificationSync);
    EXPECT_EQ (SequenceEditor::gridWidth.load(), 8);
    EXPECT_EQ (SequenceEditor::getSelectedColumn(), 7);
    EXPECT_EQ (SequenceEditor::getSelectedRow(), 3);
}

TEST_F (SequenceEditorTest, KeysMoveTheSelectionAndEditTheCellWithinTheirLimits)
{
    using KP = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    struct Case { KP key; int column, row, note, velocity; bool active; };
    // The rows build on each other, each starting from the state the one before left, so they
    // cannot be reordered. Plain arrows move the selection, shift changes the velocity and alt the
    // note.
    const Case cases[] = {
        { KP (KP::upKey), 0, 0, 36, 64, false },            // row stops at 0
        { KP (KP::downKey), 0, 1, 36, 64, false },
        { KP (KP::rightKey), 1, 1, 36, 64, false },
        { KP (KP::leftKey), 0, 1, 36, 64, false },
        { KP (KP::leftKey), 0, 1, 36, 64, false },          // column stops at 0
        { KP (KP::upKey, shift, 0), 0, 1, 36, 65, false },
        { KP (KP::downKey, shift, 0), 0, 1, 36, 64, false },
        { KP (KP::upKey, alt, 0), 0, 1, 37, 64, false },
        { KP (KP::downKey, alt, 0), 0, 1, 36, 64, false },
        { KP (KP::returnKey), 0, 1, 36, 64, true },
    };

    for (const auto& c : cases)
    {
        // A key the editor knows counts as handled even when it changes nothing, as with the first
        // row, which is stopped at the top edge.
        EXPECT_TRUE (editor->keyPressed (c.key)) << c.key.getTextDescription();
        const auto* cell = SequenceEditor::getCell (SequenceEditor::getSelectedColumn(), SequenceEditor::getSelectedRow());
        EXPECT_EQ (SequenceEditor::getSelectedColumn(), c.column) << c.key.getTextDescription();
        EXPECT_EQ (SequenceEditor::getSelectedRow(), c.row) << c.key.getTextDescription();
        EXPECT_EQ (cell->note.load(), c.note) << c.key.getTextDescription();
        EXPECT_EQ (cell->velocity.load(), c.velocity) << c.key.getTextDescription();
        EXPECT_EQ (cell->active.load(), c.active) << c.key.getTextDescription();
    }

    SequenceEditor::getCell (0, 1)->note = 127;
    editor->keyPressed (KP (KP::upKey, alt, 0));
    EXPECT_EQ (SequenceEditor::getCell (0, 1)->note.load(), 127) << "notes stop at 127";

    // Keys it does not act on go on to the window and the command manager.
    EXPECT_FALSE (editor->keyPressed (KP ('s', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (editor->keyPressed (KP ('a', {}, 'a')));
}

TEST_F (SequenceEditorTest, MouseTogglesSelectsAndDragsNotesAndVelocities)
{
    // Cells are 32 pixels square: x 70 falls in column 2 and y 40 in row 1.
    editor->mouseDown (mouse ({ 70.0f, 40.0f }, { 70.0f, 40.0f }));
    EXPECT_TRUE (SequenceEditor::getCell (2, 1)->active.load());
    EXPECT_EQ (SequenceEditor::getSelectedColumn(), 2);
    EXPECT_EQ (SequenceEditor::getSelectedRow(), 1);

    editor->mouseDrag (mouse ({ 70.0f, 0.0f }, { 70.0f, 40.0f }));
    // Every full 20 pixels from the press point count as one, so 40 pixels up make 36 into 38. The
    // distance is added anew at each drag event, hence 40 after the same event again. With shift,
    // 65 / 20 is cut to 3, and 64 becomes 61.
    EXPECT_EQ (SequenceEditor::getCell (2, 1)->note.load(), 38) << "40 pixels up: +2";
    editor->mouseDrag (mouse ({ 70.0f, 0.0f }, { 70.0f, 40.0f }));
    EXPECT_EQ (SequenceEditor::getCell (2, 1)->note.load(), 40) << "a held drag keeps changing";
    editor->mouseDrag (mouse ({ 70.0f, 105.0f }, { 70.0f, 40.0f }, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (SequenceEditor::getCell (2, 1)->velocity.load(), 61) << "65 pixels down with shift: -3";

    // Outside the rows in use nothing changes.
    SequenceEditor::setGridHeight (2);
    // With two rows in use, y 100 falls in row 3, so the press must neither toggle the cell nor
    // move the selection.
    editor->mouseDown (mouse ({ 10.0f, 100.0f }, { 10.0f, 100.0f }));
    EXPECT_FALSE (SequenceEditor::getCell (0, 3)->active.load());
    EXPECT_EQ (SequenceEditor::getSelectedRow(), 1);
}

TEST_F (SequenceEditorTest, NotesEnterTheSelectedCellAndNamesReadAsOctaves)
{
    SequenceEditor::selectCell (4, 5);
    editor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 63, (juce::uint8) 127));
    // A note-on with velocity 0 is by MIDI convention a note-off, so note 20 must not replace 63
    // in the cell.
    editor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 20, (juce::uint8) 0));
    const auto* cell = SequenceEditor::getCell (4, 5);
    EXPECT_TRUE (cell->active.load());
    EXPECT_EQ (cell->note.load(), 63);
    EXPECT_EQ (cell->velocity.load(), 127);

    struct Case { int note; const char* name; };
    // The octave is the note divided by 12, with no offset: 63 is 5 x 12 + 3, so D#5, and 127 is
    // 10 x 12 + 7, so G10.
    for (const auto& c : { Case { 0, "C0" }, Case { 36, "C3" }, Case { 60, "C5" }, Case { 63, "D#5" }, Case { 127, "G10" } })
        EXPECT_EQ (SequenceEditor::getNoteName (c.note), c.name);
}

TEST_F (SequenceEditorTest, ThePanelPaintsTheSelectionThePlayingStepAndActiveCells)
{
    setCell (3, 0, 40, 100);
    SequenceEditor::selectCell (5, 2);
    // Ticks 0 to 5 belong to step 0 and tick 6 begins step 1, so column 1 is current when the
    // panel is drawn.
    play (7);  // steps 0 and 1
    auto& panel = editor->getPanel();
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());

    EXPECT_EQ (image.getPixelAt (32 + 4, 4).getARGB(), juce::Colours::orange.getARGB()) << "the current step";
    // The velocity is doubled into the red byte: 100 << 17 is 200 << 16, which makes the pixel
    // 0xffc8a500. The largest MIDI velocity, 127, gives 254 and still fits the byte. Play has not
    // reached column 3, so its own colour shows.
    EXPECT_EQ (image.getPixelAt (3 * 32 + 4, 4).getARGB(), 0xff00a500u | (100u << 17)) << "an active cell";
    EXPECT_EQ (image.getPixelAt (0 * 32 + 4, 32 + 4).getARGB(), juce::Colours::darkgrey.getARGB());
    // The selection is sampled 1 pixel in from the cell's corner, where the other cells are
    // sampled 4 pixels in.
    EXPECT_EQ (image.getPixelAt (5 * 32 + 1, 2 * 32 + 1).getARGB(), juce::Colours::green.getARGB()) << "the selection";
}
