#include "ui/main/MainComponent.h"

#include "app/AudioSettingsDialog.h"
#include "app/LogView.h"
#include "app/QuickstartComponent.h"
#include "app/docking/DockLayoutStore.h"
#include "app/docking/DockManager.h"
#include "engine/BounceThread.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Metronome.h"
#include "engine/MidiProcessor.h"
#include "engine/MixerPanel.h"
#include "engine/PluginManager.h"
#include "engine/PluginModule.h"
#include "graph/Module.h"
#include "modules/sound/dsp/Sampler.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Track.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/AudioRefHolder.h"
#include "ui/main/BounceDialog.h"
#include "ui/main/BounceProgressDialog.h"
#include "ui/main/DefaultToolbarItemFactory.h"
#include "ui/main/DeviceStateFile.h"
#include "ui/main/MainMenuBarFactory.h"
#include "ui/main/MixerDockContent.h"
#include "ui/main/StatusBarComponent.h"
#include "ui/main/StudioArrangement.h"
#include "ui/main/ToolbarComboBox.h"
#include "ui/main/ToolbarIcons.h"
#include "ui/main/ToolsDockContent.h"
#include "ui/main/TransportToolbarButton.h"
#include "ui/patch/ModuleBrowser.h"
#include "ui/patch/SpectrumAnalyzer.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/AudioLevelMeter.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"
#include "ui/widgets/MainTabbedComponent.h"
#include "ui/widgets/PropertyView.h"
#include "ui/widgets/TransportDisplayComponent.h"

namespace
{
    void forEachRootChild (SynthEditor* editor, const std::function<void (Module&)>& visit)
    {
        if (editor == nullptr || editor->root == nullptr || editor->root->modules == nullptr)
            return;

        for (auto* module : *editor->root->modules)
            if (module != nullptr)
                visit (*module);
    }
}

MainComponent::MainComponent (juce::AudioDeviceManager& deviceManagerToUse)
    : juce::AudioAppComponent (deviceManagerToUse)
{
    isKeyDown = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };
    setSize (1280, 800);

    // The saved device state is applied once the window is up (see scheduleDeviceRestore).
    scheduleDeviceRestore();

    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    addKeyListener (commandManager->getKeyMappings());

    auto* audioManager = AudioManager::getInstance();
    audioManager->setDeviceManager (&deviceManager);
    audioManager->setupChannels();

    if (auto* project = Project::getInstance())
    {
        project->deviceManager = &deviceManager;
        project->commandManager = commandManager.get();
    }

    PluginManager::getInstance();
    createToolbar();

    menuModel = createMainMenuBarModel (*this);
    menuModel->addListener (this);
    menuBar = std::make_unique<juce::MenuBarComponent> (this);
    addAndMakeVisible (*menuBar);

    createStudioLayout();

    previewSampler = std::make_unique<Sampler> (44100.0f, 128);
    engine.previewSampler = previewSampler.get();

    if (auto* project = Project::getInstance())
    {
        project->previewSampler = previewSampler.get();
        project->mainComponent = this;
    }

    startTimer (statusTickMs);

    // The one router of live MIDI; the piano roll injects its notes through the project.
    midiProcessor = std::make_unique<MidiProcessor> (editor.get(), &deviceManager);
    noteRouter = midiProcessor.get();
    midiProcessor->refreshMidiInputs();

    if (auto* project = Project::getInstance())
        project->midiInputCallback = midiProcessor.get();

    // Shortcuts and note keys reach this component from whichever child has
    // the focus, since key events climb the parent chain.
    editor->addKeyListener (commandManager->getKeyMappings());
    setApplicationCommandManagerToWatch (commandManager.get());
    addKeyListener (this);
    editor->addKeyListener (editor.get());
    editor->setWantsKeyboardFocus (true);
    editor->setMouseClickGrabsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    resized();
    repaint();

    engine.engineRunning = true;
    commandManager->registerAllCommandsForTarget (this);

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

