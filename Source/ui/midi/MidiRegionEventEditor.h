#pragma once

#include "ui/midi/RegionEventTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The event-table panel of one MIDI region: every message as a row with
    position, channel, type, note or controller, value and raw bytes, a
    filter, in-place editing of single values, deleting rows, a test note,
    quantizing and a summary. The content is a RegionEventTable; the rows
    are rebuilt on the editor's own actions, every eleventh second, and
    whenever the region changed or went (checked every second). Message thread. */
class MidiRegionEventEditor : public juce::Component,
                              public juce::TableListBoxModel,
                              public juce::Label::Listener,
                              public juce::Timer
{
public:
    MidiRegionEventEditor (MidiRegion* region, double sampleRate);
    ~MidiRegionEventEditor() override;

    void refreshEventList();
    void deleteSelectedEvents();
    void startEditingCell (int row, int columnId);
    void finishEditingCell();

    RegionEventTable& getContent() noexcept { return content; }

    void paint (juce::Graphics&) override;
    void resized() override;
    int getNumRows() override { return content.getNumRows(); }
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void timerCallback() override;

    /** The title: "MIDI Events", with " - " and the region's name while there is a region. */
    juce::String getTitleText() const;

    juce::TableListBox table;
    juce::TextButton refreshButton { "Refresh" }, addNoteButton { "Add Note" }, deleteButton { "Delete Selected" },
                     quantizeButton { "Quantize" };
    juce::Label filterLabel { {}, "Filter:" };
    juce::ComboBox filterChooser;
    juce::Label summaryLabel, cellEditor;
    int editingRow = -1, editingColumn = -1;

    /** The quantize menu's choice (for the button, and for tests that choose without a menu). */
    void quantizeChosen (int item);

private:
    RegionEventTable content;
    static inline int refreshCounter = 0;   // shared by all editors

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRegionEventEditor)
};
