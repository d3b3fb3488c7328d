#pragma once

#include "engine/AudioEngine.h"
#include "ui/main/ComputerKeyboard.h"
#include "ui/main/StatusReadout.h"
#include "ui/patch/EditorListener.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace docking
{
class DockLayoutStore;
class DockManager;
}

class AudioDeviceSettings;
class BounceThread;
class ExportSession;
class MainToolbar;
class JavaScriptEditorComponent;
class MainTabbedComponent;
class MidiProcessor;
class MixerPanel;
class ModuleBrowser;
class ModuleBrowserPopup;
class CommandParser;
class ControlSurfacePanel;
class ShellCommandTable;
class PropertyView;
class QuickstartComponent;
class Sampler;
class StatusBarComponent;
class StudioPanels;
class SynthEditor;
class ToolbarComboBox;
class TrackNavigator;
class TransportDisplayComponent;
class TransportToolbarButton;

/** The main window's content: the menu bar, the toolbar with the transport
    and the load display, the status bar, and the dock layout with the
    patch editor, the arrangement, the mixer, the script editor and the tool
    panels. It is the audio source the device layer calls (handing each block
    to the AudioEngine), the command target of undo and redo, and plays the
    computer keyboard into the MIDI router.

    The menus come from a separate model (createMainMenuBarModel) and the
    panels and views from StudioPanels, both of which this component forwards
    to; the status texts, the note keys, the toolbar's New and the default
    dock arrangement live in small models of their own. Message thread,
    except getNextAudioBlock (audio thread). */
