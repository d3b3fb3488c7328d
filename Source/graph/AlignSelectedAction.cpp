/*
 * Lines up the selected modules in a row or column from their smallest x and y. The first
 * successful perform computes and records placements; undo and redo replay those without looking
 * at the selection again.
 */
#include "graph/AlignSelectedAction.h"

#include "graph/Module.h"
#include "ui/patch/SynthEditor.h"

AlignSelectedAction::AlignSelectedAction (SynthEditor* editorToUse, Orientation orientationToUse)
    : editor (editorToUse), orientation (orientationToUse)
{
}

bool AlignSelectedAction::perform()
{
    auto* patchEditor = editor.getComponent();

    if (patchEditor == nullptr)
        return false;

    if (! recorded)
        return alignSelection (*patchEditor);

    for (auto& placement : placements)
        placement.applyAfter();

    patchEditor->setDirty (true);
    return true;
}

bool AlignSelectedAction::alignSelection (SynthEditor& patchEditor)
{
    std::vector<Module*> modules;

    for (auto* module : patchEditor.selection.selectedModules)
        if (module != nullptr)
            modules.push_back (module);

    // recorded stays false here, so a later perform looks at the selection afresh.
    if (modules.size() < 2)
        return false;

    // Every layer but the wiring layer aligns the control-surface places.
    const bool controlSurface = patchEditor.currentLayer != Module::ALL;
    const auto currentPlace = [controlSurface] (const Module& m)
    {
        return controlSurface ? m.uiPosition : m.getPosition();
    };

    // Starting from the editor's size caps the result: the row or column begins no further out
    // than the right and bottom edges.
    int minX = patchEditor.getWidth();
    int minY = patchEditor.getHeight();

    for (auto* module : modules)
    {
        minX = juce::jmin (minX, currentPlace (*module).x);
        minY = juce::jmin (minY, currentPlace (*module).y);
    }

    // Follows the order of selectedModules, not the order on screen. In a row starting at x 40
    // with modules 100 wide, the places are 40, 140 and 240.
    for (size_t j = 0; j < modules.size(); ++j)
    {
        auto& module = *modules[j];
        const auto step = static_cast<int> (j);
        const auto aligned = orientation == Orientation::row
                                 ? juce::Point<int> (minX + step * module.getWidth(), minY)
                                 : juce::Point<int> (minX, minY + step * module.getHeight());

        // The old place is captured before applyAfter moves the module, since undo returns to it.
        placements.emplace_back (module, controlSurface, currentPlace (module), aligned);
        placements.back().applyAfter();
    }

    recorded = true;
    patchEditor.setDirty (true);
    return true;
}

bool AlignSelectedAction::undo()
{
    auto* patchEditor = editor.getComponent();

    if (patchEditor == nullptr)
        return false;

    for (auto& placement : placements)
        placement.restoreBefore();

    patchEditor->setDirty (true);
    return true;
}
