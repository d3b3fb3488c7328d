/*
 * Draws the sequencer's cells and passes mouse events to the model, which writes the shared
 * atomics itself. Rows and columns come from the model, so drawing and hit tests agree as long as
 * its size is current; both resized and paint set it. The panel's timer writes shownStep and
 * shownPlaying and then asks for a repaint, while paint only reads them.
 */
#include "PQ1StepGrid.h"

#include "PQ1Painters.h"

namespace PQ1
{
    StepGrid::StepGrid (PQ1AudioProcessor& owner) : processor (&owner), model (owner.sequencer) {}

    StepGrid::~StepGrid() = default;

    void StepGrid::resized()
    {
        model.setSize ((float) getWidth(), (float) getHeight());
    }

    void StepGrid::edited()
    {
        repaint();
        // The callback is optional, and calling an empty std::function would throw.
        if (onChange)
            onChange();
    }

    void StepGrid::mouseDown (const juce::MouseEvent& event)
    {
        if (model.press (event.position, event.mods.isShiftDown() || event.mods.isRightButtonDown()))
            edited();
    }

    void StepGrid::mouseDrag (const juce::MouseEvent& event)
    {
        // The press point goes along because a velocity drag that has left its cell is measured
        // from there.
        if (model.drag (event.position, event.mouseDownPosition))
            edited();
    }

    void StepGrid::paint (juce::Graphics& g)
    {
        model.setSize ((float) getWidth(), (float) getHeight());
        drawVelourPanel (g, getLocalBounds().toFloat(), 10.0f, juce::Colour (0xff141a24), juce::Colour (0xff080c12), juce::Colour (0xff262e3a));

        const auto length = model.visibleSteps();
        const auto playhead = shownPlaying && shownStep >= 0 ? shownStep : -1;
        const auto rowH = model.rowHeight(), colW = model.columnWidth();

        for (int step = 0; step < length; ++step)
        {
            const auto column = model.columnBounds (step);
            // Tints steps 4 to 7 and 12 to 15, so that groups of four stand apart.
            if ((step & 4) != 0)
            {
                g.setColour (juce::Colour (0x08ffffff));
                g.fillRect (column);
            }
            if (step == playhead)
            {
                g.setColour (juce::Colour (0x29ffd29c));
                g.fillRect (column);
            }
        }

        for (int track = 0; track < 16; ++track)
        {
            const auto& slot = getDefaultSlot (track);
            const auto colour = juce::Colour (slot.colour);
            const auto loaded = processor->engine.getPadView (track).loaded;

            g.setColour (colour.withAlpha ((juce::uint8) (loaded ? 0xe6 : 0x66)));
            g.setFont (juce::Font (juce::jmin (rowH - 4.0f, 12.0f), juce::Font::bold));
            g.drawText (slot.shortName, 6, juce::roundToInt (StepGridModel::top + (float) track * rowH + 1.0f), 56,
                        juce::roundToInt (juce::jmax (rowH - 2.0f, 0.0f)), juce::Justification::centredLeft, true);

            for (int index = 0; index < length; ++index)
            {
                const auto& step = processor->sequencer.steps[(size_t) track][(size_t) index];
                // Inset by 1.5 px on each side: a column 20 px wide holds a cell of 17 px. The
                // sizes stop at 0 when the grid is very small.
                const auto cell = juce::Rectangle<float> (StepGridModel::labelRight + (float) index * colW + 1.5f,
                                                          StepGridModel::top + (float) track * rowH + 1.5f,
                                                          juce::jmax (colW - 3.0f, 0.0f), juce::jmax (rowH - 3.0f, 0.0f));
                if (! step.on.load (std::memory_order_acquire))
                {
                    g.setColour (juce::Colour (0xff1c2330));
                    g.fillRoundedRectangle (cell, 3.0f);
                    g.setColour (juce::Colour (0xff2c3543));
                    g.drawRoundedRectangle (cell, 3.0f, 1.0f);
                    continue;
                }

                const auto velocity = step.velocity.load (std::memory_order_acquire);
                // Louder steps are more opaque: velocity 0.8 gives 0.87, or 222 of 255. On a track
                // whose pad has no sample that is halved to 111.
                auto alpha = 0.35f + 0.65f * velocity;
                if (! loaded)
                    alpha *= 0.5f;
                g.setColour (colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f))));
                g.fillRoundedRectangle (cell, 3.0f);
                g.setColour (colour.brighter (0.4f).withAlpha ((juce::uint8) 0xe6));
                g.drawRoundedRectangle (cell, 3.0f, 1.0f);
                g.setColour (juce::Colour (0x40ffffff));
                // A thin line marks the velocity as a height: at 0.8 it lies a fifth of the way
                // down the cell.
                g.fillRect (cell.getX(), cell.getY() + cell.getHeight() * (1.0f - velocity), cell.getWidth(), 1.0f);
            }
        }

        // Drawn last so the frame lies over the cells. shownStep may still come from a longer
        // sequence, so it is checked against the current length.
        if (playhead >= 0 && playhead < length)
        {
            g.setColour (juce::Colour (0x8cffd29c));
            g.drawRect (model.columnBounds (playhead), 1.5f);
        }
    }
}
