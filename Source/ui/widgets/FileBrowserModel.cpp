/*
 * Supplies the rows of a file table from one of two sources: the directory listing when there is
 * no filter, or a cached walk of the whole subtree when there is one. rebuildSorted() picks the
 * source and starts the walk if the cache can't answer. run() fills only the cache, never files,
 * so rebuildSorted() has to be called again once onScanFinished fires. Changing the folder stops
 * the walk and empties the cache.
 */
#include "ui/widgets/FileBrowserModel.h"

#include <climits>
#include <cstdlib>
#include <set>

namespace
{
    // How long stopThread() waits for run() to notice the exit request before JUCE kills the
    // thread by force. run() checks for the request at each directory entry.
    constexpr int stopTimeoutMs = 2000;

    // The folder's canonical path (every symbolic link resolved), or its own
    // path when it cannot be resolved.
    juce::String canonicalPath (const juce::File& folder)
    {
        char resolved[PATH_MAX];

        if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::String::fromUTF8 (resolved);

        return folder.getFullPathName();
    }

    // Names that differ only in case, or equal names from different subfolders, compare as equal,
    // and std::sort promises no order among them.
    void sortByName (std::vector<juce::File>& list)
    {
        std::sort (list.begin(), list.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
        });
    }
}

FileBrowserModel::FileBrowserModel (juce::DirectoryContentsList* listing)
    : juce::Thread ("BrowserScan"),
      directoryList (listing),
      alive (std::make_shared<std::atomic<FileBrowserModel*>> (this))
{
}

FileBrowserModel::~FileBrowserModel()
{
    // Cleared before the thread is stopped, so a completion already queued, or posted while the
    // thread winds down, finds null and doesn't touch the model.
    alive->store (nullptr);
    stopThread (stopTimeoutMs);
}

bool FileBrowserModel::isScannedAudioFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".mp3"
           || extension == ".ogg" || extension == ".flac";
}

void FileBrowserModel::stopScan()
{
    if (isThreadRunning())
        stopThread (stopTimeoutMs);
}

// Null is ignored. The rows in files stay those of the old folder until rebuildSorted() is called.
void FileBrowserModel::setCurrentDir (juce::File* dir)
{
    if (dir == nullptr)
        return;

    currentDir = dir->getFullPathName();

    if (directoryList != nullptr)
        directoryList->setDirectory (*dir, true, true);

    stopScan();

    // Taken only after the scan has been stopped: run() needs this lock to publish, so waiting for
    // the thread while holding it would block both. Clearing afterwards also drops anything the
    // old scan published at the last moment.
    const juce::ScopedLock lock (scanLock);
    scanResults.clear();
    scanResultsDir = {};
    scanResultsReady = false;
}

void FileBrowserModel::rebuildSorted()
{
    files.clear();

    if (filter.isEmpty())
    {
        if (directoryList == nullptr)
            return;

        std::vector<juce::File> folders, others;
        // The listing takes its own lock for each call; an entry that went
        // meanwhile reads as an empty file and is skipped.
        const auto count = directoryList->getNumFiles();

        for (int i = 0; i < count; ++i)
        {
            const auto entry = directoryList->getFile (i);

            if (entry == juce::File())
                continue;

            (entry.isDirectory() ? folders : others).push_back (entry);
        }

        sortByName (folders);
        sortByName (others);
        files = std::move (folders);
        files.insert (files.end(), others.begin(), others.end());
        return;
    }

    std::vector<juce::File> cached;
    bool haveResults = false;

    {
        const juce::ScopedLock lock (scanLock);

        // The ready flag is separate from the list, so a folder without audio files counts as
        // cached and isn't walked again on the next keystroke.
        if (scanResultsReady && scanResultsDir == currentDir)
        {
            // Copied so that filtering and sorting run without holding the lock.
            cached = scanResults;
            haveResults = true;
        }
    }

    if (haveResults)
    {
        for (auto& file : cached)
            if (file.getFileName().containsIgnoreCase (filter))
                files.push_back (file);

        sortByName (files);
        return;
    }

    // A scan already walking this folder is left to finish; otherwise each keystroke would start
    // it over. The list stays empty meanwhile.
    if (! (scanning.load() && scanDir == currentDir))
        startScan();
}

void FileBrowserModel::startScan()
{
    // The old thread must be gone before scanDir changes, because run() reads it without a lock,
    // and before scanning is set, because an ending run() resets it to false.
    stopScan();
    scanDir = currentDir;
    scannedCount = 0;
    scanning = true;

    // scanning is already true here, so a table refreshed from this callback shows just the
    // "Scanning audio files..." row.
    if (onScanStarted)
        onScanStarted();

    startThread();
}

