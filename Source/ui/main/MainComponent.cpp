/*
 * Builds the content of the studio's main window, connects its parts, and passes keys, commands,
 * menu choices and audio callbacks on to them. The constructor creates the editor, arrangement,
 * mixer and panels, and publishes plain pointers to several of them in the shared Project and in
 * the engine. Audio is opened last, when those pointers are set. The destructor goes the other
 * way: it stops the export and audio, withdraws the pointers, then deletes the objects. Note keys
 * run from the key callbacks through the keyboard object to the same router as device MIDI.
 */
#include "ui/main/MainComponent.h"

#include "app/QuickstartComponent.h"
#include "app/docking/DockLayoutStore.h"
#include "app/docking/DockManager.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Metronome.h"
#include "engine/MidiProcessor.h"
#include "engine/MixerPanel.h"
#include "engine/PluginManager.h"
#include "graph/PrefabFactory.h"
#include "modules/sound/dsp/Sampler.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Track.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/BounceDialog.h"
#include "ui/main/ExportSession.h"
#include "ui/main/DefaultToolbarItemFactory.h"
#include "ui/main/MainToolbar.h"
#include "ui/main/TransportActions.h"
#include "ui/main/AudioDeviceSettings.h"
#include "ui/main/MainMenuBarFactory.h"
#include "ui/main/MainMenuBarModel.h"
#include "ui/main/MixerDockContent.h"
#include "ui/main/NewProject.h"
#include "ui/main/StatusBarComponent.h"
#include "ui/main/StudioArrangement.h"
#include "ui/main/StudioPanels.h"
#include "ui/main/ToolbarComboBox.h"
#include "ui/patch/ControlSurfacePanel.h"
#include "ui/patch/ModuleBrowser.h"
#include "ui/main/ModuleBrowserPopup.h"
#include "ui/main/ShellCommandTable.h"
#include "engine/AudioDeviceOpener.h"
#include "engine/BounceThread.h"
#include "scripting/ClaudeApiKeyStore.h"
#include "scripting/CommandParser.h"
#include "scripting/ShellHost.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"
#include "ui/widgets/ExtendedFileBrowser.h"
#include "ui/widgets/MainTabbedComponent.h"
#include "ui/widgets/PropertyView.h"
#include "ui/widgets/TransportDisplayComponent.h"

