/*
 * Builds the sixteen pad buttons, lays them out four by four and keeps exactly one marked as
 * selected. Clicks and sample loads on a button all pass through selectPad, which updates the
 * marks and then tells onPadSelected. Changed content is reported separately through
 * onPadContentChanged.
 */
#include "PQ1PadGrid.h"

namespace PQ1
{
    PadGrid::PadGrid (PQ1AudioProcessor& owner) : processor (owner)
    {
        for (int index = 0; index < 16; ++index)
        {
            auto* button = new DrumPadComponent (processor, index);
            button->onClicked = [this] (int pad) { selectPad (pad, true); };
            button->onDoubleClicked = [this] (int pad) { selectPad (pad, true); };
            button->onSampleLoaded = [this] (int pad)
            {
                // Selecting first means that a listener to the content change already finds this
                // pad selected.
                selectPad (pad, true);
                if (onPadContentChanged)
                    onPadContentChanged();
            };
            button->onSampleCleared = [this] (int)
            {
                if (onPadContentChanged)
                    onPadContentChanged();
            };
            addAndMakeVisible (button);
            padButtons.add (button);
        }
        // Marks pad 0 silently; the owner cannot have set onPadSelected yet.
        selectPad (0, false);
    }

    PadGrid::~PadGrid()
    {
        for (int index = padButtons.size(); --index >= 0;)
            padButtons.remove (index);
    }

    void PadGrid::selectPad (int index, bool notify)
    {
        const auto chosen = juce::jlimit (0, 15, index);
        for (int position = 0; position < padButtons.size(); ++position)
        {
            auto& button = *padButtons[position];
            // Only buttons whose mark changes are repainted.
            if (button.selected != (position == chosen))
            {
                button.selected = position == chosen;
                button.repaint();
            }
        }
        selectedIndex = chosen;
        if (notify && onPadSelected)
            onPadSelected (chosen);
    }

    void PadGrid::resized()
    {
        // At 426 pixels wide a cell is (418 - 18) / 4 = 100, so pad 5 starts at x = 110.
        const auto area = getLocalBounds().reduced (4);
        const auto cellWidth = juce::jmax (0, (area.getWidth() - 18) / 4);
        const auto cellHeight = juce::jmax (0, (area.getHeight() - 18) / 4);
        for (int index = 0; index < padButtons.size(); ++index)
            padButtons[index]->setBounds (4 + (index % 4) * (cellWidth + 6), 4 + (index / 4) * (cellHeight + 6), cellWidth, cellHeight);
    }
}
