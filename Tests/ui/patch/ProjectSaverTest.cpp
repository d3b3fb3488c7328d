/*
 * Checks the names and contents of edit files, the editor's save, save-as, open and new paths, and
 * the table of commands that leads to them. The ProjectSave fixture puts one module into a root
 * editor, which leaves it dirty and untitled, and answers the file dialog with whatever chosen
 * holds at that moment. Tests steer a save through chosen, project.untitled and project.file, then
 * read the outcome from the returned result, the dirty flag, the project's fields and the files on
 * disk.
 */
#include "Support/TemporaryHome.h"

#include "engine/MixerPanel.h"
#include "graph/AddModuleAction.h"
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "ui/patch/EditorCommands.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// The start is written as minutes, seconds and milliseconds. Minutes do not roll over into hours:
// 3723.5 s is 62 * 60 + 3.5, so 62m03s500. Milliseconds are rounded: 0.0005 s is 24 samples at
// 48000 Hz, half a millisecond, which becomes 001.
TEST (ProjectSaver, EditFileNamesReplaceUnsafeCharactersAndFormatTheStart)
{
    struct Case { const char* track; double seconds; const char* expected; };

    // Each replaced character leaves one underscore and neighbours are not merged: space, slash,
    // space become three, and a carriage return at the end gives two in front of "edit".
    const Case cases[] = {
        { "Bass / Take", 0.0, "Bass___Take_edit_00m00s000.wav" },
        { "Audio 1", 3723.5, "Audio_1_edit_62m03s500.wav" },
        { "a:b*c?d\"e<f>g|h\\i", 65.25, "a_b_c_d_e_f_g_h_i_edit_01m05s250.wav" },
        { "Tab\tLine\nReturn\r", 0.0005, "Tab_Line_Return__edit_00m00s001.wav" },
    };

    // llround keeps a product that lands just below a whole sample from losing that sample.
    for (const auto& c : cases)
        EXPECT_EQ (ProjectSaver::editFileName (c.track, (juce::int64) std::llround (c.seconds * 48000.0), 48000.0),
                   juce::String (c.expected));
}

// A name that is taken is not overwritten: the next file gets a number in front of its extension.
// The last argument receives the file that was written.
TEST (ProjectSaver, EditFilesTakeTheNextFreeNameAndHoldTheBuffer)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wb-edits-" + juce::Uuid().toString());
    juce::AudioBuffer<float> mono (1, 480);

    for (int k = 0; k < 480; ++k)
        mono.setSample (0, k, 0.5f);

    juce::File first, second;
    ASSERT_TRUE (ProjectSaver::writeEditFile (mono, 48000.0, folder, "Bass_edit_00m00s000.wav", first).wasOk());
    ASSERT_TRUE (ProjectSaver::writeEditFile (mono, 48000.0, folder, "Bass_edit_00m00s000.wav", second).wasOk());
    EXPECT_EQ (first.getFileName(), "Bass_edit_00m00s000.wav");
    EXPECT_EQ (second.getFileName(), "Bass_edit_00m00s000(2).wav");

    juce::WavAudioFormat wav;
    // The reader takes over the stream and, because of the true, deletes it even when the data
    // cannot be read.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (second), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->lengthInSamples, 480);
    EXPECT_EQ (reader->sampleRate, 48000.0);

    // A folder that cannot be made fails and writes nothing.
    const auto blocked = folder.getChildFile ("file-in-the-way");
    // A plain file where a folder is needed makes creating the folder fail whatever rights the
    // tests run with.
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    juce::File none;
    EXPECT_TRUE (ProjectSaver::writeEditFile (mono, 48000.0, blocked.getChildFile ("edits"), "x.wav", none).failed());
    // The result argument stays untouched on failure, so it cannot be mistaken for a written file.
    EXPECT_EQ (none, juce::File());
    folder.deleteRecursively();
}

namespace
{
    /** A root editor with a sine on a fresh project state, and a folder to save into. */
    class ProjectSave : public ::testing::Test
    {
    protected:
        ProjectSave()
        {
            // The factory and the project are shared by the whole process, so what an earlier test
            // left in them is cleared first.
            PrefabFactory::getInstance()->reset();
            project.untitled = true;
            project.file = juce::File();
            project.fileName = {};
            // b is given before a, so that the save test can tell that the side file lists the
            // entries sorted by reference. No region uses them, so the paths need not exist.
            project.audioFiles = { { "b", "/music/b.wav" }, { "a", "/music/a.wav" } };
            folder.createDirectory();
            editor.mixerPanel = std::make_shared<MixerPanel>();
            project.getUndoManager()->beginNewTransaction();
            // The tests count on what this leaves behind: a dirty editor with one module, and an
            // entry in the undo history.
            project.getUndoManager()->perform (new AddModuleAction (&editor, { 10, 10 }, 71));
            // Reads chosen when it is called, so a test can aim the next save elsewhere or set an
            // empty file to act as a cancelled dialog.
            editor.chooseFile = [this] (const juce::String&, const juce::File&, const juce::String&, bool) { ++asked; return chosen; };
        }