MainComponent::MainComponent (juce::AudioDeviceManager& deviceManagerToUse)
    : juce::AudioAppComponent (deviceManagerToUse)
{
    // Held in a variable rather than called directly, so the source of key states can be replaced.
    isKeyDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };
    exportSession = std::make_unique<ExportSession>();
    // This already calls resized() while the child components are still null, hence the null tests
    // there; the explicit resized() further down lays out the finished children.
    setSize (1280, 800);

    // The first callback brings the channels and MIDI inputs in line with the device. It tests
    // midiProcessor because that is created later in this constructor. The second copies the
    // sample rate to the project.
    deviceSettings = std::make_unique<AudioDeviceSettings> (deviceManager, DeviceStateFile (DeviceStateFile::getDefaultFile()),
        [this]
        {
            AudioManager::getInstance()->setupChannels();

            if (midiProcessor != nullptr)
                midiProcessor->refreshMidiInputs();
        },
        [] (double rate)
        {
            if (auto* current = Project::getInstance())
                current->sampleRate = rate;
        });

    // Applied once the window is up, on the device opened for now.
    deviceSettings->scheduleRestore (deviceRestoreDelayMs);

    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    addKeyListener (commandManager->getKeyMappings());

    auto* audioManager = AudioManager::getInstance();
    audioManager->setDeviceManager (&deviceManager);
    audioManager->setupChannels();

    auto* project = Project::getInstance();

    if (project != nullptr)
    {
        project->deviceManager = &deviceManager;
        project->commandManager = commandManager.get();
    }

    PluginManager::getInstance();
    mainToolbar = std::make_unique<MainToolbar> (*this, *this, *this, project != nullptr ? project->lookAndFeel : nullptr);

    // The panels, the command parser and the shell command table must exist before
    // createStudioLayout(), which uses all three without a null test.
    panels = std::make_unique<StudioPanels> (*this);
    commandParser = std::make_unique<CommandParser>();
    shellCommands = std::make_unique<ShellCommandTable>();
    moduleBrowserPopup = std::make_unique<ModuleBrowserPopup> (*this);
    menuModel = createMainMenuBarModel (*this);
    menuModel->addListener (this);
    // The bar's model is this component, which hands the questions on to menuModel.
    menuBar = std::make_unique<juce::MenuBarComponent> (this);
    addAndMakeVisible (*menuBar);

    createStudioLayout();

    previewSampler = std::make_unique<Sampler> (44100.0f, 128);
    engine.previewSampler = previewSampler.get();

    if (project != nullptr)
    {
        project->previewSampler = previewSampler.get();
        project->mainComponent = this;
    }

    // From here on the status timer can fire, but not before the constructor returns, since timers
    // are delivered by the message loop.
    startTimer (statusTickMs);

    // The one router of live MIDI; the piano roll injects its notes through the project.
    midiProcessor = std::make_unique<MidiProcessor> (editor.get(), &deviceManager);
    // A non-owning pointer through which the computer keyboard's notes enter the same path as
    // device input.
    noteRouter = midiProcessor.get();
    midiProcessor->refreshMidiInputs();

    if (project != nullptr)
        project->midiInputCallback = midiProcessor.get();

    // Shortcuts and note keys reach this component from whichever child has
    // the focus, since key events climb the parent chain.
    editor->addKeyListener (commandManager->getKeyMappings());
    setApplicationCommandManagerToWatch (commandManager.get());
    addKeyListener (this);
    editor->addKeyListener (editor.get());
    editor->setWantsKeyboardFocus (true);
    editor->setMouseClickGrabsKeyboardFocus (true);
    // Lets held notes be released when the focus leaves the window; the destructor takes the
    // listener off first.
    juce::Desktop::getInstance().addFocusChangeListener (this);

    resized();
    repaint();

    engine.engineRunning = true;
    commandManager->registerAllCommandsForTarget (this);

    // Deferred to the message loop, so the panel opens after the constructor has returned. The
    // safe pointer covers a window closed before that.
    if (QuickstartComponent::getShowOnStartup())
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MainComponent> (this)]
        {
            if (safeThis != nullptr)
                safeThis->openQuickstart();
        });

    // With no open device this only registers the callback; it starts when a
    // device is opened later.
    setAudioChannels (2, 2);
}

// Takes things down in dependency order: outside listeners and the timer, then the export and
// audio, then the pointers others hold, and last the objects themselves. Moving a deletion up can
// leave one of those users with a dangling pointer.
MainComponent::~MainComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // The safe pointer is null when the window was deleted before this component, and then there
    // is nothing to detach from.
    if (keyWindow != nullptr)
    {
        keyWindow->removeKeyListener (commandManager->getKeyMappings());
        keyWindow->removeKeyListener (this);
    }

    stopTimer();
    exportSession = nullptr;   // stops a running export and waits for it
    engine.engineRunning = false;
    // After this the device no longer calls getNextAudioBlock(), so what the engine points to can
    // be withdrawn and deleted.
    shutdownAudio();

    setApplicationCommandManagerToWatch (nullptr);
    // The bar goes while this component, its model, is still whole.
    menuBar = nullptr;
    menuModel->removeListener (this);

    if (editor != nullptr)
        editor->removeAllChangeListeners();

    // Cleared only if it is still this window's router, so that a callback set by someone else
    // stays. It has to happen before midiProcessor is deleted.
    if (auto* project = Project::getInstance())
        if (project->midiInputCallback == midiProcessor.get())
            project->midiInputCallback = nullptr;

    midiProcessor = nullptr;
    moduleBrowserPopup = nullptr;

    // Not written after a reset, so the next start keeps the built-in arrangement.
    dockManager->restoreMaximizedNode();

    if (! dockLayoutStore->wasReset())
        dockLayoutStore->save (*dockManager);

    // These are plain pointers to views and a sampler deleted further down, so they are cleared
    // first.
    engine.inputMeter = nullptr;
    engine.spectrumAnalyzer = nullptr;
    engine.previewSampler = nullptr;

    // The same rule for each entry: it is withdrawn only while it still points at this window's
    // object. An entry replaced in the meantime belongs to another owner.
    if (auto* project = Project::getInstance())
    {
        if (project->scriptEditor == getScriptEditor())
            project->scriptEditor = nullptr;
        if (project->propertyView == propertyView)
            project->propertyView = nullptr;
        if (project->previewSampler == previewSampler.get())
            project->previewSampler = nullptr;
        if (project->commandManager == commandManager.get())
            project->commandManager = nullptr;
        if (project->mainComponent == this)
            project->mainComponent = nullptr;
    }

    controlSurface = nullptr;

    // The tabs were handed over to the dock panels and go with them, while the editor lives a
    // little longer.
    if (editor != nullptr)
        editor->tabs = nullptr;

    // Asks for the catalogue without creating it, so that closing the window does not bring a new
    // singleton to life just to clear a pointer.
    if (auto* catalogue = PrefabFactory::getInstanceWithoutCreating(); catalogue != nullptr && catalogue->trackNavigator == trackNavigator.get())
        catalogue->trackNavigator = nullptr;

    panels->deleteShownViews();
    dockManager = nullptr;
    panels->forgetPanels();
    // Not a deletion: the property view is owned by the panel it was moved into, and this is the
    // plain pointer kept beside it.
    propertyView = nullptr;
    // The viewport shows the editor without owning it, so it goes before the editor does.
    editorViewport = nullptr;

    mainToolbar = nullptr;
    previewSampler = nullptr;
    editor = nullptr;
    trackNavigator = nullptr;

    // The device manager outlives this component only by its caller's choice, so the audio manager
    // must not keep the pointer; one set by another owner is left alone.
    if (AudioManager::getInstance()->getDeviceManager() == &deviceManager)
        AudioManager::getInstance()->setDeviceManager (nullptr);
}

