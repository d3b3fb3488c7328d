#pragma once

#include "engine/AudioEngine.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace docking
{
class DockablePanel;
class DockLayoutStore;
class DockManager;
}

class AudioLevelMeter;
class BounceThread;
class JavaScriptEditorComponent;
class MidiProcessor;
class MixerPanel;
class SynthEditor;
class TrackNavigator;
class TransportDisplayComponent;

/** The main window's content: it owns the patch editor, the mixer panel, the
    arrangement, the transport display and the audio engine, and is the audio
    source that the device layer calls.

    The audio source methods hand over to the AudioEngine, which holds the
    state the callback reads and writes; getNextAudioBlock runs on the audio
    thread, everything else on the message thread.

    This form builds the engine's neighbours and starts the audio; menus,
    commands, panels and the layout are added by the main window's own work. */
class MainComponent : public juce::AudioAppComponent,
                      private juce::Timer
{
public:
    /** Builds the engine and its neighbours on the given (already opened or
        device-less) device manager and starts the audio callback. */
    explicit MainComponent (juce::AudioDeviceManager& deviceManagerToUse);
    ~MainComponent() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Opens the export dialog (asynchronous); its start button starts the export. */
    void showBounceDialog();

    /** Starts an export of seconds of the arrangement into file (and Ogg and
        MP3 files beside it) at fileRate with bitDepth bits, only the loop
        range when useMarkerRange and one is set; shows its progress and,
        when it ends, any failure. Returns at once. */
    void startBounce (const juce::File& file, double seconds, bool exportMp3, bool exportOgg,
                      double fileRate = 0.0, int bitDepth = 16, bool useMarkerRange = false);

    BounceThread* getBounceThread() const noexcept { return bounceThread.get(); }

    /** A new script editor panel linked to the arrangement, the patch editor
        and the transport display and registered with the project; the caller
        owns it. */
    std::unique_ptr<JavaScriptEditorComponent> createJavaScriptEditorComponent();

    /** Activates the docked "javascript" panel, creating it first when there
        is none, and gives the script editor the keyboard focus. */
    void showOrCreateJavaScriptPanel();

    /** The script editor panel while its dock panel is open, or null. */
    JavaScriptEditorComponent* getScriptEditor() const noexcept { return scriptEditor; }

    /** Runs a module and its sub-patch (see AudioEngine::processModule). */
    void processModule (Module* module);

    void paint (juce::Graphics& g) override;
    void resized() override;

    AudioEngine& getEngine() noexcept { return engine; }
    SynthEditor* getPatchEditor() const noexcept { return patchEditor.get(); }
    MixerPanel* getMixerPanel() const noexcept { return mixerPanel.get(); }
    TrackNavigator* getTrackNavigator() const noexcept { return trackNavigator.get(); }
    TransportDisplayComponent* getTransportDisplay() const noexcept { return transportDisplay.get(); }
    docking::DockManager* getDockManager() const noexcept { return dockManager.get(); }

    /** ~/.Wirebank/layout.xml, written when this component goes. */
    docking::DockLayoutStore& getDockLayoutStore() noexcept { return *dockLayoutStore; }

private:
    static constexpr int meterIntervalMs = 50;
    /** Feeds the strips' meter targets from the channel peaks. */
    void timerCallback() override;

    void createStudioLayout();
    void createDockedPanels();
    /** Clears the pointers to the script panel and its registration with the project. */
    void forgetScriptEditor();

    AudioEngine engine;
    std::unique_ptr<SynthEditor> patchEditor;
    std::shared_ptr<MixerPanel> mixerPanel;
    std::unique_ptr<MidiProcessor> midiProcessor;
    std::unique_ptr<TrackNavigator> trackNavigator;
    std::unique_ptr<TransportDisplayComponent> transportDisplay;
    std::unique_ptr<docking::DockLayoutStore> dockLayoutStore;
    std::unique_ptr<docking::DockManager> dockManager;
    juce::Label statusLine;
    std::unique_ptr<BounceThread> bounceThread;
    std::atomic<double> bounceProgress { 0.0 };
    JavaScriptEditorComponent* scriptEditor = nullptr;     // owned by its dock panel
    docking::DockablePanel* scriptDockPanel = nullptr;     // owned by the dock manager

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