        ~ProjectSave() override
        {
            // The add action was built with the editor's address, so it goes before the editor is
            // destroyed.
            project.getUndoManager()->clearUndoHistory();
            project.audioFiles.clear();
            project.untitled = true;
            project.file = juce::File();
            folder.deleteRecursively();
        }

        ScopedTemporaryHome home;  // opening lists the file in the recent files
        Project& project = *Project::getInstance();
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wb-save-" + juce::Uuid().toString());
        // Initialised from folder, so it has to stay declared after it.
        juce::File chosen = folder.getChildFile ("song.wrk");
        int asked = 0;
        SynthEditor editor { 44100.0, 512 };
    };
}

// An untitled project makes the save ask. The first save clears that state and binds project.file,
// so the second goes straight to the same file and asked stays at 1. The project has no tracks,
// and so gets no tracks side file.
TEST_F (ProjectSave, FirstSaveAsksSecondWritesToTheSameFileWithItsAudioSideFile)
{
    ASSERT_TRUE (editor.isDirty());
    ASSERT_TRUE (editor.saveFile().wasOk());
    EXPECT_EQ (asked, 1);
    EXPECT_FALSE (editor.isDirty());
    EXPECT_FALSE (project.untitled);
    EXPECT_EQ (project.file, chosen);
    EXPECT_EQ (project.fileName, "song.wrk");
    EXPECT_EQ (project.name, "song_audio");
    EXPECT_TRUE (chosen.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("song_tracks.xml").exists());

    const auto side = juce::parseXML (folder.getChildFile ("song_audio.xml"));
    ASSERT_NE (side, nullptr);
    EXPECT_EQ (side->getTagName(), "Project");
    // The attributes are compared by position, so adding or moving one in the side file means
    // changing this list too.
    const juce::StringArray order { "trackLength", "name", "sampleRate", "bufferSize", "tempo", "snapshotVersion" };

    for (int k = 0; k < order.size(); ++k)
        EXPECT_EQ (side->getAttributeName (k), order[k]);

    EXPECT_EQ (side->getStringAttribute ("name"), "song_audio");
    ASSERT_EQ (side->getNumChildElements(), 1);
    auto* files = side->getChildElement (0);
    EXPECT_EQ (files->getTagName(), "AudioFiles");
    ASSERT_EQ (files->getNumChildElements(), 2);
    EXPECT_EQ (files->getChildElement (0)->getStringAttribute ("refId"), "a");
    EXPECT_EQ (files->getChildElement (0)->getAttributeName (1), "path");
    EXPECT_EQ (files->getChildElement (1)->getStringAttribute ("path"), "/music/b.wav");

    editor.setDirty (true);
    ASSERT_TRUE (editor.saveFile().wasOk());
    EXPECT_EQ (asked, 1);
    EXPECT_FALSE (editor.isDirty());

    // The saved patch opens again with its module.
    ASSERT_TRUE (editor.openFile (chosen).wasOk());
    EXPECT_EQ (editor.root->modules->size(), 1u);
}

TEST_F (ProjectSave, ASavedProjectIsAmongTheRecentFilesAtOnceAndAfterARestart)
{
    const auto other = folder.getChildFile ("other.wrk");
    ASSERT_TRUE (editor.saveFile().wasOk());
    chosen = other;
    ASSERT_TRUE (EditorCommands::saveAsCommand (editor).wasOk());

    // Oldest first: the list ends with the two saves.
    const auto& recent = project.recentFiles;
    // At least two and not exactly two: the project is shared between tests, so its list may
    // already hold other entries.
    ASSERT_GE (recent.size(), 2) << recent.joinIntoString ("\n");
    EXPECT_EQ (recent[recent.size() - 2], folder.getChildFile ("song.wrk").getFullPathName());
    EXPECT_EQ (recent[recent.size() - 1], other.getFullPathName());
    const auto count = recent.size();

    // What the next start (and the quick-start screen) reads.
    const auto stored = juce::parseXML (Project::getRecentFilesFile());
    ASSERT_NE (stored, nullptr) << "recent.xml was not written";
    EXPECT_TRUE (stored->toString().contains (other.getFullPathName())) << stored->toString();

    // A failed save adds nothing.
    chosen = juce::File();
    EXPECT_TRUE (EditorCommands::saveAsCommand (editor).failed());
    EXPECT_EQ (project.recentFiles.size(), count);
}