//==============================================================================
void MainComponent::createStudioLayout()
{
    statusBar = std::make_unique<StatusBarComponent>();
    addAndMakeVisible (*statusBar);

    // Ownership moves to the panels near the end of this method; the plain pointer taken next is
    // what the rest of the class uses.
    auto propertyContent = std::make_unique<PropertyView>();
    propertyView = propertyContent.get();

    transportDisplay = std::make_unique<TransportDisplayComponent>();
    transportDisplay->setBounds (1028, StudioArrangement::menuBarHeight + 1, 480, 48);
    addAndMakeVisible (*transportDisplay);

    engine.metronome = std::make_unique<Metronome> (44100.0, 128);

    // The metronome starts at the project's tempo when there is a project, and otherwise keeps its
    // own initial tempo.
    if (auto* project = Project::getInstance())
        engine.metronome->setTempo (project->tempo.load());

    editor = std::make_unique<SynthEditor> (sampleRate, bufferSize);
    editorViewport = std::make_unique<juce::Viewport>();
    editorViewport->setSize (500, 200);
    // The false leaves ownership with the editor member; with true the viewport would delete it a
    // second time.
    editorViewport->setViewedComponent (editor.get(), false);
    MixerDockContent::configureViewport (*editorViewport);
    editor->setWantsKeyboardFocus (true);
    editor->setMouseClickGrabsKeyboardFocus (true);

    auto centralTabs = panels->createMainTabs (*editorViewport);

    mixerPanel = std::make_shared<MixerPanel>();
    mixerPanel->editor = editor.get();
    editor->mixerPanel = mixerPanel;

    // Every strip gets the editor pointer before its sends are refreshed.
    for (auto* strip : mixerPanel->getChannels())
    {
        strip->editor = editor.get();
        strip->refreshSendsUI();
    }

    // Takes the property view and the transport display as plain pointers, so both have to be
    // created above.
    trackNavigator = std::make_unique<TrackNavigator> (&deviceManager, nullptr, propertyView, transportDisplay.get());
    // The engine reads these as plain pointers. They are set before the constructor opens audio,
    // so the first block already finds them.
    engine.patchEditor = editor.get();
    engine.mixerPanel = mixerPanel;
    engine.arrangement = trackNavigator.get();
    engine.transportDisplay = transportDisplay.get();

    openTrackView();
    trackNavigator->addChangeListener (this);

    editor->addEditorListener (propertyView);
    propertyView->editor = editor.get();

    // A patch file chosen in the side panel's sample browser opens in the editor.
    if (propertyView->browser != nullptr)
        propertyView->browser->addChangeListener (editor.get());
    // Taken now because centralTabs is empty once it has been moved into createPanels().
    editor->tabs = centralTabs.get();
    editor->addEditorListener (this);

    if (auto* project = Project::getInstance())
        project->propertyView = propertyView;

    // Commands start at this component, which passes on to the patch editor,
    // so undo and redo are found as well as the editor's commands.
    commandManager->registerAllCommandsForTarget (editor.get());
    commandManager->setFirstCommandTarget (this);

    dockLayoutStore = std::make_unique<docking::DockLayoutStore> (getDockLayoutFile());
    dockManager = std::make_unique<docking::DockManager>();
    addAndMakeVisible (*dockManager);

    // Both local owners are empty after this call; later code must use propertyView and the
    // panels' getters.
    panels->createPanels (std::move (propertyContent), std::move (centralTabs));

    PluginManager::getInstance()->addNamesFromDescriptionFolder();
    editor->updateProject (juce::File());

    // The shell's commands reach the patch, the arrangement and the engine;
    // "export" starts the same offline export as the export dialog.
    ShellHost host;
    // The host carries plain pointers and a callback that captures this component, so the shell
    // commands may be used only while the window exists.
    host.patchEditor = editor.get();
    host.navigator = trackNavigator.get();
    host.engine = &engine;
    // startBounce() returns nothing, so the outcome is read from the thread: if none is running
    // after the call, the shell gets an error.
    host.startExport = [this] (const juce::File& file, double seconds)
    {
        startBounce (file, seconds, false, false);
        return getBounceThread() != nullptr && getBounceThread()->isThreadRunning()
                   ? juce::Result::ok()
                   : juce::Result::fail ("The export could not be started.");
    };
    shellCommands->fill (*commandParser, host, ClaudeApiKeyStore::load());
}

