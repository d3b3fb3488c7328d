/*
 * Connects the menu bar model to the main window. The factory at the end builds one object that is
 * both the menu model and the host the model talks to. A menu choice goes from the model through
 * the host interface to MainComponent, or to a dialog or editor helper that gets its dock,
 * navigator or parser from MainComponent. The host holds only a reference, so the main component
 * must outlive the model, and its command manager must exist before the model is built, because
 * the model's constructor asks for it.
 */
#include "ui/main/MainMenuBarFactory.h"

#include "app/WirebankApplication.h"
#include "project/Project.h"
#include "scripting/ClaudeApiKeyDialog.h"
#include "scripting/ShellConsoleComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/MainComponent.h"
#include "ui/main/MainMenuBarModel.h"
#include "ui/main/MainMenuHost.h"
#include "ui/main/ShellCommandTable.h"
#include "ui/midi/MidiEditorPanels.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"

namespace
{
/** The main window as the menus see it: each operation goes to the main
    component, which outlives its menu model. */
class MainWindowMenuHost : public MainMenuHost
{
public:
    explicit MainWindowMenuHost (MainComponent& owner) : main (owner) {}

    SynthEditor* getPatchEditor() override { return main.getPatchEditor(); }
    TrackNavigator* getTrackNavigator() override { return main.getTrackNavigator(); }

    // Brings the arrangement view up first and then returns the navigator, so the caller can work
    // on one that is already on screen. The result is null while the main component has no
    // navigator.
    TrackNavigator* openTrackView() override
    {
        main.openTrackView();
        return main.getTrackNavigator();
    }

    docking::DockManager* getDockManager() override { return main.getDockManager(); }
    juce::ApplicationCommandManager* getCommandManager() override { return &main.getCommandManager(); }
    JavaScriptEditorComponent* getScriptEditor() override { return main.getScriptEditor(); }

    void openSettings() override { main.openSettings(); }
    void showBounceDialog() override { main.showBounceDialog(); }

    // The dialog works on the assistant held by the shell command table. Without a project it gets
    // a null look and feel.
    void showClaudeApiKeyDialog() override
    {
        auto* project = Project::getInstance();
        ClaudeApiKeyDialog::show (main.getShellCommands().getAssistant(), project != nullptr ? project->lookAndFeel : nullptr);
    }

    void openQuickstart() override { main.openQuickstart(); }
    void showOrCreateLevelMeterPanel() override { main.showOrCreateLevelMeterPanel(); }
    void showOrCreateSpectrumPanel() override { main.showOrCreateSpectrumPanel(); }
    void showOrCreateLogPanel() override { main.showOrCreateLogPanel(); }
    void showOrCreateJavaScriptPanel() override { main.showOrCreateJavaScriptPanel(); }
    void resetDockLayout() override { main.resetDockLayout(); }
    void restoreNavigatorAfterOpen() override { main.restoreNavigatorAfterOpen(); }

    void requestQuit() override { WirebankApplication::requestQuit(); }

    /** Centred on the main window, not on the screen, which may be far from it. */
    void launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title) override
    {
        Project::launchDialog (std::move (content), title, &main);
    }

    void openPianoRoll (MidiRegion& region) override
    {
        MidiEditorPanels::openPianoRoll (main.getDockManager(), main.getTrackNavigator(), region);
    }

    void openEventEditor (MidiRegion& region) override { MidiEditorPanels::openEventEditor (main.getDockManager(), region); }

    // Each call makes a new console, owned by the caller. They all share the main component's one
    // parser, which must therefore outlive them.
    std::unique_ptr<juce::Component> createShellConsole() override
    {
        return std::make_unique<ShellConsoleComponent> (main.getCommandParser());
    }

private:
    MainComponent& main;
};

/** The menu bar model with the host it talks to: the host is a base, so it
    exists before the model that keeps a reference to it. */
class MainWindowMenus : private MainWindowMenuHost,
                        public MainMenuBarModel
{
public:
    // The cast picks the host base explicitly, because *this also converts to MainMenuBarModel,
    // the type its copy constructor takes.
    explicit MainWindowMenus (MainComponent& owner)
        : MainWindowMenuHost (owner),
          MainMenuBarModel (static_cast<MainMenuHost&> (*this))
    {
    }
};
}

std::unique_ptr<juce::MenuBarModel> createMainMenuBarModel (MainComponent& owner)
{
    return std::make_unique<MainWindowMenus> (owner);
}
