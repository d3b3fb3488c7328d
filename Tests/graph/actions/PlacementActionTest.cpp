/*
 * Checks the actions that align or move the selected modules, and which of a module's stored
 * places they change. On the default layer a committed place goes to the component and
 * patchPosition; on the CONTROLS layer it goes to uiPosition and uiDragOrigin, and patchPosition
 * stays as it was. The modules are recorded when an action is first performed, so undo and redo do
 * not depend on the later selection. The helpers read one kind of place for a list of modules, so
 * that whole lists can be compared.
 */
#include "ActionTestSupport.h"

#include "graph/AlignHorizontalAction.h"
#include "graph/AlignVerticalAction.h"
#include "graph/MoveSelectedAction.h"

#include <vector>

namespace
{
    using Points = std::vector<juce::Point<int>>;

    // Reads where the components are now, in the order given, so that results line up with the
    // expected points one by one.
    Points positionsOf (const std::vector<Module*>& modules)
    {
        Points points;

        for (auto* module : modules)
            points.push_back (module->getPosition());

        return points;
    }

    // Reads the saved patch places, which can differ from the component's position during a drag
    // or on the CONTROLS layer.
    Points patchPositionsOf (const std::vector<Module*>& modules)
    {
        Points points;

        for (auto* module : modules)
            points.push_back (module->patchPosition);

        return points;
    }

    Points uiPositionsOf (const std::vector<Module*>& modules)
    {
        Points points;

        for (auto* module : modules)
            points.push_back (module->uiPosition);

        return points;
    }

    // Adds nothing to the fixture; it gives these tests a suite name of their own.
    class PlacementActions : public ActionTest {};
}

TEST_F (PlacementActions, AlignHorizontallySavesTheAlignedPlacesAndUndoRedoFollow)
{
    const std::vector<Module*> modules { addModule (1, 300, 90), addModule (2, 250, 60), addModule (3, 400, 200) };
    select ({ modules[0], modules[1], modules[2] });
    const Points before { { 300, 90 }, { 250, 60 }, { 400, 200 } };
    // The row starts at the smallest x and smallest y, here 250 and 60. Modules follow in
    // selection order, not by their old x, each 120 wide and with no gap: 250, 250 + 120 = 370,
    // 370 + 120 = 490.
    const Points aligned { { 250, 60 }, { 370, 60 }, { 490, 60 } };

    ASSERT_TRUE (perform (new AlignHorizontalAction (&editor)));
    EXPECT_EQ (positionsOf (modules), aligned);
    EXPECT_EQ (patchPositionsOf (modules), aligned);  // what the patch file saves
    EXPECT_TRUE (editor.dirty);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (positionsOf (modules), before);
    EXPECT_EQ (patchPositionsOf (modules), before);

    // Redo aligns the same modules, whatever is selected now.
    select ({ modules[0] });
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (positionsOf (modules), aligned);
    EXPECT_EQ (patchPositionsOf (modules), aligned);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (patchPositionsOf (modules), before);
}

TEST_F (PlacementActions, AlignVerticallyOnTheControlSurfaceMovesOnlyUiPlaces)
{
    const std::vector<Module*> modules { addModule (1, 10, 10), addModule (2, 20, 20) };
    // The ui places are set apart from the patch places, so that a mix-up of the two would show.
    modules[0]->uiPosition = { 200, 300 };
    modules[1]->uiPosition = { 150, 400 };
    editor.currentLayer = Module::CONTROLS;
    select ({ modules[0], modules[1] });

    ASSERT_TRUE (perform (new AlignVerticalAction (&editor)));
    // The column starts at the smallest ui x, 150, and the smallest ui y, 300. The second module
    // goes one height lower, at 300 + 140 = 440.
    EXPECT_EQ (uiPositionsOf (modules), (Points { { 150, 300 }, { 150, 440 } }));
    EXPECT_EQ (positionsOf (modules), uiPositionsOf (modules));
    EXPECT_EQ (patchPositionsOf (modules), (Points { { 10, 10 }, { 20, 20 } }));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (uiPositionsOf (modules), (Points { { 200, 300 }, { 150, 400 } }));
    // The drag origin has to follow the undo too, since a later move takes it as the place before
    // the drag.
    EXPECT_EQ (modules[1]->uiDragOrigin, juce::Point<int> (150, 400));

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (uiPositionsOf (modules), (Points { { 150, 300 }, { 150, 440 } }));
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (uiPositionsOf (modules), (Points { { 200, 300 }, { 150, 400 } }));
}

