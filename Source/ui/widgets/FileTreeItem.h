#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ExtendedFileBrowser;

/** One file or folder of the browser's tree. A folder reads its entries when
    it opens (folders first, then the files matching the browser's filter,
    each by name ignoring case) and drops them when it closes.
    Message thread only. */
class FileTreeItem : public juce::TreeViewItem
{
public:
    FileTreeItem (const juce::File& file, ExtendedFileBrowser* owner);
    ~FileTreeItem() override;

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override { return 20; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;

    /** The folder's label is "[name]"; the file system root shows its path. */
    juce::String getLabel() const;

    const juce::File file;

private:
    void loadChildren();

    ExtendedFileBrowser* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeItem)
};