MainComponent::~MainComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
    bounceThread = nullptr;   // stops a running export and waits for it
    engine.engineRunning = false;
    shutdownAudio();

    setApplicationCommandManagerToWatch (nullptr);
    menuBar = nullptr;
    menuModel->removeListener (this);
    cpuMeter->setLookAndFeel (nullptr);

    if (editor != nullptr)
        editor->removeAllChangeListeners();

    if (auto* project = Project::getInstance())
        if (project->midiInputCallback == midiProcessor.get())
            project->midiInputCallback = nullptr;

    midiProcessor = nullptr;
    moduleBrowser = nullptr;

    // Not written after a reset, so the next start keeps the built-in arrangement.
    dockManager->restoreMaximizedNode();
    dockLayoutStore->save (*dockManager);

    engine.inputMeter = nullptr;
    engine.spectrumAnalyzer = nullptr;
    engine.previewSampler = nullptr;

    if (auto* project = Project::getInstance())
    {
        if (project->scriptEditor == scriptEditor)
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

    if (editor != nullptr)
        editor->tabs = nullptr;

    quickstart = nullptr;
    trackViewport = nullptr;
    dockManager = nullptr;
    scriptEditor = nullptr;
    mainTabs = toolsTabs = nullptr;
    propertyView = nullptr;
    editorViewport = nullptr;

    layerComboBox = nullptr;
    playButton = recordButton = nullptr;
    toolbar = nullptr;
    toolbarFactory = nullptr;
    previewSampler = nullptr;
    editor = nullptr;
    trackNavigator = nullptr;

    if (AudioManager::getInstance()->getDeviceManager() == &deviceManager)
        AudioManager::getInstance()->setDeviceManager (nullptr);
}

//==============================================================================
void MainComponent::scheduleDeviceRestore()
{
    const auto saved = DeviceStateFile (DeviceStateFile::getDefaultFile()).read();

    if (! saved.has_value())
        return;

    deviceRestorePending = true;
    juce::Timer::callAfterDelay (deviceRestoreDelayMs,
                                 [safeThis = juce::Component::SafePointer<MainComponent> (this), text = *saved]
                                 {
                                     if (safeThis != nullptr)
                                         safeThis->restoreDeviceState (text);
                                 });
}

void MainComponent::restoreDeviceState (const juce::String& stateXml)
{
    deviceRestorePending = false;
    const auto state = juce::parseXML (stateXml);

    if (state == nullptr)
        return;

    const auto error = deviceManager.initialise (2, 2, state.get(), true);

    if (error.isNotEmpty())
        juce::Logger::writeToLog ("Saved audio device state not applied: " + error);

    deviceManager.restartLastAudioDevice();
    AudioManager::getInstance()->setupChannels();

    if (midiProcessor != nullptr)
        midiProcessor->refreshMidiInputs();
}

void MainComponent::applyClosedSettings()
{
    const auto setup = deviceManager.getAudioDeviceSetup();
    deviceManager.restartLastAudioDevice();
    AudioManager::getInstance()->setupChannels();

    if (midiProcessor != nullptr)
        midiProcessor->refreshMidiInputs();

    if (const auto state = deviceManager.createStateXml())
        DeviceStateFile (DeviceStateFile::getDefaultFile()).write (*state);

    if (auto* project = Project::getInstance())
        if (setup.sampleRate > 0.0)
            project->sampleRate = setup.sampleRate;
}

