/*
 * Hit-tests canvas clicks against the children of root and keeps two records of what is selected:
 * the flags on modules, pins and cables, and the ordered selectedModules list. A module click goes
 * through checkForHitAndSelect, which must change flag and list together, because
 * getSelectedModule reads only the flags. Pin and cable hits set flags alone and leave the module
 * list untouched. The public methods do nothing while root is null.
 */
#include "graph/SelectionModel.h"

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"

#include <algorithm>

namespace
{
    constexpr int pinSize = 10;
}

// A pin at x 5 in a module at x 100 is hit from 105 to 115 inclusive. The break leaves only the
// pin loop, so overlapping modules can each get a pin marked, and no earlier mark is cleared here.
void SelectionModel::checkForPinSelection (juce::Point<int> p)
{
    if (root == nullptr)
        return;

    for (auto* module : *root->modules)
    {
        for (auto* pin : module->pins)
        {
            if (pin == nullptr)
                continue;

            const int left = module->getX() + pin->x;
            const int top = module->getY() + pin->y;

            // Both edges of the square count.
            if (p.x >= left && p.x <= left + pinSize && p.y >= top && p.y <= top + pinSize)
            {
                pin->selected = true;
                pin->sendChangeMessage();
                module->repaint();
                break;
            }
        }
    }
}

Module* SelectionModel::getSelectedModule() const
{
    if (root == nullptr)
        return nullptr;

    for (auto* module : *root->modules)
        if (module->selected)
            return module;

    return nullptr;
}

int SelectionModel::checkForHitAndSelect (juce::Point<int> p, bool shift, bool exclusive)
{
    if (root == nullptr)
        return nothingSelected;

    const auto& children = *root->modules;
    // Where modules overlap, the earliest in the child list wins.
    const auto hit = std::find_if (children.begin(), children.end(),
                                   [p] (const Module* m) { return m->getBounds().contains (p); });

    if (hit != children.end())
    {
        auto* module = *hit;
        const bool alreadySelected = std::any_of (selectedModules.begin(), selectedModules.end(),
                                                  [module] (const Module* m) { return m->index == module->index; });

        // Clicking a module that is already selected keeps the whole selection, so a group can be
        // dragged by any of its members.
        if (! alreadySelected)
        {
            if (exclusive && ! shift)
                deselectAll();

            module->setSelected (true);
            selectedModules.push_back (module);
        }
    }
    else if (exclusive)
    {
        deselectAll();
        return nothingSelected;
    }

    // A non-exclusive click on empty canvas arrives here with the earlier selection still in
    // place.
    if (selectedModules.empty())
        return nothingSelected;

    // Every child records where a drag of the selection starts from.
    for (auto* module : children)
    {
        if (layer == 0)
            module->patchPosition = module->getPosition();
        else
            module->uiDragOrigin = module->uiPosition;
    }

    return modulesSelected;
}

void SelectionModel::checkForConnectionSelect (juce::Point<int> p)
{
    if (root == nullptr)
        return;

    // A click on empty canvas clears the flag of each cable it tests, and crossing cables can be
    // selected together. A cable lacking an end is skipped and keeps its flag.
    for (auto* cable : *root->connections)
        if (cable->sourceModule != nullptr && cable->targetModule != nullptr)
            cable->selected = cable->isHitAt (p);
}

// Dereferences root unchecked, so callers must have tested it. It walks all children rather than
// selectedModules, which also resets flags set without a list entry.
void SelectionModel::deselectAll()
{
    for (auto* module : *root->modules)
    {
        module->setSelected (false);
        module->setEditing (false);
    }

    selectedModules.clear();
}
