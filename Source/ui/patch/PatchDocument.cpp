/*
 * Saves, loads and clears the patch an editor shows. Saving copies the graph into a tree under the
 * engine lock and writes the file after releasing it. Loading parses first, stops the editor, adds
 * the modules to the existing root, then binds them to the editor and restores the view. Tearing
 * down runs from the outside in: listeners, views and stored pointers let go before the modules
 * and pins they refer to are deleted.
 */
#include "ui/patch/PatchDocument.h"

#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "graph/Connection.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "modules/control/ImageModule.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/ProjectOpener.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/RootLevelControls.h"
#include "ui/patch/SynthEditor.h"

juce::Result PatchDocument::writeXml (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("The patch could not be written as XML.");

    // The text goes to a temporary file which then replaces the target, so a failed write leaves
    // the previous file in place.
    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithText (xml->toString(), false, false, "\n")
        || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not write " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result PatchDocument::saveFile (SynthEditor& editor, const juce::File& file)
{
    juce::ValueTree tree ("Module");
    tree.setProperty ("lock", editor.locked, nullptr);
    tree.setProperty ("layer", editor.currentLayer, nullptr);

    {
        // Held only while the graph is copied into the tree, so the engine does not wait for the
        // disk.
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        ModuleUtils::saveStructure (editor.root->modules, editor.root->connections, &tree);
    }

    ProjectSaver::appendFXChains (editor, tree);
    auto result = writeXml (tree, file);

    // A failed save leaves the document marked as changed.
    if (result.wasOk())
        editor.setDirty (false);

    return result;
}

juce::Result PatchDocument::saveModule (Module* module, const juce::File& file)
{
    if (module == nullptr)
        return juce::Result::fail ("No module to save.");

    juce::ValueTree tree ("Module");
    tree.setProperty ("name", module->getName(), nullptr);
    tree.setProperty ("isInstrument", module->isInstrument, nullptr);

    {
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        ModuleUtils::savePins (module, tree);
        ModuleUtils::saveStructure (module->modules, module->connections, &tree);
    }

    // Shifts the indices in the tree only; the live module keeps its own.
    ModuleUtils::updateIndices (tree, static_cast<juce::int64> (juce::Time::getMillisecondCounter()));
    return writeXml (tree, file);
}

void PatchDocument::clearPatch (SynthEditor& editor)
{
    // Lifted controls go home before their modules are deleted.
    if (editor.rootLevelControls != nullptr)
        editor.rootLevelControls->tearDown();

    // Done before the deletions, since undo steps could refer to modules that are about to go.
    if (auto* project = Project::getInstance())
        if (auto* undoManager = project->getUndoManager())
            undoManager->clearUndoHistory();

    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());

    // The master strip's inserts live outside the patch; the other strips go
    // with their modules and take their own inserts with them.
    if (editor.mixerPanel != nullptr)
        if (auto* master = editor.mixerPanel->getMasterStrip())
            for (int slot = 0; slot < MasterChannelPanel::numInsertSlots; ++slot)
                master->removeFX (slot);

    editor.selection.selectedModules.clear();

    // Cables go before the modules and pins they point to. This and the loops below need a root;
    // cleanUp checks for one before calling.
    for (auto* cable : *editor.root->connections)
        delete cable;

    editor.root->connections->clear();

    for (auto* module : *editor.root->modules)
    {
        if (module == nullptr)
            continue;

        // Withdrawn from the editor's registrations and taken off the canvas while the module
        // still exists.
        GraphRegistration::withdrawTree (editor, *module);
        editor.removeChildComponent (module);
        delete module;
    }

    editor.root->modules->clear();

    for (auto* pin : editor.root->pins)
        delete pin;

    editor.root->pins.clear();
    // Comes last, once nothing is left that holds an index from the catalogue.
    PrefabFactory::getInstance()->reset();
}

juce::Result PatchDocument::loadTree (SynthEditor& editor, juce::ValueTree& tree)
{
    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
    // Loading adds to what the root already holds. With 3 modules present, binding starts at
    // position 3 and leaves the first three alone.
    const auto firstNew = editor.root->modules->size();

    ModuleUtils::loadStructure (editor.root->modules, editor.root->connections, &tree, &editor, {});

    auto& catalogue = *PrefabFactory::getInstance();
    // Raised before duplicates are renumbered, so that the catalogue already stands above every
    // loaded index.
    catalogue.raiseNextIndexAbove (ModuleUtils::maxIndexInTree (editor.root->modules));
    ModuleUtils::autoFixIndexCollisions (editor.root->modules);

    bindLoadedModules (editor, firstNew);
    applyViewState (editor, tree);
    return juce::Result::ok();
}