//==============================================================================
void MainComponent::createToolbar()
{
    toolbar = std::make_unique<juce::Toolbar>();
    addAndMakeVisible (*toolbar);
    toolbarFactory = std::make_unique<DefaultToolbarItemFactory>();

    for (int id = 1; id <= DefaultToolbarItemFactory::numItems; ++id)
        toolbar->addItem (*toolbarFactory, id);

    for (int i = 0; i < toolbar->getNumItems(); ++i)
    {
        auto* item = toolbar->getItemComponent (i);
        item->addListener (this);

        if (auto* combo = dynamic_cast<ToolbarComboBox*> (item); combo != nullptr && layerComboBox == nullptr)
        {
            layerComboBox = combo;
            combo->comboBox.addListener (this);
        }

        if (auto* transport = dynamic_cast<TransportToolbarButton*> (item))
        {
            if (item->getItemId() == DefaultToolbarItemFactory::play)
                playButton = transport;
            else if (item->getItemId() == DefaultToolbarItemFactory::record)
                recordButton = transport;
        }
    }

    lockButton = std::make_unique<juce::ImageButton> ("Lock");
    const auto open = ToolbarIcons::getPadlock (false), closed = ToolbarIcons::getPadlock (true);
    lockButton->setImages (false, true, true, open, 1.0f, juce::Colours::white, open, 1.0f, juce::Colours::white,
                           closed, 1.0f, juce::Colours::white);
    lockButton->setClickingTogglesState (true);
    lockButton->setBounds (1514, 13, 24, 24);
    lockButton->addListener (this);
    toolbar->addAndMakeVisible (*lockButton);

    cpuLabel = std::make_unique<juce::Label> ("0%", "0%");
    toolbar->addAndMakeVisible (*cpuLabel);

    cpuMeter = std::make_unique<juce::Slider>();
    cpuMeter->setRange (0.0, 100.0, 1.0);
    cpuMeter->setSliderStyle (juce::Slider::LinearBar);
    cpuMeter->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    cpuMeter->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff313131));
    cpuMeter->setColour (juce::Slider::thumbColourId, juce::Colours::chartreuse);
    cpuMeter->setColour (juce::Slider::trackColourId, juce::Colour (0xff434242));
    cpuMeter->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x66ffffff));
    cpuMeter->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
    cpuMeter->setInterceptsMouseClicks (false, false);

    if (auto* project = Project::getInstance())
        cpuMeter->setLookAndFeel (project->lookAndFeel);

    addAndMakeVisible (*cpuMeter);
}

void MainComponent::createStudioLayout()
{
    statusBar = std::make_unique<StatusBarComponent>();
    addAndMakeVisible (*statusBar);

    auto properties = std::make_unique<PropertyView>();
    propertyView = properties.get();

    transportDisplay = std::make_unique<TransportDisplayComponent>();
    transportDisplay->setBounds (1028, StudioArrangement::menuBarHeight + 1, 480, 48);
    addAndMakeVisible (*transportDisplay);

    engine.metronome = std::make_unique<Metronome> (44100.0, 128);

    if (auto* project = Project::getInstance())
        engine.metronome->setTempo (project->tempo.load());

    editor = std::make_unique<SynthEditor> (sampleRate, bufferSize);
    editorViewport = std::make_unique<juce::Viewport>();
    editorViewport->setSize (500, 200);
    editorViewport->setViewedComponent (editor.get(), false);
    MixerDockContent::configureViewport (*editorViewport);
    editor->setWantsKeyboardFocus (true);
    editor->setMouseClickGrabsKeyboardFocus (true);

    auto centralTabs = std::make_unique<MainTabbedComponent>();
    mainTabs = centralTabs.get();
    mainTabs->addTab ("Editor", juce::Colours::grey, editorViewport.get(), false);

    mixerPanel = std::make_shared<MixerPanel>();
    mixerPanel->editor = editor.get();
    editor->mixerPanel = mixerPanel;

    for (auto* strip : mixerPanel->getChannels())
    {
        strip->editor = editor.get();
        strip->refreshSendsUI();
    }

    trackNavigator = std::make_unique<TrackNavigator>();
    engine.patchEditor = editor.get();
    engine.mixerPanel = mixerPanel;
    engine.arrangement = trackNavigator.get();
    engine.transportDisplay = transportDisplay.get();

    openTrackView();
    trackNavigator->addChangeListener (this);

    editor->addEditorListener (propertyView);
    propertyView->editor = editor.get();
    editor->tabs = mainTabs;
    editor->addEditorListener (this);

    if (auto* project = Project::getInstance())
        project->propertyView = propertyView;

    commandManager->registerAllCommandsForTarget (editor.get());
    commandManager->setFirstCommandTarget (editor.get());

    dockLayoutStore = std::make_unique<docking::DockLayoutStore> (getDockLayoutFile());
    dockManager = std::make_unique<docking::DockManager>();
    addAndMakeVisible (*dockManager);

    auto& dock = *dockManager;
    propertiesPanel = dock.createPanel ("properties", "Properties", std::move (properties), docking::left);
    editorPanel = dock.createPanel ("editor", "Editor", std::move (centralTabs), docking::right);
    createDockedPanels();

    PluginManager::getInstance()->addNamesFromDescriptionFolder();
    editor->updateProject (juce::File());
}

