/*
 * Maps points to cells and edits them in the sequencer's atomics. press chooses the gesture and
 * drag follows what it left behind: an editRow of -1 means painting paintValue, any other row
 * means setting the velocity of that one cell. Column width depends on numSteps, so the same pixel
 * can belong to another step once the length changes.
 */
#include "PQ1StepGridModel.h"

namespace PQ1
{
    StepGridModel::StepGridModel (SequencerState& state) : sequencer (state) {}

    void StepGridModel::setSize (float newWidth, float newHeight)
    {
        width = newWidth;
        height = newHeight;
    }

    int StepGridModel::visibleSteps() const
    {
        return juce::jlimit (1, 16, sequencer.numSteps.load (std::memory_order_acquire));
    }

    std::optional<StepGridModel::Cell> StepGridModel::cellAt (juce::Point<float> position) const
    {
        // Tested before the division because the casts below cut towards zero, which would turn a
        // point just outside the left or top edge into index 0.
        if (position.x < labelRight || position.y < top || position.x >= labelRight + cellsWidth() || position.y >= top + rowsHeight())
            return {};
        const auto rowH = rowHeight(), colW = columnWidth();
        if (rowH <= 0.0f || colW <= 0.0f)
            return {};
        const auto track = (int) ((position.y - top) / rowH);
        // With width 396 and 16 steps a column is 320 / 16 = 20 px, so x = 115 gives 45 / 20 and
        // step 2.
        const auto step = (int) ((position.x - labelRight) / colW);
        // Guards the array index should rounding in the divisions reach the count itself.
        if (! juce::isPositiveAndBelow (track, 16) || ! juce::isPositiveAndBelow (step, visibleSteps()))
            return {};
        return Cell { track, step };
    }

    juce::Rectangle<float> StepGridModel::cellBounds (int track, int step) const
    {
        return { labelRight + (float) step * columnWidth(), top + (float) track * rowHeight(), columnWidth(), rowHeight() };
    }

    juce::Rectangle<float> StepGridModel::columnBounds (int step) const
    {
        return { labelRight + (float) step * columnWidth(), top, columnWidth(), rowsHeight() };
    }

    bool StepGridModel::press (juce::Point<float> position, bool velocityEdit)
    {
        const auto cell = cellAt (position);
        if (! cell)
            return false;

        auto& step = sequencer.steps[(size_t) cell->track][(size_t) cell->step];
        if (velocityEdit)
        {
            editRow = cell->track;
            editCol = cell->step;
            // Only switches the step on; its velocity stays as it was until a drag sets it.
            step.on.store (true, std::memory_order_release);
        }
        else
        {
            editRow = -1;
            const auto nowOn = ! step.on.load();
            step.on.store (nowOn, std::memory_order_release);
            // The first cell's new state becomes the state of the whole stroke, so crossing a cell
            // twice does not toggle it back.
            paintValue = nowOn;
        }
        return true;
    }

    bool StepGridModel::drag (juce::Point<float> position, juce::Point<float> pressPosition)
    {
        if (editRow < 0)
        {
            const auto cell = cellAt (position);
            if (! cell)
                return false;
            auto& step = sequencer.steps[(size_t) cell->track][(size_t) cell->step];
            if (step.on.load() != paintValue)
                step.on.store (paintValue, std::memory_order_release);
            return true;
        }

        // The cell stays the one that was pressed, however far the pointer moves.
        const auto cell = cellBounds (editRow, editCol);
        float velocity;
        // Inside the cell the height is the velocity: a quarter of the way down gives 0.75, and
        // the bottom edge gives the floor of 0.05.
        if (cell.contains (position))
            velocity = juce::jmax (0.05f, juce::jlimit (0.0f, 1.0f, 1.0f - (position.y - cell.getY()) / juce::jmax (cell.getHeight(), 1.0f)));
        else
        {
            // Whole pixels from the press, negative upwards: 125 px up reaches 1.
            const auto distance = (float) (int) (position.y - pressPosition.y);
            // Outside the cell the value starts from 0.5, and 113 px down reaches the floor.
            velocity = juce::jlimit (0.05f, 1.0f, 0.5f - 0.004f * distance);
        }
        sequencer.steps[(size_t) editRow][(size_t) juce::jlimit (0, 15, editCol)].velocity.store (juce::jlimit (0.05f, 1.0f, velocity),
                                                                                                std::memory_order_release);
        return true;
    }

    void StepGridModel::clear()
    {
        for (auto& track : sequencer.steps)
            for (auto& step : track)
            {
                step.on.store (false, std::memory_order_release);
                step.velocity.store (0.8f, std::memory_order_release);
            }
    }

    void StepGridModel::randomise (juce::Random& random)
    {
        // Steps beyond the current length keep their state and velocity.
        const auto length = visibleSteps();
        for (auto& track : sequencer.steps)
            for (int index = 0; index < length; ++index)
            {
                auto& step = track[(size_t) index];
                const auto on = random.nextFloat() < 0.35f;
                // A second random number is drawn only for a step that comes on; 0.5 would give
                // velocity 0.8.
                step.velocity.store (on ? 0.6f + 0.4f * random.nextFloat() : 0.8f, std::memory_order_release);
                step.on.store (on, std::memory_order_release);
            }
    }
}
