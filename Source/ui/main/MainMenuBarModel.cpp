/*
 * Builds the main menus each time they are asked for and carries out the item chosen. An item is
 * known only by its number, so the builders and menuItemSelected must agree on the number ranges:
 * command items, fixed items, and items generated from plugins, scripts, module files, recent
 * files and examples. Building a menu also refills the list that its generated numbers are looked
 * up in, so a menu has to be built before its items can be resolved. A choice is tried as a
 * command, then as an arrangement action, then as a fixed item and last as a generated one. The
 * work goes to the host, the project, the patch editor or the dock, and where one of these can be
 * null the action is skipped.
 */
#include "ui/main/MainMenuBarModel.h"

#include "app/docking/DockManager.h"
#include "engine/PluginManager.h"
#include "engine/PluginModule.h"
#include "project/Project.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/main/ArrangementMenuActions.h"
#include "ui/main/FolderMenus.h"
#include "ui/main/MainMenuIds.h"
#include "ui/patch/EditorCommands.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/MainTabbedComponent.h"

using namespace MainMenuIds;

namespace
{
    // Positions of the first five names in getMenuBarNames. The two must keep the same order, or a
    // title opens another title's menu.
    enum MenuIndex { fileMenu = 0, viewMenu, pluginsMenu, editMenu, regionMenu };

    // Null without a project, or when the project has no undo manager.
    juce::UndoManager* projectUndoManager()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->getUndoManager() : nullptr;
    }
}

// The plugin list is built here as well as in getPluginsMenu, so plugin numbers can be looked up
// before the Plugins menu is first opened. The host is used right away and kept by reference, so
// it must be fully built by now and outlive the model.
MainMenuBarModel::MainMenuBarModel (MainMenuHost& hostToUse)
    : host (hostToUse),
      pluginMenu (PluginMenu::build (PluginMenu::getDefaultFolder()))
{
    // Command items follow the commands' states and keys as they change. The
    // command manager must outlive this model (the base stops watching).
    if (auto* commands = host.getCommandManager())
        setApplicationCommandManagerToWatch (commands);
}

MainMenuBarModel::~MainMenuBarModel() = default;

// For a host the caller owns. The model keeps a reference to it, so the host must be destroyed
// after the model.
std::unique_ptr<juce::MenuBarModel> createMainMenuBarModel (MainMenuHost& host)
{
    return std::make_unique<MainMenuBarModel> (host);
}

// The first five entries are found by position through MenuIndex, while "Macros" and "Tests" are
// found by their text in getMenuForIndex. Renaming either of those two here means changing it
// there too.
juce::StringArray MainMenuBarModel::getMenuBarNames()
{
    return { "File", "View", "Plugins", "Edit", "Region", "Macros", "Tests" };
}

juce::PopupMenu MainMenuBarModel::getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName)
{
    // The lambda gathers every way of picking a menu into one result, so that the check for an
    // empty menu below covers them all, including an unknown index or name.
    auto menu = [&]
    {
        switch (topLevelMenuIndex)
        {
            case fileMenu:    return getFileMenu();
            case viewMenu:    return getViewMenu();
            case pluginsMenu: return getPluginsMenu();
            case editMenu:    return getEditMenu();
            case regionMenu:  return getRegionMenu();
            default: break;
        }

        if (menuName == "Macros")
            return getMacrosMenu();

        if (menuName == "Tests")
            return getTestsMenu();

        return juce::PopupMenu();
    }();

    // JUCE's menu bar waits for an empty menu to close, which never opens:
    // the bar would stay half-open and ignore clicks from then on.
    if (menu.getNumItems() == 0)
        menu.addItem (emptyMenu, "(empty)", false);

    return menu;
}

// Built anew on each opening, so changes in the plugin folder show up. The member is replaced
// together with the menu, so the numbers on screen are the ones runGeneratedItem looks up.
juce::PopupMenu MainMenuBarModel::getPluginsMenu()
{
    pluginMenu = PluginMenu::build (PluginMenu::getDefaultFolder());
    return pluginMenu.getMenu();
}