void MainComponent::createDockedPanels()
{
    auto& dock = *dockManager;

    for (auto* panel : { propertiesPanel, editorPanel })
        if (panel != nullptr)
            panel->setClosable (false);

    showOrCreateJavaScriptPanel();
    StudioArrangement::sizeColumns (dock);

    if ((mixerDockPanel = dock.createPanel ("mixer", "Mixer", std::make_unique<MixerDockContent> (mixerPanel), docking::centre)))
        mixerDockPanel->setClosable (false);

    auto tools = std::make_unique<MainTabbedComponent>();
    toolsTabs = tools.get();

    if (auto* project = Project::getInstance())
        project->toolsTabs = toolsTabs;

    if ((toolsPanel = dock.createPanel ("tools", "Tools", std::make_unique<ToolsDockContent> (std::move (tools)), docking::centre)))
        toolsPanel->setClosable (false);

    showOrCreateLogPanel();
    showOrCreateLevelMeterPanel();
    showOrCreateSpectrumPanel();

    StudioArrangement::arrange (dock);
    dockLayoutStore->restore (dock);

    // The restore closes panels the file does not place; their pointers go with them.
    if (dock.findPanel ("javascript") == nullptr)
        javaScriptPanel = nullptr;
}

//==============================================================================
void MainComponent::openTrackView()
{
    if (trackViewport == nullptr)
    {
        trackViewport = std::make_unique<juce::Viewport>();
        trackViewport->setSize (500, 200);
        trackViewport->setViewedComponent (trackNavigator.get(), false);
        trackViewport->setScrollBarsShown (true, true);

        trackNavigator->patchEditor = editor.get();
        editor->navigator = trackNavigator.get();
        // The arrangement's own key commands come with the arrangement view.
        if (auto* keys = dynamic_cast<juce::KeyListener*> (trackNavigator.get()))
            getTopLevelComponent()->addKeyListener (keys);
        trackNavigator->setWantsKeyboardFocus (true);
        trackNavigator->setMouseClickGrabsKeyboardFocus (true);
        trackNavigator->toFront (false);
    }

    if (mainTabs == nullptr)
        return;

    const auto index = mainTabs->getTabNames().indexOf ("Navigator");

    if (index >= 0)
    {
        mainTabs->setCurrentTabIndex (index);
    }
    else
    {
        mainTabs->addTab ("Navigator", juce::Colours::grey, trackViewport.get(), false);
        mainTabs->setCurrentTabIndex (mainTabs->getNumTabs() - 1);
    }

    if (trackNavigator->isShowing())
        trackNavigator->grabKeyboardFocus();
}

void MainComponent::showOrCreateLevelMeterPanel()
{
    if (dockManager == nullptr)
        return;

    if (auto* existing = dockManager->findPanel ("level"))
        return dockManager->activatePanel (existing);

    levelMeterPanel = dockManager->createPanel ("level", "Level Meter",
                                                std::make_unique<AudioRefHolder<AudioLevelMeter>> (engine.inputMeter, std::make_unique<AudioLevelMeter>(),
                                                                                                   deviceManager.getAudioCallbackLock()),
                                                docking::centre);
}

void MainComponent::showOrCreateSpectrumPanel()
{
    if (dockManager == nullptr)
        return;

    if (auto* existing = dockManager->findPanel ("spectrum"))
        return dockManager->activatePanel (existing);

    spectrumPanel = dockManager->createPanel ("spectrum", "Spektrum",
                                              std::make_unique<AudioRefHolder<SpectrumAnalyzer>> (engine.spectrumAnalyzer, std::make_unique<SpectrumAnalyzer>(),
                                                                                                  deviceManager.getAudioCallbackLock()),
                                              docking::centre);
}

void MainComponent::showOrCreateLogPanel()
{
    if (dockManager == nullptr)
        return;

    if (auto* existing = dockManager->findPanel ("log"))
        return dockManager->activatePanel (existing);

    logPanel = dockManager->createPanel ("log", "Log", std::make_unique<LogView>(), docking::centre);
}

