/*
 * Tests the file browser widget together with its model, a directory listing and a real folder
 * tree in a temporary home. open() builds the browser in the order it relies on: start folder,
 * saved state, listing, then the sorted rows. close() deletes it, which writes the state file that
 * the next open() reads. Scans and listings run on other threads and report through the message
 * loop, so the tests pump that loop before they look at results. Row 0 is the [..] entry, and real
 * entries start at row 1.
 */
#include "modules/sound/dsp/Sampler.h"
#include "project/Project.h"
#include "ui/widgets/ExtendedFileBrowser.h"

#include "Support/TemporaryHome.h"
#include "WidgetTestSupport.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
    class Browser : public TemporaryHomeTest
    {
    protected:
        Browser()
        {
            // The listing reads folders on this thread, and without it open() would wait for a
            // listing that does not finish.
            thread.startThread();
            listing.setIgnoresHiddenFiles (false);
        }

        ~Browser() override
        {
            // The browser goes while the listing, the model and the thread still exist, since it
            // uses them and writes its state on the way out.
            close();
            thread.stopThread (2000 * wirebank::test::timeScale);
        }

        /** Deletes the browser once the listing no longer calls it. */
        void close()
        {
            // The listing outlives the browser and would otherwise keep a pointer to a deleted
            // listener.
            if (browser != nullptr)
                listing.removeChangeListener (browser.get());
            browser = nullptr;
        }

        void open()
        {
            // Lets a test open again and again, with one browser registered at a time.
            close();
            auto samples = home().getChildFile ("Documents/samples");
            // The sample folder is the default. It is set before restoreState(), which may replace
            // it with the folder from the state file.
            model.setCurrentDir (&samples);
            browser = std::make_unique<ExtendedFileBrowser> (home(), &filter, &model);
            browser->setSize (400, 300);
            browser->restoreState();
            listing.addChangeListener (browser.get());
            // Rows built while the listing still loads could be incomplete, so the sorting waits
            // for it.
            pumpUntil ([this] { return ! listing.isStillLoading(); });
            model.rebuildSorted();
        }

        juce::File make (const juce::String& path)
        {
            auto file = home().getChildFile (path);
            file.getParentDirectory().createDirectory();
            file.create();
            return file;
        }

        juce::File stateFile() const { return home().getChildFile (".Wirebank/state.xml"); }

        // Declared in order of dependence: the listing uses the thread and the filter, the model
        // the listing, the browser the model. Members are destroyed in reverse, so a user goes
        // before what it uses.
        juce::TimeSliceThread thread { "PropertyWatcher" };
        juce::WildcardFileFilter filter { "*.wav;*.aif;*.aiff;*.mp3;*.wrk", "*", "*" };
        juce::DirectoryContentsList listing { &filter, thread };
        FileBrowserModel model { &listing };
        std::unique_ptr<ExtendedFileBrowser> browser;
    };
}

TEST_F (Browser, StartsFlatOnTheSampleFolderAndWritesItsStateWhenItGoes)
{
    open();
    EXPECT_EQ (browser->getMode(), ExtendedFileBrowser::flat);
    EXPECT_EQ (model.currentDir, home().getChildFile ("Documents/samples").getFullPathName());
    // The sample folder is not created in this test, and a folder that does not exist is still
    // accepted as the current one.
    EXPECT_EQ (model.getNumRows(), 1) << "a missing folder lists only [..]";
    EXPECT_TRUE (home().getChildFile (".Wirebank").isDirectory());

    auto folder = make ("kits/a.wav").getParentDirectory();
    model.setCurrentDir (&folder);
    browser->setMode (ExtendedFileBrowser::tree);
    // Deleting the browser is what writes the file, so it can be read straight afterwards.
    close();

    const auto xml = juce::parseXML (stateFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SavedState");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "File");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("lastDirectory"), folder.getFullPathName());
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("browserMode"), "tree");
}

