/*
 * Shows a region's MIDI messages as a table and turns clicks, typed text and menu choices into
 * changes of the RegionEventTable behind it. An action changes content first and then goes through
 * refreshEventList(), which rebuilds the rows, has the table count them again and updates the
 * summary. Editing a value runs from a double click through startEditingCell(), which lays one
 * shared label over the cell, to finishEditingCell(); editingRow and editingColumn name the open
 * cell, with -1 for none. A one-second timer picks up changes made elsewhere.
 */
#include "ui/midi/MidiRegionEventEditor.h"

#include "project/Project.h"

MidiRegionEventEditor::MidiRegionEventEditor (MidiRegion* region, double sampleRate)
    : content (region, sampleRate)
{
    addAndMakeVisible (table);
    table.setModel (this);
    table.setMultipleSelectionEnabled (true);

    auto& header = table.getHeader();
    const std::pair<const char*, int> columns[] { { "Sample Position", 120 }, { "Channel", 60 }, { "Type", 80 },
                                                  { "Note/CC", 80 }, { "Velocity/Value", 90 }, { "Raw Hex", 120 } };

    // The ids run from 1 to 6 in the order of the array, and paintCell() picks its text by these
    // numbers, so a column put in the middle shifts the ids of those after it.
    for (int i = 0; i < 6; ++i)
        header.addColumn (columns[i].first, i + 1, columns[i].second, 30, -1);

    header.setStretchToFitActive (true);

    for (auto* button : { &refreshButton, &addNoteButton, &deleteButton, &quantizeButton })
        addAndMakeVisible (button);

    refreshButton.onClick = [this] { refreshEventList(); };
    addNoteButton.onClick = [this]
    {
        if (content.getRegion() != nullptr)
        {
            content.addTestNote();
            refreshEventList();
        }
    };
    deleteButton.onClick = [this] { deleteSelectedEvents(); };
    quantizeButton.onClick = [this]
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Quarter Note");
        menu.addItem (2, "8th Note");
        menu.addItem (3, "16th Note");
        menu.addItem (4, "32nd Note");
       #if JUCE_MODAL_LOOPS_PERMITTED
        quantizeChosen (menu.show());
       #else
        // The menu's answer comes later, when the panel may already be closed; the SafePointer is
        // null by then and the choice is dropped.
        menu.showMenuAsync ({}, [safeThis = juce::Component::SafePointer<MidiRegionEventEditor> (this)] (int result)
        {
            if (safeThis != nullptr)
                safeThis->quantizeChosen (result);
        });
       #endif
    };

    addAndMakeVisible (filterLabel);
    filterChooser.addItem ("All Events", RegionEventTable::allEvents);
    filterChooser.addItem ("Notes Only", RegionEventTable::notesOnly);
    filterChooser.addItem ("Controllers Only", RegionEventTable::controllersOnly);
    filterChooser.addItem ("Note On Only", RegionEventTable::noteOnOnly);
    filterChooser.addItem ("Note Off Only", RegionEventTable::noteOffOnly);
    // The asynchronous notice arrives after the constructor, when onChange is set, and so causes
    // one more refresh; the selected id can already be read by the refresh at the end of the
    // constructor.
    filterChooser.setSelectedId (RegionEventTable::allEvents, juce::sendNotificationAsync);
    filterChooser.onChange = [this] { refreshEventList(); };
    addAndMakeVisible (filterChooser);

    addAndMakeVisible (summaryLabel);
    addChildComponent (cellEditor);
    cellEditor.setEditable (true, false, false);
    cellEditor.addListener (this);

    refreshEventList();
    startTimer (1000);
}

MidiRegionEventEditor::~MidiRegionEventEditor()
{
    stopTimer();
    cellEditor.removeListener (this);
    // content is declared after table and so is destroyed before it; without a model the table
    // can't ask for rows that are gone.
    table.setModel (nullptr);
}

juce::String MidiRegionEventEditor::getTitleText() const
{
    auto* region = content.getRegion();
    return region != nullptr ? "MIDI Events - " + region->name : juce::String ("MIDI Events");
}

void MidiRegionEventEditor::quantizeChosen (int item)
{
    if (item <= 0)
        return;

    auto* project = Project::getInstance();
    content.quantizeTo (item, project != nullptr ? (double) project->tempo.load() : 120.0);
    refreshEventList();
}

void MidiRegionEventEditor::refreshEventList()
{
    // The order matters: content needs the filter before it rebuilds its rows, and updateContent()
    // makes the table ask getNumRows(), so it must come after the rebuild.
    content.filterId = filterChooser.getSelectedId();
    content.refresh();
    table.updateContent();

    if (content.getRegion() != nullptr)
        summaryLabel.setText (content.getSummary(), juce::dontSendNotification);

    repaint();
}

void MidiRegionEventEditor::deleteSelectedEvents()
{
    const auto selected = table.getSelectedRows();

    if (selected.isEmpty())
        return;

    std::vector<int> rowNumbers;

    // The row numbers go in from the highest down, so selected rows 2, 5 and 7 become 7, 5, 2; in
    // this order taking out a row doesn't shift the ones still to come.
    for (int i = selected.size(); --i >= 0;)
        rowNumbers.push_back (selected[i]);

    content.deleteRows (rowNumbers);
    refreshEventList();
}