class MainComponent : public juce::AudioAppComponent,
                      public juce::MenuBarModel,
                      public juce::KeyListener,
                      public juce::Button::Listener,
                      private juce::Timer,
                      public juce::ApplicationCommandTarget,
                      public juce::ChangeListener,
                      public EditorListener,
                      public juce::ComboBox::Listener,
                      private juce::MenuBarModel::Listener,
                      private juce::FocusChangeListener
{
public:
    /** Builds the window's content on the given (already opened or
        device-less) device manager and starts the audio callback. */
    explicit MainComponent (juce::AudioDeviceManager& deviceManagerToUse);
    ~MainComponent() override;

    // ---- audio (the engine's) ----------------------------------------------
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    /** Runs a module and its sub-patch (see AudioEngine::processModule). */
    void processModule (Module* module);

    // ---- export --------------------------------------------------------------
    /** Opens the export dialog (asynchronous); its start button starts the export. */
    void showBounceDialog();
    /** Starts an export of seconds of the arrangement into file (and Ogg and
        MP3 files beside it) at fileRate with bitDepth bits, only the loop
        range when useMarkerRange and one is set; shows its progress and,
        when it ends, any failure. Returns at once. */
    void startBounce (const juce::File& file, double seconds, bool exportMp3, bool exportOgg,
                      double fileRate = 0.0, int bitDepth = 16, bool useMarkerRange = false);
    BounceThread* getBounceThread() const noexcept;

    // ---- import and auto-arrange (the menu host's commands) --------------------
    /** Asks for an audio file and adds it to the selected track. */
    void importAudio();
    /** Asks for a standard MIDI file and imports it onto the selected MIDI or instrument track. */
    void importMidi();
    /** Opens the auto-arrange dialog for the loop range. */
    void showAutoArrangeDialog();

    // ---- panels and views ------------------------------------------------------
    /** Shows the arrangement in the tab "Navigator" (added again when it was closed) and focuses it. */
    void openTrackView();
    void showOrCreateLevelMeterPanel();
    void showOrCreateSpectrumPanel();
    void showOrCreateLogPanel();
    void showOrCreateJavaScriptPanel();
    /** A new, wired script editor; the caller owns it. */
    JavaScriptEditorComponent* createJavaScriptEditorComponent();
    /** Deletes layout.xml and keeps this run from writing it again, so the
        next start shows the built-in arrangement. */
    void resetDockLayout();
    /** Shows the arrangement 150 ms later when it holds tracks (nothing when
        this component has gone by then). */
    void restoreNavigatorAfterOpen();
    /** Opens the audio settings window; closing it applies and saves the device state. */
    void openSettings();
    /** Shows the quick-start screen as the tab "Quickstart". */
    void openQuickstart();
    /** Closes the dock panel "pianoroll" when it is open. */
    void closePianoRollPanel();
    /** Deletes the selection in the patch editor shown in the central tab area. */
    void deleteSelection();
    /** Stops the computer keyboard's notes (they would otherwise hang when a
        key is released while another window has the keyboard). */
    void releaseHeldNotes();

    /** The saved device state, restored after start-up and saved when the settings window closes. */
    AudioDeviceSettings& getDeviceSettings() noexcept { return *deviceSettings; }

    /** ~/.Wirebank/layout.xml. */
    static juce::File getDockLayoutFile();

    // ---- Component ---------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void resized() override;
    /** Keys reach the shortcuts and the note keys also while the window itself has the focus. */
    void parentHierarchyChanged() override;

    // ---- keys, listeners ---------------------------------------------------------
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyStateChanged (bool isKeyDown, juce::Component* originator) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    void buttonClicked (juce::Button* button) override;
    void fileChanged (juce::String name) override;
    void selectionChanged (juce::Component*) override {}
    void dirtyChanged (bool) override {}
    void comboBoxChanged (juce::ComboBox* box) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // ---- commands ------------------------------------------------------------------
    enum CommandIds { undoCommand = 111, redoCommand = 112 };
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // ---- menus (forwarded to the menu model) -------------------------------------
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;
    juce::MenuBarModel* getMenuModel() const noexcept { return menuModel.get(); }
    juce::MenuBarComponent* getMenuBar() const noexcept { return menuBar.get(); }

    // ---- parts, for the menus, the shell and tests --------------------------------
    AudioEngine& getEngine() noexcept { return engine; }
    SynthEditor* getPatchEditor() const noexcept { return editor.get(); }
    std::shared_ptr<MixerPanel> getMixerPanel() const noexcept { return mixerPanel; }
    TrackNavigator* getTrackNavigator() const noexcept { return trackNavigator.get(); }
    TransportDisplayComponent* getTransportDisplay() const noexcept { return transportDisplay.get(); }

    /** The control surface, null until it is first opened; a loaded or saved
        patch rebuilds it while it exists. */
    ControlSurfacePanel* getControlSurface() const noexcept { return controlSurface.get(); }

    /** Creates the control surface when there is none and rebuilds it from the current patch. */
    ControlSurfacePanel& openControlSurface();
    docking::DockManager* getDockManager() const noexcept { return dockManager.get(); }
    docking::DockLayoutStore& getDockLayoutStore() noexcept { return *dockLayoutStore; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return *commandManager; }
    juce::Toolbar& getToolbar() noexcept;
    TransportToolbarButton* getPlayButton() const noexcept;
    TransportToolbarButton* getRecordButton() const noexcept;
    ToolbarComboBox* getLayerComboBox() const noexcept;
    juce::ImageButton& getLockButton() noexcept;
    juce::Label& getCpuLabel() noexcept;
    juce::Slider& getCpuMeter() noexcept;
    StatusBarComponent* getStatusBar() const noexcept { return statusBar.get(); }
    MainTabbedComponent* getMainTabs() const noexcept;
    MainTabbedComponent* getToolsTabs() const noexcept;
    PropertyView* getPropertyView() const noexcept { return propertyView; }
    JavaScriptEditorComponent* getScriptEditor() const noexcept;
    MidiProcessor* getMidiProcessor() const noexcept { return midiProcessor.get(); }
    ModuleBrowser* getModuleBrowser() const noexcept;
    /** The shell's commands, filled once the layout exists. */
    CommandParser& getCommandParser() noexcept { return *commandParser; }
    ShellCommandTable& getShellCommands() noexcept { return *shellCommands; }
    QuickstartComponent* getQuickstart() const noexcept;
    const ComputerKeyboard& getComputerKeyboard() const noexcept { return keyboard; }
    int getCurrentLayer() const noexcept { return currentLayer; }

    /** Where the computer keyboard's notes go (the MIDI router by default). */
    void setNoteRouter (juce::MidiInputCallback* router) noexcept { noteRouter = router; }
    /** How the computer keyboard's key state is read (the real keyboard by default). */
    std::function<bool (int keyCode)> isKeyDown;

    static constexpr int statusTickMs = 40;
    static constexpr int deviceRestoreDelayMs = 1500;

    /** One tick of the 40 ms timer: mixer levels, transport buttons, load and status texts. */
    void updateStatus();

private:
    void timerCallback() override { updateStatus(); }
    void menuBarItemsChanged (juce::MenuBarModel*) override { menuItemsChanged(); }
    void menuCommandInvoked (juce::MenuBarModel*, const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    void globalFocusChanged (juce::Component* focusedComponent) override;

    void createStudioLayout();
    int currentMidiChannel() const;

    AudioEngine engine;
    juce::TooltipWindow tooltipWindow { this };
    double sampleRate = 44100.0;
    int bufferSize = 128;

    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<MainToolbar> mainToolbar;
    std::unique_ptr<juce::MenuBarModel> menuModel;
    std::unique_ptr<juce::MenuBarComponent> menuBar;

    ComputerKeyboard keyboard;
    juce::MidiInputCallback* noteRouter = nullptr;
    StatusReadout statusReadout;
    int currentLayer = 0;
    bool optionKeyDown = false;

    std::unique_ptr<StatusBarComponent> statusBar;
    PropertyView* propertyView = nullptr;            // owned by the panel "properties"
    std::unique_ptr<TransportDisplayComponent> transportDisplay;
    std::unique_ptr<SynthEditor> editor;
    std::unique_ptr<juce::Viewport> editorViewport;
    std::shared_ptr<MixerPanel> mixerPanel;
    std::unique_ptr<TrackNavigator> trackNavigator;
    // Before the dock, which holds the shell consoles that use the parser;
    // after the editor and the arrangement, which the commands use.
    std::unique_ptr<CommandParser> commandParser;
    std::unique_ptr<ShellCommandTable> shellCommands;
    std::unique_ptr<docking::DockLayoutStore> dockLayoutStore;
    std::unique_ptr<docking::DockManager> dockManager;
    std::unique_ptr<StudioPanels> panels;            // the panel operations, forwarded below
    std::unique_ptr<ControlSurfacePanel> controlSurface;
    std::unique_ptr<Sampler> previewSampler;
    std::unique_ptr<MidiProcessor> midiProcessor;
    std::unique_ptr<ModuleBrowserPopup> moduleBrowserPopup;
    std::unique_ptr<AudioDeviceSettings> deviceSettings;
    juce::Component::SafePointer<juce::Component> keyWindow;  // the top level this listens to

    std::unique_ptr<ExportSession> exportSession;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