TEST_F (PlacementActions, AlignNeedsTwoModulesAndStartsNoFurtherThanTheEditorSize)
{
    auto* a = addModule (1, 2000, 1000);
    auto* b = addModule (2, 3000, 1200);

    select ({ a });
    // A single module has nothing to line up with, so the action is refused and leaves no undo
    // step.
    EXPECT_FALSE (perform (new AlignHorizontalAction (&editor)));
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ (a->getPosition(), juce::Point<int> (2000, 1000));

    select ({ a, b });
    ASSERT_TRUE (perform (new AlignHorizontalAction (&editor)));
    // The smallest x and y would be 2000 and 1000, but the start is held to the editor's width and
    // height. The second module follows 120 further on, past that limit.
    EXPECT_EQ (a->getPosition(), juce::Point<int> (editor.getWidth(), editor.getHeight()));
    EXPECT_EQ (b->getPosition(), juce::Point<int> (editor.getWidth() + 120, editor.getHeight()));
}

TEST_F (PlacementActions, MoveCommitsTheDraggedPlacesAndUndoRedoFollow)
{
    auto* a = addModule (1, 10, 10);
    auto* b = addModule (2, 100, 10);
    select ({ a, b });

    // The drag has moved the components; the action commits that.
    a->setTopLeftPosition (50, 60);
    // The components are at their new places while patchPosition still holds the old ones, (10,
    // 10) and (100, 10), which undo must bring back.
    b->setTopLeftPosition (140, 60);
    ASSERT_TRUE (perform (new MoveSelectedAction (&editor)));
    EXPECT_EQ (patchPositionsOf ({ a, b }), (Points { { 50, 60 }, { 140, 60 } }));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (positionsOf ({ a, b }), (Points { { 10, 10 }, { 100, 10 } }));
    EXPECT_EQ (patchPositionsOf ({ a, b }), (Points { { 10, 10 }, { 100, 10 } }));

    select ({});
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (positionsOf ({ a, b }), (Points { { 50, 60 }, { 140, 60 } }));
    EXPECT_EQ (patchPositionsOf ({ a, b }), (Points { { 50, 60 }, { 140, 60 } }));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (patchPositionsOf ({ a, b }), (Points { { 10, 10 }, { 100, 10 } }));
}

TEST_F (PlacementActions, MoveOnTheControlSurfaceCommitsUiPlaces)
{
    auto* a = addModule (1, 10, 10);
    editor.currentLayer = Module::CONTROLS;
    select ({ a });
    // uiPosition has already moved with the drag, so among the ui fields only uiDragOrigin still
    // holds the old place, (10, 10).
    a->uiPosition = { 70, 80 };  // where the drag left it
    a->setTopLeftPosition (70, 80);

    ASSERT_TRUE (perform (new MoveSelectedAction (&editor)));
    EXPECT_EQ (a->uiDragOrigin, juce::Point<int> (70, 80));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (a->uiPosition, juce::Point<int> (10, 10));
    EXPECT_EQ (a->getPosition(), juce::Point<int> (10, 10));
    // A move on this layer must leave the patch place alone, in both directions.
    EXPECT_EQ (a->patchPosition, juce::Point<int> (10, 10));

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (a->uiPosition, juce::Point<int> (70, 80));
}

TEST_F (PlacementActions, UndoSkipsModulesDeletedSince)
{
    auto* a = addModule (1, 10, 10);
    auto* b = addModule (2, 100, 10);
    select ({ a, b });
    ASSERT_TRUE (perform (new AlignVerticalAction (&editor)));

    // The selection and the root both hold plain pointers, so b is taken out of each before it is
    // deleted. The action still remembers it and has to pass over it.
    editor.selection.selectedModules.clear();
    root.modules->erase (std::find (root.modules->begin(), root.modules->end(), b));
    delete b;

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (a->getPosition(), juce::Point<int> (10, 10));
    ASSERT_TRUE (undoManager.redo());
    // The column started at a's own place, x 10 and y 10, so aligning again leaves a where it is.
    EXPECT_EQ (a->getPosition(), juce::Point<int> (10, 10));  // the first of the column
}
