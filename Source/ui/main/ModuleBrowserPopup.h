#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModuleBrowser;

/** The module browser as a popup of the main window: made on first use as a
    hidden child of the owner, then each toggle hides it when it shows, or
    shows it below the toolbar item that was pressed, at its own size, in
    front and with the keyboard focus. Message thread. */
class ModuleBrowserPopup
{
public:
    explicit ModuleBrowserPopup (juce::Component& ownerToUse);
    ~ModuleBrowserPopup();

    /** The toolbar item's press: shows the browser below item (which may sit
        anywhere inside the owner), or hides it when it is showing. */
    void toggleBelow (juce::Component& item);

    /** The browser, or null before the first toggle. */
    ModuleBrowser* getBrowser() const noexcept { return browser.get(); }

private:
    juce::Component& owner;
    std::unique_ptr<ModuleBrowser> browser;

    JUCE_DECLARE_NON_COPYABLE (ModuleBrowserPopup)
};
