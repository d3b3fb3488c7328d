/*
 * Drives the piano roll editor, the event editor and the dock panels that hold them through their
 * own controls, then checks the controls and the region. Choosers are set with synchronous
 * notification and menu items are chosen by id, so most effects can be read on the next line; a
 * triggered click has to wait for the message loop. The region's content is compared as text
 * through played(), which keeps list order.
 */
#include "PianoRollTestSupport.h"

#include "Support/TestArtifacts.h"
#include "ui/GuiTestSupport.h"
#include "app/docking/DockManager.h"
#include "ui/midi/MidiEditorPanels.h"
#include "ui/midi/MidiRegionEventEditor.h"
#include "ui/midi/PianoRollEditor.h"

using namespace midiediting;

namespace
{
/** The texts and enabled states of a menu's items, sub-menus walked in order. */
juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    // The second argument makes the iterator descend into sub-menus, so the result is one flat
    // list.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();

        // Separators, headings and the entries that merely open a sub-menu have id 0, which leaves
        // the items that can be chosen.
        if (item.itemID != 0)
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)"));
    }

    return lines;
}
} // namespace

TEST_F (PianoRollTest, AFreshEditorShowsSelect16thCMajorAndSnap)
{
    load ({ on (60, 0), off (60, 24000) });
    PianoRollEditor editor (region.get(), 48000.0);
    editor.setSize (1400, 500);

    EXPECT_TRUE (editor.selectButton.getToggleState());
    EXPECT_FALSE (editor.pencilButton.getToggleState());
    EXPECT_EQ (editor.gridChooser.getText(), "1/16");
    EXPECT_EQ (editor.scaleChooser.getText(), "C Major");
    EXPECT_TRUE (editor.snapToggle.getToggleState());
    // The toolbar takes the top 32 pixels, so the piano roll keeps 500 - 32 = 468.
    EXPECT_EQ (editor.getPianoRoll().getBounds(), juce::Rectangle<int> (0, 32, 1400, 468));
    EXPECT_EQ (editor.selectButton.getBounds(), juce::Rectangle<int> (6, 4, 60, 24));
    // The widths and gaps of the toolbar from left to right, 898 in total. The editor is 1400 wide
    // so that nothing is cut off before this button.
    EXPECT_EQ (editor.patternsButton.getX(), 6 + 60 + 4 + 60 + 4 + 60 + 4 + 70 + 4 + 50 + 20 + 40 + 4 + 100 + 16 + 45 + 4 + 150 + 16 + 60 + 16 + 95 + 10);

    // A tool key in the piano roll switches the buttons.
    editor.getPianoRoll().keyPressed (juce::KeyPress ('3'), nullptr);
    EXPECT_TRUE (editor.eraserButton.getToggleState());
    EXPECT_FALSE (editor.selectButton.getToggleState());
    // triggerClick() posts the click instead of running it, so the tool changes only once messages
    // are delivered.
    editor.velocityButton.triggerClick();
    deliverMessages (50);
    EXPECT_EQ (editor.getPianoRoll().currentTool, PianoRollComponent::Velocity);

    saveSnapshot (editor, "piano-roll-editor");
}

TEST_F (PianoRollTest, TheGridChooserSetsTheStepAndQuantizeToGridUsesIt)
{
    load ({ on (60, 50000), off (60, 51000) });
    PianoRollEditor editor (region.get(), 48000.0);
    auto& pianoRoll = editor.getPianoRoll();
    // Fixes a beat at 24000 samples, on which the expected positions below rest.
    pianoRoll.tempo = 120.0;

    editor.gridChooser.setSelectedId (1, juce::sendNotificationSync);
    // The grid size counts beats, so 4 is a step of 96000 samples. The note at 50000 lies just
    // past the middle, 48000, and goes to 96000; its length of 1000 is kept.
    EXPECT_EQ (pianoRoll.gridSize, 4.0f);
    pianoRoll.selectAll();
    editor.notesMenuItemChosen (1);
    EXPECT_EQ (played (*region), "60+100@96000 60-@97000");

    // A grid size of zero cannot be turned into a division and falls back to 16. Otherwise the
    // division is 4 divided by the grid size: 4 / 0.125 = 32.
    EXPECT_EQ (PianoRollEditor::divisionForGrid (0.0f), 16);
    EXPECT_EQ (PianoRollEditor::divisionForGrid (0.125f), 32);
}