//==============================================================================
// The panel operations live in StudioPanels.
void MainComponent::openTrackView()                     { panels->openTrackView(); }
void MainComponent::showOrCreateLevelMeterPanel()       { panels->showOrCreateLevelMeterPanel(); }
void MainComponent::showOrCreateSpectrumPanel()         { panels->showOrCreateSpectrumPanel(); }
void MainComponent::showOrCreateLogPanel()              { panels->showOrCreateLogPanel(); }
void MainComponent::showOrCreateJavaScriptPanel()       { panels->showOrCreateJavaScriptPanel(); }
JavaScriptEditorComponent* MainComponent::createJavaScriptEditorComponent() { return panels->createJavaScriptEditorComponent(); }
void MainComponent::resetDockLayout()                   { panels->resetDockLayout(); }
void MainComponent::restoreNavigatorAfterOpen()         { panels->restoreNavigatorAfterOpen(); }
void MainComponent::openQuickstart()                    { panels->openQuickstart(); }
void MainComponent::closePianoRollPanel()               { panels->closePianoRollPanel(); }
MainTabbedComponent* MainComponent::getMainTabs() const noexcept             { return panels->getMainTabs(); }
MainTabbedComponent* MainComponent::getToolsTabs() const noexcept            { return panels->getToolsTabs(); }
JavaScriptEditorComponent* MainComponent::getScriptEditor() const noexcept   { return panels->getScriptEditor(); }
QuickstartComponent* MainComponent::getQuickstart() const noexcept           { return panels->getQuickstart(); }

juce::File MainComponent::getDockLayoutFile()
{
    return docking::DockLayoutStore::getDefaultFile();
}

void MainComponent::openSettings()
{
    auto* project = Project::getInstance();

    // The window joins the project's dialog list only when it was really opened and a project
    // exists; openWindow may return null.
    if (auto* window = deviceSettings->openWindow (project != nullptr ? project->lookAndFeel : nullptr); window != nullptr && project != nullptr)
        project->dialogs.push_back (window);
}

//==============================================================================
int MainComponent::currentMidiChannel() const
{
    // Without a selected track the note keys play on channel 1.
    auto* track = trackNavigator != nullptr ? trackNavigator->getCurrentTrack() : nullptr;
    return track != nullptr ? track->midiChannel.load() : 1;
}

