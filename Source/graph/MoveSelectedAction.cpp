/*
 * Turns a finished drag into an undoable step. The first perform builds a list of old and new
 * places from the selection; a redo replays that list forwards and undo plays it back, so neither
 * depends on what is selected later. Once the editor is gone, both directions return false and
 * move nothing.
 */
#include "graph/MoveSelectedAction.h"

#include "graph/Module.h"
#include "ui/patch/SynthEditor.h"

MoveSelectedAction::MoveSelectedAction (SynthEditor* editorToUse)
    : editor (editorToUse)
{
}

bool MoveSelectedAction::perform()
{
    auto* patchEditor = editor.getComponent();

    if (patchEditor == nullptr)
        return false;

    if (recorded)
    {
        for (auto& placement : placements)
            placement.applyAfter();
    }
    else
    {
        recorded = true;
        const bool controlSurface = patchEditor->currentLayer == Module::CONTROLS;

        for (auto* module : patchEditor->selection.selectedModules)
        {
            if (module == nullptr)
                continue;

            if (controlSurface)
            {
                placements.emplace_back (*module, true, module->uiDragOrigin, module->uiPosition);
                module->uiDragOrigin = module->uiPosition;
            }
            else
            {
                // The old place must be read before the next line overwrites it: a drag from (10,
                // 10) to (50, 10) records exactly that pair, whereas the reverse order would
                // record (50, 10) twice.
                placements.emplace_back (*module, false, module->patchPosition, module->getPosition());
                module->patchPosition = module->getPosition();
            }
        }
    }

    patchEditor->repaint();
    patchEditor->setDirty (true);
    return true;
}

bool MoveSelectedAction::undo()
{
    auto* patchEditor = editor.getComponent();

    if (patchEditor == nullptr)
        return false;

    for (auto& placement : placements)
        placement.restoreBefore();

    patchEditor->repaint();
    patchEditor->resized();
    patchEditor->setDirty (true);
    return true;
}
