// Opening and saving a 500-module project (250 sine -> gain pairs, 499
// cables): the patch file with its audio side file, written through the
// editor's Save and read back through its Open, in real temporary files.
// Run it without a display: under a bare X server the load's progress window
// stops on an X error, and without one the open goes on without the window.

#include "WiredPatch.h"

#include "engine/MixerPanel.h"
#include "graph/AddModuleAction.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    constexpr int numModules = 500;

    /** Once for the process: opening shows a progress window, and X atoms do
        not survive shutting JUCE down and starting it again. */
    void startJuceOnce()
    {
        static juce::ScopedJuceInitialiser_GUI juce;
    }

    /** Points HOME at a fresh folder (opening lists the file among the recent
        files) and holds a folder to save into; both go at the end. */
    struct ProjectFolder
    {
        ProjectFolder()
        {
            if (const char* home = std::getenv ("HOME"))
                oldHome = home;

            root.createDirectory();
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~ProjectFolder()
        {
            setenv ("HOME", oldHome.toRawUTF8(), 1);
            root.deleteRecursively();
        }

        juce::String oldHome;
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wb-bench-" + juce::Uuid().toString());
        juce::File home = root.getChildFile ("home");
        juce::File patch = root.getChildFile ("big.wrk");
    };

    /** An editor holding the 500 modules, added as the browser adds them (each with its own index). */
    std::unique_ptr<SynthEditor> makeBigPatch()
    {
        PrefabFactory::getInstance()->reset();
        auto editor = std::make_unique<SynthEditor> (44100.0, 512);
        editor->mixerPanel = std::make_shared<MixerPanel>();
        auto& undo = *Project::getInstance()->getUndoManager();

        for (int k = 0; k < numModules; ++k)
            undo.perform (new AddModuleAction (editor.get(), { 40 + (k % 25) * 170, 40 + (k / 25) * 170 }, k % 2 == 0 ? 71 : 100));

        undo.clearUndoHistory();
        wireNeighbours (*editor->root);
        return editor;
    }

    void saveFiveHundredModuleProject (benchmark::State& state)
    {
        startJuceOnce();
        ProjectFolder folder;
        auto editor = makeBigPatch();

        for (auto _ : state)
            if (const auto saved = ProjectSaver::save (*editor, folder.patch); saved.failed())
                state.SkipWithError (saved.getErrorMessage().toRawUTF8());

        state.counters["bytes"] = (double) folder.patch.getSize();
        editor->clearPatch();
    }

    void openFiveHundredModuleProject (benchmark::State& state)
    {
        startJuceOnce();
        ProjectFolder folder;
        {
            auto editor = makeBigPatch();

            if (ProjectSaver::save (*editor, folder.patch).failed())
                state.SkipWithError ("the project was not saved");

            editor->clearPatch();
        }

        SynthEditor editor (44100.0, 512);
        editor.mixerPanel = std::make_shared<MixerPanel>();

        for (auto _ : state)
        {
            editor.setDirty (false);  // nothing to ask about

            if (const auto opened = editor.openFile (folder.patch); opened.failed())
                state.SkipWithError (opened.getErrorMessage().toRawUTF8());
            else if (editor.root->modules->size() != (size_t) numModules)
                state.SkipWithError ("the project opened with a different number of modules");
        }

        Project::getInstance()->getUndoManager()->clearUndoHistory();
        editor.clearPatch();
    }
}

BENCHMARK (saveFiveHundredModuleProject)->Unit (benchmark::kMillisecond);
BENCHMARK (openFiveHundredModuleProject)->Unit (benchmark::kMillisecond);
