/*
 * Turns a tree of module files into nested popup menus and a flat list of the same files. build
 * walks the tree depth first, taking its order from sortEntries and its labels from prettify. One
 * list is shared by all levels, so the position of a file in it gives the item id, and a menu is
 * only useful together with the list filled beside it.
 */
#include "ui/patch/UserModulesMenu.h"

#include <algorithm>

juce::File UserModulesMenu::getFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                            .getChildFile (".Wirebank").getChildFile ("modules");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::String UserModulesMenu::prettify (const juce::String& name)
{
    juce::StringArray parts;
    parts.addTokens (name, "_", "");

    juce::StringArray words;

    for (const auto& part : parts)
    {
        if (part.trim().isEmpty())
            continue;

        // Only the first character changes, so "LFO_two" reads "LFO Two".
        words.add (juce::String::charToString (juce::CharacterFunctions::toUpperCase (part[0])) + part.substring (1));
    }

    return words.joinIntoString (" ");
}

void UserModulesMenu::sortEntries (juce::Array<juce::File>& entries)
{
    // Natural order puts "osc2" before "osc10"; names equal but for case keep the order they were
    // found in.
    std::stable_sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName(), false) < 0;
    });
}

void UserModulesMenu::build (const juce::File& folder, juce::PopupMenu& menu, std::vector<juce::File>& files)
{
    // Hidden entries are listed too.
    auto folders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    sortEntries (folders);

    for (const auto& subfolder : folders)
    {
        // A link back up the tree would walk forever.
        if (subfolder.isSymbolicLink())
            continue;

        juce::PopupMenu submenu;
        // Growth of the shared list shows whether the subtree held a file at any depth; an empty
        // one uses up no id.
        const auto before = files.size();
        build (subfolder, submenu, files);

        if (files.size() > before)
            menu.addSubMenu (prettify (subfolder.getFileName()), submenu);
    }

    auto moduleFiles = folder.findChildFiles (juce::File::findFiles, false, "*.wrk");
    sortEntries (moduleFiles);

    for (const auto& file : moduleFiles)
    {
        files.push_back (file);
        // The file is already appended, so with an empty list at the start the third file gets
        // 100002 and sits at index id - firstId.
        menu.addItem (firstId + (int) files.size() - 1, prettify (file.getFileNameWithoutExtension()));
    }
}