// The event says that some key changed, not which one, so the keyboard asks isKeyDown for the
// state of its keys and sends the differences as MIDI. The channel is read at every change and so
// follows the selected track. Returning true ends the event here.
bool MainComponent::keyStateChanged (bool, juce::Component*)
{
    if (noteRouter == nullptr || trackNavigator == nullptr)
        return false;

    keyboard.update (isKeyDown, currentMidiChannel(), [this] (const juce::MidiMessage& message)
    {
        noteRouter->handleIncomingMidiMessage (nullptr, message);
    });
    return true;
}

// Ends the notes still sounding from the computer keyboard. Without it, a key let go in another
// window would leave its note hanging.
void MainComponent::releaseHeldNotes()
{
    if (noteRouter != nullptr)
        keyboard.releaseAll ([this] (const juce::MidiMessage& message) { noteRouter->handleIncomingMidiMessage (nullptr, message); });
}

void MainComponent::globalFocusChanged (juce::Component* focusedComponent)
{
    // Focus gone from this window (to another window, or the window was
    // deactivated): the key releases will not reach us.
    if (focusedComponent == nullptr || (focusedComponent != this && ! isParentOf (focusedComponent)))
        releaseHeldNotes();
}

// Handles the single-key shortcuts in a fixed order: space, then the letters, then delete and
// backspace. Returning false lets the key travel on to other listeners, which is how unhandled
// keys can still reach the command mappings.
bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    // Space is consumed even when there is nothing to toggle; with a modifier held it is not a
    // transport key and falls through.
    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isAnyModifierKeyDown())
    {
        if (editorViewport != nullptr && trackNavigator != nullptr)
            TransportActions::toggle (*trackNavigator);

        return true;
    }

    // Leaves these combinations to the command manager. Without this test the 'y' case below could
    // take Ctrl+Y, the key for redo, as an octave change.
    if (mods.isCtrlDown() || mods.isCommandDown())
        return false;

    switch (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()))
    {
        case 'd':
            // Duplicating needs Alt, as last reported to modifierKeysChanged(); a plain 'd' leaves
            // the switch and ends as unhandled.
            if (! optionKeyDown)
                break;

            editor->duplicateSelected();
            editor->repaint();
            return true;

        case 'l':
            // Cycles through layers 0 to 3: from 2 comes 3, and from 3 comes (3 + 1) % 4 = 0.
            currentLayer = (currentLayer + 1) % 4;
            editor->setCurrentLayer (currentLayer);
            editor->repaint();
            return true;

        case 'x':
            keyboard.raiseOctave();
            return true;

        case 'y':
            keyboard.lowerOctave();
            return true;

        default:
            break;
    }

    if (key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        deleteSelection();
        return true;
    }

    return false;
}

void MainComponent::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    optionKeyDown = modifiers.isAltDown();
}

// Deletes in the patch editor the user is looking at. The arrangement is passed along only with
// the main editor; a different editor shown in a tab is handled without it.
void MainComponent::deleteSelection()
{
    if (editorViewport == nullptr)
        return SynthEditor::deleteSelectionWithCascade (editor.get(), nullptr);

    if (auto* view = dynamic_cast<juce::Viewport*> (getMainTabs() != nullptr ? getMainTabs()->getCurrentContentComponent() : nullptr))
        if (auto* shown = dynamic_cast<SynthEditor*> (view->getViewedComponent()))
            return SynthEditor::deleteSelectionWithCascade (shown, shown == editor.get() ? trackNavigator.get() : nullptr);

    // Reached when the front tab shows no patch editor, for instance when there are no tabs; the
    // main editor's selection is then meant.
    SynthEditor::deleteSelectionWithCascade (editor.get(), trackNavigator.get());
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    auto* project = Project::getInstance();
    // Stays null without a project, and undo and redo then do nothing.
    auto* undo = project != nullptr ? project->getUndoManager() : nullptr;

    // Toolbar items are told apart by their item id, while the lock button is recognised by its
    // address at the end of the method.
    if (auto* item = dynamic_cast<juce::ToolbarItemComponent*> (button))
    {
        switch (item->getItemId())
        {
            case DefaultToolbarItemFactory::newFile:
                if (! NewProject::start (*editor, trackNavigator.get()))
                    return;   // kept: the lock is not looked at either
                break;

            case DefaultToolbarItemFactory::openFile:
                // The editor is stopped while openFile() works and started again afterwards,
                // before the arrangement view is restored.
                editor->setRunning (false);
                editor->openFile();
                editor->setRunning (true);
                restoreNavigatorAfterOpen();
                break;

            case DefaultToolbarItemFactory::saveFile:        editor->saveFile(); break;
            case DefaultToolbarItemFactory::deleteSelection: deleteSelection(); break;
            case DefaultToolbarItemFactory::settings:        openSettings(); break;
            case DefaultToolbarItemFactory::undo:            if (undo != nullptr) undo->undo(); break;
            case DefaultToolbarItemFactory::redo:            if (undo != nullptr) undo->redo(); break;
            case DefaultToolbarItemFactory::soundSources:    moduleBrowserPopup->toggleBelow (*item); break;
            case DefaultToolbarItemFactory::play:            TransportActions::play (*trackNavigator, editor.get()); break;
            case DefaultToolbarItemFactory::stop:            TransportActions::stop (*trackNavigator, editor.get(), engine.metronome.get()); break;
            case DefaultToolbarItemFactory::record:          TransportActions::record (*trackNavigator); break;
            case DefaultToolbarItemFactory::fastBack:        TransportActions::rewind (*trackNavigator); break;
            default: break;
        }
    }

    if (button == &getLockButton())
        editor->setLocked (getLockButton().getToggleState());
}

