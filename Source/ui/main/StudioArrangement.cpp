/*
 * Builds the default dock arrangement and computes the window's fixed geometry. arrange() works by
 * panel id on panels that already exist, moving one after another, and each move relies on the
 * position reached by the one before.
 */
#include "ui/main/StudioArrangement.h"

#include "app/docking/DockManager.h"

void StudioArrangement::sizeColumns (docking::DockManager& dock)
{
    auto& root = dock.getRoot();

    if (root.getNumChildren() == 3)
        root.setSizes ({ leftWidth, middleWidth, rightWidth });
}

void StudioArrangement::arrange (docking::DockManager& dock)
{
    // Looks the tab node up afresh on each call, so no node pointer is carried over from one move
    // to the next.
    auto tabsOf = [&dock] (const char* id) -> docking::DockTabNode*
    {
        auto* panel = dock.findPanel (id);
        return panel != nullptr ? dock.findTabNodeOf (panel) : nullptr;
    };

    auto* editorTabs = tabsOf ("editor");

    if (editorTabs == nullptr || tabsOf ("mixer") == nullptr)
        return;

    dock.dockPanel (dock.findPanel ("mixer"), editorTabs, docking::bottom);

    auto* mixerTabs = tabsOf ("mixer");

    if (mixerTabs == nullptr || tabsOf ("tools") == nullptr)
        return;

    dock.dockPanel (dock.findPanel ("tools"), mixerTabs, docking::right);

    for (auto* id : { "log", "level", "spectrum" })
    {
        auto* toolsTabs = tabsOf ("tools");
        auto* panel = dock.findPanel (id);

        if (toolsTabs == nullptr || panel == nullptr || dock.findTabNodeOf (panel) == nullptr)
            return;

        // The tree is simplified last, once the detached panel has its new place among the tools'
        // tabs.
        dock.restoreMaximizedNode();
        dock.detachPanelFromLayout (panel);
        toolsTabs->addPanel (panel);
        dock.simplifyTree();
    }
}

StudioArrangement::Bounds StudioArrangement::layout (int width, int height, bool hasStatusBar)
{
    Bounds b;
    b.menuBar = { 0, 0, width, menuBarHeight };
    b.toolbar = { 0, menuBarHeight, width, toolbarHeight };

    if (hasStatusBar)
        b.statusBar = { 0, height - statusBarHeight, width, statusBarHeight };

    // With a status bar, a height of 800 gives a dock 698 high that ends at y 774, 4 pixels above
    // the bar at 778.
    const auto bottomSpace = hasStatusBar ? dockTop + statusBarHeight + 4 : dockTop - 21;
    b.dock = { 4, dockTop, juce::jmax (0, width - 8), juce::jmax (0, height - bottomSpace) };
    b.cpuLabel = { width - 50, 0, 50, 20 };
    b.cpuMeter = { width - 150, menuBarHeight + 10, 100, 10 };
    return b;
}