void MainMenuBarModel::addCommandItem (juce::PopupMenu& menu, int commandId) const
{
    // Only commands the manager knows; enabled when a target for them is
    // found. The item shows the command's name and key, but carries a number
    // of its own and no command manager, so that choosing it runs the command
    // once, here, and never a plain item of the same number.
    auto* commands = host.getCommandManager();
    const auto* registered = commands != nullptr ? commands->getCommandForID (commandId) : nullptr;

    if (registered == nullptr)
        return;

    // A copy, because getTargetForCommand overwrites it with the target's current information. The
    // disabled and ticked flags read below are therefore those of this moment, not those of the
    // registration.
    auto info = *registered;
    const auto* target = commands->getTargetForCommand (commandId, info);

    juce::PopupMenu::Item item (info.shortName);
    // menuItemSelected subtracts firstCommandItem again to get the command. An id so large that
    // the sum passes lastCommandItem would not be recognised as a command there.
    item.itemID = firstCommandItem + commandId;
    item.isEnabled = target != nullptr && (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    item.isTicked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;

    // Only the first assigned key is shown. A command without keys gets no key text.
    if (auto* mappings = commands->getKeyMappings())
        if (const auto keys = mappings->getKeyPressesAssignedToCommand (commandId); ! keys.isEmpty())
            item.shortcutKeyDescription = keys.getReference (0).getTextDescriptionWithIcons();

    menu.addItem (std::move (item));
}

// Passing false runs the command before this returns instead of posting it to the message queue.
// The manager finds the target itself, so the command can still be refused if the state has
// changed since the menu was built.
void MainMenuBarModel::invokeCommand (int commandId)
{
    if (auto* commands = host.getCommandManager())
    {
        juce::ApplicationCommandTarget::InvocationInfo info (commandId);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        commands->invoke (info, false);
    }
}

juce::PopupMenu MainMenuBarModel::getFileMenu()
{
    juce::PopupMenu menu;
    addCommandItem (menu, EditorCommands::newProject);
    addCommandItem (menu, EditorCommands::load);

    juce::PopupMenu recent;

    if (auto* project = Project::getInstance())
    {
        // Reloaded on every opening, so the list is current. The position goes into the number:
        // the third entry gets firstRecent + 2, and openRecent receives 2 and reads
        // recentFiles[2].
        project->loadRecentFileList();

        for (int i = 0; i < juce::jmin (project->recentFiles.size(), maxRecentItems); ++i)
            recent.addItem (firstRecent + i, project->recentFiles[i]);
    }

    menu.addSubMenu ("Open Recent", recent, recent.getNumItems() > 0);
    menu.addItem (exportAudio, "Export Audio...");
    addCommandItem (menu, EditorCommands::save);
    addCommandItem (menu, EditorCommands::saveAs);
    menu.addItem (settings, "Settings");
    menu.addItem (claudeApiKey, "Claude API Key...");
    menu.addItem (importAudio, "Import Audio");
    menu.addItem (importMidi, "Import MIDI");
    menu.addItem (importStems, "Import Stems");
    menu.addItem (play, "Play");

    juce::PopupMenu samples;
    const auto examples = host.getExamplePatches();

    // The number holds the position in the full list, not among the items shown, because
    // loadExample indexes the full list. If only entries 0 and 3 contain "wrk", they get
    // firstExample + 0 and firstExample + 3. The upper limit keeps example numbers below
    // firstRecent, where the recent files begin.
    for (int i = 0; i < (int) examples.size() && i < firstRecent - firstExample; ++i)
        if (examples[(size_t) i].first.contains ("wrk"))
            samples.addItem (firstExample + i, examples[(size_t) i].first);

    menu.addSubMenu ("Samples", samples, true);
    menu.addItem (exitApplication, "Exit");
    return menu;
}

juce::PopupMenu MainMenuBarModel::getViewMenu()
{
    // A tick means that the panel is in the dock layout. The ticked entries work as switches:
    // menuItemSelected hides a shown panel and shows a hidden one.
    const auto isOpen = [this] (const char* id) { return isPanelShown (id); };

    juce::PopupMenu menu;
    menu.addItem (managePlugins, "Manage plugins");
    menu.addSeparator();
    menu.addItem (tracks, "Tracks");
    menu.addItem (console, "Console");
    menu.addItem (quickstart, "Quickstart");
    menu.addSeparator();
    menu.addItem (showMixer, "Show Mixer", true, isOpen ("mixer"));
    menu.addItem (showTools, "Show Tools", true, isOpen ("tools"));
    menu.addItem (showLog, "Show Log", true, isOpen ("log"));
    menu.addItem (showLevelMeter, "Show Level Meter", true, isOpen ("level"));
    menu.addItem (showSpectrum, "Show Spektrum", true, isOpen ("spectrum"));
    menu.addItem (javaScriptEditor, "JavaScript Editor");
    menu.addSeparator();
    menu.addItem (resetDockLayout, "Reset Dock Layout");
    return menu;
}

juce::PopupMenu MainMenuBarModel::getEditMenu()
{
    juce::PopupMenu menu;
    // Plain items, not command items: menuItemSelected sends them straight to the project's undo
    // manager, so they stay enabled even when there is nothing to undo.
    menu.addItem (undo, "Undo");
    menu.addItem (redo, "Redo");
    menu.addSeparator();
    addCommandItem (menu, EditorCommands::duplicateModule);   // not registered by the editor: no entry
    addCommandItem (menu, EditorCommands::deleteSelected);
    addCommandItem (menu, EditorCommands::resetUiPosition);
    menu.addItem (addAudioTrack, "Add Audio Track");
    menu.addItem (addMidiTrack, "Add MIDI Track");
    menu.addItem (addInstrumentTrack, "Add Instrument Track");

    // Emptied first, so that the list holds just the files of the menu being built. With no module
    // files the submenu is greyed out.
    moduleTrackFiles.clear();
    juce::PopupMenu moduleTracks;
    FolderMenus::buildModuleTrackMenu (FolderMenus::getUserSubfolder ("modules"), moduleTracks, moduleTrackFiles);
    menu.addSubMenu ("Add Module Track", moduleTracks, ! moduleTrackFiles.isEmpty());

    menu.addItem (addMidiClip, "Add MIDI Clip");

    juce::PopupMenu align;
    addCommandItem (align, EditorCommands::alignHorizontally);
    addCommandItem (align, EditorCommands::alignVertically);
    addCommandItem (align, EditorCommands::alignToGrid);
    menu.addSubMenu ("Align", align, true);

    menu.addSeparator();
    auto* project = Project::getInstance();
    menu.addItem (snapToGrid, "Snap to Grid", true, project != nullptr && project->snapToGrid);
    return menu;
}

// Fixed items that are enabled whatever is selected. Whether an action applies is decided when it
// is chosen, not here.
juce::PopupMenu MainMenuBarModel::getRegionMenu()
{
    juce::PopupMenu menu;
    menu.addItem (deleteTrack, "Delete Track");
    menu.addSeparator();
    menu.addItem (cutRegions, "Cut");
    menu.addItem (copyRegions, "Copy");
    menu.addItem (pasteAtMarker, "Paste at marker");
    menu.addItem (duplicateRegions, "Duplicate");
    menu.addItem (splitAtMarker, "Split at marker");
    menu.addItem (consolidateRegions, "Consolidate");
    menu.addItem (bounceInPlace, "Bounce in Place");
    menu.addItem (deleteRegions, "Delete");
    menu.addSeparator();
    menu.addItem (autoArrange, "Auto Arrange...");
    menu.addSeparator();

    juce::PopupMenu audio;
    audio.addItem (detectBpm, "Detect BPM");
    audio.addItem (reverseRegions, "Reverse");
    audio.addItem (normalizeRegion, "Normalize");
    audio.addItem (fadeRegion, "Fade In / Out");
    menu.addSubMenu ("Audio", audio);

    juce::PopupMenu midi;
    midi.addItem (openPianoRoll, "Open Piano Roll");
    midi.addItem (openMessageEditor, "Open Message Editor");
    midi.addItem (quantize, "Quantize");
    menu.addSubMenu ("MIDI", midi);
    return menu;
}

juce::PopupMenu MainMenuBarModel::getMacrosMenu()
{
    // Old entries must go before the folder is read again, or a number could still lead to a
    // script that is no longer in the menu. If no scripts are found the menu stays empty and
    // getMenuForIndex adds its placeholder.
    macroFiles.clear();
    juce::PopupMenu menu;
    FolderMenus::buildScriptMenu (FolderMenus::getUserSubfolder ("macros"), menu, macroFiles);
    return menu;
}

juce::PopupMenu MainMenuBarModel::getTestsMenu()
{
    // This list serves both the single test items and "Run All Tests", which runs the files found
    // when the menu was last built.
    testFiles.clear();
    juce::PopupMenu menu;
    menu.addItem (runAllTests, "Run All Tests");
    menu.addSeparator();
    FolderMenus::buildScriptMenu (FolderMenus::getUserSubfolder ("test"), menu, testFiles);
    return menu;
}

//==============================================================================
void MainMenuBarModel::menuItemSelected (int menuItemID, int)
{
    // Checked first, so a number in the command range never reaches the arrangement actions or the
    // switch.
    if (menuItemID >= firstCommandItem && menuItemID <= lastCommandItem)
    {
        invokeCommand (menuItemID - firstCommandItem);
        return;
    }

    // A true result means the number was an arrangement action and is dealt with; anything else
    // goes on to the switch.
    if (ArrangementMenuActions::perform (host, menuItemID))
        return;

    switch (menuItemID)
    {
        case settings:         host.openSettings(); return;
        case importAudio:      host.importAudio(); return;
        case importMidi:       host.importMidi(); return;
        case exportAudio:      host.showBounceDialog(); return;
        case claudeApiKey:     host.showClaudeApiKeyDialog(); return;
        case autoArrange:      host.showAutoArrangeDialog(); return;
        case managePlugins:    PluginManager::getInstance()->scanPlugins(); return;
        case tracks:           host.openTrackView(); return;
        case console:          addConsoleTab(); return;
        // hidePanel returns false when the panel was not shown, and only then is it opened. Level
        // meter, spectrum and log go through the host, which can create them, while mixer and
        // tools below are only activated and must already exist in the dock.
        case showLevelMeter:   if (! hidePanel ("level")) host.showOrCreateLevelMeterPanel(); return;
        case showSpectrum:     if (! hidePanel ("spectrum")) host.showOrCreateSpectrumPanel(); return;
        case showLog:          if (! hidePanel ("log")) host.showOrCreateLogPanel(); return;
        case javaScriptEditor: host.showOrCreateJavaScriptPanel(); return;
        case quickstart:       host.openQuickstart(); return;
        case showMixer:        if (! hidePanel ("mixer")) activatePanel ("mixer"); return;
        case showTools:        if (! hidePanel ("tools")) activatePanel ("tools"); return;
        case runAllTests:      runTestScripts(); return;

        // The application's quit request, so that the unsaved-changes question
        // is asked and the shutdown runs once, when the message loop ends.
        case exitApplication:  host.requestQuit(); return;

        // Both share one case, and the number decides the direction. Without an undo manager
        // nothing happens.
        case undo:
        case redo:
            if (auto* undoManager = projectUndoManager())
                menuItemID == undo ? undoManager->undo() : undoManager->redo();
            return;

        // The change message tells the project's listeners about the new setting. The menu tick
        // needs no update, as getEditMenu reads the flag whenever it builds the menu.
        case snapToGrid:
            if (auto* project = Project::getInstance())
            {
                project->snapToGrid = ! project->snapToGrid;
                project->sendChangeMessage();
            }
            return;

        case resetDockLayout:
            host.resetDockLayout();
            host.showMessage (juce::MessageBoxIconType::InfoIcon, "Reset Dock Layout", resetDockLayoutText);
            return;

        default: break;
    }

    // A fixed number that no case handled stops here, so it cannot be mistaken for a generated
    // item.
    if (! isFixed (menuItemID))
        runGeneratedItem (menuItemID);
}

// Looks the number up in the lists filled when the menus were built, then in the two numeric
// ranges; the first match wins. True means that the number belonged to a generated item, not that
// its action succeeded.
bool MainMenuBarModel::runGeneratedItem (int menuItemID)
{
    if (const auto* name = pluginMenu.findName (menuItemID))
    {
        selectPlugin (*name);
        return true;
    }

    const auto* script = macroFiles.find (menuItemID);

    if (script == nullptr)
        script = testFiles.find (menuItemID);

    if (script != nullptr)
    {
        runScript (*script);
        return true;
    }

    if (const auto* module = moduleTrackFiles.find (menuItemID))
    {
        addModuleTrack (*module);
        return true;
    }

    // Both ranges leave out their upper end. Examples run from firstExample to firstRecent - 1, so
    // firstRecent itself is already the first recent file.
    if (menuItemID >= firstRecent && menuItemID < firstRecent + maxRecentItems)
    {
        openRecent (menuItemID - firstRecent);
        return true;
    }

    if (menuItemID >= firstExample && menuItemID < firstRecent)
    {
        loadExample (menuItemID - firstExample);
        return true;
    }

    return false;
}

// Applies to the module selected in the patch editor. With no selection, or a module of another
// kind, the cast gives null and the choice has no effect.
void MainMenuBarModel::selectPlugin (const juce::String& name)
{
    if (auto* editor = host.getPatchEditor())
        if (auto* plugin = dynamic_cast<PluginModule*> (editor->selection.getSelectedModule()))
            plugin->selectPlugin (name);
}

void MainMenuBarModel::runScript (const juce::File& file)
{
    if (auto* scripts = host.getScriptEditor())
        scripts->runFile (file);
}

// Runs the listed test files one after the other in the script editor and prints a summary.
// Without a script editor or any test files it returns without output.
void MainMenuBarModel::runTestScripts()
{
    auto* scripts = host.getScriptEditor();

    if (scripts == nullptr || testFiles.isEmpty())
        return;

    // Copied: a script may rebuild the menus while the tests run.
    const auto entries = testFiles.getEntries();
    scripts->appendOutput ("==== Running " + juce::String ((int) entries.size()) + " test file(s) ====\n",
                           juce::Colours::cornflowerblue);

    int passed = 0, failed = 0;

    // The conditional picks the counter to increase from the result of runFile. With five files of
    // which four return true, the summary reads 4 passed, 1 failed, and is shown in tomato.
    for (const auto& entry : entries)
        ++(scripts->runFile (entry.value) ? passed : failed);

    scripts->appendOutput ("==== Test summary: " + juce::String (passed) + " passed, " + juce::String (failed) + " failed ====\n",
                           failed > 0 ? juce::Colours::tomato : juce::Colours::lightgreen);
}

// Fetches the example list again and reads it at the position taken from the item number, so the
// host must return the list in the same order as when the menu was built.
void MainMenuBarModel::loadExample (int position)
{
    auto* editor = host.getPatchEditor();
    const auto examples = host.getExamplePatches();

    // The question about unsaved changes comes last, so the user is asked only when there is an
    // example to load. Declining it leaves the current patch as it was.
    if (editor == nullptr || position < 0 || position >= (int) examples.size() || ! editor->confirmDiscardIfDirty())
        return;

    // Running is switched off before the old patch is cleared and comes back on only after the new
    // one has loaded, so the patch is not run half built.
    editor->setRunning (false);
    editor->cleanUp();
    editor->newFile();
    editor->loadFromString (examples[(size_t) position].second);
    editor->setRunning (true);
}

void MainMenuBarModel::openRecent (int position)
{
    auto* editor = host.getPatchEditor();
    auto* project = Project::getInstance();

    // Only the upper end is checked, because runGeneratedItem passes no negative positions. The
    // list may have become shorter since the menu was built.
    if (editor == nullptr || project == nullptr || position >= project->recentFiles.size())
        return;

    // The open asks about unsaved changes and pauses the engine itself.
    editor->openFile (juce::File (project->recentFiles[position]));
    host.restoreNavigatorAfterOpen();
}

// The track takes its name from the file without folder and extension, so a file "Bass.wrk" gives
// a track "Bass".
void MainMenuBarModel::addModuleTrack (const juce::File& file)
{
    ArrangementMenuActions::addTrack (host, AddTrackAction::ModuleInstrument, file.getFileNameWithoutExtension(), file);
}

// Adds another console on each call, even when one is already open. The tabs are checked before
// the console is made, so none is created without a place to go.
void MainMenuBarModel::addConsoleTab()
{
    auto* project = Project::getInstance();
    auto* tabs = project != nullptr ? project->toolsTabs : nullptr;

    if (tabs == nullptr)
        return;

    auto console = host.createShellConsole();

    if (console == nullptr)
        return;

    // Ownership passes to the tabs: release gives up the pointer, and the final true makes them
    // delete the console. The new tab is added at the end, so with three tabs before, it is
    // selected as index 3.
    tabs->addTab ("Console", juce::Colours::darkgrey, console.release(), true);
    tabs->setCurrentTabIndex (tabs->getNumTabs() - 1);
    activatePanel ("tools");
}

// Brings an existing panel to the front and never creates one; an unknown id or a missing dock is
// ignored.
void MainMenuBarModel::activatePanel (const juce::String& id)
{
    if (auto* dock = host.getDockManager())
    {
        if (auto* panel = dock->findPanel (id))
        {
            // A panel that was hidden comes back as a tab of the first tab node.
            if (dock->findTabNodeOf (panel) == nullptr)
                dock->dockPanel (panel, dock->firstTabNodeOrCreate(), docking::centre);

            dock->activatePanel (panel);
        }
    }
}

// Shown means placed in a tab node of the layout, not visible in front. A panel behind another tab
// also counts, so its Show item is ticked and choosing it hides the panel.
bool MainMenuBarModel::isPanelShown (const juce::String& id) const
{
    auto* dock = host.getDockManager();
    auto* panel = dock != nullptr ? dock->findPanel (id) : nullptr;
    return panel != nullptr && dock->findTabNodeOf (panel) != nullptr;
}

// Returns false without changing anything when the panel is not in the layout, which tells the
// menu code to show it instead.
bool MainMenuBarModel::hidePanel (const juce::String& id)
{
    if (! isPanelShown (id))
        return false;

    // No null checks are needed, since isPanelShown has just found both the dock and the panel.
    auto* dock = host.getDockManager();
    auto* panel = dock->findPanel (id);

    // A panel that cannot be closed (its content lives on elsewhere) is only
    // taken out of the layout, to come back where the Show item puts it.
    if (panel->isClosable())
    {
        dock->closePanel (panel);
    }
    else
    {
        // The panel leaves its tab node first, so that simplifyTree works on the layout without
        // it. The dock still knows the panel by its id, which is how activatePanel finds it and
        // docks it again.
        dock->detachPanelFromLayout (panel);
        dock->simplifyTree();
    }

    return true;
}
