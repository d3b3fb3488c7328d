/*
 * Shows one file or folder as a tree node and reads a folder's children from disk only when it is
 * opened. Closing a folder deletes its child items, so reopening picks up changes on disk and the
 * current filter. Selecting and double-clicking files is passed on to the owning browser, if there
 * is one.
 */
#include "ui/widgets/FileTreeItem.h"

#include "ui/widgets/ExtendedFileBrowser.h"

FileTreeItem::FileTreeItem (const juce::File& itemFile, ExtendedFileBrowser* browser)
    : file (itemFile), owner (browser)
{
}

FileTreeItem::~FileTreeItem() = default;

bool FileTreeItem::mightContainSubItems()
{
    return file.isDirectory();
}

juce::String FileTreeItem::getUniqueName() const
{
    // The full path keeps items with the same name in different folders apart.
    return file.getFullPathName();
}

void FileTreeItem::itemOpennessChanged (bool isNowOpen)
{
    // A folder is read again each time it opens.
    if (! isNowOpen)
        clearSubItems();
    else if (getNumSubItems() == 0 && file.isDirectory())
        loadChildren();
}

void FileTreeItem::loadChildren()
{
    // Without an owner or a model, no filter applies.
    const auto filter = owner != nullptr ? owner->getModel() != nullptr ? owner->getModel()->filter : juce::String() : juce::String();
    std::vector<juce::File> folders, files;

    for (const auto& entry : juce::RangedDirectoryIterator (file, false, "*", juce::File::findFilesAndDirectories))
    {
        // Folders are kept whatever the filter says, since matching files may lie deeper down.
        if (entry.isDirectory())
            folders.push_back (entry.getFile());
        else if (filter.isEmpty() || entry.getFile().getFileName().containsIgnoreCase (filter))
            files.push_back (entry.getFile());
    }

    const auto byName = [] (const juce::File& a, const juce::File& b) { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; };
    std::sort (folders.begin(), folders.end(), byName);
    std::sort (files.begin(), files.end(), byName);

    // The tree item takes ownership of each child. Folders are added first, and their own contents
    // aren't read yet.
    for (const auto& folder : folders)
        addSubItem (new FileTreeItem (folder, owner));

    for (const auto& entry : files)
        addSubItem (new FileTreeItem (entry, owner));
}

juce::String FileTreeItem::getLabel() const
{
    // The file system root has an empty file name, so its path is used and "/" shows as "[/]".
    const auto name = file.getFileName().isEmpty() ? file.getFullPathName() : file.getFileName();
    return file.isDirectory() ? "[" + name + "]" : name;
}

void FileTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (juce::Colour (0xff4d9eff));

    g.setColour (juce::Colours::white);
    g.drawText (getLabel(), 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void FileTreeItem::itemDoubleClicked (const juce::MouseEvent& event)
{
    // For a folder the base class toggles it open or closed; only files are chosen.
    if (file.isDirectory())
        juce::TreeViewItem::itemDoubleClicked (event);
    else if (owner != nullptr)
        owner->chooseFile (file);
}

void FileTreeItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected && owner != nullptr && ! file.isDirectory() && ExtendedFileBrowser::isPreviewable (file))
        owner->preview (file);
}

juce::var FileTreeItem::getDragSourceDescription()
{
    // With Alt held no internal drag starts, as in the flat list.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown())
        return {};

    return file.getFullPathName();
}
