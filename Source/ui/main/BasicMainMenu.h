#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** The main window's menus in their least form: "File" with "Settings" and
    "Exit", "View" with the arrangement, the panels the user can bring back
    and "Reset Dock Layout". "Exit" asks the application to quit (with the
    unsaved-changes question when the project is dirty), so the shutdown
    runs once. Message thread. */
class BasicMainMenu : public juce::MenuBarModel
{
public:
    explicit BasicMainMenu (MainComponent& owner);

    enum ItemIds
    {
        settings = 5, exit = 999, tracks = 201, showLevelMeter = 203, showSpectrum = 204, quickstart = 205,
        showLog = 206, javaScriptEditor = 207, resetDockLayout = 212
    };

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    MainComponent& main;
};