void MainComponent::showOrCreateJavaScriptPanel()
{
    if (dockManager == nullptr)
        return;

    if (auto* existing = dockManager->findPanel ("javascript"))
    {
        dockManager->activatePanel (existing);
    }
    else
    {
        std::unique_ptr<juce::Component> content (createJavaScriptEditorComponent());
        javaScriptPanel = dockManager->createPanel ("javascript", "JavaScript", std::move (content), docking::right);

        if (javaScriptPanel != nullptr)
        {
            javaScriptPanel->onClose = [this]
            {
                if (auto* project = Project::getInstance())
                    if (project->scriptEditor == scriptEditor)
                        project->scriptEditor = nullptr;

                scriptEditor = nullptr;
                javaScriptPanel = nullptr;
            };
            dockManager->activatePanel (javaScriptPanel);
        }
    }

    if (scriptEditor != nullptr && scriptEditor->isShowing())
        scriptEditor->grabKeyboardFocus();
}

JavaScriptEditorComponent* MainComponent::createJavaScriptEditorComponent()
{
    scriptEditor = new JavaScriptEditorComponent();
    scriptEditor->trackNavigator = trackNavigator.get();
    scriptEditor->synthEditor = editor.get();
    scriptEditor->transportDisplay = transportDisplay.get();
    scriptEditor->onOpenTrackView = [safeThis = juce::Component::SafePointer<MainComponent> (this)]
    {
        if (safeThis != nullptr)
            safeThis->openTrackView();
    };

    if (auto* project = Project::getInstance())
        project->scriptEditor = scriptEditor;

    return scriptEditor;
}

juce::File MainComponent::getDockLayoutFile()
{
    return docking::DockLayoutStore::getDefaultFile();
}

void MainComponent::resetDockLayout()
{
    dockLayoutStore->reset();
}

void MainComponent::restoreNavigatorAfterOpen()
{
    juce::Timer::callAfterDelay (150, [safeThis = juce::Component::SafePointer<MainComponent> (this)]
    {
        if (safeThis != nullptr && safeThis->editorViewport != nullptr && safeThis->trackNavigator != nullptr
            && safeThis->trackNavigator->getNumTracks() > 0)
            safeThis->openTrackView();
    });
}

void MainComponent::openSettings()
{
    auto dialog = std::make_unique<AudioSettingsDialog> (deviceManager);

    if (auto* project = Project::getInstance(); project != nullptr && project->lookAndFeel != nullptr)
        dialog->setLookAndFeel (project->lookAndFeel);

    dialog->setSize (720, 620);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = juce::Colour (0xff1b1b25);
    options.content.setOwned (dialog.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.useBottomRightCornerResizer = true;

    auto* window = options.launchAsync();

    if (window == nullptr)
        return;

    juce::ModalComponentManager::getInstance()->attachCallback (window, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<MainComponent> (this)] (int)
        {
            if (safeThis != nullptr)
                safeThis->applyClosedSettings();
        }));

    if (auto* project = Project::getInstance())
        project->dialogs.push_back (window);
}

