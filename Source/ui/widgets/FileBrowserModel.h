#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The table model behind the file browser's flat list, and its background
    scan. Without a filter the rows are the current folder's listing (folders
    first, then files, each by name ignoring case); with a filter they are the
    audio files anywhere below the folder whose names contain the text. The
    subtree is walked once per folder on the "BrowserScan" thread and the
    result is cached, so each keystroke only filters the cached list.

    Row 0 is always "[..]" (or "Scanning audio files..." while a scan runs);
    row r shows files[r - 1].

    Message thread, except run(). The scan publishes its results under
    scanLock and posts its completion to the message thread; the posted call
    checks that the model still exists. */
class FileBrowserModel : public juce::TableListBoxModel,
                         public juce::Thread
{
public:
    explicit FileBrowserModel (juce::DirectoryContentsList* listing);
    ~FileBrowserModel() override;

    /** Called on the message thread after a scan ended, completed or stopped. */
    std::function<void()> onScanFinished;
    /** Called on the message thread just before a scan thread starts. */
    std::function<void()> onScanStarted;

    /** Makes dir the current folder: points the listing at it, stops a running
        scan and drops the cached results. The caller keeps dir. */
    void setCurrentDir (juce::File* dir);

    /** Rebuilds files for the current folder and filter, starting a scan when
        the filter needs results that are not cached yet. */
    void rebuildSorted();

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;

    /** The texts the two columns show for a row. */
    juce::String getFileColumnText (int row) const;
    juce::String getSizeColumnText (int row) const;

    /** The walk of the subtree below scanDir (the "BrowserScan" thread). */
    void run() override;

    /** Whether a file is one the scan finds (by extension, ignoring case). */
    static bool isScannedAudioFile (const juce::File& file);

    juce::DirectoryContentsList* directoryList = nullptr;  // not owned
    juce::String currentDir;
    juce::String filter;
    std::vector<juce::File> files;

    juce::CriticalSection scanLock;  // guards the three below
    std::vector<juce::File> scanResults;
    juce::String scanResultsDir;
    bool scanResultsReady = false;

    std::atomic<bool> scanning { false };
    std::atomic<int> scannedCount { 0 };
    juce::String scanDir;

    /** Entries beyond this many are not walked, so a hostile tree ends. */
    static constexpr int maxScannedEntries = 1000000;

private:
    void stopScan();
    void startScan();

    // Shared with the posted completions; cleared when the model goes.
    std::shared_ptr<std::atomic<FileBrowserModel*>> alive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBrowserModel)
};
