/*
 * Builds the menus on request and turns a chosen item into one call on the main window or the
 * application. The item ids join the two halves: getMenuForIndex puts an id on each item and
 * menuItemSelected switches on it, so a new item needs an entry in both. No menu state is kept
 * here; the ticks are worked out from the dock each time the View menu is built.
 */
#include "ui/main/BasicMainMenu.h"

#include "app/WirebankApplication.h"
#include "app/docking/DockManager.h"
#include "ui/main/MainComponent.h"

BasicMainMenu::BasicMainMenu (MainComponent& owner)
    : main (owner)
{
}

juce::StringArray BasicMainMenu::getMenuBarNames()
{
    // The order matters: getMenuForIndex identifies a menu by its position in this list, 0 for
    // File and 1 for View.
    return { "File", "View" };
}

juce::PopupMenu BasicMainMenu::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    if (topLevelMenuIndex == 0)
    {
        menu.addItem (settings, "Settings");
        menu.addSeparator();
        menu.addItem (exit, "Exit");
    }
    else if (topLevelMenuIndex == 1)
    {
        auto* dock = main.getDockManager();
        // Without a dock manager the panel items appear unticked but stay enabled.
        auto isOpen = [dock] (const char* id) { return dock != nullptr && dock->findPanel (id) != nullptr; };

        menu.addItem (tracks, "Tracks");
        menu.addItem (quickstart, "Quickstart");
        menu.addSeparator();
        menu.addItem (showLog, "Show Log", true, isOpen ("log"));
        menu.addItem (showLevelMeter, "Show Level Meter", true, isOpen ("level"));
        menu.addItem (showSpectrum, "Show Spektrum", true, isOpen ("spectrum"));
        menu.addItem (javaScriptEditor, "JavaScript Editor");
        menu.addSeparator();
        menu.addItem (resetDockLayout, "Reset Dock Layout");
    }

    return menu;
}

// The menu's index is ignored because the ids are unique across both menus. An unknown id does
// nothing.
void BasicMainMenu::menuItemSelected (int menuItemID, int)
{
    switch (menuItemID)
    {
        case settings:          main.openSettings(); break;
        case exit:              WirebankApplication::requestQuit(); break;
        case tracks:            main.openTrackView(); break;
        case quickstart:        main.openQuickstart(); break;
        case showLog:           main.showOrCreateLogPanel(); break;
        case showLevelMeter:    main.showOrCreateLevelMeterPanel(); break;
        case showSpectrum:      main.showOrCreateSpectrumPanel(); break;
        case javaScriptEditor:  main.showOrCreateJavaScriptPanel(); break;
        case resetDockLayout:
            main.resetDockLayout();
            // The box is asynchronous, so this call returns while the message is still showing.
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Reset Dock Layout",
                                                    "Das gespeicherte Dock-Layout wurde geloescht. Beim naechsten Start "
                                                    "erscheinen die Panels wieder in der Default-Anordnung.");
            break;
        default:
            break;
    }
}
