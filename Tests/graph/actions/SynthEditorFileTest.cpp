/*
 * Saves a synth patch to a temporary file, opens it again and checks what the editor then holds:
 * modules, indices, mixer strips, undo history, dirty flag and running state. The fixture adds its
 * modules through the project's undo manager, so a test starts with two modules and something to
 * undo. Other tests hand the editor damaged text, a path that can't be written or plain patch
 * text, and look at whether the patch was kept or filled. The last one saves a single container as
 * a module file and reads its XML back.
 */
#include "ActionTestSupport.h"
#include "Support/TemporaryHome.h"

#include "engine/AuxOut.h"
#include "graph/AddModuleAction.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"

namespace
{
    constexpr int sineId = 71;
    class SynthEditorFiles : public ActionTest
    {
    protected:
        SynthEditorFiles()
        {
            // Reset first, so that numbering starts again at 1 before the two modules are added.
            // The cleared history makes canUndo() speak of these two additions alone.
            PrefabFactory::getInstance()->reset();
            projectUndo = Project::getInstance()->getUndoManager();
            projectUndo->clearUndoHistory();
            addThroughProject (sineId, { 10, 20 });
            addThroughProject (auxOutId, { 200, 20 });

            // The edits are given up without a question when a file opens.
            editor.askToDiscard = [] { return true; };
        }

        // The undo manager belongs to the project singleton and outlasts the fixture, while its
        // actions were given a pointer to the editor. This body runs before the base class is torn
        // down.
        ~SynthEditorFiles() override { projectUndo->clearUndoHistory(); }

        void addThroughProject (int prefabId, juce::Point<int> at)
        {
            projectUndo->beginNewTransaction();
            // ASSERT_TRUE needs a function that returns void, and a failure leaves just this
            // helper, not the constructor.
            ASSERT_TRUE (projectUndo->perform (new AddModuleAction (&editor, at, prefabId)));
        }

        ScopedTemporaryHome home;  // opening lists the file in the recent files
        juce::UndoManager* projectUndo = nullptr;
        juce::TemporaryFile patchFile { ".wrk" };
    };
}

TEST_F (SynthEditorFiles, SavedPatchOpensAgainWithItsModulesAndStrips)
{
    // Copied as numbers before opening, since the modules of the old root must not be read once
    // another root has replaced it.
    const auto indices = std::vector<juce::int64> { (*root.modules)[0]->index, (*root.modules)[1]->index };
    ASSERT_TRUE (editor.saveFile (patchFile.getFile()).wasOk());
    EXPECT_FALSE (editor.dirty);

    const auto result = editor.openFile (patchFile.getFile());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // The open project has a root of its own.
    auto& opened = *editor.root;
    EXPECT_EQ (Project::getInstance()->root, &opened);
    ASSERT_EQ (opened.modules->size(), 2u);
    EXPECT_EQ ((*opened.modules)[0]->index, indices[0]);
    EXPECT_EQ ((*opened.modules)[1]->index, indices[1]);
    EXPECT_EQ ((*opened.modules)[0]->getPosition(), juce::Point<int> (10, 20));
    EXPECT_TRUE (editorShows ((*opened.modules)[1]));

    // The loaded aux output has the only strip; the old patch left nothing.
    ASSERT_EQ (editor.mixerPanel->auxOutputs.size(), 1u);
    EXPECT_EQ (editor.mixerPanel->auxOutputs[0], (*opened.modules)[1]);
    EXPECT_EQ (numStrips(), 1u);

    // Actions of the old patch are gone with it; new modules get new indices.
    EXPECT_FALSE (projectUndo->canUndo());
    EXPECT_GT (PrefabFactory::getInstance()->nextIndex, indices[1]);
    EXPECT_TRUE (editor.running);
}

TEST_F (SynthEditorFiles, DamagedFileIsRefusedAndThePatchKept)
{
    // The text breaks off inside a module's tag. The refusal has to come before the current patch
    // is touched, so modules, strip and undo history must all be as they were.
    ASSERT_TRUE (patchFile.getFile().replaceWithText ("<Module><Modules><Module index=\"1\""));
    EXPECT_TRUE (editor.openFile (patchFile.getFile()).failed());
    EXPECT_EQ (root.modules->size(), 2u);
    EXPECT_EQ (numStrips(), 1u);
    EXPECT_TRUE (projectUndo->canUndo());

    EXPECT_TRUE (editor.loadFromString ("not a patch").failed());
    EXPECT_EQ (root.modules->size(), 2u);
}

TEST_F (SynthEditorFiles, FailedWriteIsReportedAndThePatchStaysDirty)
{
    // The folder is not there, so the write can't succeed. The edits are then still unsaved, which
    // is why the dirty flag must stay set.
    const auto nowhere = patchFile.getFile().getSiblingFile ("missing-folder").getChildFile ("patch.wrk");
    EXPECT_TRUE (editor.saveFile (nowhere).failed());
    EXPECT_TRUE (editor.dirty);
    EXPECT_FALSE (nowhere.exists());
}

TEST_F (SynthEditorFiles, PatchTextAddsToTheRoot)
{
    ASSERT_TRUE (editor.saveFile (patchFile.getFile()).wasOk());
    const auto text = patchFile.getFile().loadFileAsString();
    // Emptying the patch first means that the two modules counted below can only come from the
    // text. Unlike openFile(), loadFromString() fills the root in place, so the fixture's root is
    // still the one to look at.
    editor.clearPatch();
    EXPECT_EQ (numStrips(), 0u);

    ASSERT_TRUE (editor.loadFromString (text).wasOk());
    EXPECT_EQ (root.modules->size(), 2u);
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 1u);
    EXPECT_TRUE (editor.running);
}

TEST_F (SynthEditorFiles, UserModuleFileMovesEveryIndexUp)
{
    auto* container = addModule (3, 0, 0);
    auto* inner = new Module ("Inner");
    // Numbered by hand to give the check on the saved copy something to compare with: it must be
    // above 4.
    inner->index = 4;
    container->modules->push_back (inner);
    container->isInstrument = true;

    ASSERT_TRUE (editor.saveModule (container, patchFile.getFile()).wasOk());
    const auto xml = juce::parseXML (patchFile.getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), "M3");
    EXPECT_TRUE (xml->getBoolAttribute ("isInstrument"));

    auto* savedInner = xml->getChildByName ("Modules") != nullptr
                           ? xml->getChildByName ("Modules")->getChildByName ("Module")
                           : nullptr;
    ASSERT_NE (savedInner, nullptr);
    EXPECT_GT (savedInner->getStringAttribute ("index").getLargeIntValue(), 4);
    EXPECT_TRUE (editor.saveModule (nullptr, patchFile.getFile()).failed());
}
