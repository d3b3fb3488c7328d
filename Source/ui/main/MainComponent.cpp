#include "ui/main/MainComponent.h"

#include "engine/BounceThread.h"
#include "ui/main/BounceDialog.h"
#include "ui/main/BounceProgressDialog.h"

#include "app/LogView.h"
#include "app/docking/DockLayoutStore.h"
#include "app/docking/DockManager.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Metronome.h"
#include "engine/MidiProcessor.h"
#include "engine/MixerPanel.h"
#include "engine/PluginManager.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/AudioLevelMeter.h"
#include "ui/widgets/TransportDisplayComponent.h"

MainComponent::MainComponent (juce::AudioDeviceManager& deviceManagerToUse)
    : juce::AudioAppComponent (deviceManagerToUse)
{
    auto* audioManager = AudioManager::getInstance();
    audioManager->setDeviceManager (&deviceManager);
    audioManager->setupChannels();

    if (auto* project = Project::getInstance())
    {
        project->deviceManager = &deviceManager;
        project->mainComponent = this;
    }

    createStudioLayout();

    // The one router of live MIDI; the piano roll injects its notes through the project.
    midiProcessor = std::make_unique<MidiProcessor> (patchEditor.get(), &deviceManager);
    if (auto* project = Project::getInstance())
        project->midiInputCallback = midiProcessor.get();
    midiProcessor->refreshMidiInputs();

    statusLine.setText (deviceManager.getCurrentAudioDevice() != nullptr
                            ? "Audio: " + deviceManager.getCurrentAudioDeviceType() + " / " + deviceManager.getCurrentAudioDevice()->getName()
                            : juce::String ("Audio: no device"),
                        juce::dontSendNotification);
    addAndMakeVisible (statusLine);
    setSize (1280, 800);

    engine.engineRunning = true;
    startTimer (meterIntervalMs);

    // With no open device this only registers the callback; it starts when a
    // device is opened later.
    setAudioChannels (2, 2);
}

MainComponent::~MainComponent()
{
    stopTimer();
    bounceThread = nullptr;   // stops a running export and waits for it
    engine.engineRunning = false;

    if (auto* project = Project::getInstance())
        if (project->midiInputCallback == midiProcessor.get())
            project->midiInputCallback = nullptr;
    midiProcessor = nullptr;
    shutdownAudio();
    engine.inputMeter = nullptr;

    dockLayoutStore->save (*dockManager);

    // The dock manager deletes the script panel: nothing may reach it after that.
    forgetScriptEditor();
    dockManager = nullptr;

    if (auto* project = Project::getInstance())
        if (project->mainComponent == this)
            project->mainComponent = nullptr;

    if (AudioManager::getInstance()->getDeviceManager() == &deviceManager)
        AudioManager::getInstance()->setDeviceManager (nullptr);
}

void MainComponent::createStudioLayout()
{
    patchEditor = std::make_unique<SynthEditor> (44100.0, 512);
    mixerPanel = std::make_shared<MixerPanel>();
    mixerPanel->editor = patchEditor.get();
    patchEditor->mixerPanel = mixerPanel;

    for (auto* strip : mixerPanel->getChannels())
    {
        strip->editor = patchEditor.get();
        strip->refreshSendsUI();
    }
    trackNavigator = std::make_unique<TrackNavigator>();
    transportDisplay = std::make_unique<TransportDisplayComponent>();

    engine.patchEditor = patchEditor.get();
    engine.mixerPanel = mixerPanel;
    engine.arrangement = trackNavigator.get();
    engine.transportDisplay = transportDisplay.get();
    engine.metronome = std::make_unique<Metronome> (44100.0, 128);

    if (auto* project = Project::getInstance())
        engine.metronome->setTempo (project->tempo.load());

    PluginManager::getInstance()->addNamesFromDescriptionFolder();
    createDockedPanels();
}

void MainComponent::createDockedPanels()
{
    dockLayoutStore = std::make_unique<docking::DockLayoutStore> (docking::DockLayoutStore::getDefaultFile());
    dockManager = std::make_unique<docking::DockManager>();
    addAndMakeVisible (*dockManager);

    dockManager->createPanel ("log", "Log", std::make_unique<LogView>(), docking::centre);

    auto meter = std::make_unique<AudioLevelMeter>();
    engine.inputMeter = meter.get();

    if (auto* panel = dockManager->createPanel ("level", "Level Meter", std::move (meter), docking::right))
        panel->onClose = [this]
        {
            // Withdrawn, then a callback still writing into the meter is waited for.
            engine.inputMeter = nullptr;
            const juce::ScopedLock wait (deviceManager.getAudioCallbackLock());
        };

    dockLayoutStore->restore (*dockManager);
}

std::unique_ptr<JavaScriptEditorComponent> MainComponent::createJavaScriptEditorComponent()
{
    auto panel = std::make_unique<JavaScriptEditorComponent>();
    panel->trackNavigator = trackNavigator.get();
    panel->synthEditor = patchEditor.get();
    panel->transportDisplay = transportDisplay.get();
    scriptEditor = panel.get();

    if (auto* project = Project::getInstance())
        project->scriptEditor = scriptEditor;

    return panel;
}

void MainComponent::forgetScriptEditor()
{
    if (auto* project = Project::getInstance(); project != nullptr && project->scriptEditor == scriptEditor)
        project->scriptEditor = nullptr;

    scriptEditor = nullptr;
    scriptDockPanel = nullptr;
}

void MainComponent::showOrCreateJavaScriptPanel()
{
    if (dockManager == nullptr)
        return;

    if (auto* existing = dockManager->findPanel ("javascript"))
    {
        dockManager->activatePanel (existing);
    }
    else if (auto* created = dockManager->createPanel ("javascript", "JavaScript", createJavaScriptEditorComponent(), docking::centre))
    {
        scriptDockPanel = created;
        created->onClose = [this] { forgetScriptEditor(); };

        dockManager->activatePanel (created);
    }
    else
    {
        forgetScriptEditor();   // the id was taken after all: the panel made for it is gone again
    }

    if (scriptEditor != nullptr && scriptEditor->getCodeEditor() != nullptr)
        scriptEditor->getCodeEditor()->grabKeyboardFocus();
}

void MainComponent::timerCallback()
{
    if (mixerPanel != nullptr)
        mixerPanel->updateMeterTargets();
}

void MainComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    engine.prepareToPlay (samplesPerBlockExpected, sampleRate);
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

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    auto area = getLocalBounds();
    statusLine.setBounds (area.removeFromBottom (24).reduced (6, 2));

    if (dockManager != nullptr)
        dockManager->setBounds (area);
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
    bounceThread = std::make_unique<BounceThread> (OfflineRenderer::Setup { &engine, patchEditor.get(), trackNavigator.get(), mixerPanel.get() },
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
