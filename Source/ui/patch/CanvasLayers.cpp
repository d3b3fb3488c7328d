/*
 * Places, shows and hides the children of the selection model's root to suit a layer, and locks
 * module trees. showLayer stores the clamped layer in the selection model before it looks for
 * children, so the choice holds even without a root. lock walks the whole tree below its own root,
 * whereas the selected and editing marks are reset just on the children of the selection's root.
 */
#include "ui/patch/CanvasLayers.h"

#include "graph/Module.h"
#include "graph/SelectionModel.h"

void CanvasLayers::showLayer (SelectionModel& selection, int layer)
{
    layer = juce::jlimit (0, numLayers - 1, layer);
    selection.layer = layer;

    if (selection.root == nullptr || selection.root->modules == nullptr)
        return;

    for (auto* child : *selection.root->modules)
    {
        child->setCurrentLayer (static_cast<Module::Layer> (layer));
        const auto ownLayer = static_cast<int> (child->getLayer());

        if (layer != 0 && ownLayer != layer)
        {
            child->setVisible (false);
            continue;
        }

        // A control gets past the check above on its own layer and on layer 0. Testing the layer
        // again sends it to patchPosition on layer 0 and to uiPosition elsewhere.
        if (layer != 0 && ownLayer == Module::CONTROLS)
        {
            child->setTopLeftPosition (child->uiPosition);
            child->uiDragOrigin = child->uiPosition;
        }
        else
        {
            child->setTopLeftPosition (child->patchPosition);
            child->patchPosition = child->getPosition();
        }

        child->setVisible (true);
    }
}

void CanvasLayers::setModuleLocked (Module* module, bool locked)
{
    if (module == nullptr)
        return;

    module->setLocked (locked);

    if (module->modules != nullptr)
        for (auto* child : *module->modules)
            setModuleLocked (child, locked);
}

void CanvasLayers::lock (Module* root, SelectionModel& selection, bool locked)
{
    setModuleLocked (root, locked);

    if (selection.root != nullptr && selection.root->modules != nullptr)
    {
        for (auto* child : *selection.root->modules)
        {
            child->setSelected (false);
            child->setEditing (false);
        }
    }

    selection.selectedModules.clear();
}
