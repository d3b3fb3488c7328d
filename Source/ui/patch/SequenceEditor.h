#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class Pin;

/** The step sequencer's grid editor and playing engine: six rows by up to 32
    steps, each cell a note, a velocity and an on/off flag. The grid, its size,
    the current step and the selected cell are class-wide: every step-sequencer
    module of the program shows and plays the one pattern, which the patch file
    stores.

    Threads: controls, keys and mouse run on the message thread. Ticks
    (triggerNextStep), stops and note entry run on the thread that delivers the
    module's events (the clock's thread, the message thread, possibly the audio
    thread). Ticks, starts and stops take the engine lock first, which the
    audio and clock threads already hold when they deliver, and then the
    playing lock (a tick only tries it), so no two of them deadlock and a send
    never walks a cable list while the message thread edits it. Class-wide values are atomics;
    repaints from other threads are posted. */
class SequenceEditor : public juce::Component,
                       public juce::MidiInputCallback,
                       public juce::TimeSliceClient,
                       private juce::Button::Listener,
                       private juce::Slider::Listener,
                       private juce::AsyncUpdater
{
public:
    static constexpr int maxColumns = 32;
    static constexpr int maxRows = 6;
    static constexpr int cellSize = 32;
    static constexpr int ticksPerStep = 6;  // a sixteenth note at 24 clock ticks per beat

    /** One cell; each field may be read by the playing thread while the message
        thread writes it. Copies are field-by-field snapshots. */
    struct Cell
    {
        Cell() = default;
        Cell (int noteNumber, int noteVelocity, bool isActive) noexcept
            : note (noteNumber), velocity (noteVelocity), active (isActive) {}
        Cell (const Cell& other) noexcept { *this = other; }
        Cell& operator= (const Cell& other) noexcept
        {
            note = other.note.load();
            velocity = other.velocity.load();
            active = other.active.load();
            return *this;
        }

        void reset() noexcept { note = 36; velocity = 64; active = false; }

        std::atomic<int> note { 36 };
        std::atomic<int> velocity { 64 };
        std::atomic<bool> active { false };
    };

    /** The grid view: 32 x 6 cells of 32 pixels; the editor handles its mouse. */
    class SequencePanel : public juce::Component
    {
    public:
        SequencePanel() { setSize (maxColumns * cellSize, maxRows * cellSize); }
        void paint (juce::Graphics& g) override;
    };

    /** outputPin: the module's event output, through which the sequence plays.
        The first editor of the program run resets the shared grid; later ones
        keep the pattern the others play. */
    explicit SequenceEditor (Pin* outputPin);
    ~SequenceEditor() override;

    /** One clock tick while running: ends the notes that are due and, on every
        sixth tick from the run's start, moves to the next step, ends each row's
        sounding note and sends "gate on" for the step's active cells. */
    void triggerNextStep();

    /** true starts before the first step with the tick count at 0; false stops
        and sends "gate off" for every sounding note. Repaints later. */
    void setRunning (bool shouldRun);
    bool isRunning() const noexcept { return running.load(); }

    /** A note-on (velocity above 0) puts its note and velocity into the selected
        cell and switches it on; note-ons and note-offs are logged. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override;

    /** The internal clock: one tick under the audio callback lock; returns the
        milliseconds until the next, 3750 / tempo. */
    int useTimeSlice() override;

    /** Sets the grid's width, limited to 1...32 steps, keeping the selection inside. */
    static void setGridWidth (int width);

    /** Sets the grid's height, limited to 1...6 rows, keeping the selection inside. */
    static void setGridHeight (int height);

    /** The cell at (column, row), or null outside the 32 x 6 grid. */
    static Cell* getCell (int column, int row) noexcept;

    /** Resets the cells of the columns and rows in use to note 36, velocity 64, off. */
    static void clearGrid() noexcept;

    /** The cell notes are entered into; choices outside the grid are limited to it. */
    static void selectCell (int column, int row) noexcept;
    static int getSelectedColumn() noexcept { return selectedCol.load(); }
    static int getSelectedRow() noexcept { return selectedRow.load(); }

    /** "C3" for 36, "D#5" for 63: the pitch class and the note / 12. */
    static juce::String getNoteName (int note);

    /** Ticks a note lasts at this gate fraction: 6 x fraction rounded half to even, at least 1. */
    static int gateTicksFor (float fraction) noexcept;

    /** Sets the gate time (a fraction of a step, limited to 0.05...1). */
    void setGateTime (float fraction);
    float getGateTime() const noexcept { return gateLength.load(); }

    /** The step last played, -1 before the first of a run. */
    static int getCurrentStep() noexcept { return currentStep.load(); }

    SequencePanel& getPanel() noexcept { return *panel; }

    bool keyPressed (const juce::KeyPress& key) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void resized() override;

    static std::array<std::array<Cell, maxRows>, maxColumns> grid;
    static std::atomic<int> gridWidth;
    static std::atomic<int> gridHeight;
    static std::atomic<bool> showVelocity;
    static std::atomic<bool> optionPressed;

    std::atomic<float> tempo { 120.0f };
    Pin* const pin;
    juce::TextButton playButton { "Play" };
    juce::TextButton recordButton { "Record" };
    juce::TextButton clearButton { "Clear" };
    juce::Slider widthControl;  // steps, 1...64 shown, 1...32 applied
    juce::Slider gateControl;   // gate time in percent, 5...100

private:
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void handleAsyncUpdate() override;
    void togglePlay();
    void sendGate (const char* name, int velocity, int note);
    void releaseSoundingNotes();
    void repaintPanelLater() { triggerAsyncUpdate(); }

    static std::atomic<int> currentStep;
    static std::atomic<int> selectedCol, selectedRow;
    static std::atomic<bool> gridInitialised;

    std::unique_ptr<juce::Viewport> viewport;
    SequencePanel* panel = nullptr;  // owned by the viewport
    bool externalClock = true;
    std::atomic<int> tick { 0 };
    std::atomic<bool> running { false };
    std::atomic<float> gateLength { 1.0f };
    std::array<int, maxRows> soundingNote;
    std::array<int, maxRows> noteOffTick;
    juce::SpinLock playLock;  // ticks, starts and stops one at a time
    juce::TimeSliceThread timerThread { "SequenceEditor Timer" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceEditor)
};
