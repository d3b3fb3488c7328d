/*
 * Replaces the editor's project with one read from a patch file, or reports why it could not.
 * After the check for the file and the question about unsaved changes, the text is parsed while
 * the old project is still whole; then the graph is rebuilt under the engine lock: modules,
 * indices, mixer strips, effect chains, view state, tracks, and last the binding to the file.
 * Later steps work on what earlier ones put in place, so their order matters. A parse failure
 * leaves the old project alone, while an exception after the clearing ends in an empty one.
 */
#include "ui/patch/ProjectOpener.h"

#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "ui/patch/ArrangementRestore.h"
#include "ui/patch/PatchDocument.h"
#include "ui/patch/ProjectLoadProgressDialog.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

namespace
{
    /** The load's progress window, launched modal and deleted when closed. */
    juce::Component::SafePointer<ProjectLoadProgressDialog> launchProgressWindow()
    {
        // Without a display there is no window: the pointer stays empty, and the callers test it
        // before each use.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return {};

        auto* dialog = new ProjectLoadProgressDialog();
        dialog->setSize (400, 80);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Projekt wird geladen...";
        options.dialogBackgroundColour = juce::Colours::black;
        // The window owns the dialog from here on, so deleting the window deletes the dialog and
        // empties the SafePointer.
        options.content.setOwned (dialog);
        options.escapeKeyTriggersCloseButton = false;
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.useBottomRightCornerResizer = false;
        // Returns at once with the window modal; the load goes on in the same message callback.
        options.launchAsync();

        dialog->show (0.0);
        return dialog;
    }

