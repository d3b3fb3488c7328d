#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class Pin;

/** The step sequencer's editor: a grid of steps (columns) by rows, each cell
    a note, a velocity and an on/off flag. The grid and its size are
    class-wide: one grid for the whole program, which every step-sequencer
    module of a patch shares and the patch file stores, and so is the cell
    selected for note entry. Layout runs on the message thread; playing
    (triggerNextStep, setRunning, note entry) runs on the thread of the
    clock, one call at a time, which the owning module ensures. */
class SequenceEditor : public juce::Component,
                       public juce::MidiInputCallback,
                       private juce::Timer
{
public:
    static constexpr int maxColumns = 32;
    static constexpr int maxRows = 6;
    static constexpr int ticksPerStep = 6;  // a sixteenth note at 24 clock ticks per beat

    struct Cell
    {
        int note = 36;
        int velocity = 64;
        bool active = false;
    };

    /** outputPin: the sequencer's event output, through which the sequence plays. */
    explicit SequenceEditor (Pin* outputPin);
    ~SequenceEditor() override;

    /** Sets the grid's width, limited to 1...32 steps, and shows it on the width control. */
    static void setGridWidth (int width);

    /** Sets the grid's height, limited to 1...6 rows. */
    static void setGridHeight (int height);

    /** The cell at (column, row), or null outside the 32 x 6 grid. */
    static Cell* getCell (int column, int row) noexcept;

    /** Sets the gate time (a fraction of a step, limited to 0.05...1). */
    void setGateTime (float fraction);
    float getGateTime() const noexcept { return gateTime.load(); }

    /** One clock tick while running: ends the notes that are due and, every
        sixth tick (the first included), moves to the next step and sends
        "gate on" for its active cells through the output pin. */
    void triggerNextStep();

    /** false stops and sends "gate off" for every sounding note; true starts
        before the first step with the tick count at 0. Repaints later, from
        the message thread. */
    void setRunning (bool shouldRun);
    bool isRunning() const noexcept { return running.load(); }

    /** A note-on puts its note and velocity into the selected cell and
        switches the cell on; other messages are ignored. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** The step last played, -1 before the first. */
    int getCurrentStep() const noexcept { return currentStep.load(); }

    /** The cell notes are entered into; out-of-grid choices are limited to the grid. */
    static void selectCell (int column, int row) noexcept;
    static int getSelectedColumn() noexcept { return selectedColumn.load(); }
    static int getSelectedRow() noexcept    { return selectedRow.load(); }

    std::atomic<float> tempo { 120.0f };

    static int gridWidth;
    static int gridHeight;
    static std::array<std::array<Cell, maxRows>, maxColumns> grid;

    Pin* const pin;
    juce::Slider widthControl;  // steps, 1...32
    juce::Slider gateControl;   // gate time in percent, 5...100

private:
    struct SoundingNote
    {
        int note = 0;
        int ticksLeft = 0;  // 0: silent
    };

    // Playing runs on the clock's thread (possibly the audio thread), which
    // must not post messages: it raises a flag that a message-thread timer
    // turns into a repaint.
    void timerCallback() override;
    void repaintLater() noexcept { needsRepaint.store (true); }
    void sendGate (bool on, int velocity, int note);
    void releaseSoundingNotes();

    std::atomic<float> gateTime { 0.5f };
    std::atomic<bool> running { false };
    std::atomic<int> currentStep { -1 };
    std::atomic<bool> needsRepaint { false };
    int tickCount = 0;
    std::array<SoundingNote, maxRows> sounding {};

    static std::atomic<int> selectedColumn, selectedRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceEditor)
};
