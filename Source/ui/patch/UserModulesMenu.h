#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The "User Modules" part of the add-module menu: the module files saved in
    ~/.Wirebank/modules and its subfolders, each level showing its non-empty
    subfolders first, then its files, both in natural order ignoring case,
    labelled from their names ("my_fat__bass" reads "My Fat Bass"). Item ids
    count from firstId through the whole tree in that walk order. Message
    thread; the folder is read each time the menu is built. */
class UserModulesMenu
{
public:
    static constexpr int firstId = 100000;

    /** ~/.Wirebank/modules, created with its parents when missing (a failure
        to create it only leaves the menu empty). */
    static juce::File getFolder();

    /** Splits at "_", drops blank parts, capitalises each part's first
        character and joins them with single blanks. */
    static juce::String prettify (const juce::String& name);

    /** Sorts one folder's entries by file name in natural order ignoring case. */
    static void sortEntries (juce::Array<juce::File>& entries);

    /** Fills menu with folder's module files and non-empty subfolders and
        appends every file it lists to files. */
    static void build (const juce::File& folder, juce::PopupMenu& menu, std::vector<juce::File>& files);
};
