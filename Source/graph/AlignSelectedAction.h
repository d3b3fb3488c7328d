#pragma once

#include "graph/ModulePlacement.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SynthEditor;

/** Lines the patch editor's selected modules up in a row or a column, from
    the smallest x and y among them (never right of or below the editor's
    own size). Module j is placed j times its own width (or height) from the
    start, so modules of unequal size may overlap or leave gaps. On the wiring
    layer it moves the modules on the canvas, on the other layers their
    control-surface place; in both cases what the patch file saves is the
    aligned place. Undo and redo act on the modules the first perform
    aligned, whatever is selected later.

    Message thread; positions only, so no engine lock. The horizontal and
    vertical actions are the two orientations of this class. */
class AlignSelectedAction : public juce::UndoableAction
{
public:
    enum class Orientation
    {
        row,
        column
    };

    AlignSelectedAction (SynthEditor* editorToUse, Orientation orientationToUse);

    /** False with fewer than two selected modules. */
    bool perform() override;
    bool undo() override;

    const std::vector<ModulePlacement>& getPlacements() const noexcept { return placements; }

private:
    bool alignSelection (SynthEditor& patchEditor);

    juce::Component::SafePointer<SynthEditor> editor;
    Orientation orientation;
    std::vector<ModulePlacement> placements;
    bool recorded = false;

    JUCE_DECLARE_NON_COPYABLE (AlignSelectedAction)
};
