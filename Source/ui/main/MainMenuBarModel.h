#pragma once

#include "ui/main/MainMenuHost.h"
#include "ui/main/MenuItemList.h"
#include "ui/main/PluginMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The main window's menu bar: "File", "View", "Plugins", "Edit", "Region",
    "Macros" and "Tests". Menus are built afresh each time they are asked for,
    so texts, ticks and enabled states follow the project, the files and the
    panels; "Macros", "Tests" and "Add Module Track" are read from the user's
    folders at each build and "Plugins" once, when the model is made.

    Items of the patch editor's commands show the command's name and key and
    run only that command, through the command manager; every other item runs
    here, in menuItemSelected, on what the host gives.
    Message thread. */
class MainMenuBarModel : public juce::MenuBarModel
{
public:
    /** Builds the "Plugins" menu from the description files. */
    explicit MainMenuBarModel (MainMenuHost& hostToUse);
    ~MainMenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** The menus the bar shows, by name (the same as the index the bar passes). */
    juce::PopupMenu getFileMenu();
    juce::PopupMenu getViewMenu();
    juce::PopupMenu getPluginsMenu() const { return pluginMenu.getMenu(); }
    juce::PopupMenu getEditMenu();
    juce::PopupMenu getRegionMenu();
    juce::PopupMenu getMacrosMenu();
    juce::PopupMenu getTestsMenu();

    /** The entries behind the items of the latest build of their menu. */
    const MenuItemList<juce::File>& getMacroFiles() const noexcept { return macroFiles; }
    const MenuItemList<juce::File>& getTestFiles() const noexcept { return testFiles; }
    const MenuItemList<juce::File>& getModuleTrackFiles() const noexcept { return moduleTrackFiles; }
    const PluginMenu& getPluginMenu() const noexcept { return pluginMenu; }
    /** The window the menus act on. */
    MainMenuHost& getHost() noexcept { return host; }

    static constexpr const char* resetDockLayoutText =
        "Das gespeicherte Dock-Layout wurde geloescht. Beim naechsten Start erscheinen die Panels wieder in der Default-Anordnung.";

private:
    void addCommandItem (juce::PopupMenu& menu, int commandId) const;
    void invokeCommand (int commandId);

    bool runGeneratedItem (int menuItemID);
    void selectPlugin (const juce::String& name);
    void runScript (const juce::File& file);
    void runTestScripts();
    void loadExample (int position);
    void openRecent (int position);
    void addModuleTrack (const juce::File& file);
    void addConsoleTab();
    void activatePanel (const juce::String& id);

    MainMenuHost& host;
    PluginMenu pluginMenu;
    MenuItemList<juce::File> macroFiles { MainMenuIds::macros };
    MenuItemList<juce::File> testFiles { MainMenuIds::tests };
    MenuItemList<juce::File> moduleTrackFiles { MainMenuIds::moduleTracks };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenuBarModel)
};

/** The main window's menu bar model on host (which must outlive it). */
std::unique_ptr<juce::MenuBarModel> createMainMenuBarModel (MainMenuHost& host);