TEST_F (Browser, RestoresTheStateFileExactlyAsWrittenAndSurvivesDamagedOnes)
{
    const auto folder = make ("kits/a.wav").getParentDirectory();

    struct Case { const char* description; juce::String text; ExtendedFileBrowser::Mode mode; juce::String folder; };
    // Element names do not matter: <X><Y .../> is read like the usual ones, and the attributes
    // come from the first child. The mode must be exactly "tree". Text that does not parse changes
    // nothing, even though the cut-off sample names a folder and a mode, whereas a relative folder
    // leaves the current folder empty and does not fall back to the default.
    const Case cases[] = {
        { "tree and an existing folder", "<SavedState><File lastDirectory=\"" + folder.getFullPathName() + "\" browserMode=\"tree\"/></SavedState>",
          ExtendedFileBrowser::tree, folder.getFullPathName() },
        { "Tree in capitals means flat", "<X><Y lastDirectory=\"" + folder.getFullPathName() + "\" browserMode=\"Tree\"/></X>",
          ExtendedFileBrowser::flat, folder.getFullPathName() },
        { "no child keeps the defaults", "<SavedState/>", ExtendedFileBrowser::flat, home().getChildFile ("Documents/samples").getFullPathName() },
        { "cut off keeps the defaults", "<SavedState><File lastDirectory=\"/\" browserMode=\"tree\"", ExtendedFileBrowser::flat,
          home().getChildFile ("Documents/samples").getFullPathName() },
        { "a relative folder gives none", "<S><F lastDirectory=\"../etc\"/></S>", ExtendedFileBrowser::flat, "" },
    };

    for (const auto& c : cases)
    {
        stateFile().getParentDirectory().createDirectory();
        // Written anew for each case and before open(), because close() at the end of the round
        // overwrites the file with the browser's own state.
        ASSERT_TRUE (stateFile().replaceWithText (c.text));
        open();
        EXPECT_EQ (browser->getMode(), c.mode) << c.description;
        EXPECT_EQ (model.currentDir, c.folder) << c.description;
        EXPECT_EQ (browser->isListShown(), c.mode == ExtendedFileBrowser::flat) << c.description;
        close();
    }
}

TEST_F (Browser, AFilterShowsTheListInTreeModeAndEscapeBringsTheTreeBack)
{
    make ("Documents/samples/deep/kick.wav");
    make ("Documents/samples/snare.wav");
    open();
    browser->setMode (ExtendedFileBrowser::tree);
    ASSERT_FALSE (browser->isListShown());

    // The tree cannot show matches from the whole subtree, so a filter brings up the list although
    // the mode stays tree.
    browser->setFilterText ("kick");
    EXPECT_TRUE (browser->isListShown());
    EXPECT_TRUE (browser->isShowingScanProgress());
    // Checked before the message loop runs, so the end of the scan cannot have been handled yet.
    EXPECT_EQ (browser->getStatusLabel().getText(), "Scanning...");

    ASSERT_TRUE (pumpUntil ([this] { return ! browser->isShowingScanProgress(); }));
    // [..] and the match from the "deep" folder, shown by its bare name; snare.wav is filtered
    // out.
    ASSERT_EQ (model.getNumRows(), 2);
    EXPECT_EQ (model.getFileColumnText (1), "kick.wav");

    browser->clearFilter();
    EXPECT_FALSE (browser->isListShown()) << "the tree comes back";
    // The two are "deep" and snare.wav, the direct entries of the sample folder.
    EXPECT_EQ (browser->getTree().getRootItem()->getNumSubItems(), 2) << "rebuilt and open one level";
}

TEST_F (Browser, CancelStopsTheScanHidesTheRowAndClearsTheFilter)
{
    // 2000 files spread over 40 folders, 50 in each, keep the scan busy long enough to be
    // cancelled midway.
    for (int i = 0; i < 2000; ++i)
        make ("Documents/samples/" + juce::String (i % 40) + "/s" + juce::String (i) + ".wav");

    open();
    browser->setFilterText ("s1");
    ASSERT_TRUE (browser->isShowingScanProgress());

    // Called directly and not as a posted click, so its effects can be checked in the next lines.
    browser->buttonClicked (&browser->getCancelButton());
    EXPECT_FALSE (browser->isShowingScanProgress());
    EXPECT_EQ (model.filter, "");
    EXPECT_TRUE (pumpUntil ([this] { return ! model.isThreadRunning(); }));
    // Gives a completion that was already posted the chance to arrive; it must not put scan
    // results into the list.
    pump (50);
    // One row for [..] and 40 for the folders.
    EXPECT_EQ (model.getNumRows(), 41) << "the folder's own entries again";
}