TEST_F (PianoRollTest, ScalesSetThePianoRollAndChordsNeedOne)
{
    load ({ on (60, 0), off (60, 24000) });
    PianoRollEditor editor (region.get(), 48000.0);
    auto& pianoRoll = editor.getPianoRoll();

    editor.scaleChooser.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (pianoRoll.scalePitchClasses, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));

    // The chord item needs a selection as well as a scale. With the note selected, the item's
    // change from enabled to disabled below is due to the scale alone.
    pianoRoll.selectAll();
    EXPECT_TRUE (describeMenu (editor.createNotesMenu()).contains ("5 Chords from current scale"));
    editor.scaleChooser.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (pianoRoll.scalePitchClasses.empty());
    EXPECT_TRUE (describeMenu (editor.createNotesMenu()).contains ("5 Chords from current scale (disabled)"));

    pianoRoll.selectedNotes.clear();
    EXPECT_EQ (describeMenu (editor.createNotesMenu()).joinIntoString (", "),
               "1 Quantize to grid (disabled), 2 Humanize (disabled), 3 Half Tempo (2x length) (disabled), "
               "4 Double Tempo (1/2 length) (disabled), 5 Chords from current scale (disabled)");
}

TEST_F (PianoRollTest, PatternItemsNameTheirRootUntilANoteIsSelected)
{
    load ({ on (60, 0), off (60, 24000) });
    PianoRollEditor editor (region.get(), 48000.0);
    auto items = describeMenu (editor.createPatternsMenu());

    // 18 drum patterns, 8 bass and melody patterns and 10 chord progressions. Index 18 is
    // therefore the first item with a root and index 35 the last item of all.
    ASSERT_EQ (items.size(), 36);
    EXPECT_EQ (items[0], "101 4 to the Floor");
    EXPECT_EQ (items[18], "201 Octave Bass (root: C3)");
    EXPECT_EQ (items[35], "310 Andalusian (i-bVII-bVI-V) (root: C3)");

    // A selected note supplies the root, so the default is no longer named. Drum items never show
    // one.
    editor.getPianoRoll().selectAll();
    items = describeMenu (editor.createPatternsMenu());
    EXPECT_EQ (items[18], "201 Octave Bass");
    EXPECT_EQ (items[0], "101 4 to the Floor");

    const auto before = played (*region);
    // An id of 0 is what a dismissed menu returns, and 107 belongs to no item that inserts
    // something; both must leave the region as it was.
    editor.patternsMenuItemChosen (0);
    editor.patternsMenuItemChosen (107);
    EXPECT_EQ (played (*region), before);
    editor.patternsMenuItemChosen (301);
    EXPECT_NE (played (*region), before);
}

TEST_F (PianoRollTest, ANarrowEditorCutsItsToolbarFromTheRight)
{
    load ({});
    PianoRollEditor editor (region.get(), 48000.0);
    // The first three buttons end at 6 + 60 + 4 + 60 + 4 + 60 = 194. The fourth would start at 198
    // and gets no width at all rather than a sliver.
    editor.setSize (200, 300);
    EXPECT_EQ (editor.eraserButton.getWidth(), 60);
    EXPECT_EQ (editor.velocityButton.getWidth(), 0);
    EXPECT_EQ (editor.patternsButton.getWidth(), 0);
}

