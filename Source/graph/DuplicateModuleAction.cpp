/*
 * Builds a copy of a module once, then moves that same copy in and out of the patch. The first
 * perform goes through makeCopy(), which either asks the catalogue for a fresh prefab or sends a
 * container through a saved and reloaded tree. The insertion member places the copy and holds it
 * after an undo, and a later perform finds it there. Registration with the mixer comes before
 * insertion, so a refusal leaves the patch as it was.
 */
#include "graph/DuplicateModuleAction.h"

#include "engine/PluginModule.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "ui/patch/SynthEditor.h"

DuplicateModuleAction::DuplicateModuleAction (SynthEditor* editorToUse, juce::Point<int> positionToUse,
                                              int prefabIdToUse, Module* sourceModule)
    : editor (editorToUse), position (positionToUse), prefabId (prefabIdToUse), source (sourceModule)
{
    // Read at construction, so the copy gets the plug-in chosen at that moment even if the source
    // changes before perform runs.
    if (auto* plugin = dynamic_cast<PluginModule*> (sourceModule))
        pluginName = plugin->getPluginName();
}

DuplicateModuleAction::~DuplicateModuleAction() = default;

Module* DuplicateModuleAction::getModule() const
{
    return insertion.getModule();
}

Module* DuplicateModuleAction::copyContainer (SynthEditor& patchEditor, Module& original)
{
    auto& catalogue = *PrefabFactory::getInstance();
    const auto offset = catalogue.drawIndex();

    juce::ValueTree tree ("Module");
    ModuleUtils::saveStructure (original.modules, original.connections, &tree);
    ModuleUtils::savePins (&original, tree);
    // The indices are shifted while they are still in the tree, before the loaders create pins and
    // modules from it. With an offset of 500, a container of index 7 becomes 507 below.
    ModuleUtils::updateIndices (tree, offset);

    auto* copy = new Module (original.getName());
    ModuleUtils::loadPins (copy, tree);
    ModuleUtils::loadStructure (copy->modules, copy->connections, &tree, &patchEditor, {});
    copy->index = original.index + offset;

    copy->setSize (original.getWidth(), original.getHeight());

    if (original.resizer != nullptr)
        copy->setResizable (true);

    copy->setSampleRate (static_cast<float> (original.sampleRate));
    copy->setBuffersize (original.bufferSize);
    // setSize() does not call resized() when the size stays the same, as with the default 120 x
    // 140, so the loaded pins are laid out explicitly here.
    copy->resized();
    ModuleUtils::connectTerminals (copy);

    // Every index the copy took must stay reserved, or a module made or
    // loaded later could take one of them and cables would find the wrong end.
    catalogue.raiseNextIndexAbove (juce::jmax (copy->index, ModuleUtils::maxIndexInTree (copy->modules)));

    // Device and mixer modules inside the copy need strips of their own.
    // (The loader has made the inner modules listen to the editor and to their topics.)
    for (auto* inner : GraphRegistration::routingModulesInside (*copy))
        patchEditor.configureAudioModule (inner, nullptr);

    return copy;
}

Module* DuplicateModuleAction::makeCopy (SynthEditor& patchEditor, Module& original)
{
    if (! original.isPrefab)
        return copyContainer (patchEditor, original);

    auto* copy = PrefabFactory::getInstance()->getPrefab (prefabId, patchEditor.getSampleRate(),
                                                          static_cast<int> (patchEditor.getBufferSize()));

    if (copy == nullptr)
        return nullptr;

    // The copy is not in the patch yet, so on a refusal this method is its only owner and has to
    // delete it.
    if (GraphRegistration::registerAdded (patchEditor, *copy) == GraphRegistration::Outcome::refused)
    {
        delete copy;
        return nullptr;
    }

    if (auto* plugin = dynamic_cast<PluginModule*> (copy); plugin != nullptr && pluginName.isNotEmpty())
        plugin->selectPlugin (pluginName);  // a plug-in that fails to load leaves the module empty

    return copy;
}

bool DuplicateModuleAction::perform()
{
    auto* patchEditor = editor.getComponent();

    if (patchEditor == nullptr || patchEditor->root == nullptr)
        return false;

    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());

    // Redo: the copy is registered again before it goes back in. If that is refused, the return
    // comes before insert(), and the copy stays with the insertion.
    if (insertion.isHeld())
    {
        auto* copy = insertion.getModule();

        if (GraphRegistration::registerAdded (*patchEditor, *copy) == GraphRegistration::Outcome::refused)
            return false;

        insertion.insert (*patchEditor, *copy, position);
        insertion.restoreInnerRegistrations (*patchEditor);
        return true;
    }

    auto* original = source.getComponent();

    // A copy that exists but is not held is already in the patch, so a repeated perform makes no
    // second one.
    if (original == nullptr || insertion.getModule() != nullptr)
        return false;

    auto* copy = makeCopy (*patchEditor, *original);

    if (copy == nullptr)
        return false;

    insertion.insert (*patchEditor, *copy, position);
    return true;
}

bool DuplicateModuleAction::undo()
{
    return insertion.undoInsertion (editor.getComponent());
}
