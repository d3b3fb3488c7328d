/*
 * Tracks a selection rectangle from press through drag to release. A press arms it, a long enough
 * drag activates it, and release hands over the result and resets.
 */
#include "ui/arrangement/SelectionBand.h"

void SelectionBand::press (juce::Point<int> at, bool onRegion, const juce::ModifierKeys& mods)
{
    armed = ! onRegion && mods.isLeftButtonDown() && ! mods.isRightButtonDown() && ! mods.isMiddleButtonDown()
            && ! mods.isAltDown();
    active = false;
    additive = mods.isShiftDown() || mods.isCommandDown();
    start = at;
    rect = {};
}

bool SelectionBand::drag (juce::Point<int> to, const juce::ModifierKeys& mods)
{
    if (! armed || ! mods.isLeftButtonDown())
        return false;

    bool started = false;

    if (! active)
    {
        // Small movements do not start a band, so a slightly shaky click stays a click.
        if (juce::roundToInt (start.getDistanceFrom (to)) < startDistance)
            return false;

        active = started = true;
    }

    rect = juce::Rectangle<int>::leftTopRightBottom (juce::jmin (start.x, to.x), juce::jmin (start.y, to.y),
                                                     juce::jmax (start.x, to.x), juce::jmax (start.y, to.y));
    // True only for the drag step that starts the band.
    return started;
}

juce::Rectangle<int> SelectionBand::release()
{
    // Read before the reset; a press without a band yields an empty rectangle.
    const auto result = active ? rect : juce::Rectangle<int>();
    armed = active = false;
    rect = {};
    return result;
}
