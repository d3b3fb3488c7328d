#pragma once

#include "ui/widgets/FileBrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class FileTreeItem;

/** The sample and patch browser: the current folder as a flat list (from
    FileBrowserModel; with a filter text, the matching audio files of the
    whole subtree, found by its background scan) or as a tree, root buttons
    and "STOP", a filter field with a scan row (progress, count, Cancel).
    Selecting an audio file auditions it on the project's preview sampler;
    a double-click chooses a file (change message, chosenFile) or enters a
    folder; Alt-drag takes a file out to other applications.

    The folder and the view mode persist in ~/.Wirebank/state.xml, written
    (through a temporary file) when the browser goes. Message thread only. */
class ExtendedFileBrowser : public juce::Component,
                            public juce::ChangeListener,
                            private juce::Timer,
                            public juce::ChangeBroadcaster,
                            public juce::Button::Listener,
                            public juce::DragAndDropContainer
{
public:
    enum Mode { flat = 0, tree = 1 };

    ExtendedFileBrowser (const juce::File& startFolder, const juce::WildcardFileFilter* filter, FileBrowserModel* model);
    ~ExtendedFileBrowser() override;

    void setMode (Mode newMode);
    Mode getMode() const noexcept { return mode; }
    void applyFilter();
    void rebuildTree();

    /** Sets the filter text as typing does. */
    void setFilterText (const juce::String& text);
    /** What Escape in the filter field does. */
    void clearFilter();

    /** ~/.Wirebank/state.xml. */
    static juce::File getStateFile();
    /** Reads the state file over the model's folder and the mode; a missing or
        damaged file keeps the defaults. */
    void restoreState();
    /** Writes the state file; false (logged) when it could not be written. */
    bool saveState() const;

    /** Whether a selected file is auditioned: an audio name not starting with ".". */
    static bool isPreviewable (const juce::File& file);
    void preview (const juce::File& file);
    void stopPreview();

    /** The file a double-click chose last (null before); owned here. */
    std::unique_ptr<juce::File> chosenFile;

    /** What a double-click on the list does (row r; 0 or none means "[..]"). */
    void openRow (int row);
    void chooseFile (const juce::File& file);

    juce::TableListBox& getTable() noexcept { return *table; }
    juce::TreeView& getTree() noexcept { return *treeView; }
    juce::TextButton& getModeButton() noexcept { return *modeButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::Label& getStatusLabel() noexcept { return *statusLabel; }
    bool isListShown() const noexcept { return listViewport->isVisible(); }
    bool isShowingScanProgress() const noexcept { return showingScanProgress; }
    const std::vector<juce::Button*>& getRootButtons() const noexcept { return rootButtonList; }
    FileBrowserModel* getModel() const noexcept { return model; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    void timerCallback() override;
    void scanStarted();
    void scanFinished();
    void hideScanRow();
    juce::File selectedListFile() const;

    FileBrowserModel* model;
    std::unique_ptr<juce::TableListBox> table;
    std::unique_ptr<juce::Viewport> listViewport;
    std::unique_ptr<juce::TreeView> treeView;
    std::unique_ptr<FileTreeItem> rootItem;
    std::unique_ptr<juce::TextButton> modeButton;
    std::unique_ptr<juce::TextEditor> filterEditor;
    std::unique_ptr<juce::Label> filterLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::TextButton> cancelButton;
    double progress = -1.0;
    bool showingScanProgress = false;
    juce::String filterText;
    Mode mode = flat;
    bool externalDragActive = false;
    std::vector<std::unique_ptr<juce::Button>> rootButtons;
    std::vector<juce::Button*> rootButtonList;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExtendedFileBrowser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtendedFileBrowser)
};