    // Leaving the modal state makes the window delete itself later, from the message loop,
    // together with the dialog it owns. A dialog that sits in no DialogWindow has no such owner
    // and is deleted directly.
    void closeProgressWindow (juce::Component::SafePointer<ProjectLoadProgressDialog>& dialog)
    {
        if (dialog == nullptr)
            return;

        if (auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
        else
            delete dialog.getComponent();
    }

    // Has to run before autoFixIndexCollisions, because after the renumbering the shared indices
    // can no longer be found.
    void logIndexCollisions (SynthEditor& editor)
    {
        for (const auto& [index, names] : ModuleUtils::findIndexCollisions (editor.root->modules))
        {
            juce::String line ("WARN: module index collision idx=" + juce::String (index) + " shared by: ");

            for (const auto& name : names)
                line << name << " ";

            juce::Logger::writeToLog (line + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94 auto-renumbering duplicate.")));
        }
    }
}

// With clear set, the old project is already gone and an empty one takes its place; without it the
// editor is not touched. Either way the reason is logged and returned as a failed Result.
juce::Result ProjectOpener::fail (SynthEditor& editor, const juce::File& file, const juce::String& reason, bool clear)
{
    if (clear)
    {
        // Each step has its own try, so a cleanUp that throws on a half-loaded patch neither skips
        // newFile nor keeps the report from the user.
        try { editor.cleanUp(); } catch (...) {}
        try { editor.newFile(); } catch (...) {}
        // openConfirmed paused the engine and left through an exception before its own restart.
        editor.setRunning (true);
    }

    const auto path = file.getFullPathName();
    juce::Logger::writeToLog ("openFile: load failed for " + path + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + reason);

    // With no message manager or no display the log entry and the returned Result are the whole
    // report.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Could not open project",
                                                "The file\n" + path + "\ncould not be loaded:\n" + reason
                                                    + (clear ? "\n\nStarting with an empty project."
                                                             : "\n\nThe open project stays as it was."));

    return juce::Result::fail (reason);
}

juce::Result ProjectOpener::open (SynthEditor& editor, const juce::File& file)
{
    // Tested before the question, so nobody is asked to give up changes for a file that is not
    // there.
    if (! file.existsAsFile())
        return juce::Result::fail ("Could not read " + file.getFullPathName());

    if (! editor.confirmDiscardIfDirty())
        return juce::Result::fail ("The open was cancelled.");

    return openConfirmed (editor, file);
}

juce::Result ProjectOpener::openConfirmed (SynthEditor& editor, const juce::File& file)
{
    // Tested again because the file can disappear while the question is on screen.
    if (! file.existsAsFile())
        return juce::Result::fail ("Could not read " + file.getFullPathName());

    // A file that does not parse is refused before the open project is
    // touched, so a damaged file never costs the user the patch on screen.
    juce::ValueTree tree;
    const auto parsed = ModuleUtils::parsePatch (file.loadFileAsString(), tree);

    if (parsed.failed())
        return fail (editor, file, parsed.getErrorMessage(), false);

    // The lock is taken outside the try block, so it is still held when a catch handler calls fail
    // and the project is emptied once more.
    editor.setRunning (false);
    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
    editor.cleanUp();
    editor.newFile();

    // Declared outside the try block so that both catch handlers can close the window.
    juce::Component::SafePointer<ProjectLoadProgressDialog> dialog;

    try
    {
        if (auto* project = Project::getInstance())
            project->addRecentFile (file.getFullPathName());

        // The total comes from the parsed tree before a module exists. With 8 modules, the second
        // callback shows 2 / 8 = 0.25, drawn as "25%".
        const auto total = ModuleUtils::countModulesInValueTree (tree);
        int counter = 0;
        dialog = launchProgressWindow();

        ModuleUtils::loadStructure (editor.root->modules, editor.root->connections, &tree, &editor, [&]
        {
            ++counter;

            // A patch without modules counts as complete, which also avoids dividing by zero.
            if (dialog != nullptr)
                dialog->show (total < 1 ? 1.0 : (double) counter / (double) total);
        });

        // The catalogue must count on from above the highest loaded index, or a module added later
        // could get an index the patch already uses.
        auto& catalogue = *PrefabFactory::getInstance();
        catalogue.raiseNextIndexAbove (ModuleUtils::maxIndexInTree (editor.root->modules));
        logIndexCollisions (editor);

        if (const auto renumbered = ModuleUtils::autoFixIndexCollisions (editor.root->modules); renumbered > 0)
        {
            // The patch in memory now differs from its file until the next save.
            editor.setDirty (true);
            juce::Logger::writeToLog ("autoFixIndexCollisions: " + juce::String (renumbered)
                                      + juce::String (juce::CharPointer_UTF8 (" module(s) renumbered \xe2\x80\x94 file is now flagged dirty, save to persist.")));
        }

        // Starting at 0 covers the whole root, since newFile left it empty before the load. The
        // call needs the engine lock, which is held here.
        PatchDocument::bindLoadedModules (editor, 0);

        // Project holds a plain pointer to the root, so it has to be set to the root that was just
        // filled.
        if (auto* project = Project::getInstance())
            project->root = editor.root.get();

        // Comes after the binding, because the chains are rebuilt on strips that must already know
        // their modules.
        restoreFXChains (editor, tree);
        PatchDocument::applyViewState (editor, tree);
        // A failure here does not end the open: the patch stays loaded, and the result decides
        // below whether the project is bound to the file.
        const auto restored = ArrangementRestore::openTracks (editor, file);

        // A side file that exists but could not be used still holds the
        // arrangement: the project is left without a file, so a save asks
        // where to go instead of replacing it.
        editor.updateProject (restored.wasOk() ? file : juce::File());

        if (auto* project = Project::getInstance())
            project->untitled = restored.failed();

        if (dialog != nullptr)
            dialog->show (1.0);

        closeProgressWindow (dialog);
        editor.setRunning (true);
        return juce::Result::ok();
    }
    catch (const std::exception& e)
    {
        closeProgressWindow (dialog);
        return fail (editor, file, e.what(), true);
    }
    catch (...)
    {
        closeProgressWindow (dialog);
        return fail (editor, file, "unknown error during project load.", true);
    }
}

// Chains come from two sources: the cables of the loaded graph for each channel strip, then the
// saved states that ProjectSaver::appendFXChains put into the patch tree for the master and the
// buses.
void ProjectOpener::restoreFXChains (SynthEditor& editor, const juce::ValueTree& patchTree)
{
    auto* panel = editor.mixerPanel.get();

    if (panel == nullptr)
        return;

    for (auto* strip : panel->getChannels())
        strip->reconstructFXChainFromGraph();

    // A missing child gives an invalid tree, so a patch saved without master inserts skips this
    // step.
    const auto masterChain = patchTree.getChildWithName ("MasterFXChain");

    if (masterChain.isValid())
        if (auto* master = panel->getMasterStrip())
            master->applyFXChainState (masterChain);

    const auto busChains = patchTree.getChildWithName ("BusFXChains");

    if (busChains.isValid())
        panel->applyBusFXChains (busChains);
}