void MainComponent::openQuickstart()
{
    if (mainTabs == nullptr)
        return;

    if (const auto index = mainTabs->getTabNames().indexOf ("Quickstart"); index >= 0)
        return mainTabs->setCurrentTabIndex (index);

    if (quickstart == nullptr)
    {
        quickstart = std::make_unique<QuickstartComponent>();
        const auto safeThis = juce::Component::SafePointer<MainComponent> (this);

        auto openFile = [safeThis] (std::function<void (SynthEditor&)> open)
        {
            if (safeThis == nullptr || safeThis->editor == nullptr)
                return;

            safeThis->editor->setRunning (false);
            open (*safeThis->editor);
            safeThis->editor->setRunning (true);
            safeThis->restoreNavigatorAfterOpen();
        };

        quickstart->onOpenAudioSettings = [safeThis] { if (safeThis != nullptr) safeThis->openSettings(); };
        quickstart->onScanPlugins = [] { PluginManager::getInstance()->scanPlugins(); };
        quickstart->onAddInstrumentTrack = [safeThis]
        {
            if (safeThis == nullptr || safeThis->editor == nullptr)
                return;

            safeThis->editor->addVirtualInstrumentTrack ({});
            safeThis->editor->repaint();
        };
        quickstart->onOpenExisting = [openFile] { openFile ([] (SynthEditor& e) { e.openFile(); }); };
        quickstart->onOpenRecent = [openFile] (const juce::String& path)
        {
            const juce::File file (path);

            if (file.existsAsFile())
                openFile ([file] (SynthEditor& e) { e.openFile (file); });
        };
        quickstart->recentFilesProvider = []
        {
            auto* project = Project::getInstance();

            if (project == nullptr)
                return juce::StringArray();

            project->loadRecentFileList();
            return project->recentFiles;
        };
        quickstart->isAudioConfigured = [safeThis]
        {
            auto* device = safeThis != nullptr ? safeThis->deviceManager.getCurrentAudioDevice() : nullptr;
            return device != nullptr && device->isOpen();
        };
        quickstart->hasPlugins = [] { return ! PluginManager::getInstance()->getPlugins().isEmpty(); };
        quickstart->hasInstrumentTrack = [safeThis]
        {
            if (safeThis == nullptr || safeThis->trackNavigator == nullptr)
                return false;

            for (int i = 0; i < safeThis->trackNavigator->getNumTracks(); ++i)
                if (safeThis->trackNavigator->getTrack (i)->getType() == Track::INSTRUMENT)
                    return true;

            return false;
        };
        quickstart->hasOpenProject = []
        {
            auto* project = Project::getInstance();
            return project != nullptr && ! project->untitled;
        };
        quickstart->refreshRecentEntries();
    }

    mainTabs->addTab ("Quickstart", juce::Colour (0xff1b1b25), quickstart.get(), false);
    mainTabs->setCurrentTabIndex (mainTabs->getNumTabs() - 1);
}

void MainComponent::closePianoRollPanel()
{
    if (dockManager != nullptr)
        if (auto* panel = dockManager->findPanel ("pianoroll"))
            dockManager->closePanel (panel);
}

//==============================================================================
int MainComponent::currentMidiChannel() const
{
    auto* track = trackNavigator != nullptr ? trackNavigator->getCurrentTrack() : nullptr;
    return track != nullptr ? track->midiChannel.load() : 1;
}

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

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! mods.isAnyModifierKeyDown())
    {
        if (editorViewport == nullptr || trackNavigator == nullptr)
            return true;

        if (! trackNavigator->isPlaying() && ! trackNavigator->isRecording())
        {
            trackNavigator->setPlaying (true);
        }
        else
        {
            if (trackNavigator->isRecording())
                trackNavigator->setRecording (false);

            trackNavigator->setPlaying (false);
        }

        return true;
    }

    if (mods.isCtrlDown() || mods.isCommandDown())
        return false;

    switch (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()))
    {
        case 'd':
            if (! optionKeyDown)
                break;

            editor->duplicateSelected();
            editor->repaint();
            return true;

        case 'l':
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

void MainComponent::deleteSelection()
{
    if (editorViewport == nullptr)
        return SynthEditor::deleteSelectionWithCascade (editor.get(), nullptr);

    if (auto* view = dynamic_cast<juce::Viewport*> (mainTabs != nullptr ? mainTabs->getCurrentContentComponent() : nullptr))
        if (auto* shown = dynamic_cast<SynthEditor*> (view->getViewedComponent()))
            return SynthEditor::deleteSelectionWithCascade (shown, shown == editor.get() ? trackNavigator.get() : nullptr);

    SynthEditor::deleteSelectionWithCascade (editor.get(), trackNavigator.get());
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    auto* project = Project::getInstance();
    auto* undo = project != nullptr ? project->getUndoManager() : nullptr;

    if (auto* item = dynamic_cast<juce::ToolbarItemComponent*> (button))
    {
        switch (item->getItemId())
        {
            case DefaultToolbarItemFactory::newFile:
                if (! editor->confirmDiscardIfDirty())
                    return;

                editor->setRunning (false);
                if (project != nullptr)
                    project->untitled = true;
                editor->cleanUp();
                editor->newFile();
                editor->setRunning (true);
                break;

            case DefaultToolbarItemFactory::openFile:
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
            case DefaultToolbarItemFactory::soundSources:    toggleModuleBrowser (*item); break;
            case DefaultToolbarItemFactory::play:            playFromToolbar(); break;
            case DefaultToolbarItemFactory::stop:            stopFromToolbar(); break;
            case DefaultToolbarItemFactory::record:          recordFromToolbar(); break;
            case DefaultToolbarItemFactory::fastBack:        trackNavigator->setSamplePosition (0); break;
            default: break;
        }
    }

    if (button == lockButton.get())
        editor->setLocked (lockButton->getToggleState());
}

void MainComponent::toggleModuleBrowser (juce::Component& button)
{
    if (moduleBrowser == nullptr)
    {
        moduleBrowser = std::make_unique<ModuleBrowser>();
        addChildComponent (*moduleBrowser);
    }

    if (moduleBrowser->isVisible())
    {
        moduleBrowser->setVisible (false);
        return;
    }

    // Below the button, in this component's coordinates.
    moduleBrowser->setTopLeftPosition (getLocalPoint (&button, juce::Point<int> (0, button.getHeight())));
    moduleBrowser->setVisible (true);
    moduleBrowser->toFront (true);
}

void MainComponent::playFromToolbar()
{
    trackNavigator->setPlaying (true);

    forEachRootChild (editor.get(), [] (Module& module)
    {
        if (dynamic_cast<PluginModule*> (&module) == nullptr)
            MidiProcessor::sendMidiStartMessage (&module);
    });
}

void MainComponent::stopFromToolbar()
{
    if (! trackNavigator->isPlaying() && ! trackNavigator->isRecording())
    {
        trackNavigator->setSamplePosition (0);
        return;
    }

    trackNavigator->setPlaying (false);
    trackNavigator->setRecording (false);

    if (engine.metronome != nullptr)
        engine.metronome->reset();

    forEachRootChild (editor.get(), [] (Module& module)
    {
        for (int channel = 0; channel < 16; ++channel)
        {
            MidiProcessor::sendMidiStopMessage (&module);

            for (int note = 0; note < 128; ++note)
                MidiProcessor::sendGateMessage (&module, channel, 0, note, false);
        }
    });
}

void MainComponent::recordFromToolbar()
{
    trackNavigator->setRecording (true);
}

void MainComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (layerComboBox != nullptr && box == &layerComboBox->comboBox && editor != nullptr)
        editor->setCurrentLayer (box->getSelectedId() - 1);
}

