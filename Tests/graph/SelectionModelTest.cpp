/*
 * Drives SelectionModel with canvas points and checks which modules, pins and cables end up
 * selected. Canvas builds a root with three modules and points the selection at it, and click
 * forwards to checkForHitAndSelect, which updates the modules' flags, the selectedModules list and
 * the drag origins. The selection carries over from one click to the next, so the order of clicks
 * within a test matters. Pins and cables are checked through calls of their own.
 */
#include "GraphTestSupport.h"

#include "graph/Connection.h"
#include "graph/SelectionModel.h"

#include <gtest/gtest.h>

namespace
{
    /** Three modules side by side on the canvas, each with one output pin. */
    struct Canvas
    {
        // Module i starts at x = 100 + 200 * i and is 120 wide, so the three cover x = 100 to 219,
        // 300 to 419 and 500 to 619, with empty canvas between them.
        Canvas()
        {
            for (int i = 0; i < 3; ++i)
            {
                auto* module = makeModule (i + 1, "M" + juce::String (i + 1));
                module->setTopLeftPosition (100 + 200 * i, 50);
                addPinTo (*module, Terminal::OUT, Terminal::AUDIO);
                root.modules->push_back (module);
                modules.push_back (module);
            }

            selection.root = &root;
        }

        // The tests pass exclusive as true for a left click and false for a right click. It
        // decides whether a click on empty canvas clears the selection.
        int click (int x, int y, bool shift, bool exclusive)
        {
            return selection.checkForHitAndSelect ({ x, y }, shift, exclusive);
        }

        Module root { "Root" };
        std::vector<Module*> modules;
        // Declared after root and therefore destroyed before it, so its root pointer stays valid
        // for its whole life.
        SelectionModel selection;
    };
}

TEST (SelectionModel, PinSquaresIncludeTheirRightAndBottomEdges)
{
    Canvas canvas;
    auto* pin = canvas.modules[0]->pins.front();  // square from (210, 60) to (220, 70)

    // x is one past the right edge at 220 while y lies on the bottom edge, so x alone causes the
    // miss.
    canvas.selection.checkForPinSelection ({ 221, 70 });
    EXPECT_FALSE (pin->selected);

    canvas.selection.checkForPinSelection ({ 220, 70 });
    EXPECT_TRUE (pin->selected);

    canvas.selection.checkForPinSelection ({ 0, 0 });  // never deselects
    EXPECT_TRUE (pin->selected);
}

TEST (SelectionModel, OnlyTheFirstPinUnderThePointPerModuleIsSelected)
{
    Canvas canvas;
    auto* module = canvas.modules[0];
    auto* overlapping = addPinTo (*module, Terminal::OUT, Terminal::AUDIO);
    // The first square covers y = 60 to 70 and this one 65 to 75, so the point at y = 67 lies in
    // both.
    overlapping->y = module->pins.front()->y + 5;

    canvas.selection.checkForPinSelection ({ 215, 67 });

    EXPECT_TRUE (module->pins.front()->selected);
    EXPECT_FALSE (overlapping->selected);
}

TEST (SelectionModel, ClicksSelectReplaceExtendAndClear)
{
    Canvas canvas;
    auto& s = canvas.selection;

    EXPECT_EQ (canvas.click (150, 100, false, true), SelectionModel::modulesSelected);
    EXPECT_EQ (s.selectedModules, std::vector<Module*> { canvas.modules[0] });

    canvas.click (350, 100, false, true);  // replaces
    EXPECT_EQ (s.selectedModules, std::vector<Module*> { canvas.modules[1] });
    EXPECT_FALSE (canvas.modules[0]->selected);

    canvas.click (550, 100, true, true);  // shift adds
    EXPECT_EQ (s.selectedModules, (std::vector<Module*> { canvas.modules[1], canvas.modules[2] }));

    canvas.click (350, 100, false, true);  // click on a selected module keeps the multi-selection
    EXPECT_EQ (s.selectedModules.size(), 2u);
    EXPECT_TRUE (canvas.modules[2]->selected);

    EXPECT_EQ (canvas.click (10, 10, false, false), SelectionModel::modulesSelected);  // right click on empty canvas
    EXPECT_EQ (s.selectedModules.size(), 2u);

    EXPECT_EQ (canvas.click (10, 10, false, true), SelectionModel::nothingSelected);  // left click on empty canvas
    EXPECT_TRUE (s.selectedModules.empty());

    // The list and the flag in each module record the same fact, so emptying the list must reset
    // the flags too.
    for (auto* module : canvas.modules)
        EXPECT_FALSE (module->selected);

    EXPECT_EQ (s.getSelectedModule(), nullptr);
}