// A save fails here in three ways: the dialog is cancelled, the bound file is gone, or the
// target's folder is not a folder. The dirty flag has to survive each of them, because without it
// the editor would drop the changes later without asking.
TEST_F (ProjectSave, CancelledGoneOrUnwritableTargetsLeaveTheProjectDirty)
{
    chosen = juce::File();
    EXPECT_TRUE (editor.saveFile().failed());
    EXPECT_TRUE (editor.isDirty());
    EXPECT_TRUE (project.untitled);

    // Bound to a file that was deleted since: nothing is written anywhere.
    project.untitled = false;
    project.file = folder.getChildFile ("gone.wrk");
    // A save to a bound file that has vanished does not create it again; it returns a failure and
    // the path stays empty.
    EXPECT_TRUE (editor.saveFile().failed());
    EXPECT_FALSE (project.file.exists());
    EXPECT_TRUE (editor.isDirty());

    // A target that cannot be written (its folder is a file): reported, and
    // still dirty.
    project.untitled = true;
    const auto inTheWay = folder.getChildFile ("in-the-way");
    ASSERT_TRUE (inTheWay.replaceWithText ("x"));
    // untitled was set again above, so this save asks and gets the target given here, not the
    // bound file.
    chosen = inTheWay.getChildFile ("song.wrk");
    EXPECT_TRUE (editor.saveFile().failed());
    EXPECT_TRUE (editor.isDirty());
    EXPECT_TRUE (project.untitled);
}

// The fixture leaves the editor dirty, so the first two calls ask and hand back the answer. Once
// the flag is cleared, the call returns true by itself and questions stays at 2.
TEST_F (ProjectSave, NewFileLeavesAnEmptyUntitledPatchAndConfirmAsksOnlyWhenDirty)
{
    int questions = 0;
    bool answer = false;
    editor.askToDiscard = [&] { ++questions; return answer; };

    EXPECT_FALSE (editor.confirmDiscardIfDirty());
    answer = true;
    EXPECT_TRUE (editor.confirmDiscardIfDirty());
    EXPECT_EQ (questions, 2);

    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    juce::Viewport view;
    // The false here and in addTab leaves ownership where it is: the viewport and the tabs only
    // show their content and must not delete it.
    view.setViewedComponent (&editor, false);
    tabs.addTab ("song.wrk", juce::Colours::black, &view, false);
    editor.tabs = &tabs;

    // cleanUp takes the old patch down before newFile makes the next one. The project and the
    // selection keep plain pointers to the root, so both are checked for having moved to the new
    // one.
    editor.cleanUp();
    editor.newFile();
    ASSERT_NE (editor.root, nullptr);
    EXPECT_TRUE (editor.root->modules->empty());
    EXPECT_EQ (project.root, editor.root.get());
    EXPECT_EQ (editor.selection.root, editor.root.get());
    EXPECT_EQ (tabs.getTabNames()[0], "untitled");
    EXPECT_EQ (project.file, juce::File());
    EXPECT_TRUE (editor.running);

    editor.setDirty (false);
    EXPECT_TRUE (editor.confirmDiscardIfDirty());
    EXPECT_EQ (questions, 2);

    // tabs and view are locals and go away before the editor does, so they are taken apart here
    // while all three still exist.
    editor.tabs = nullptr;
    tabs.clearTabs();
    view.setViewedComponent (nullptr, false);
}