ModuleBrowser* MainComponent::getModuleBrowser() const noexcept
{
    return moduleBrowserPopup != nullptr ? moduleBrowserPopup->getBrowser() : nullptr;
}

void MainComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Combo box ids start at 1 because JUCE keeps 0 for no selection, while layers count from 0:
    // id 3 selects layer 2.
    if (auto* layers = getLayerComboBox(); layers != nullptr && box == &layers->comboBox && editor != nullptr)
        editor->setCurrentLayer (box->getSelectedId() - 1);
}

// Copies the editor's lock and layer into the toolbar after a file change. The controls are set
// without notification, so the update does not come back as a click or a choice by the user.
void MainComponent::fileChanged (juce::String)
{
    getLockButton().setToggleState (editor->locked, juce::dontSendNotification);

    // The reverse of the step in comboBoxChanged(): layer 2 shows as id 3.
    if (auto* layers = getLayerComboBox())
        layers->comboBox.setSelectedId (editor->currentLayer + 1, juce::dontSendNotification);

    // The panel exists only once openControlSurface() was called; until then there is nothing to
    // rebuild.
    if (controlSurface != nullptr)
        controlSurface->rebuild();
}

ControlSurfacePanel& MainComponent::openControlSurface()
{
    // The panel gets a function rather than a pointer to the root module, so each call finds the
    // editor's present root even after another file has replaced it.
    if (controlSurface == nullptr)
        controlSurface = std::make_unique<ControlSurfacePanel> ([this]() -> Module* { return editor != nullptr ? editor->root.get() : nullptr; });

    // Rebuilt at every opening, not just the first, so that it shows the patch as it is now.
    controlSurface->rebuild();
    return *controlSurface;
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The navigator is listened to from createStudioLayout() on, while midiProcessor is created
    // after that, so a null processor is possible here.
    if (source != trackNavigator.get() || midiProcessor == nullptr)
        return;

    // Incoming MIDI follows the selected track's channel; with no track selected the last channel
    // stays in force.
    if (auto* track = trackNavigator->getCurrentTrack())
        midiProcessor->selectedChannel = track->midiChannel.load();
}

//==============================================================================
void MainComponent::updateStatus()
{
    if (mixerPanel != nullptr)
        mixerPanel->updateMeterTargets();

    auto* project = Project::getInstance();
    // Without a project the display falls back to 120.
    const auto tempo = project != nullptr ? (double) project->tempo.load() : 120.0;

    if (trackNavigator != nullptr)
        mainToolbar->showTransport (trackNavigator->isPlaying(), trackNavigator->isRecording(), tempo);

    const auto texts = statusReadout.tick (engine.cpuFigure.load(), AudioDeviceOpener::hasOpenDevice (deviceManager),
                                           engine.sampleRate, engine.blockSize, tempo);

    // The load is optional: a tick without a value leaves the meter at its last figure.
    if (texts.meanLoad.has_value())
        mainToolbar->showLoad (*texts.meanLoad);

    if (statusBar != nullptr)
    {
        statusBar->cpuStatusLabel.setText (texts.cpu, juce::dontSendNotification);
        statusBar->ramStatusLabel.setText (texts.ram, juce::dontSendNotification);
        statusBar->rateStatusLabel.setText (texts.rate, juce::dontSendNotification);
        statusBar->tempoStatusLabel.setText (texts.tempo, juce::dontSendNotification);
    }
}

