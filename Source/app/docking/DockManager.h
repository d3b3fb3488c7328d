#pragma once

#include "app/docking/DockDragGhost.h"
#include "app/docking/DockOverlay.h"
#include "app/docking/DockSplitNode.h"
#include "app/docking/DockTabNode.h"
#include "app/docking/DockablePanel.h"
#include "app/docking/FloatingDockWindow.h"

#include <memory>
#include <vector>

namespace docking
{

/** The docking window system: owns every panel, arranges them in a tree of
    split and tab nodes under a root split node, keeps torn-off panels in
    floating windows, shows one tab node maximised on request, follows tab and
    window drags through its overlay, and saves and restores the arrangement
    as a "Layout" tree. Message thread only. */
class DockManager : public juce::Component
{
public:
    DockManager();
    ~DockManager() override;

    const DockTheme& getTheme() const noexcept { return theme; }
    DockSplitNode& getRoot() noexcept { return *root; }

    // ---- panels and placing ------------------------------------------------
    /** Creates and places a panel; null (and content destroyed) when the id is taken. */
    DockablePanel* createPanel (const juce::String& id, const juce::String& title,
                                std::unique_ptr<juce::Component> content, DockSide side);
    DockablePanel* findPanel (const juce::String& id) const;
    int getNumPanels() const noexcept { return panels.size(); }
    void activatePanel (DockablePanel* panel);
    void closePanel (DockablePanel* panel);
    void detachPanelFromLayout (DockablePanel* panel);
    DockTabNode* firstTabNodeOrCreate();
    void dockPanel (DockablePanel* panel, DockTabNode* target, DockSide side);
    void dockPanelAtEdge (DockablePanel* panel, DockSide side);
    void dockTabsAtEdge (std::unique_ptr<DockTabNode> tabs, DockSide side);
    void dockTabsRelative (std::unique_ptr<DockTabNode> tabs, DockTabNode* target, DockSide side);
    void simplifyTree();

    /** The tab node that lists the panel (docked or floating), or null. */
    DockTabNode* findTabNodeOf (const DockablePanel* panel);

    // ---- maximised state ---------------------------------------------------
    void toggleMaximised (DockTabNode* node);
    void restoreMaximizedNode();
    DockTabNode* getMaximizedNode() const noexcept { return maximizedNode; }

    // ---- floating windows --------------------------------------------------
    int getNumFloatingWindows() const noexcept { return (int) floatingWindows.size(); }
    FloatingDockWindow* getFloatingWindow (int index) const;
    /** Floats the panel in a new 360 x 240 window at these screen bounds. */
    FloatingDockWindow* floatPanel (DockablePanel* panel, juce::Rectangle<int> screenBounds);
    /** Closes closable panels, moves the others into the first tab node. */
    void closeFloatingWindow (FloatingDockWindow* window);

    // ---- drags -------------------------------------------------------------
    void startPanelDrag (DockablePanel* panel);
    void startWindowDrag (FloatingDockWindow* window);
    void updateDragOverlay (juce::Point<int> screenPoint);
    /** The drop at a screen point (what the global mouse-up does). */
    void finishDrag (juce::Point<int> screenPoint);
    int getDragMode() const noexcept { return dragMode; }
    DockOverlay& getOverlay() noexcept { return *overlay; }

    // ---- layout tree -------------------------------------------------------
    std::unique_ptr<DockNode> loadNode (const juce::ValueTree& tree);
    /** The "Layout" tree (ends any maximised state first). */
    juce::ValueTree saveLayout();
    /** Rebuilds the arrangement from a "Layout" tree; false (nothing changed) for another tree. */
    bool restoreLayout (const juce::ValueTree& layout);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    /** Shows the overlay over the layout and follows the desktop's mouse. */
    void beginFollowingDrag (juce::Point<int> mouse);
    void stopDragging();
    static int sizeAt (const juce::StringArray& sizes, int index);

    DockTheme theme;
    juce::OwnedArray<DockablePanel> panels;
    std::unique_ptr<DockSplitNode> root;
    std::vector<std::unique_ptr<FloatingDockWindow>> floatingWindows;
    std::unique_ptr<DockOverlay> overlay;

    int dragMode = 0;  // 0 none, 1 panel from its tab, 2 floating window
    DockablePanel* dragPanel = nullptr;
    FloatingDockWindow* dragWindow = nullptr;
    juce::Point<int> dragOffset;
    std::unique_ptr<DockDragGhost> ghost;
    DockTabNode* dropTarget = nullptr;

    DockTabNode* maximizedNode = nullptr;
    std::unique_ptr<DockNode> maximizedHolder;
    DockSplitNode* maximizedParent = nullptr;
    int maximizedIndex = 0, maximizedSize = 0;
    std::vector<int> maximizedParentSizes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockManager)
};

} // namespace docking