TEST_F (ProjectSave, OpeningReadsTheSideFileRenumbersDuplicatesAndBindsTheProject)
{
    editor.askToDiscard = [] { return true; };
    project.setTempo (133.0f);
    ASSERT_TRUE (editor.saveFile().wasOk());

    // The same module twice under one index, as a hand-edited file may have it.
    auto xml = juce::parseXML (chosen);
    ASSERT_NE (xml, nullptr);
    auto* modules = xml->getChildByName ("Modules");
    ASSERT_NE (modules, nullptr);
    ASSERT_EQ (modules->getNumChildElements(), 1);
    // The parent element takes ownership of the copy, which has the same index as the original.
    modules->addChildElement (new juce::XmlElement (*modules->getChildElement (0)));
    const auto twice = folder.getChildFile ("twice.wrk");
    ASSERT_TRUE (xml->writeTo (twice));
    // openFile finds the side file through the patch's own name, so the copy needs one beside it
    // to bring the tempo and the audio files along.
    ASSERT_TRUE (ProjectSaver::audioSideFileFor (chosen).copyFileTo (ProjectSaver::audioSideFileFor (twice)));

    // Moves the state away from what was saved, so that the tempo of 133 and the two audio files
    // checked below can only come from the side file.
    project.setTempo (90.0f);
    project.audioFiles.clear();
    project.untitled = true;
    editor.setDirty (false);

    ASSERT_TRUE (editor.openFile (twice).wasOk());
    ASSERT_EQ (editor.root->modules->size(), 2u);
    EXPECT_NE ((*editor.root->modules)[0]->index, (*editor.root->modules)[1]->index);
    EXPECT_TRUE (editor.isDirty());  // renumbered: saving keeps the repair
    EXPECT_FLOAT_EQ (project.tempo.load(), 133.0f);
    EXPECT_EQ (project.audioFiles.size(), 2u);
    EXPECT_EQ (project.file, twice);
    EXPECT_FALSE (project.untitled);
    EXPECT_EQ (project.recentFiles[project.recentFiles.size() - 1], twice.getFullPathName());
    EXPECT_TRUE (editor.running);

    // A file that does not parse is refused and the open project stays.
    const auto broken = folder.getChildFile ("broken.wrk");
    ASSERT_TRUE (broken.replaceWithText ("<Module><Modules>"));
    EXPECT_TRUE (editor.openFile (broken).failed());
    EXPECT_EQ (editor.root->modules->size(), 2u);
    EXPECT_EQ (project.file, twice);

    // Declining to lose the changes keeps everything.
    editor.askToDiscard = [] { return false; };
    // The renumbering left the editor dirty, so this open has to ask first, and the refusal stops
    // it before anything is replaced.
    EXPECT_TRUE (editor.openFile (chosen).failed());
    EXPECT_EQ (editor.root->modules->size(), 2u);
    // Lets messages posted by the refused opens run while the editor still exists.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST_F (ProjectSave, AFileThatDoesNotParseIsReportedWithTheProjectThatStaysOnScreen)
{
    // The box is a real window, so without a display the search below could not find it; the test
    // stops here and names the reason.
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "the tests run on an X display";
    ASSERT_TRUE (editor.saveFile().wasOk());

    const auto broken = folder.getChildFile ("broken.wrk");
    ASSERT_TRUE (broken.replaceWithText ("<Module><Modules>"));
    EXPECT_TRUE (editor.openFile (broken).failed());
    EXPECT_EQ (editor.root->modules->size(), 1u) << "the open project stays";

    // The box comes up from the message loop and not inside openFile, so the loop has to run
    // before the search.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // Turns null when the box is deleted, where a plain pointer would dangle.
    juce::Component::SafePointer<juce::AlertWindow> box;

    for (int k = juce::Desktop::getInstance().getNumComponents(); --k >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (k)))
            if (alert->getName() == "Could not open project")
                box = alert;

    ASSERT_NE (box, nullptr) << "the failure is shown";

    // The box describes itself as its title and its message.
    const auto message = box->getDescription().fromFirstOccurrenceOf ("Could not open project. ", false, false);
    EXPECT_TRUE (message.contains ("file is not a valid Wirebank project (XML parse failed).")) << message;
    EXPECT_TRUE (message.endsWith ("\n\nThe open project stays as it was.")) << message;
    EXPECT_FALSE (message.contains ("empty project")) << "the screen shows the old project, not an empty one";

    box->exitModalState (0);   // the box deletes itself when dismissed
    // The dismissal is handled by the message loop as well, so it needs this run to finish within
    // the test.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

//==============================================================================
TEST (EditorCommands, ReportThirteenCommandsWithTheirNamesAndKeys)
{
    juce::Array<juce::CommandID> ids;
    EditorCommands::getAllCommands (ids);
    // Arrays compare element by element, so the order counts as well as the set. Command 1, "Add
    // module", is not in the list although it has a name below.
    EXPECT_EQ (ids, (juce::Array<juce::CommandID> { 4, 9, 2, 15, 3, 13, 5, 6, 7, 11, 10, 14, 12 }));

    struct Case { int id; const char* name; juce::KeyPress key; };
    const auto command = juce::ModifierKeys::commandModifier;

    const Case cases[] = {
        { 1, "Add module", {} },
        { 2, "Save", juce::KeyPress ('s', command, 0) },
        { 4, "New", juce::KeyPress ('N', command, 0) },
        { 9, "Delete selected", juce::KeyPress (juce::KeyPress::backspaceKey, command, 0) },
        { 12, "Reset UI position", {} },
        { 15, "Save As...", juce::KeyPress ('s', command | juce::ModifierKeys::shiftModifier, 0) },
    };

    for (const auto& c : cases)
    {
        juce::ApplicationCommandInfo info (c.id);
        EditorCommands::getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, juce::String (c.name));
        // A default KeyPress is not valid and stands for a command without a shortcut, which must
        // have no key at all and not an empty one.
        EXPECT_EQ (info.defaultKeypresses.size(), c.key.isValid() ? 1 : 0) << c.name;

        if (c.key.isValid())
        {
            EXPECT_EQ (info.defaultKeypresses[0], c.key) << c.name;
        }
    }

    // An id that is not known leaves the info as it was constructed, with an empty name.
    juce::ApplicationCommandInfo unknown (99);
    EditorCommands::getCommandInfo (99, unknown);
    EXPECT_TRUE (unknown.shortName.isEmpty());
}

