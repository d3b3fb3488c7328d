#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace docking
{
class DockManager;
}

/** The main window's built-in dock arrangement and its geometry: the
    property view on the left, the editor above a row of the mixer and the
    tools (with log, level meter and spectrum as further tabs) in the middle,
    the script editor on the right. Used when no saved layout exists, or
    when it cannot be read. Message thread. */
class StudioArrangement
{
public:
    /** Proportional widths of the three columns. */
    static constexpr int leftWidth = 220, middleWidth = 720, rightWidth = 260;

    /** Sets the three column widths when the root has exactly three children. */
    static void sizeColumns (docking::DockManager& dock);

    /** Moves "mixer" below the editor, "tools" right of the mixer, and "log",
        "level" and "spectrum" into the tools' tab node. Each step needs its
        panel and a tab node holding it; the first that finds none ends it. */
    static void arrange (docking::DockManager& dock);

    /** Where the window's parts go in a main component of this size. */
    struct Bounds
    {
        juce::Rectangle<int> menuBar, toolbar, statusBar, dock, cpuLabel, cpuMeter;
    };

    static constexpr int menuBarHeight = 25, toolbarHeight = 50, statusBarHeight = 22, dockTop = 76;

    /** The menu bar takes the top 25 pixels, the toolbar (50 high) follows,
        the dock area starts at y 76, 4 pixels in from both sides, above the
        22-pixel status bar; the load label and bar sit at the toolbar's right
        end (in the toolbar's coordinates). Sizes never go negative. */
    static Bounds layout (int width, int height, bool hasStatusBar);
};
