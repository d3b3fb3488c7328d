#include "ui/main/ModuleBrowserPopup.h"

#include "ui/patch/ModuleBrowser.h"

ModuleBrowserPopup::ModuleBrowserPopup (juce::Component& ownerToUse)
    : owner (ownerToUse)
{
}

ModuleBrowserPopup::~ModuleBrowserPopup()
{
    if (browser != nullptr)
    {
        browser->setVisible (false);
        owner.removeChildComponent (browser.get());
    }
}

void ModuleBrowserPopup::toggleBelow (juce::Component& item)
{
    if (browser == nullptr)
    {
        browser = std::make_unique<ModuleBrowser>();
        owner.addChildComponent (*browser);
    }

    if (browser->isVisible())
    {
        browser->setVisible (false);
        return;
    }

    // The item's place in the owner's coordinates, so the browser opens right
    // under it wherever the toolbar sits (below the menu bar here).
    const auto itemArea = owner.getLocalArea (item.getParentComponent(), item.getBounds());
    browser->setTopLeftPosition (itemArea.getBottomLeft());
    browser->setVisible (true);
    browser->toFront (true);
}