void FileBrowserModel::run()
{
    const juce::File folder (scanDir);
    std::vector<juce::File> found;
    bool stopped = false;

    // A path that is not absolute or no longer a folder skips the walk and still publishes an
    // empty result.
    if (juce::File::isAbsolutePath (scanDir) && folder.isDirectory())
    {
        // Folders already walked, by their resolved path: a symbolic link
        // that leads back up the tree is not followed around again.
        std::set<juce::String> walked;
        std::vector<juce::File> pending { folder };
        int entries = 0;

        while (! pending.empty() && ! stopped)
        {
            const auto current = pending.back();
            pending.pop_back();

            // With a link /a/b/up pointing to /a, the link resolves to /a, which is already in the
            // set, so it is skipped.
            if (! walked.insert (canonicalPath (current)).second)
                continue;

            // Hidden files and folders are included.
            for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
            {
                if (threadShouldExit() || ++entries > maxScannedEntries)
                {
                    // At the entry limit stopped stays false, so the files found so far are
                    // published as the result. An exit request sets it, and the partial list is
                    // dropped.
                    stopped = threadShouldExit();
                    break;
                }

                const auto& file = entry.getFile();

                if (entry.isDirectory())
                {
                    pending.push_back (file);
                    continue;
                }

                // Counts every file, audio or not, but no folders; entries counts both.
                ++scannedCount;

                if (isScannedAudioFile (file))
                    found.push_back (file);
            }
        }
    }

    if (! stopped)
    {
        const juce::ScopedLock lock (scanLock);
        scanResults = std::move (found);
        scanResultsDir = scanDir;
        scanResultsReady = true;
    }

    // Reset after publishing, so whoever sees scanning go false on a completed scan finds the
    // results in place.
    scanning = false;

    // The lambda holds its own share of the pointer cell, so the cell can be read even after the
    // model is gone.
    juce::MessageManager::callAsync ([weak = alive]
    {
        if (auto* model = weak->load())
            if (model->onScanFinished)
                model->onScanFinished();
    });
}

int FileBrowserModel::getNumRows()
{
    // The extra row is row 0: three files give four rows. During a scan only row 0 exists.
    return scanning.load() ? 1 : (int) files.size() + 1;
}

void FileBrowserModel::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    g.setColour (juce::Colour (selected ? 0xff4d9eff : 0xff1a1a1a));
    g.fillRect (0, 0, width, height);
}

juce::String FileBrowserModel::getFileColumnText (int row) const
{
    if (row == 0)
        return scanning.load() ? "Scanning audio files..." : "[..]";

    // With two files, rows 1 and 2 are valid; row 3 gives index 2 and an empty text.
    if (! juce::isPositiveAndBelow (row - 1, (int) files.size()))
        return {};

    const auto& file = files[(size_t) row - 1];
    return file.isDirectory() ? "[" + file.getFileName() + "]" : file.getFileName();
}

juce::String FileBrowserModel::getSizeColumnText (int row) const
{
    if (row == 0)
        return {};

    if (juce::isPositiveAndBelow (row - 1, (int) files.size()))
    {
        const auto& file = files[(size_t) row - 1];

        if (file.isDirectory())
            return {};

        // Whole kilobytes, rounded down: 1535 bytes show as "1kB" and 1023 as "0kB".
        return juce::String (file.getSize() / 1024) + "kB";
    }

    return "0kB";
}

void FileBrowserModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setColour (juce::Colours::white);

    if (columnId == 1)
        g.drawText (getFileColumnText (row), 0, 0, width, height, juce::Justification::centredLeft, true);
    else if (columnId == 2)
        g.drawText (getSizeColumnText (row), 0, 0, width, height, juce::Justification::topRight, true);
}

juce::var FileBrowserModel::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    // An empty description keeps the table from starting its own drag, which leaves Alt-drag to
    // the browser for dragging files out.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown() || selectedRows.isEmpty())
        return {};

    // Only the first selected row is dragged, even when several are selected.
    const auto row = selectedRows[0];

    if (row < 1 || ! juce::isPositiveAndBelow (row - 1, (int) files.size()))
        return {};

    const auto& file = files[(size_t) row - 1];

    // The file may have been deleted since the list was built.
    if (file.getFullPathName().isEmpty() || ! file.exists())
        return {};

    return file.getFullPathName();
}