juce::Result PatchDocument::loadFromString (SynthEditor& editor, const juce::String& text)
{
    juce::ValueTree tree;
    const auto parsed = ModuleUtils::parsePatch (text, tree);

    // Returns before the editor is stopped or changed, so text that does not parse leaves the
    // current patch running.
    if (parsed.failed())
    {
        juce::Logger::writeToLog (juce::String (juce::CharPointer_UTF8 ("loadFromString: XML parse failed \xe2\x80\x94 aborting.")));
        return parsed;
    }

    editor.setRunning (false);
    auto result = loadTree (editor, tree);
    // Needs the modules in place, so it follows loadTree. The editor starts running again only
    // after both.
    ProjectOpener::restoreFXChains (editor, tree);

    editor.setRunning (true);
    return result;
}

void PatchDocument::cleanUp (SynthEditor& editor)
{
    // Listeners hear of it first, while the patch and its views are still whole.
    for (auto* listener : editor.listeners)
        listener->beforeCleanUp();

    if (auto* manager = Project::getInstance() != nullptr ? Project::getInstance()->getUndoManager() : nullptr)
        manager->clearUndoHistory();

    // The old project's lanes go with its patch (every New and Open comes through here).
    if (editor.navigator != nullptr)
        editor.navigator->clearTracks();

    if (editor.tabs != nullptr)
    {
        // Tabs go before the views they show are deleted. Counting down means a removal shifts
        // only tabs that were already visited.
        for (auto* view : editor.nestedViews)
            for (int k = editor.tabs->getNumTabs(); --k >= 0;)
                if (editor.tabs->getTabContentComponent (k) == view)
                    editor.tabs->removeTab (k);
    }

    for (auto* view : editor.nestedViews)
        delete view;

    editor.nestedViews.clear();

    if (editor.tabs != nullptr && editor.tabs->getNumTabs() > 0)
    {
        // Removes from the end until only the first tab is left, which is then made current.
        while (editor.tabs->getNumTabs() > 1)
            editor.tabs->removeTab (editor.tabs->getNumTabs() - 1);

        editor.tabs->setCurrentTabIndex (0);
    }

    // Forgotten before clearPatch deletes the pins, so that an unfinished cable gesture keeps no
    // pointer to one.
    editor.gesture.cableSource = nullptr;

    if (editor.root != nullptr)
        clearPatch (editor);

    editor.selection.selectedModules.clear();
    editor.selection.root = nullptr;

    if (editor.root != nullptr)
    {
        editor.removeChildComponent (editor.root.get());

        // The project holds a plain pointer to the root, cleared here only if it is this editor's.
        // Afterwards editor.root is null, so a new root must be set before loadTree can run.
        if (auto* project = Project::getInstance())
            if (project->root == editor.root.get())
                project->root = nullptr;

        editor.root.reset();
    }

    editor.removeAllChangeListeners();
}

void PatchDocument::bindLoadedModules (SynthEditor& editor, size_t firstNew)
{
    for (auto k = firstNew; k < editor.root->modules->size(); ++k)
    {
        auto* module = (*editor.root->modules)[k];

        if (module == nullptr)
            continue;

        editor.addAndMakeVisible (module);
        editor.configureAudioModule (module, &editor);

        // Adding a component puts it in front, so image modules are sent back afterwards to lie
        // behind the others.
        if (dynamic_cast<ImageModule*> (module) != nullptr)
            module->toBack();

        // The loader made the inner modules listen to the editor already.
        for (auto* inner : GraphRegistration::routingModulesInside (*module))
            editor.configureAudioModule (inner, nullptr);
    }
}

void PatchDocument::applyViewState (SynthEditor& editor, const juce::ValueTree& tree)
{
    // Layer and lock come from the file; a file without them shows the
    // wiring layer unlocked.
    editor.resized();
    // A missing property reads as empty text and so as 0. A lock of 1 is above 0 and locks the
    // editor.
    editor.setCurrentLayer (tree.getProperty ("layer").toString().getIntValue());
    editor.setLocked (tree.getProperty ("lock").toString().getIntValue() > 0);

    // Listeners are told again about a module that is still selected, now that layer and lock are
    // set.
    if (auto* selected = editor.selection.getSelectedModule())
        for (auto* listener : editor.listeners)
            listener->selectionChanged (selected);

    editor.repaint();
}
