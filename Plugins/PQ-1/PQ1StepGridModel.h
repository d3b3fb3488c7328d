#pragma once

#include "PQ1Sequencer.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace PQ1
{
    /** The step grid's geometry and mouse editing of the sequencer's cells,
        apart from the component that draws it: a plain click toggles a step
        and a drag paints that state, a modified click (shift or right
        button) switches a step on and a drag sets its velocity. Also the
        panel's Clear and Random. Message thread; the cells are atomics the
        audio thread reads. */
    class StepGridModel
    {
    public:
        explicit StepGridModel (SequencerState&);

        /** The grid's size in pixels; call before hit tests. */
        void setSize (float width, float height);

        struct Cell
        {
            int track, step;
        };
        std::optional<Cell> cellAt (juce::Point<float>) const;
        juce::Rectangle<float> cellBounds (int track, int step) const;
        juce::Rectangle<float> columnBounds (int step) const;

        /** A press; true when it changed something. */
        bool press (juce::Point<float>, bool velocityEdit);
        /** A drag from the press at pressPosition; true when it changed something. */
        bool drag (juce::Point<float>, juce::Point<float> pressPosition);

        /** All 256 steps off at velocity 0.8. */
        void clear();
        /** Steps 0..length-1 of every track: on with chance 0.35 at velocity 0.6..1, off at 0.8. */
        void randomise (juce::Random&);

        int visibleSteps() const;

        SequencerState& sequencer;
        float width = 0.0f, height = 0.0f;
        bool paintValue = true;
        int editRow = -1, editCol = 0;

        static constexpr float labelRight = 70.0f, top = 6.0f;
        float cellsWidth() const { return juce::jmax (juce::jmax (width - 12.0f, 0.0f) - 64.0f, 0.0f); }
        float rowsHeight() const { return juce::jmax (height - 12.0f, 0.0f); }
        float rowHeight() const { return rowsHeight() / 16.0f; }
        float columnWidth() const { return cellsWidth() / (float) juce::jmax (visibleSteps(), 1); }
    };
}
