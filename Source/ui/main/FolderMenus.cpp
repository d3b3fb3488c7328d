/*
 * Builds pop-up menus from folders on disk and fills a file list beside them, so that a chosen
 * item number leads back to its file. Both public builders share one recursive walk and differ in
 * the file pattern and the acceptance test they pass. The walk compares real paths, which is why
 * the root is resolved before the recursion starts. Module files are opened and parsed while the
 * menu is built, to decide whether they belong in it.
 */
#include "ui/main/FolderMenus.h"

#include "project/AddTrackAction.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"
#include "ui/patch/UserModulesMenu.h"

#include <filesystem>
#include <functional>

namespace
{
    using Accept = std::function<bool (const juce::File&)>;

    /** The folder's real path (links resolved), empty when it cannot be resolved. */
    std::string realPathOf (const juce::File& folder)
    {
        // With an error_code, canonical reports a dangling link or missing folder there instead of
        // throwing.
        std::error_code error;
        const auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? std::string() : path.string();
    }

    // The walk holds the real paths from the root down to this folder, not all folders visited. A
    // folder linked from two places is therefore listed twice, while a link to an ancestor is
    // skipped.
    void buildFolderMenu (const juce::File& folder, juce::PopupMenu& menu, MenuItemList<juce::File>& files,
                          const juce::String& pattern, const Accept& accept, std::vector<std::string>& walk)
    {
        auto folders = folder.findChildFiles (juce::File::findDirectories, false, "*");
        UserModulesMenu::sortEntries (folders);

        for (const auto& subfolder : folders)
        {
            const auto realPath = realPathOf (subfolder);

            if (realPath.empty() || std::find (walk.begin(), walk.end(), realPath) != walk.end())
                continue;

            walk.push_back (realPath);
            juce::PopupMenu submenu;
            // The list is shared by the whole walk, so growth during the recursion means a file
            // was found at some depth: 3 before and 5 after shows the sub-menu, 3 and 3 drops it.
            const auto before = files.size();
            buildFolderMenu (subfolder, submenu, files, pattern, accept, walk);
            walk.pop_back();

            if (files.size() > before)
                menu.addSubMenu (subfolder.getFileName(), submenu, true);
        }

        auto ownFiles = folder.findChildFiles (juce::File::findFiles, false, pattern);
        UserModulesMenu::sortEntries (ownFiles);

        // The number returned by add becomes the item's id, so a rejected file must not be added.
        for (const auto& file : ownFiles)
            if (accept == nullptr || accept (file))
                menu.addItem (files.add (file), file.getFileNameWithoutExtension(), true, false);
    }

    void buildFromRoot (const juce::File& folder, juce::PopupMenu& menu, MenuItemList<juce::File>& files,
                        const juce::String& pattern, const Accept& accept)
    {
        const auto realPath = realPathOf (folder);

        if (realPath.empty())
            return;

        std::vector<std::string> walk { realPath };
        buildFolderMenu (folder, menu, files, pattern, accept, walk);
    }
}

juce::File FolderMenus::getUserSubfolder (const juce::String& name)
{
    const auto folder = wirebank::getUserFolder().getChildFile (name);

    // A failed creation is only logged; the path is returned all the same and may not exist.
    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            juce::Logger::writeToLog ("Could not create " + folder.getFullPathName() + ": " + created.getErrorMessage());

    return folder;
}

void FolderMenus::buildScriptMenu (const juce::File& folder, juce::PopupMenu& menu, MenuItemList<juce::File>& files)
{
    buildFromRoot (folder, menu, files, "*.js", nullptr);
}

void FolderMenus::buildModuleTrackMenu (const juce::File& folder, juce::PopupMenu& menu, MenuItemList<juce::File>& files)
{
    buildFromRoot (folder, menu, files, "*.wrk", isInstrumentModule);
}

bool FolderMenus::isInstrumentModule (const juce::File& file)
{
    // Tested before loading, so an oversized file is never read into memory.
    if (file.getSize() > AddTrackAction::maxModuleFileSize)
        return false;

    const auto text = file.loadFileAsString();

    const auto read = wirebank::readXml (text, AddTrackAction::maxModuleFileDepth);

    // The XML pointer is dereferenced below, which relies on this check.
    if (read.result.failed())
        return false;

    return juce::ValueTree::fromXml (*read.xml).getProperty ("isInstrument").toString().getIntValue() > 0;
}