//==============================================================================
juce::ApplicationCommandTarget* MainComponent::getNextCommandTarget()
{
    // Continues the command chain: what this component does not perform is offered to the patch
    // editor next.
    return editor.get();
}

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Only these two are declared here; the editor's own commands were registered separately in
    // createStudioLayout().
    commands.add (undoCommand);
    commands.add (redoCommand);
}

void MainComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // The result stays untouched for ids that belong to other targets.
    if (commandID != undoCommand && commandID != redoCommand)
        return;

    const juce::String name = commandID == undoCommand ? "Undo" : "Redo";
    juce::String held;

    // A command the manager already knows lends its description, or its short name if that is
    // empty, to the new text. While nothing is registered yet, the description is just "Undo: " or
    // "Redo: ".
    if (commandManager != nullptr)
        if (auto* known = commandManager->getCommandForID (commandID))
            held = known->description.isNotEmpty() ? known->description : known->shortName;

    result.setInfo (name, name + ": " + held, "General", 0);
    result.addDefaultKeypress (commandID == undoCommand ? 'z' : 'y', juce::ModifierKeys::ctrlModifier);
}

bool MainComponent::perform (const InvocationInfo& info)
{
    // False reports the command as not handled by this target.
    if (info.commandID != undoCommand && info.commandID != redoCommand)
        return false;

    if (auto* project = Project::getInstance())
        if (auto* undo = project->getUndoManager())
            info.commandID == undoCommand ? undo->undo() : undo->redo();

    // Undo and redo can change which commands are available, so menus and buttons tied to commands
    // are told to refresh. The command counts as done even when there was no undo manager.
    commandManager->commandStatusChanged();
    return true;
}

//==============================================================================
juce::StringArray MainComponent::getMenuBarNames()
{
    // An empty list is a valid answer for the bar when there is no menu model.
    return menuModel != nullptr ? menuModel->getMenuBarNames() : juce::StringArray();
}

juce::PopupMenu MainComponent::getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName)
{
    return menuModel != nullptr ? menuModel->getMenuForIndex (topLevelMenuIndex, menuName) : juce::PopupMenu();
}

void MainComponent::menuItemSelected (int menuItemID, int topLevelMenuIndex)
{
    if (menuModel != nullptr)
        menuModel->menuItemSelected (menuItemID, topLevelMenuIndex);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}

void MainComponent::resized()
{
    // The whole arrangement is computed from the size and the presence of a status bar; the parts
    // are then placed one by one, as far as they exist.
    const auto bounds = StudioArrangement::layout (getWidth(), getHeight(), statusBar != nullptr);

    if (menuBar != nullptr)
        menuBar->setBounds (bounds.menuBar);

    if (mainToolbar != nullptr)
        mainToolbar->setBounds (bounds.toolbar, bounds.cpuLabel, bounds.cpuMeter);

    if (statusBar != nullptr)
    {
        statusBar->setBounds (bounds.statusBar);
        // The false keeps the keyboard focus where it is, so resizing does not interrupt typing or
        // held notes.
        statusBar->toFront (false);
    }

    if (dockManager != nullptr)
        dockManager->setBounds (bounds.dock);

}

// Moves the key listeners to the window this component now sits in, so shortcuts and note keys
// also work when the window itself has the focus. It runs at every change in the parent chain, and
// the early return keeps the listeners in place while the top-level component is the same.
void MainComponent::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();

    if (top == keyWindow.getComponent())
        return;

    if (keyWindow != nullptr)
    {
        keyWindow->removeKeyListener (commandManager->getKeyMappings());
        keyWindow->removeKeyListener (this);
    }

    // Without a parent, this component is its own top level. It already got both listeners in the
    // constructor, so it is not stored as a key window, and parentless means null here.
    keyWindow = top != this ? top : nullptr;

    if (keyWindow != nullptr)
    {
        keyWindow->addKeyListener (commandManager->getKeyMappings());
        keyWindow->addKeyListener (this);
    }
}

