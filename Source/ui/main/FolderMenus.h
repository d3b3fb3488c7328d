#pragma once

#include "ui/main/MenuItemList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The menus built from the user's folders: the scripts of ~/.Wirebank/macros
    and ~/.Wirebank/test, and the instrument modules of ~/.Wirebank/modules.
    Each folder level lists its sub-folders first (as sub-menus, only when
    they hold something at any depth), then its own files, both in natural
    order of their names ignoring case; item numbers follow that walk. A
    sub-folder that leads back to a folder of the walk (a symbolic-link loop)
    is not entered again. Message thread; the folders are read at each build. */
class FolderMenus
{
public:
    /** ~/.Wirebank/<name>, created when missing. */
    static juce::File getUserSubfolder (const juce::String& name);

    /** Fills menu with the "*.js" files of folder and its sub-folders and
        adds each to files; the item text is the file name without extension. */
    static void buildScriptMenu (const juce::File& folder, juce::PopupMenu& menu, MenuItemList<juce::File>& files);

    /** The same for the "*.wrk" module files that are instruments. */
    static void buildModuleTrackMenu (const juce::File& folder, juce::PopupMenu& menu, MenuItemList<juce::File>& files);

    /** Whether the file is a module file that parses and whose root element
        has "isInstrument" above 0, read as an integer (leading digits). Files
        larger or deeper than a module file may be are not. */
    static bool isInstrumentModule (const juce::File& file);
};