void MainComponent::fileChanged (juce::String)
{
    lockButton->setToggleState (editor->locked, juce::dontSendNotification);

    if (layerComboBox != nullptr)
        layerComboBox->comboBox.setSelectedId (editor->currentLayer + 1, juce::dontSendNotification);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != trackNavigator.get() || midiProcessor == nullptr)
        return;

    if (auto* track = trackNavigator->getCurrentTrack())
        midiProcessor->selectedChannel = track->midiChannel.load();
}

//==============================================================================
void MainComponent::updateStatus()
{
    if (mixerPanel != nullptr)
        mixerPanel->updateMeterTargets();

    auto* project = Project::getInstance();
    const auto tempo = project != nullptr ? (double) project->tempo.load() : 120.0;

    if (trackNavigator != nullptr && playButton != nullptr && recordButton != nullptr)
    {
        const auto playState = trackNavigator->isPlaying() ? 1 : 0;

        if (playButton->activeState != playState)
        {
            playButton->activeState = playState;
            playButton->stopTimer();
            playButton->repaint();
        }

        if (tempo > 1.0)
            recordButton->tempo = tempo;

        const auto recordState = trackNavigator->isRecording() ? 2 : 0;

        if (recordButton->activeState != recordState)
        {
            recordButton->activeState = recordState;

            if (recordState == 2)
                recordButton->startTimer (33);
            else
                recordButton->stopTimer();

            recordButton->repaint();
        }
    }

    const auto texts = statusReadout.tick (engine.cpuFigure.load(), engine.sampleRate, engine.blockSize, tempo);

    if (texts.meanLoad.has_value())
    {
        cpuMeter->setValue (*texts.meanLoad, juce::sendNotificationAsync);
        cpuLabel->setText (juce::String (*texts.meanLoad) + "%", juce::dontSendNotification);
    }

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
    return editor.get();
}

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (undoCommand);
    commands.add (redoCommand);
}

void MainComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID != undoCommand && commandID != redoCommand)
        return;

    const juce::String name = commandID == undoCommand ? "Undo" : "Redo";
    juce::String held;

    if (commandManager != nullptr)
        if (auto* known = commandManager->getCommandForID (commandID))
            held = known->description.isNotEmpty() ? known->description : known->shortName;

    result.setInfo (name, name + ": " + held, "General", 0);
    result.addDefaultKeypress (commandID == undoCommand ? 'z' : 'y', juce::ModifierKeys::ctrlModifier);
}

bool MainComponent::perform (const InvocationInfo& info)
{
    if (info.commandID != undoCommand && info.commandID != redoCommand)
        return false;

    if (auto* project = Project::getInstance())
        if (auto* undo = project->getUndoManager())
            info.commandID == undoCommand ? undo->undo() : undo->redo();

    commandManager->commandStatusChanged();
    return true;
}

//==============================================================================
juce::StringArray MainComponent::getMenuBarNames()
{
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
    const auto bounds = StudioArrangement::layout (getWidth(), getHeight(), statusBar != nullptr);

    if (menuBar != nullptr)
        menuBar->setBounds (bounds.menuBar);

    if (toolbar != nullptr)
        toolbar->setBounds (bounds.toolbar);

    if (statusBar != nullptr)
    {
        statusBar->setBounds (bounds.statusBar);
        statusBar->toFront (false);
    }

    if (dockManager != nullptr)
        dockManager->setBounds (bounds.dock);

    if (cpuLabel != nullptr)
        cpuLabel->setBounds (bounds.cpuLabel);

    if (cpuMeter != nullptr)
        cpuMeter->setBounds (bounds.cpuMeter);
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

void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    engine.getNextAudioBlock (info);
}

void MainComponent::processModule (Module* module)
{
    engine.processModule (module);
}

//==============================================================================
void MainComponent::showBounceDialog()
{
    auto dialog = std::make_unique<BounceDialog>();
    auto* form = dialog.get();
    const auto close = [form]
    {
        if (auto* window = form->findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    };

    form->onCancel = close;
    form->onStart = [this, close] (const BounceDialog::Request& request)
    {
        startBounce (request.file, request.seconds, request.exportMp3, request.exportOgg, request.sampleRate,
                     request.bitDepth, request.useMarkerRange);
        close();
    };

    Project::launchDialog (std::move (dialog), "Export Audio", this);
}

void MainComponent::startBounce (const juce::File& file, double seconds, bool exportMp3, bool exportOgg,
                                 double fileRate, int bitDepth, bool useMarkerRange)
{
    bounceProgress = 0.0;
    BounceThread::Options options;
    options.file = file;
    options.seconds = seconds;
    options.exportMp3 = exportMp3;
    options.exportOgg = exportOgg;
    options.fileRate = fileRate;
    options.bitDepth = bitDepth;
    options.useMarkerRange = useMarkerRange;

    bounceThread = nullptr;   // a previous export object waits for its thread first
    bounceThread = std::make_unique<BounceThread> (OfflineRenderer::Setup { &engine, editor.get(), trackNavigator.get(), mixerPanel.get() },
                                                   options, [this] (float p) { bounceProgress = (double) p; });
    bounceThread->startThread();

    auto progress = std::make_unique<BounceProgressDialog> (bounceProgress,
        [this] { return bounceThread == nullptr || ! bounceThread->isThreadRunning(); },
        [safeThis = juce::Component::SafePointer<MainComponent> (this)]
        {
            if (safeThis == nullptr || safeThis->bounceThread == nullptr)
                return;

            if (const auto outcome = safeThis->bounceThread->getOutcome(); outcome.failed())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export Error", outcome.getErrorMessage());
        });

    juce::DialogWindow::LaunchOptions progressWindow;
    progressWindow.dialogTitle = "Exportiere Audio...";
    progressWindow.dialogBackgroundColour = juce::Colours::black;
    progressWindow.content.setOwned (progress.release());
    progressWindow.escapeKeyTriggersCloseButton = true;
    progressWindow.useNativeTitleBar = true;
    progressWindow.resizable = false;
    progressWindow.launchAsync();
}
