/*
 * Keeps an ordered list of panels with the index of the active one and mirrors both into a tab
 * bar. Adding, removing and selecting follow one path: change the list or index, show just the
 * active panel, refill the bar, then lay out and repaint. Clicks come back through the callbacks
 * set in the constructor; selecting is handled here, while dragging, closing and maximising go to
 * the manager.
 */
#include "app/docking/DockTabNode.h"

#include "app/docking/DockManager.h"
#include "app/docking/DockablePanel.h"

namespace docking
{

DockTabNode::DockTabNode (DockManager& owner)
    : manager (owner),
      tabBar (std::make_unique<DockTabBar> (&owner.getTheme()))
{
    addAndMakeVisible (*tabBar);

    tabBar->onTabSelected = [this] (int index) { setActiveIndex (index); };

    tabBar->onTabDragStart = [this] (int index, const juce::MouseEvent&)
    {
        // The index comes from the bar's own copy of the tabs, so it is checked against the panel
        // list before it is used.
        if (juce::isPositiveAndBelow (index, (int) panels.size()))
            manager.startPanelDrag (panels[(size_t) index]);
    };

    tabBar->onTabClose = [this] (int index)
    {
        if (juce::isPositiveAndBelow (index, (int) panels.size()) && panels[(size_t) index]->isClosable())
            manager.closePanel (panels[(size_t) index]);
    };

    tabBar->onTabDoubleClick = [this] (int) { manager.toggleMaximised (this); };
}

DockTabNode::~DockTabNode() = default;

bool DockTabNode::contains (const DockablePanel* panel) const
{
    return std::find (panels.begin(), panels.end(), panel) != panels.end();
}

void DockTabNode::addPanel (DockablePanel* panel)
{
    if (panel == nullptr)
        return;

    if (auto* holder = panel->getParentComponent())
        holder->removeChildComponent (panel);

    panels.push_back (panel);
    // Added without being made visible, because showOnlyActive() decides which panel shows.
    addChildComponent (panel);
    activeIndex = (int) panels.size() - 1;
    showOnlyActive();
    refreshTabs();
    resized();
    repaint();
}

void DockTabNode::removePanel (DockablePanel* panel)
{
    const auto found = std::find (panels.begin(), panels.end(), panel);

    if (found == panels.end())
        return;

    const auto index = (int) std::distance (panels.begin(), found);
    removeChildComponent (panel);
    panels.erase (found);

    // With A, B, C and C active (2), removing A gives 1, which is still C. Removing an active B
    // leaves 1, which is now C.
    if (panels.empty())
        activeIndex = -1;
    else if (index < activeIndex)
        --activeIndex;

    // Catches removal of the active last panel: index 2 with two panels left becomes 1. For an
    // empty list the limit is -1, so -1 stays.
    activeIndex = juce::jmin (activeIndex, (int) panels.size() - 1);
    showOnlyActive();
    refreshTabs();
    resized();
    repaint();
}

void DockTabNode::setActiveIndex (int index)
{
    activeIndex = juce::jlimit (-1, (int) panels.size() - 1, index);
    showOnlyActive();
    refreshTabs();
    // Bounds are given to the active panel alone, so a panel that has just become active gets its
    // size here.
    resized();
    repaint();
}

void DockTabNode::showOnlyActive()
{
    for (size_t i = 0; i < panels.size(); ++i)
        panels[i]->setVisible ((int) i == activeIndex);
}

void DockTabNode::refreshTabs()
{
    juce::StringArray titles;
    juce::Array<bool> closable;

    for (auto* panel : panels)
    {
        titles.add (panel->getTitle());
        closable.add (panel->isClosable());
    }

    tabBar->setTabs (titles, closable, activeIndex);
    tabBar->repaint();
}

juce::ValueTree DockTabNode::saveState() const
{
    juce::ValueTree state (ids::Tabs);
    state.setProperty (ids::ActiveIndex, activeIndex, nullptr);

    for (auto* panel : panels)
    {
        juce::ValueTree entry (ids::Panel);
        entry.setProperty (ids::PanelId, panel->getId(), nullptr);
        state.appendChild (entry, nullptr);
    }

    return state;
}

void DockTabNode::resized()
{
    // One pixel on each side stays free for the outline. A 200 by 100 node has 198 by 98 usable; a
    // 22 pixel tab bar leaves the panel 198 by 76.
    const juce::Rectangle<int> usable (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
    auto area = usable;
    tabBar->setBounds (area.removeFromTop (juce::jmin (usable.getHeight(), manager.getTheme().tabBarHeight)));

    if (juce::isPositiveAndBelow (activeIndex, (int) panels.size()))
        panels[(size_t) activeIndex]->setBounds (area);
}

void DockTabNode::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (manager.getTheme().background));
    g.setColour (juce::Colour (manager.getTheme().outline));
    g.drawRect (getLocalBounds(), 1);
}

} // namespace docking