TEST_F (PianoRollTest, TheEventEditorListsEditsAndFollowsTheRegion)
{
    // The controller is last in the list although its time lies between the two notes' messages,
    // which tells list order from time order further down.
    load ({ on (60, 0, 90), off (60, 1000), juce::MidiMessage::controllerEvent (1, 7, 5).withTimeStamp (500.0) });
    region->name = "Lead";
    MidiRegionEventEditor editor (region.get(), 48000.0);
    editor.setSize (700, 400);
    deliverMessages (50);

    EXPECT_EQ (editor.getTitleText(), "MIDI Events - Lead");
    EXPECT_EQ (editor.getNumRows(), 3);
    EXPECT_EQ (editor.summaryLabel.getText(), "Total: 3 | Shown: 3 | Region: Lead");
    EXPECT_EQ (editor.table.getHeader().getNumColumns (true), 6);

    editor.filterChooser.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (editor.getNumRows(), 1);
    // Back to the unfiltered view, since the row numbers used below count all three messages.
    editor.filterChooser.setSelectedId (1, juce::sendNotificationSync);

    editor.cellDoubleClicked (0, 6, event ({}, {}, left()));   // raw bytes are not edited
    EXPECT_EQ (editor.editingRow, -1);
    editor.startEditingCell (0, 5);
    EXPECT_TRUE (editor.cellEditor.isVisible());
    EXPECT_EQ (editor.cellEditor.getText(), "90");
    // The text editor exists only while the cell is being edited; the assertion stops the test
    // before a null pointer is used.
    ASSERT_NE (editor.cellEditor.getCurrentTextEditor(), nullptr);
    editor.cellEditor.getCurrentTextEditor()->setText ("64");
    editor.cellEditor.hideEditor (false);   // what the return key does
    EXPECT_FALSE (editor.cellEditor.isVisible());
    EXPECT_EQ (played (*region), "60+64@0 60-@1000 b0:7:5@500");

    editor.startEditingCell (0, 5);
    // Typed but then dropped by the escape key, so the velocity stays at the 64 entered before.
    editor.cellEditor.getCurrentTextEditor()->setText ("3");
    editor.cellEditor.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));   // cancelled
    EXPECT_EQ (played (*region), "60+64@0 60-@1000 b0:7:5@500");

    // Rows are ordered by time: row 2 is the note-off at 1000, although the region's list has the
    // controller in third place. The result shows that the row was mapped back to the right
    // message.
    editor.table.selectRow (2);
    editor.deleteKeyPressed (2);
    EXPECT_EQ (played (*region), "60+64@0 b0:7:5@500");

    // Changed elsewhere: the next tick shows it.
    region->setMessageList ({});
    editor.timerCallback();
    EXPECT_EQ (editor.getNumRows(), 0);

    saveSnapshot (editor, "midi-event-editor");
}

TEST_F (PianoRollTest, EditorsOpenInTheDockBesideTheMixerOneOfEachKind)
{
    load ({ on (60, 0), off (60, 24000) });
    docking::DockManager dock;
    dock.setSize (1200, 800);
    dock.createPanel ("mixer", "Mixer", std::make_unique<juce::Component>(), docking::centre);
    // A second panel elsewhere in the dock, so that sharing the mixer's tab node below is a real
    // choice of place.
    dock.createPanel ("log", "Log", std::make_unique<juce::Component>(), docking::right);

    auto* first = MidiEditorPanels::openPianoRoll (&dock, nullptr, *region);
    ASSERT_NE (first, nullptr);
    auto* panel = dock.findPanel ("pianoroll");
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getTitle(), "Piano Roll");
    EXPECT_EQ (dock.findTabNodeOf (panel), dock.findTabNodeOf (dock.findPanel ("mixer")));
    EXPECT_EQ (first->getPianoRoll().gridSize, 0.25f);

    MidiEditorPanels::openPianoRoll (&dock, nullptr, *region);
    // Mixer, log and one piano roll. The pointer in first belongs to the replaced panel and must
    // not be used from here on.
    const int panels = dock.getNumPanels();
    EXPECT_EQ (panels, 3);   // the second replaced the first

    ASSERT_NE (MidiEditorPanels::openEventEditor (&dock, *region), nullptr);
    // Opening the event editor also removes the piano roll panel, so the two do not stand side by
    // side.
    EXPECT_EQ (dock.findPanel ("pianoroll"), nullptr);
    ASSERT_NE (dock.findPanel ("eventeditor"), nullptr);
    EXPECT_EQ (dock.findPanel ("eventeditor")->getTitle(), "Event Editor");
    EXPECT_EQ (MidiEditorPanels::openPianoRoll (nullptr, nullptr, *region), nullptr);
}
