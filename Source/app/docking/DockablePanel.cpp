/*
 * Wraps a content component so that it fills the panel over the theme's background, and tells the
 * surrounding tab node when the closable flag changes.
 */
#include "app/docking/DockablePanel.h"

#include "app/docking/DockManager.h"
#include "app/docking/DockTabNode.h"

namespace docking
{

DockablePanel::DockablePanel (const juce::String& panelId, const juce::String& panelTitle,
                              std::unique_ptr<juce::Component> panelContent, DockManager* owner)
    : id (panelId), title (panelTitle), content (std::move (panelContent)), manager (owner)
{
    setComponentID (id);

    if (content != nullptr)
        addAndMakeVisible (*content);
}

DockablePanel::~DockablePanel() = default;

void DockablePanel::setClosable (bool shouldBeClosable)
{
    if (closable == shouldBeClosable)
        return;

    closable = shouldBeClosable;

    // The tab bar holds its own copy of the closable flags, so it has to be refilled. A panel
    // outside a tab node just stores the flag, which is read when a node next refreshes its tabs.
    if (auto* node = findParentComponentOfClass<DockTabNode>())
    {
        node->refreshTabs();
        node->repaint();
    }
}

const DockTheme& DockablePanel::theme() const
{
    return manager != nullptr ? manager->getTheme() : DockTheme::fallback();
}

void DockablePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (theme().background));
}

void DockablePanel::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

} // namespace docking
