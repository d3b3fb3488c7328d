/*
 * Drives the dock's tab bar, manager and floating windows with made-up mouse events and drag
 * points instead of a real pointer. The tab bar tests read back geometry and record which
 * callbacks fire. The manager tests start a panel or window drag, finish it at a point in the
 * manager's coordinates and compare the resulting tree as text from describe(). A drag is started
 * before it is finished, and the finishing point decides whether the panel docks or floats.
 */
#include "DockTestSupport.h"

using namespace docktest;

namespace
{
    // The press position given to the event is the current position too, so the event's own
    // distance from its press is zero. A drag threshold can pass here only if the component
    // remembers where its mouseDown was.
    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, int clicks = 1)
    {
        const auto p = position.toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, juce::Time(), p, juce::Time(), clicks, false };
    }
}

TEST (DockTabBar, TabsAreSizedByTheirTitlesWithACloseBoxAtTheRight)
{
    DockTheme theme;
    DockTabBar bar (&theme);
    bar.setSize (600, 22);
    bar.setTabs ({ "Mixer View", "A" }, { true, false }, 0);

    // Ten characters make 66.55, rounded up to 67, plus 42 is 109. "A" would come to 49 and is
    // raised to 80, so tab 1 covers x 109 to 188 and x 200 is past the last tab.
    EXPECT_EQ (bar.getTabWidth (0), 109) << "42 + ceil (10 x 12.1 x 0.55)";
    EXPECT_EQ (bar.getTabWidth (1), 80) << "the minimum";
    EXPECT_EQ (bar.getCloseBox (0), juce::Rectangle<int> (109 - 6 - 12, 5, 12, 12));
    EXPECT_EQ (bar.getTabAt ({ 109, 3 }), 1);
    EXPECT_EQ (bar.getTabAt ({ 200, 3 }), -1);
    EXPECT_EQ (bar.hitTestClose ({ 95, 10 }), 0);
    EXPECT_EQ (bar.hitTestClose ({ 175, 10 }), -1) << "tab 1 is not closable";

    bar.setTabs ({ "x", "y" }, { true }, 0);
    EXPECT_NE (bar.hitTestClose (bar.getCloseBox (1).getCentre()), -1) << "a missing flag counts as closable";
}

TEST (DockTabBar, PressesSelectDragsStartAfterSevenPixelsAndCloseNeedsTheSameBox)
{
    DockTheme theme;
    DockTabBar bar (&theme);
    bar.setSize (600, 22);
    bar.setTabs ({ "Mixer View", "Piano Roll" }, {}, 0);

    juce::Array<int> selected, dragged, closed;
    bar.onTabSelected = [&] (int i) { selected.add (i); };
    bar.onTabDragStart = [&] (int i, const juce::MouseEvent&) { dragged.add (i); };
    bar.onTabClose = [&] (int i) { closed.add (i); };

    bar.mouseDown (mouseAt (bar, { 20, 10 }));
    EXPECT_TRUE (selected.isEmpty()) << "pressing the active tab selects nothing";

    bar.mouseDown (mouseAt (bar, { 130, 10 }));
    EXPECT_EQ (selected, juce::Array<int> ({ 1 }));
    // Both titles have ten characters, so tab 1 starts at x 109 and the press at 130 hit it clear
    // of its close box.
    bar.mouseDrag (mouseAt (bar, { 136, 10 }));
    EXPECT_TRUE (dragged.isEmpty()) << "6 pixels do not start a drag";
    bar.mouseDrag (mouseAt (bar, { 137, 10 }));
    bar.mouseDrag (mouseAt (bar, { 160, 10 }));
    EXPECT_EQ (dragged, juce::Array<int> ({ 1 })) << "7 pixels do, once per press";
    bar.mouseUp (mouseAt (bar, { 160, 10 }));

    const auto boxA = bar.getCloseBox (0).getCentre(), boxB = bar.getCloseBox (1).getCentre();
    bar.mouseDown (mouseAt (bar, boxA));
    bar.mouseUp (mouseAt (bar, boxB));
    EXPECT_TRUE (closed.isEmpty()) << "released over another tab's close box";

    bar.mouseDown (mouseAt (bar, boxB));
    // Nine pixels would be enough to drag from a tab's title, and they leave the box. Coming back
    // before the release still closes the tab.
    bar.mouseDrag (mouseAt (bar, boxB + juce::Point<int> (0, 9)));
    bar.mouseUp (mouseAt (bar, boxB));
    EXPECT_EQ (closed, juce::Array<int> ({ 1 }));
    EXPECT_EQ (dragged.size(), 1) << "a press on a close box never drags";
}

