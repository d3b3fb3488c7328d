#include "project/ResizeConstrainer.h"

void ResizeConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                     const juce::Rectangle<int>&, bool, bool isStretchingLeft, bool, bool)
{
    int width = juce::jmin (bounds.getWidth(), maximumWidth);

    if (isStretchingLeft)
    {
        const int right = previous.getRight();
        const int left = right - width;
        bounds.setX (left < 1 ? 0 : left);

        if (left < 0)
            width = right;
    }

    bounds.setWidth (width);
}
