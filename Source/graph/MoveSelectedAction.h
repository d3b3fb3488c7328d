#pragma once

#include "graph/ModulePlacement.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SynthEditor;

/** Commits a drag of the patch editor's selected modules. The drag has moved
    the components already (and, on the control surface, their uiPosition);
    the first perform records where each selected module was committed before
    and commits where it is now. Undo puts the recorded modules back, redo
    puts the same modules at their committed places again, whatever is
    selected by then.

    Message thread; positions only, so no engine lock. */
class MoveSelectedAction : public juce::UndoableAction
{
public:
    explicit MoveSelectedAction (SynthEditor* editorToUse);

    /** True also for an empty selection. */
    bool perform() override;
    bool undo() override;

    const std::vector<ModulePlacement>& getPlacements() const noexcept { return placements; }

private:
    juce::Component::SafePointer<SynthEditor> editor;
    std::vector<ModulePlacement> placements;
    bool recorded = false;

    JUCE_DECLARE_NON_COPYABLE (MoveSelectedAction)
};
