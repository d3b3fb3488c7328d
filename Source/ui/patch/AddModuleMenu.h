#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The patch canvas's add-module menu (Shift+A): one submenu per catalogue
    category in the catalogue's order, also when empty, listing its prefabs
    by ascending id with name and icon; the item id is the prefab id. "Audio
    In" and "Audio Out" appear only in the root editor. Message thread. */
class AddModuleMenu
{
public:
    /** With userModuleFiles, a separator and the "User Modules" submenu
        follow when the user module folder holds any module file; the files
        are listed there in the order of their item ids. */
    static juce::PopupMenu create (bool isRootEditor, std::vector<juce::File>* userModuleFiles = nullptr);
};
