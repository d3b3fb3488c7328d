#pragma once

#include "ui/midi/PatternGenerator.h"
#include "ui/midi/PianoRollGeometry.h"
#include "ui/midi/PianoRollNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <tuple>

class PianoRollMouse;

/** The note editor of one MIDI region: a keyboard column, pitch rows, a
    grid and the notes coloured by velocity, edited with five tools (Select,
    Pencil, Eraser, Velocity, Split), keys and sixteen commands, with an undo
    history of its own.

    The notes, the selection, the clipboard and the history live in a
    PianoRollNotes model (the public references below name its settings);
    transforms are NoteTransforms, drawing is PianoRollPainter. Notes are
    named by ids, so a note that went away under a gesture is skipped. When
    the region is deleted the component shows "Region deleted" and does
    nothing more. Message thread. */
class PianoRollComponent : public juce::Component,
                           public juce::KeyListener,
                           public juce::Timer,
                           public juce::ApplicationCommandTarget,
                           public juce::ComponentListener
{
public:
    using Id = RegionEvents::Id;
    using ClipboardNote = PianoRollNotes::ClipboardNote;
    using NotePositionData = PianoRollNotes::NotePositionData;
    using UndoableAction = PianoRollHistory::Entry;
    using Pattern = PatternGenerator::Pattern;

    enum Tool { Select = 0, Pencil = 1, Eraser = 2, Velocity = 4, Split = 5 };

    struct DragPreviewNote
    {
        Id noteOn = 0;
        double start = 0.0, end = 0.0;
        int noteNumber = 0;
    };

    enum CommandIds
    {
        selectAllCommand = 0x2000, selectNoneCommand, copyCommand, cutCommand, pasteCommand, deleteCommand,
        unusedCommand6, unusedCommand7, quantizeCommand, humanizeCommand, transposeUpCommand, transposeDownCommand,
        louderCommand, softerCommand, duplicateCommand, reverseCommand
    };

    PianoRollComponent (MidiRegion* region, double sampleRate);
    ~PianoRollComponent() override;

    /** The edited region, null once it has been deleted. */
    MidiRegion* getRegion() const noexcept { return notes.getRegion(); }
    PianoRollGeometry geometry() const noexcept;

    // ---- note layer ------------------------------------------------------------
    Id findNoteOffForNoteOn (Id noteOn) { return notes.findNoteOffForNoteOn (noteOn); }
    void selectAll();
    void copySelected() { notes.copySelected(); }
    void cutSelected();
    /** The pitch does not change what is pasted. */
    void pasteAtPosition (double time, int pitch);
    Id addNotePair (int noteNumber, double start, double length, int velocity, int channel);
    void deleteNotePair (Id noteOn) { notes.deleteNotePair (noteOn); }
    void duplicateSelected();
    void pushUndoAction (const juce::String& name, std::function<void()> undo, std::function<void()> redo);
    void performUndo();
    void performRedo();

    // ---- transforms ------------------------------------------------------------------
    void quantizeSelected (int division);
    /** The amount is not used: the spread is about a hundredth of a beat. */
    void humanizeSelected (float amount = 0.0f);
    void transposeSelected (int semitones);
    void stretchSelectedTempo (float factor);
    void moveSelectedNotes (double dt, int dp);
    void resizeSelected (double delta);
    void insertPattern (Pattern pattern);
    void buildChordsFromScaleForSelection();

    // ---- hit tests and the Select tool's drags -----------------------------------------
    /** The note-on whose bar holds the point (the first in list order), or 0. */
    Id getNoteAt (juce::Point<int> point);
    bool isOverVelocityHandle (juce::Point<int> point, Id noteOn);
    void handleSelectTool (const juce::MouseEvent& event);
    void storeOriginalNotePositions();
    void handleMoveDrag (double dt, int dp);
    void handleResizeDrag (double delta);

    // ---- tools, play position -------------------------------------------------------
    void setTool (Tool tool);
    /** The arrangement's play position in region time; while following, the
        view pages to keep a moving playhead in sight. */
    void updatePlayhead (double regionTimePosition);

    // ---- Component and the listeners ------------------------------------------------
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scale) override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override {}
    void componentBeingDeleted (juce::Component&) override;
    void timerCallback() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    static juce::MouseCursor cursorFor (int tool);

    // ---- state ---------------------------------------------------------------------
    PianoRollNotes notes;

    // The note layer's settings, by the names the editor and the arrangement use.
    double& sampleRate = notes.sampleRate;
    double& tempo = notes.tempo;
    bool& snapEnabled = notes.snapEnabled;
    float& gridSize = notes.gridSize;
    double& playheadPosition = notes.playheadPosition;
    std::set<Id>& selectedNotes = notes.selectedNotes;

    int keyboardWidth = 120;
    float pixelsPerSample = 0.02f;
    float noteHeight = 14.0f;
    float scrollX = 0.0f, scrollY = 0.0f;
    int currentTool = Select;
    bool showVelocityHandles = false;
    /** Whether a moving playhead pages the view along (updatePlayhead). */
    bool followPlayhead = true;

    juce::Point<int> dragStartPoint, lastMousePosition, panAnchor;
    bool isMovingNotes = false, isResizing = false, isVelocityDragging = false, isRubberBanding = false, isPanning = false;
    std::optional<juce::Rectangle<int>> rubberBand;
    Id activeNote = 0, activeNoteOff = 0;
    double resizeStartLength = 0.0, resizePreviewEnd = 0.0;
    std::map<Id, int> velocityDragStartValues;
    int velocityDragStartY = 0, velocityDragStartVelocity = 0;
    std::map<Id, std::tuple<double, int, double>> moveStartPositions;   // start, note number, end
    std::vector<DragPreviewNote> dragPreviewNotes;
    Id pencilNote = 0, pencilNoteOff = 0;
    double pencilNoteStart = 0.0;
    bool isPencilStretching = false;
    int pressedKey = -1;

    std::vector<int> scalePitchClasses { 0, 2, 4, 5, 7, 9, 11 };
    juce::Colour channelColours[16];
    juce::Colour playheadColour = juce::Colours::red;
    float animationPhase = 0.0f;

    std::function<void (const std::set<Id>&)> onSelectionChanged;
    std::function<void()> onNotesChanged;
    std::function<void (Id, int, int)> onVelocityChanged;
    std::function<void (double)> onPositionClicked;
    std::function<void()> onTogglePlayback;
    std::function<void (int, int, bool)> onNotePreview;
    std::function<void (int)> onToolChanged;
    /** Where the play position is read on each tick (region time), when set;
        nothing while there is none to show. */
    std::function<std::optional<double>()> playPositionSource;

private:
    void notesChanged();
    /** After an edit: tells the listeners and repaints when it changed anything. */
    void showEdit (bool changed);
    void selectionChanged();
    void regionGone();
    /** Every note with a note-off and a length above 0, in list order, with its bar on screen. */
    std::vector<std::pair<Id, juce::Rectangle<int>>> noteBars();
    /** The time under x, snapped to the grid when snap is on. */
    double snappedTimeAt (float x) const;
    void keepSelectionInView();
    void preview (int noteNumber, int velocity, bool on);

    friend class PianoRollMouse;
    std::unique_ptr<PianoRollMouse> mouse;

    double lastPlayheadUpdate = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollComponent)
};
