/*
 * Tests the table model behind the file browser, without the widget. Its rows come from two
 * sources: with no filter from the directory listing, with a filter from a background scan of the
 * whole subtree. The scan's results are kept and narrowed again as the filter changes, until the
 * folder changes. rebuildSorted() turns either source into rows and starts a scan when one is
 * needed. The scan posts its completion to the message loop, so a test waits for the thread,
 * pumps, and rebuilds before it reads the rows.
 */
#include "ui/widgets/FileBrowserModel.h"

#include "WidgetTestSupport.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace widgettest;

namespace
{
    class BrowserFolder : public ::testing::Test
    {
    protected:
        BrowserFolder()
        {
            thread.startThread();
        }

        ~BrowserFolder() override
        {
            // The model points at the listing and the listing uses the thread, so they go in that
            // order. The folder is deleted last, when nothing reads it any more.
            model = nullptr;
            listing = nullptr;
            thread.stopThread (2000 * wirebank::test::timeScale);
            root.deleteRecursively();
        }

        juce::File make (const juce::String& relativePath, int bytes = 0)
        {
            auto file = root.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            file.create();

            // With the default of 0 the file stays empty; otherwise it is filled with that many
            // zero bytes, for the tests that look at sizes.
            if (bytes > 0)
            {
                juce::MemoryBlock block ((size_t) bytes, true);
                file.replaceWithData (block.getData(), block.getSize());
            }

            return file;
        }

        void open (const juce::File& folder)
        {
            listing = std::make_unique<juce::DirectoryContentsList> (&fileFilter, thread);
            listing->setIgnoresHiddenFiles (false);
            model = std::make_unique<FileBrowserModel> (listing.get());
            // The callbacks are in place before a folder is set, so that no scan can start or end
            // uncounted.
            model->onScanStarted = [this] { ++scansStarted; };
            model->onScanFinished = [this] { ++scansFinished; };
            auto dir = folder;
            model->setCurrentDir (&dir);
            // A failed wait leaves open() but not the test that called it.
            ASSERT_TRUE (pumpUntil ([this] { return ! listing->isStillLoading(); }));
        }

        juce::StringArray rows()
        {
            juce::StringArray result;

            for (int row = 0; row < model->getNumRows(); ++row)
                result.add (model->getFileColumnText (row));

            return result;
        }

        void filterAndWait (const juce::String& text)
        {
            model->filter = text;
            model->rebuildSorted();
            // The flag and the thread are both waited for, since the flag may drop shortly before
            // the thread has ended.
            ASSERT_TRUE (pumpUntil ([this] { return ! model->scanning.load() && ! model->isThreadRunning(); }));
            // Delivers the completion the scan has posted, and the rebuild after it makes the rows
            // from the finished results.
            pump();
            model->rebuildSorted();
        }

        // The path is unique but nothing exists there yet; the first make() creates the folder. A
        // test that makes no files works on a folder that does not exist.
        juce::File root { juce::File::createTempFile ("browser") };
        juce::TimeSliceThread thread { "listing" };
        juce::WildcardFileFilter fileFilter { "*.wav;*.aif;*.aiff;*.mp3;*.wrk", "*", "*" };
        std::unique_ptr<juce::DirectoryContentsList> listing;
        std::unique_ptr<FileBrowserModel> model;
        int scansStarted = 0, scansFinished = 0;
    };
}

TEST_F (BrowserFolder, WithoutAFilterFoldersComeFirstEachSortedIgnoringCase)
{
    make ("b.wav");
    make ("A.aif");
    make ("sub/x.wav");
    make ("Zeta/y.wav");
    make ("notes.txt");
    make ("patch.wrk");

    open (root);
    model->rebuildSorted();

    // Ignoring case puts "sub" before "Zeta" and "A" before "b". By character code both capitals
    // would still come first, but then "Zeta" would lead. notes.txt does not match the wildcards
    // of the listing.
    EXPECT_EQ (rows(), juce::StringArray ({ "[..]", "[sub]", "[Zeta]", "A.aif", "b.wav", "patch.wrk" }));
    EXPECT_EQ (scansStarted, 0) << "no filter, no scan";
}

TEST_F (BrowserFolder, FilterScansTheSubtreeOnceAndFiltersTheCacheOnEachKeystroke)
{
    make ("Kick1.wav");
    make ("deep/er/BIG_KICK.OGG");
    make ("deep/snare.flac");
    make ("deep/kick.wrk");
    make (".hidden/kickhidden.aiff");
    make ("kick.txt");

    open (root);
    model->filter = "kick";
    model->rebuildSorted();
    EXPECT_EQ (rows(), juce::StringArray ({ "Scanning audio files..." })) << "while the scan runs";

    filterAndWait ("kick");
    // The scan goes by its own set of audio types and not by the listing's wildcards: .OGG counts
    // though the listing leaves it out, and kick.wrk is dropped though the listing would show it.
    // Hidden folders are searched as well.
    EXPECT_EQ (rows(), juce::StringArray ({ "[..]", "BIG_KICK.OGG", "Kick1.wav", "kickhidden.aiff" }));
    // Six files were made in this test, among them kick.txt and kick.wrk, which cannot become
    // rows.
    EXPECT_EQ (model->scannedCount.load(), 6) << "every file is counted, audio or not";

    model->filter = "kick1";
    model->rebuildSorted();
    EXPECT_EQ (rows(), juce::StringArray ({ "[..]", "Kick1.wav" }));

    // snare.flac was no match for "kick", yet it is found without a new scan, so the cache must
    // hold the audio files before filtering.
    model->filter = "snare";
    model->rebuildSorted();
    EXPECT_EQ (rows(), juce::StringArray ({ "[..]", "snare.flac" }));
    // Holds although filterAndWait() called rebuildSorted() again after the first scan had
    // started.
    EXPECT_EQ (scansStarted, 1) << "the cached results serve every later filter";

    auto other = root.getChildFile ("deep");
    model->setCurrentDir (&other);
    model->filter = "kick";
    model->rebuildSorted();
    EXPECT_EQ (scansStarted, 2) << "a new folder drops the cache";
}

