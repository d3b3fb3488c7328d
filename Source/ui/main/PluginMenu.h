#pragma once

#include "ui/main/MenuItemList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Plugins" menu: one sub-menu per manufacturer (in the order of their
    first plug-in), each holding its plug-ins' names, made from the
    description files of ~/.Wirebank/plugins. The names behind the items are
    kept with the menu, so an item loads the plug-in it shows whatever the
    plug-in manager's own name list holds. Message thread. */
class PluginMenu
{
public:
    PluginMenu() = default;

    /** Reads the folder's files (hidden ones too) in natural order of their
        names ignoring case. A file that does not parse as XML is left out;
        one whose root is no plug-in description still gets an item with an
        empty name under an empty manufacturer. The folder is created when
        missing; without it the menu is empty. */
    static PluginMenu build (const juce::File& folder);

    /** ~/.Wirebank/plugins. */
    static juce::File getDefaultFolder();

    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    /** The plug-in name of an item number, or null when the menu has no such item. */
    const juce::String* findName (int itemId) const { return names.find (itemId); }

    const MenuItemList<juce::String>& getNames() const noexcept { return names; }

private:
    juce::PopupMenu menu;
    MenuItemList<juce::String> names { MainMenuIds::plugins };
};
