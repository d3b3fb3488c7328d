#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace docking
{

/** Where something is docked (and, in the drag overlay, which guide is under the mouse). */
enum DockSide
{
    none = 0,
    centre = 1,  ///< a tab of a tab node
    left = 2,
    right = 3,
    top = 4,
    bottom = 5
};

/** Colours (ARGB) and metrics (pixels) of the whole docking system; the
    manager owns one and every visual part keeps a pointer to it. */
struct DockTheme
{
    juce::uint32 background = 0xff2b2b2b, tabStripBackground = 0xff3c3f41, titleBar = 0xff214283, titleText = 0xfff0f0f0,
                 tabBackground = 0xff3c3f41, tabActive = 0xff214283, tabHover = 0xff4b6eaf, tabText = 0xffe0e0e0,
                 outline = 0xff1e1e1e, splitter = 0xff1e1e1e, splitterActive = 0xff3a78c8, previewFill = 0x5a3c82dc,
                 previewOutline = 0xff3c82dc, guideBackground = 0xfff4f4f4, guideOutline = 0xff202020, guideActive = 0xff60a0ff;
    int tabBarHeight = 22, splitterThickness = 4, guideSize = 34, guideGap = 4;

    /** The theme of a panel that has no manager. */
    static const DockTheme& fallback()
    {
        static const DockTheme theme;
        return theme;
    }
};

/** Element and attribute names of the layout file. */
namespace ids
{
    inline const juce::Identifier Layout ("Layout"), Split ("Split"), Tabs ("Tabs"), Panel ("Panel"), Floating ("Floating"),
                                  Window ("Window"), Orientation ("orientation"), Sizes ("sizes"), PanelId ("panelId"),
                                  ActiveIndex ("activeIndex"), X ("x"), Y ("y"), W ("w"), H ("h");
}

} // namespace docking