TEST (DockManagerDrags, APanelReleasedOutsideFloatsAndDocksBackThroughAGuide)
{
    Dock dock (800, 500);
    dock.add ("a");
    auto* b = dock.add ("b");

    // Released outside the manager with no guide: a 360 x 240 window at (x - 60, y - 12).
    dock.manager.startPanelDrag (b);
    ASSERT_EQ (dock.manager.getDragMode(), 1);
    // No updateDragOverlay comes before this call: finishDrag looks for a guide at its own point.
    // The manager is 800 wide, so x 900 is outside.
    dock.manager.finishDrag ({ 900, 300 });
    EXPECT_EQ (dock.manager.getDragMode(), 0);
    ASSERT_EQ (dock.manager.getNumFloatingWindows(), 1);

    auto* window = dock.manager.getFloatingWindow (0);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (840, 288, 360, 240));
    EXPECT_EQ (window->getTitle(), "b");
    EXPECT_EQ (dock.describe(), "Split(h:800)[Tabs(0:a)]");

    // Dragging the window onto the left edge guide docks its tab node there.
    dock.manager.startWindowDrag (window);
    ASSERT_EQ (dock.manager.getDragMode(), 2);
    const auto leftGuide = juce::Point<int> (14 + 17, 250);
    dock.manager.updateDragOverlay (leftGuide);
    EXPECT_EQ (dock.manager.getOverlay().hoverSide, left);
    EXPECT_TRUE (dock.manager.getOverlay().hoverEdge) << "the edge guide wins over the target's";
    EXPECT_EQ (dock.manager.getOverlay().preview, juce::Rectangle<int> (0, 0, 400, 500));

    dock.manager.finishDrag (leftGuide);
    EXPECT_EQ (dock.manager.getNumFloatingWindows(), 0);
    // The new node's 220 and the old 800 are scaled to the 796 pixels left beside a 4-pixel
    // splitter, giving 172 and 624.
    EXPECT_EQ (dock.describe(), "Split(h:172,624)[Tabs(0:b) Tabs(0:a)]");
}

TEST (DockManagerDrags, APanelDroppedOnTheCentreOfItsOwnNodeBecomesItsLastTab)
{
    Dock dock (800, 500);
    auto* a = dock.add ("a");
    dock.add ("b");

    dock.manager.startPanelDrag (a);
    dock.manager.finishDrag ({ 400, 250 });  // the target's centre guide
    EXPECT_EQ (dock.describe(), "Split(h:800)[Tabs(1:b,a)]");
}

TEST (FloatingDockWindow, ClosingClosesClosablePanelsAndReturnsTheOthers)
{
    Dock dock (800, 500);
    dock.add ("main");
    auto* loose = dock.add ("loose");
    auto* fixed = dock.add ("fixed");
    fixed->setClosable (false);

    auto* window = dock.manager.floatPanel (loose, { 100, 100, 360, 240 });
    dock.manager.detachPanelFromLayout (fixed);
    // Moving a panel by hand takes both steps, detaching and adding, and then simplifyTree to tidy
    // what the move left behind.
    dock.manager.findTabNodeOf (loose)->addPanel (fixed);
    dock.manager.simplifyTree();
    EXPECT_EQ (window->getTitle(), "2 panels");

    // Resizing below 180 x 100 stops there.
    window->mouseDown (mouseAt (*window, { 355, 235 }));
    // The press was 5 pixels inside the corner of a 360 x 240 window, so following the pointer to
    // the origin would leave 5 x 5.
    window->mouseDrag (mouseAt (*window, { 0, 0 }));
    EXPECT_EQ (window->getWidth(), FloatingDockWindow::minimumWidth);
    EXPECT_EQ (window->getHeight(), FloatingDockWindow::minimumHeight);

    dock.manager.closeFloatingWindow (window);
    EXPECT_EQ (dock.manager.getNumFloatingWindows(), 0);
    EXPECT_EQ (dock.manager.findPanel ("loose"), nullptr);
    EXPECT_EQ (dock.describe(), "Split(h:800)[Tabs(1:main,fixed)]");
}
