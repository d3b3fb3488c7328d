#pragma once

#include "app/docking/DockNode.h"
#include "app/docking/DockTabBar.h"

#include <memory>
#include <vector>

namespace docking
{

class DockManager;
class DockablePanel;

/** A leaf of the layout tree that shows its panels as tabs; exactly the
    active panel is visible. The panels are child components, not owned (the
    manager owns them). Message thread only. */
class DockTabNode : public DockNode
{
public:
    explicit DockTabNode (DockManager& manager);
    ~DockTabNode() override;

    /** Takes the panel from whatever component holds it (its entry in another
        tab node is not touched) and makes it the active tab. */
    void addPanel (DockablePanel* panel);

    /** Removes the panel; the active tab stays the same panel when an earlier
        one goes, and moves to the next (or the new last) when it goes itself. */
    void removePanel (DockablePanel* panel);

    void setActiveIndex (int index);
    int getActiveIndex() const noexcept { return activeIndex; }

    const std::vector<DockablePanel*>& getPanels() const noexcept { return panels; }
    bool contains (const DockablePanel* panel) const;

    void refreshTabs();
    DockTabBar& getTabBar() noexcept { return *tabBar; }

    juce::ValueTree saveState() const override;
    bool isEmpty() const override { return panels.empty(); }
    void collectTabNodes (std::vector<DockTabNode*>& result) override { result.push_back (this); }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void showOnlyActive();

    DockManager& manager;
    std::unique_ptr<DockTabBar> tabBar;
    std::vector<DockablePanel*> panels;
    int activeIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockTabNode)
};

} // namespace docking