TEST (SelectionModel, ModuleBoundsExcludeTheRightEdge)
{
    Canvas canvas;

    // x = 220 is the first column outside and 219 the last one inside. Pin squares differ: their
    // right edge still counts.
    EXPECT_EQ (canvas.click (100 + 120, 100, false, true), SelectionModel::nothingSelected);
    EXPECT_EQ (canvas.click (100 + 119, 100, false, true), SelectionModel::modulesSelected);
    EXPECT_EQ (canvas.selection.getSelectedModule(), canvas.modules[0]);
}

TEST (SelectionModel, EveryChildRecordsItsDragOriginForTheLayer)
{
    Canvas canvas;
    for (auto* module : canvas.modules)
        module->uiPosition = { 7, 9 };

    // One hit records the origin of all modules, including those not hit. With the default layer
    // the position goes to patchPosition; with layer 1, uiPosition goes to uiDragOrigin.
    canvas.click (150, 100, false, true);
    for (auto* module : canvas.modules)
        EXPECT_EQ (module->patchPosition, module->getPosition());

    canvas.selection.layer = 1;
    canvas.click (150, 100, false, true);
    for (auto* module : canvas.modules)
        EXPECT_EQ (module->uiDragOrigin, juce::Point<int> (7, 9));
}

TEST (SelectionModel, CableSelectionFollowsTheStroke)
{
    Canvas canvas;
    auto addCable = [&canvas] (juce::Point<int> from, juce::Point<int> to)
    {
        auto* cable = new Connection (canvas.modules[0], nullptr, canvas.modules[1], nullptr);
        cable->startPoint = from;
        cable->endPoint = to;
        // Called after both end points are set, so that it works with the new points and not the
        // old ones.
        cable->resized();
        canvas.root.addConnection (cable);
        return cable;
    };

    // Two level cables 40 apart. A point at y = 300 lies on the upper one; y = 320 is 20 away from
    // both, too far to hit either.
    auto* upper = addCable ({ 0, 300 }, { 400, 300 });
    auto* lower = addCable ({ 0, 340 }, { 400, 340 });
    auto* loose = new Connection (nullptr, nullptr, nullptr, nullptr);  // no modules: keeps its flag
    loose->selected = true;
    canvas.root.addConnection (loose);

    canvas.selection.checkForConnectionSelect ({ 200, 300 });
    EXPECT_TRUE (upper->selected);
    EXPECT_FALSE (lower->selected);

    // Unlike the pin check, a miss here deselects the cable that was selected before.
    canvas.selection.checkForConnectionSelect ({ 200, 320 });
    EXPECT_FALSE (upper->selected);
    EXPECT_FALSE (lower->selected);
    EXPECT_TRUE (loose->selected);
}

TEST (SelectionModel, NothingHappensWithoutARoot)
{
    // The root stays unset, so every call below has to cope with a missing root.
    SelectionModel selection;

    EXPECT_EQ (selection.getSelectedModule(), nullptr);
    EXPECT_EQ (selection.checkForHitAndSelect ({ 1, 1 }, false, true), SelectionModel::nothingSelected);
    selection.checkForPinSelection ({ 1, 1 });
    selection.checkForConnectionSelect ({ 1, 1 });
    EXPECT_TRUE (selection.selectedModules.empty());
}
