#pragma once

#include "graph/Module.h"
#include "graph/PrefabIcons.h"

/** The symbol a control module draws over the common frame: its catalogue
    icon, unscaled, with its top-left corner at topLeft. Message thread. */
struct ControlIcon
{
    static void draw (Module& module, juce::Graphics& g, juce::Point<int> topLeft = { 25, 40 })
    {
        if (const auto icon = PrefabIcons::forPrefab (module.getId()); icon.isValid())
            g.drawImageAt (icon, topLeft.x, topLeft.y);
    }

    /** The icon centred on the module. */
    static void drawCentred (Module& module, juce::Graphics& g)
    {
        if (const auto icon = PrefabIcons::forPrefab (module.getId()); icon.isValid())
            g.drawImageAt (icon, module.getWidth() / 2 - icon.getWidth() / 2, module.getHeight() / 2 - icon.getHeight() / 2);
    }
};