TEST_F (BrowserFolder, ASymbolicLinkLoopEndsTheScan)
{
    make ("a/one.wav");
    ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("a/loop").getFullPathName().toRawUTF8()), 0);
    // A relative target is resolved from the folder of the link, so "../a" inside "a" points back
    // at "a" itself. The other link leads up to the root.
    ASSERT_EQ (::symlink ("../a", root.getChildFile ("a/back").getFullPathName().toRawUTF8()), 0);

    open (root);
    filterAndWait ("one");
    // one.wav can be reached by endless paths through the links but is listed once.
    EXPECT_EQ (rows(), juce::StringArray ({ "[..]", "one.wav" }));
}

TEST_F (BrowserFolder, AStoppedScanPublishesNothingButStillReports)
{
    // 3000 files in 30 folders of 100, so that the stop below has a good chance to come before the
    // end.
    for (int i = 0; i < 3000; ++i)
        make ("many/" + juce::String (i / 100) + "/f" + juce::String (i) + ".wav");

    open (root);
    model->filter = "f1";
    model->rebuildSorted();
    ASSERT_TRUE (model->scanning.load());
    model->signalThreadShouldExit();
    ASSERT_TRUE (pumpUntil ([this] { return scansFinished == 1; }));

    // On a fast machine the scan may finish before the stop reaches it; then results are
    // legitimate and there is nothing to check.
    if (model->scannedCount.load() < 3000)
    {
        // The results are shared with the scan thread, so the flag is read under their lock.
        const juce::ScopedLock lock (model->scanLock);
        EXPECT_FALSE (model->scanResultsReady) << "a stopped scan leaves no results";
    }
}

TEST_F (BrowserFolder, SizesAreWholeKilobytesAndVanishedFilesShowZero)
{
    make ("a.wav", 1023);
    make ("b.wav", 2048);
    make ("folder/x.wav");

    open (root);
    model->rebuildSorted();
    ASSERT_EQ (rows(), juce::StringArray ({ "[..]", "[folder]", "a.wav", "b.wav" }));

    EXPECT_EQ (model->getSizeColumnText (0), "");
    EXPECT_EQ (model->getSizeColumnText (1), "");
    // Sizes are cut and not rounded: 1023 / 1024 gives 0, and 2048 / 1024 gives 2. The parent row
    // and folders show no size.
    EXPECT_EQ (model->getSizeColumnText (2), "0kB");
    EXPECT_EQ (model->getSizeColumnText (3), "2kB");

    root.getChildFile ("b.wav").deleteFile();
    // The row is still there because the list was not rebuilt, but the size is asked from the disk
    // at each call. Row 9 lies past the end and gives the same text.
    EXPECT_EQ (model->getSizeColumnText (3), "0kB");
    EXPECT_EQ (model->getSizeColumnText (9), "0kB");

    juce::SparseSet<int> selection;
    // The end of the range is exclusive, so { 3, 4 } selects just row 3, the deleted b.wav.
    selection.addRange ({ 3, 4 });
    EXPECT_TRUE (model->getDragSourceDescription (selection).isVoid()) << "a vanished file is not dragged";

    selection.clear();
    selection.addRange ({ 2, 3 });
    EXPECT_EQ (model->getDragSourceDescription (selection).toString(), root.getChildFile ("a.wav").getFullPathName());

    selection.clear();
    selection.addRange ({ 0, 1 });
    EXPECT_TRUE (model->getDragSourceDescription (selection).isVoid()) << "row 0 is not dragged";
}

TEST_F (BrowserFolder, AMissingFolderListsOnlyTheParentRowAndScansToNothing)
{
    open (root.getChildFile ("missing"));
    model->rebuildSorted();
    EXPECT_EQ (rows(), juce::StringArray ({ "[..]" }));

    filterAndWait ("x");
    EXPECT_EQ (rows(), juce::StringArray ({ "[..]" }));
    // A scan of a folder that does not exist still runs to its end and reports, so a waiting
    // progress display would be released.
    EXPECT_EQ (scansFinished, 1);
}

TEST_F (BrowserFolder, ACompletionPostedToADestroyedModelIsDropped)
{
    make ("a.wav");
    open (root);

    bool called = false;
    // Replaces the fixture's counting callback with a flag that lives outside the model and can be
    // read after the model is gone.
    model->onScanFinished = [&called] { called = true; };
    model->filter = "a";
    model->rebuildSorted();

    // The scan ends and posts its completion; the model goes before the
    // message loop runs again.
    while (model->isThreadRunning())
        juce::Thread::sleep (1);

    // The scan thread clears this flag itself: the message loop has not run since the scan began,
    // so the completion is still waiting in the queue.
    ASSERT_FALSE (model->scanning.load());

    model = nullptr;
    // Now the queued completion is delivered and has to notice that its model no longer exists.
    pump (50);
    EXPECT_FALSE (called);
}
