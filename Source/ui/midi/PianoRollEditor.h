#pragma once

#include "ui/midi/PianoRollComponent.h"

/** The piano-roll panel: a PianoRollComponent under a one-row toolbar of
    five tool buttons, a grid chooser, a scale chooser, a snap switch, a
    Notes menu (quantize, humanize, half or double tempo, chords from the
    scale) and a Patterns menu of 36 patterns. Every control sets one setting
    of the piano roll or calls one of its operations; the editor knows
    nothing of docking, the project or the transport. Message thread. */
class PianoRollEditor : public juce::Component
{
public:
    PianoRollEditor (MidiRegion* region, double sampleRate);
    ~PianoRollEditor() override = default;

    PianoRollComponent& getPianoRoll() noexcept { return pianoRoll; }

    /** Sets the piano roll's scale from the scale chooser. */
    void applySelectedScale();
    void showNotesMenu();
    void showPatternsMenu();

    /** The menus as they would open now, and what choosing an item does (for the menus and tests). */
    juce::PopupMenu createNotesMenu();
    void notesMenuItemChosen (int itemId);
    juce::PopupMenu createPatternsMenu();
    void patternsMenuItemChosen (int itemId);

    /** The grid chooser's division for a grid size in beats: 4 / size rounded, 16 for no size. */
    static int divisionForGrid (float gridSize) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    PianoRollComponent pianoRoll;
    juce::TextButton selectButton { "Select" }, pencilButton { "Pencil" }, eraserButton { "Eraser" },
                     velocityButton { "Velocity" }, splitButton { "Split" };
    juce::Label gridLabel { {}, "Grid:" }, scaleLabel { {}, "Scale:" };
    juce::ComboBox gridChooser, scaleChooser;
    juce::ToggleButton snapToggle { "Snap" };
    juce::TextButton notesButton { "Notes  v" }, patternsButton { "Patterns  v" };

private:
    void showToolOn (int tool);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollEditor)
};