TEST_F (Browser, DoubleClicksEnterFoldersChooseFilesAndClimbToTheParent)
{
    make ("Documents/samples/sub/a.wav");
    make ("Documents/samples/take.wav");
    open();
    ASSERT_EQ (model.getFileColumnText (1), "[sub]");
    ASSERT_EQ (model.getFileColumnText (2), "take.wav");

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    browser->addChangeListener (&counter);

    // A change message is delivered later through the message loop, and several sent before that
    // are merged into one.
    browser->openRow (2);
    browser->openRow (2);
    EXPECT_TRUE (pumpUntil ([&counter] { return counter.count > 0; }));
    pump();
    EXPECT_EQ (counter.count, 1) << "two choices before delivery notify once";
    ASSERT_NE (browser->chosenFile, nullptr);
    EXPECT_EQ (browser->chosenFile->getFileName(), "take.wav");

    // Row 1 is [sub], which is entered; row 0 then leads back up to where it started.
    browser->openRow (1);
    EXPECT_EQ (model.currentDir, home().getChildFile ("Documents/samples/sub").getFullPathName());
    browser->openRow (0);
    EXPECT_EQ (model.currentDir, home().getChildFile ("Documents/samples").getFullPathName());

    auto root = juce::File ("/");
    model.setCurrentDir (&root);
    browser->openRow (0);
    EXPECT_EQ (model.currentDir, "/") << "the root's parent is the root";
    // The counter is local and goes before the browser, which belongs to the fixture, so it must
    // be taken off the list first.
    browser->removeChangeListener (&counter);
}

TEST_F (Browser, AuditionsAudioFilesOnThePreviewSampler)
{
    struct Case { const char* name; bool previewable; };
    // The files are empty, so the answer comes from the name alone. Case is ignored, as loop.WAVE
    // shows, and a name starting with "._" is refused despite its .wav ending.
    const Case cases[] = { { "kick.wav", true }, { "loop.WAVE", true }, { "x.aiff", true }, { "y.ogg", true }, { "z.mp3", true },
                           { "._take.wav", false }, { "pad.flac", false }, { "patch.wrk", false } };

    for (const auto& c : cases)
        EXPECT_EQ (ExtendedFileBrowser::isPreviewable (make ("files/" + juce::String (c.name))), c.previewable) << c.name;

    Sampler sampler (44100.0f, 512);
    auto* project = Project::getInstance();
    // The project holds a plain pointer to this local sampler, which is why it is set back to null
    // at the end of the test.
    project->previewSampler = &sampler;

    const auto wav = home().getChildFile ("tone.wav");
    {
        // The inner scope destroys the writer, which completes the WAV header and closes the
        // stream it owns. Read before that, the file could be unfinished.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> tone (1, 4410);
        tone.clear();
        tone.setSample (0, 100, 0.5f);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    open();
    browser->preview (wav);
    EXPECT_TRUE (sampler.playing.load());
    // File and sampler both run at 44100, so the length stays at the 4410 samples written, a tenth
    // of a second.
    EXPECT_EQ (sampler.length.load(), 4410);

    // Starts from a playing sampler: the old sound stops although the empty file gives nothing to
    // play instead.
    browser->preview (make ("broken.wav"));
    EXPECT_FALSE (sampler.playing.load()) << "an unreadable file leaves the preview stopped";

    // Started again first, as the failed preview had left the sampler silent.
    browser->preview (wav);
    browser->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (sampler.playing.load()) << "losing focus stops it";

    project->previewSampler = nullptr;
}

TEST_F (Browser, RootButtonsStopAndModeSitInTheFirstRow)
{
    open();
    const auto& buttons = browser->getRootButtons();
    ASSERT_EQ (buttons.size(), 2u) << "one root on Linux, then STOP";
    EXPECT_EQ (buttons[0]->getButtonText(), "");
    EXPECT_EQ (buttons[0]->getX(), 0);
    EXPECT_EQ (buttons[1]->getButtonText(), "STOP");
    EXPECT_EQ (buttons[1]->getX(), 35);
    EXPECT_EQ (browser->getModeButton().getX(), 75);
    // The button names the mode it switches to, so it reads "Tree" while the browser is flat.
    EXPECT_EQ (browser->getModeButton().getButtonText(), "Tree");

    browser->buttonClicked (buttons[0]);
    EXPECT_EQ (model.currentDir, "/");
}