// The result says that a command was handled, not that it changed anything. Even 99, which has no
// name or key, returns true; addModule alone returns false here, and it adds no module either.
TEST_F (ProjectSave, CommandsThatDoNothingStillReportHandledButAddModule)
{
    for (int id : { 5, 8, 13, 14, 99 })
        EXPECT_TRUE (EditorCommands::perform (editor, id)) << id;

    EXPECT_FALSE (EditorCommands::perform (editor, EditorCommands::addModule));
    EXPECT_EQ (editor.root->modules->size(), 1u);
}

// Save-as asks even when the project is bound to a file. The binding moves only once the save has
// worked, so a cancel leaves project.file and untitled alone. The side file follows the new name:
// copy.wrk gets copy_audio.xml.
TEST_F (ProjectSave, SaveAsAsksAgainAndACancelKeepsTheOldFile)
{
    ASSERT_TRUE (editor.saveFile().wasOk());
    ASSERT_EQ (asked, 1);

    chosen = juce::File();
    EXPECT_TRUE (EditorCommands::saveAsCommand (editor).failed());
    EXPECT_EQ (asked, 2);
    EXPECT_FALSE (project.untitled);
    EXPECT_EQ (project.file, folder.getChildFile ("song.wrk"));

    chosen = folder.getChildFile ("copy.wrk");
    ASSERT_TRUE (EditorCommands::saveAsCommand (editor).wasOk());
    EXPECT_EQ (project.file, chosen);
    EXPECT_TRUE (folder.getChildFile ("copy_audio.xml").existsAsFile());
}

TEST_F (ProjectSave, NewCommandAsksAndResetPlacesControlsAtTheirCorners)
{
    auto* sine = editor.root->modules->back();
    sine->setTopLeftPosition (70, 80);
    editor.selection.selectedModules = { sine };
    // The module's place on the canvas is the source: both stored positions take over its corner,
    // here (70, 80).
    EXPECT_TRUE (EditorCommands::perform (editor, EditorCommands::resetUiPosition));
    EXPECT_EQ (sine->uiPosition, juce::Point<int> (70, 80));
    EXPECT_EQ (sine->uiDragOrigin, juce::Point<int> (70, 80));

    editor.askToDiscard = [] { return false; };
    EditorCommands::newProjectCommand (editor);
    EXPECT_EQ (editor.root->modules->size(), 1u);

    editor.askToDiscard = [] { return true; };
    project.untitled = false;
    EditorCommands::newProjectCommand (editor);
    EXPECT_TRUE (editor.root->modules->empty());
    EXPECT_TRUE (project.untitled);
    // The fixture's add action belongs to the discarded patch, so the undo history has to be
    // emptied together with it.
    EXPECT_FALSE (project.getUndoManager()->canUndo());
}

TEST_F (ProjectSave, SaveImageReplacesAnExistingFileWithAJpegOfTheCanvas)
{
    chosen = folder.getChildFile ("canvas.jpg");
    // A juce::FileOutputStream appends to a file that exists. If the old file were not replaced,
    // the image would follow 300000 bytes of text and would not load.
    ASSERT_TRUE (chosen.replaceWithText (juce::String::repeatedString ("old", 100000)));
    ASSERT_TRUE (EditorCommands::saveImageCommand (editor).wasOk());

    const auto image = juce::ImageFileFormat::loadFrom (chosen);
    EXPECT_EQ (image.getWidth(), editor.getWidth());
    EXPECT_EQ (image.getHeight(), editor.getHeight());

    chosen = folder.getChildFile ("in-the-way");
    ASSERT_TRUE (chosen.replaceWithText ("x"));
    chosen = chosen.getChildFile ("canvas.jpg");
    EXPECT_TRUE (EditorCommands::saveImageCommand (editor).failed());
}
