/*
 * Builds the tab buttons itself and uses a marked extra component as the record of whether a tab
 * may be closed. The close button and the tab's popup menu both end in closeTab, which refuses a
 * tab without the mark, so a tab made at index 0 stays. Tabs are found again by comparing button
 * pointers, because indices shift when a tab goes. Double clicks on the tabs arrive through a
 * mouse listener and go out as a change message.
 */
#include "ui/widgets/MainTabbedComponent.h"

#include "ui/widgets/WidgetImages.h"

namespace
{
    // Must not be 0, which PopupMenu returns when it is dismissed without a choice.
    constexpr int closeTabItem = 1;

    // Marks a close button, so a tab without one is recognised.
    const juce::Identifier closeButtonProperty ("wirebankCloseButton");
}

MainTabbedComponent::MainTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

// Every instance keeps its tab bar at the top, whatever it is constructed with.
MainTabbedComponent::MainTabbedComponent (juce::TabbedButtonBar::Orientation)
    : MainTabbedComponent()
{
}

MainTabbedComponent::~MainTabbedComponent() = default;

void MainTabbedComponent::addTab (const juce::String& name, juce::Colour colour, juce::Component* content, bool deleteWhenRemoved)
{
    juce::TabbedComponent::addTab (name, colour, content, deleteWhenRemoved, -1);
}

juce::TabBarButton* MainTabbedComponent::createTabButton (const juce::String& tabName, int tabIndex)
{
    auto* tab = new juce::TabBarButton (tabName, getTabbedButtonBar());
    // true includes the button's children, so mouse events on the close button reach this
    // component too.
    tab->addMouseListener (this, true);

    if (tabIndex != 0)
    {
        const auto icon = WidgetImages::getCloseIcon();
        auto* close = new juce::ImageButton();
        close->getProperties().set (closeButtonProperty, true);
        close->setImages (false, true, true,
                          icon, 1.0f, juce::Colours::white,
                          icon, 1.0f, juce::Colours::orange,
                          icon, 1.0f, juce::Colours::orange, 0.0f);
        close->setSize (16, 16);
        close->addListener (this);
        // The tab button takes ownership, so the close button is deleted with its tab.
        tab->setExtraComponent (close, juce::TabBarButton::afterText);
    }

    return tab;
}

juce::Button* MainTabbedComponent::getCloseButton (int tabIndex) const
{
    if (auto* tab = getTabbedButtonBar().getTabButton (tabIndex))
        if (auto* extra = dynamic_cast<juce::Button*> (tab->getExtraComponent()))
            if (extra->getProperties().contains (closeButtonProperty))
                return extra;

    return nullptr;
}

bool MainTabbedComponent::closeTab (int tabIndex)
{
    if (! juce::isPositiveAndBelow (tabIndex, getNumTabs()) || getCloseButton (tabIndex) == nullptr)
        return false;

    removeTab (tabIndex);

    // With tabs A, B and C, closing B leaves two, and index 1, which is C, becomes current, even
    // if A was current before.
    if (getNumTabs() > 0)
        setCurrentTabIndex (getNumTabs() - 1);

    return true;
}

void MainTabbedComponent::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < getNumTabs(); ++i)
        if (getCloseButton (i) == button)
        {
            // Closing deletes the clicked button along with its tab and shifts the later indices,
            // so the loop must end here.
            closeTab (i);
            return;
        }
}

void MainTabbedComponent::popupMenuClickOnTab (int tabIndex, const juce::String&)
{
    if (tabIndex == 0 || getCloseButton (tabIndex) == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (closeTabItem, "Close tab");

    // The tab is looked up again after the menu: the modal loop may have changed the tabs.
    juce::Component::SafePointer<juce::TabBarButton> tab (getTabbedButtonBar().getTabButton (tabIndex));

    // Once the tab is closed the SafePointer becomes null, so the rest of the loop matches no
    // other tab.
    if (menu.show() == closeTabItem && tab != nullptr)
        for (int i = 0; i < getNumTabs(); ++i)
            if (getTabbedButtonBar().getTabButton (i) == tab.getComponent())
                closeTab (i);
}

void MainTabbedComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void MainTabbedComponent::paint (juce::Graphics& g)
{
    // Draws just the right and bottom edges; the base class paint isn't called.
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xff2a2d33));
    g.drawLine (w, 0.0f, w, h, 1.0f);
    g.drawLine (0.0f, h, w, h, 1.0f);
}

bool MainTabbedComponent::isInterestedInDragSource (const SourceDetails&)
{
    return false;
}

// Never reached while the component refuses every source; kept so a tab can
// move from another tab area of this kind once tab drags are offered.
void MainTabbedComponent::itemDropped (const SourceDetails& details)
{
    auto* sourceBar = dynamic_cast<juce::TabbedButtonBar*> (details.sourceComponent.get());
    auto* source = sourceBar != nullptr ? dynamic_cast<MainTabbedComponent*> (sourceBar->getParentComponent()) : nullptr;

    if (source == nullptr || source == this || source->getCurrentTabIndex() < 0)
        return;

    const auto index = source->getCurrentTabIndex();
    const auto name = source->getTabNames()[index];
    auto* content = source->getTabContentComponent (index);
    source->removeTab (index);
    addTab (name, juce::Colours::darkgrey, content, false);
}
