/*
 * Places a module at a position in the open patch and takes it out again. perform takes the module
 * from the insertion on a redo, else the one handed in, else builds one from prefabId;
 * registration must succeed before the insertion changes the patch.
 */
#include "graph/AddModuleAction.h"

#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "ui/patch/SynthEditor.h"

#include <limits>

AddModuleAction::AddModuleAction (SynthEditor* editorToUse, juce::Point<int> positionToUse,
                                  juce::int64 prefabIdToUse, Module* moduleToAdd)
    : editor (editorToUse), position (positionToUse), prefabId (prefabIdToUse), moduleToInsert (moduleToAdd)
{
}

AddModuleAction::~AddModuleAction() = default;

Module* AddModuleAction::getModule() const
{
    return insertion.getModule();
}

bool AddModuleAction::perform()
{
    auto* patchEditor = editor.getComponent();

    if (prefabId < 1 || patchEditor == nullptr || patchEditor->root == nullptr)
        return false;

    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
    const bool redo = insertion.isHeld();
    Module* module = redo ? insertion.getModule() : moduleToInsert;
    bool builtHere = false;

    if (module == nullptr)
    {
        // A held insertion whose module has gone fails rather than building a different one. The
        // upper limit guards the cast to int, where 4294967297 would turn into 1.
        if (redo || prefabId > std::numeric_limits<int>::max())
            return false;

        module = PrefabFactory::getInstance()->getPrefab (static_cast<int> (prefabId), patchEditor->getSampleRate(),
                                                          static_cast<int> (patchEditor->getBufferSize()));
        builtHere = true;

        if (module == nullptr)
            return false;
    }

    if (GraphRegistration::registerAdded (*patchEditor, *module) == GraphRegistration::Outcome::refused)
    {
        // Only a module built in this run is deleted; one handed in stays with its creator.
        if (builtHere)
            delete module;

        // A refused redo leaves the module held here; the undo manager then
        // drops the history and with it the module.
        return false;
    }

    insertion.addInterfacePin (*patchEditor, *module);
    insertion.insert (*patchEditor, *module, position);

    if (redo)
        insertion.restoreInnerRegistrations (*patchEditor);

    // From here the insertion supplies the module, so a redo does not use the creator's pointer.
    moduleToInsert = nullptr;
    return true;
}

bool AddModuleAction::undo()
{
    return insertion.undoInsertion (editor.getComponent());
}
