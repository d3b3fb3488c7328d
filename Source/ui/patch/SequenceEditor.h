#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Pin;

/** The step sequencer's editor: a grid of steps (columns) by rows, each cell
    a note, a velocity and an on/off flag. The grid and its size are
    class-wide: one grid for the whole program, which every step-sequencer
    module of a patch shares and the patch file stores. Message thread. */
class SequenceEditor : public juce::Component
{
public:
    static constexpr int maxColumns = 32;
    static constexpr int maxRows = 6;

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
    float getGateTime() const noexcept { return gateTime; }

    static int gridWidth;
    static int gridHeight;
    static std::array<std::array<Cell, maxRows>, maxColumns> grid;

    Pin* const pin;
    juce::Slider widthControl;  // steps, 1...32
    juce::Slider gateControl;   // gate time in percent, 5...100

private:
    float gateTime = 0.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceEditor)
};
