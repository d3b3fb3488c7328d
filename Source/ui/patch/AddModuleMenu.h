#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The patch canvas's add-module menu (Shift+A): one submenu per catalogue
    category in the catalogue's order, also when empty, listing its prefabs
    by ascending id with name and icon; the item id is the prefab id. "Audio
    In" and "Audio Out" appear only in the root editor. Message thread. */
class AddModuleMenu
{
public:
    static juce::PopupMenu create (bool isRootEditor);
};