void MidiRegionEventEditor::startEditingCell (int row, int columnId)
{
    if (! juce::isPositiveAndBelow (row, content.getNumRows()))
        return;

    editingRow = row;
    editingColumn = columnId;
    cellEditor.setText (content.textForEditing (row, columnId), juce::dontSendNotification);

    auto& header = table.getHeader();
    // Adds up the visible columns in front of the wanted one, in their current order and width; at
    // the starting widths, Type begins at 120 + 60 = 180.
    int left = 0;

    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const int id = header.getColumnIdOfIndex (i, true);

        if (id == columnId)
            break;

        left += header.getColumnWidth (id);
    }

    // The viewport sits below the header, and the scrolled distance comes off: with rows 20 high
    // and the view scrolled by 50, row 4 lies 4 * 20 - 50 = 30 below the viewport's top.
    const int top = table.getY() + table.getViewport()->getY() + row * table.getRowHeight() - table.getViewport()->getViewPositionY();
    cellEditor.setBounds (table.getX() + header.getX() + left, top, juce::jmax (0, header.getColumnWidth (columnId)), table.getRowHeight());
    cellEditor.setVisible (true);
    cellEditor.grabKeyboardFocus();
    cellEditor.showEditor();
}

// Applies the typed text once. Both label callbacks can lead here, so the open cell is copied and
// reset to -1 before applyEdit(), and a further call returns at the guard. The row check covers a
// table that shrank while the label was open.
void MidiRegionEventEditor::finishEditingCell()
{
    if (editingRow < 0 || editingColumn < 0 || editingRow >= content.getNumRows())
        return;

    const int row = editingRow, column = editingColumn;
    cellEditor.setVisible (false);
    editingRow = editingColumn = -1;

    if (content.applyEdit (row, column, cellEditor.getText()))
        refreshEventList();
}

void MidiRegionEventEditor::labelTextChanged (juce::Label* label)
{
    if (label == &cellEditor && editingRow >= 0 && editingColumn >= 0)
        finishEditingCell();
}

void MidiRegionEventEditor::editorHidden (juce::Label* label, juce::TextEditor& textEditor)
{
    // The label reports the closing editor before it takes the typed text over:
    // the text is taken from the editor, or the edit would be lost.
    if (label == &cellEditor)
        cellEditor.setText (textEditor.getText(), juce::dontSendNotification);

    finishEditingCell();
}

void MidiRegionEventEditor::timerCallback()
{
    // The rows name the region's messages: a region changed elsewhere or gone is shown at once.
    if (content.isOutOfDate())
    {
        refreshEventList();
        return;
    }

    // With one editor open, ten ticks raise the counter from 0 to 10 and the eleventh rebuilds the
    // rows; a rebuild for a changed region leaves the counter alone.
    if (refreshCounter >= 10)
    {
        refreshEventList();
        refreshCounter = 0;
    }
    else
    {
        ++refreshCounter;
    }
}

void MidiRegionEventEditor::cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    if (columnId != RegionEventTable::rawHexColumn && juce::isPositiveAndBelow (rowNumber, content.getNumRows()))
        startEditingCell (rowNumber, columnId);
}

void MidiRegionEventEditor::deleteKeyPressed (int)
{
    deleteSelectedEvents();
}

//==============================================================================
void MidiRegionEventEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2d2d2d));
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText (getTitleText(), 0, 0, getWidth(), juce::jmin (getHeight(), 30), juce::Justification::centred, true);
}

void MidiRegionEventEditor::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xffadd8e6).withAlpha ((juce::uint8) 0x66));
    else if (rowNumber % 2 == 0)
        g.fillAll (juce::Colour (0xffd3d3d3).withAlpha ((juce::uint8) 0x1a));
}

void MidiRegionEventEditor::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    // content may have lost rows since the table last counted them, and a paint in between must
    // not read past the end.
    if (! juce::isPositiveAndBelow (rowNumber, content.getNumRows()))
        return;

    const auto& row = content.getRows()[(size_t) rowNumber];
    juce::String text;

    switch (columnId)
    {
        case 1: text = row.timeText; break;
        case 2: text = row.channelText; break;
        case 3: text = row.typeText; break;
        case 4: text = row.noteText; break;
        case 5: text = row.valueText; break;
        case 6: text = row.rawHexText; break;
        default: break;
    }

    g.setColour (rowIsSelected ? juce::Colour (0xff00008b) : juce::Colours::white);
    g.setFont (12.0f);
    g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void MidiRegionEventEditor::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (35);
    auto buttons = area.removeFromTop (35);
    buttons.removeFromLeft (5);

    const std::pair<juce::Component*, std::pair<int, int>> row[] { { &refreshButton, { 80, 5 } }, { &addNoteButton, { 80, 5 } },
                                                                   { &deleteButton, { 100, 5 } }, { &quantizeButton, { 80, 15 } },
                                                                   { &filterLabel, { 45, 5 } }, { &filterChooser, { 120, 0 } } };

    // Each entry holds a control's width and the gap after it. removeFromLeft() gives no more than
    // what is left, so in a narrow panel the last controls shrink, down to nothing.
    for (const auto& [control, sizes] : row)
    {
        control->setBounds (buttons.removeFromLeft (sizes.first));
        buttons.removeFromLeft (sizes.second);
    }

    summaryLabel.setBounds (area.removeFromBottom (25).reduced (5, 2));
    area.removeFromTop (5);
    table.setBounds (area);
}