//==============================================================================
void MainComponent::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    engine.prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void MainComponent::releaseResources()
{
    engine.releaseResources();
}

// JUCE calls this on the audio device's thread, so components must not be touched here; the block
// goes straight to the engine.
void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    engine.getNextAudioBlock (info);
}

void MainComponent::processModule (Module* module)
{
    engine.processModule (module);
}

//==============================================================================
// The commands live with the menus' view of this window (MainMenuHost), where
// tests drive them without a window.
void MainComponent::importAudio()
{
    // The cast gives null when the model is of another type or absent, and the command then does
    // nothing. The two methods below follow the same rule.
    if (auto* menus = dynamic_cast<MainMenuBarModel*> (menuModel.get()))
        menus->getHost().importAudio();
}

void MainComponent::importMidi()
{
    if (auto* menus = dynamic_cast<MainMenuBarModel*> (menuModel.get()))
        menus->getHost().importMidi();
}

void MainComponent::showAutoArrangeDialog()
{
    if (auto* menus = dynamic_cast<MainMenuBarModel*> (menuModel.get()))
        menus->getHost().showAutoArrangeDialog();
}

//==============================================================================
void MainComponent::showBounceDialog()
{
    auto dialog = std::make_unique<BounceDialog>();
    // Taken before the dialog is moved into launchDialog() at the end; the callbacks reach the
    // form through this pointer.
    auto* form = dialog.get();
    // The enclosing window is looked up when the callback runs, because the form is not inside one
    // yet when the callback is made.
    const auto close = [form]
    {
        if (auto* window = form->findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    };

    form->onCancel = close;
    form->onStart = [this, close] (const BounceDialog::Request& request)
    {
        // The request's values are copied into the export options during this call, before the
        // window is told to close.
        startBounce (request.file, request.seconds, request.exportMp3, request.exportOgg, request.sampleRate,
                     request.bitDepth, request.useMarkerRange);
        close();
    };

    Project::launchDialog (std::move (dialog), "Export Audio", this);
}

void MainComponent::startBounce (const juce::File& file, double seconds, bool exportMp3, bool exportOgg,
                                 double fileRate, int bitDepth, bool useMarkerRange)
{
    BounceThread::Options options;
    options.file = file;
    options.seconds = seconds;
    options.exportMp3 = exportMp3;
    options.exportOgg = exportOgg;
    options.fileRate = fileRate;
    options.bitDepth = bitDepth;
    options.useMarkerRange = useMarkerRange;

    // The setup holds plain pointers to the engine, editor, arrangement and mixer. The destructor
    // therefore ends exportSession before it deletes any of them.
    exportSession->start (OfflineRenderer::Setup { &engine, editor.get(), trackNavigator.get(), mixerPanel.get() }, options);
}

BounceThread* MainComponent::getBounceThread() const noexcept
{
    // May be null, so callers test the pointer, as the shell's export callback does.
    return exportSession->getThread();
}

//==============================================================================
juce::Toolbar& MainComponent::getToolbar() noexcept                      { return mainToolbar->getToolbar(); }
// These getters use mainToolbar without a test, so they are valid from its creation in the
// constructor until the destructor resets it.
TransportToolbarButton* MainComponent::getPlayButton() const noexcept    { return mainToolbar->getPlayButton(); }
TransportToolbarButton* MainComponent::getRecordButton() const noexcept  { return mainToolbar->getRecordButton(); }
ToolbarComboBox* MainComponent::getLayerComboBox() const noexcept        { return mainToolbar->getLayerComboBox(); }
juce::ImageButton& MainComponent::getLockButton() noexcept               { return mainToolbar->getLockButton(); }
juce::Label& MainComponent::getCpuLabel() noexcept                       { return mainToolbar->getCpuLabel(); }
juce::Slider& MainComponent::getCpuMeter() noexcept                      { return mainToolbar->getCpuMeter(); }
