/*
 * Stands in for the program's main window so that menu commands can be tested without windows or
 * dialogs. A test sets up the host's public fields, picks a menu item by its id, and then reads
 * back what the menu bar model asked for. Window operations go into one list of names in call
 * order, message boxes into a second, and questions to the user are answered at once from preset
 * fields. The fixture joins this host to a real editor, navigator and command manager, and builds
 * the model on top once the host has been filled in.
 */
#pragma once

#include "project/tracks/TrackActionFixture.h"

#include "app/docking/DockManager.h"
#include "engine/PluginManager.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/main/MainMenuBarModel.h"
#include "ui/main/MainMenuHost.h"

/** A stand-in for the main window: the real patch editor, arrangement, dock
    manager and command manager, with the window's operations recorded by name
    and its dialogs answered by the test. */
class MainMenuTestHost : public MainMenuHost
{
public:
    SynthEditor* getPatchEditor() override { return editor; }
    /* Depends on viewOpen rather than on the pointer alone, so a test can act out a closed track
       view while the navigator itself still exists. After openTrackView() has run, this returns
       the navigator again. */
    TrackNavigator* getTrackNavigator() override { return viewOpen ? navigator : nullptr; }
    TrackNavigator* openTrackView() override { calls.add ("openTrackView"); viewOpen = true; return navigator; }
    docking::DockManager* getDockManager() override { return dock; }
    juce::ApplicationCommandManager* getCommandManager() override { return commands; }
    JavaScriptEditorComponent* getScriptEditor() override { return scripts; }

    void openSettings() override                 { calls.add ("openSettings"); }
    void showBounceDialog() override             { calls.add ("showBounceDialog"); }
    void showClaudeApiKeyDialog() override       { calls.add ("showClaudeApiKeyDialog"); }
    void openQuickstart() override               { calls.add ("openQuickstart"); }
    void showOrCreateLevelMeterPanel() override  { calls.add ("showOrCreateLevelMeterPanel"); }
    void showOrCreateSpectrumPanel() override    { calls.add ("showOrCreateSpectrumPanel"); }
    void showOrCreateLogPanel() override         { calls.add ("showOrCreateLogPanel"); }
    void showOrCreateJavaScriptPanel() override  { calls.add ("showOrCreateJavaScriptPanel"); }
    void resetDockLayout() override              { calls.add ("resetDockLayout"); }
    void restoreNavigatorAfterOpen() override    { calls.add ("restoreNavigatorAfterOpen"); }
    void requestQuit() override                  { calls.add ("requestQuit"); }
    void importAudio() override                  { calls.add ("importAudio"); }
    void importMidi() override                   { calls.add ("importMidi"); }
    void showAutoArrangeDialog() override        { calls.add ("showAutoArrangeDialog"); }
    void openPianoRoll (MidiRegion&) override    { calls.add ("openPianoRoll"); }
    void openEventEditor (MidiRegion&) override  { calls.add ("openEventEditor"); }
    void bounceSelectedRegionsInPlace (TrackNavigator&) override { calls.add ("bounceSelectedRegionsInPlace"); }

    std::optional<double> detectTempo (const juce::AudioBuffer<float>&, double) override { return detectedTempo; }

    std::unique_ptr<juce::Component> createShellConsole() override
    {
        /* With consoleAvailable set to false the caller gets null, which lets a test reach the
           path where no console can be made. */
        return consoleAvailable ? std::make_unique<juce::Component> ("console") : nullptr;
    }

    std::vector<std::pair<juce::String, juce::String>> getExamplePatches() override { return examples; }

    /* Answers before it returns: onChosen runs inside this call, so its effects can be checked
       straight after choosing the menu item. The callback must hold a target, since calling an
       empty std::function throws. */
    void chooseInstrumentPlugin (std::function<void (juce::String)> onChosen) override
    {
        calls.add ("chooseInstrumentPlugin");
        onChosen (instrumentChoice);
    }

    juce::File chooseFolder (const juce::String& title) override
    {
        calls.add ("chooseFolder: " + title);
        return folderChoice;
    }

    void showMessage (juce::MessageBoxIconType, const juce::String& title, const juce::String& text) override
    {
        messages.add (title + ": " + text);
    }

    juce::File chooseFile (const juce::String& title, const juce::File&, const juce::String& patterns) override
    {
        calls.add ("chooseFile: " + title + " " + patterns);
        return fileChoice;
    }

    void launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title) override
    {
        calls.add ("launchDialog: " + title);
        /* The host takes ownership, so the content outlives the call and a test can inspect it. A
           second launch destroys the first content. */
        dialog = std::move (content);
    }

    /* The raw pointers here are borrowed. Whoever sets them keeps the objects alive for as long as
       the host is used. */
    SynthEditor* editor = nullptr;
    TrackNavigator* navigator = nullptr;
    bool viewOpen = true;
    docking::DockManager* dock = nullptr;
    juce::ApplicationCommandManager* commands = nullptr;
    JavaScriptEditorComponent* scripts = nullptr;

    juce::StringArray calls, messages;
    std::optional<double> detectedTempo;
    bool consoleAvailable = true;
    std::vector<std::pair<juce::String, juce::String>> examples;
    juce::String instrumentChoice;
    juce::File folderChoice;
    juce::File fileChoice;
    std::unique_ptr<juce::Component> dialog;
};

/** The editor, arrangement and mixer of the track actions' fixture, with the
    editor's commands and the menu bar model on top. */
class MainMenuFixture : public TrackActionFixture
{
public:
    MainMenuFixture()
    {
        /* The editor belongs to the base class, so it is already built here and outlives the
           command manager and the model. */
        commands.registerAllCommandsForTarget (&editor);
        commands.setFirstCommandTarget (&editor);

        host.editor = &editor;
        host.navigator = &navigator;
        host.commands = &commands;
        /* Made last, so that the host already has its editor, navigator and command manager if the
           model asks for them. The dock and script editor stay null unless a test sets them. */
        model = std::make_unique<MainMenuBarModel> (host);
    }

    ~MainMenuFixture() override
    {
        /* The model goes first, while the host and the commands it was built on are still whole. */
        model = nullptr;
        commands.setFirstCommandTarget (nullptr);
        /* The plugin manager is shared by the whole process, so it is deleted here to keep its
           state from reaching the next test. */
        PluginManager::deleteInstance();
    }

    /* Passes 0 as the menu index whichever menu the item sits in, so the item id alone has to
       identify the command. */
    void choose (int itemId) { model->menuItemSelected (itemId, 0); }

    juce::ApplicationCommandManager commands;
    MainMenuTestHost host;
    std::unique_ptr<MainMenuBarModel> model;
};
