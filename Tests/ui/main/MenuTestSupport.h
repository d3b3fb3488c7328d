#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A menu as one line of text: "text=id" per item, "[x]" when ticked,
    "(off)" when disabled, "---" for separators, sub-menus as "Name{...}". */
inline juce::String describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String text;

        if (item.isSeparator)
            text = "---";
        else if (item.subMenu != nullptr)
            text = item.text + "{" + describeMenu (*item.subMenu) + "}";
        else
            text = item.text + "=" + juce::String (item.itemID);

        if (item.isTicked)
            text << "[x]";

        if (! item.isEnabled)
            text << "(off)";

        parts.add (text);
    }

    return parts.joinIntoString ("|");
}

/** The first item (at any depth) with this text, or null. */
inline const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();

    return nullptr;
}
