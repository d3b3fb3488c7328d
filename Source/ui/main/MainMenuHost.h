#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace docking
{
class DockManager;
}

class JavaScriptEditorComponent;
class MidiRegion;
class SynthEditor;
class TrackNavigator;

/** What the main menu bar needs of the window around it: the editors and
    panels it acts on and the window's own operations. The main window
    implements it; tests give a small stand-in.

    The operations with a body here are the forms used until the window (or
    the subsystem behind them) brings its own: they say in the log that the
    feature is not there yet, or use the standard dialogs. Message thread. */
class MainMenuHost
{
public:
    virtual ~MainMenuHost() = default;

    // ---- what the menus act on ------------------------------------------------
    virtual SynthEditor* getPatchEditor() = 0;
    /** The arrangement view, or null while it does not exist. */
    virtual TrackNavigator* getTrackNavigator() = 0;
    /** Creates the arrangement view on first use (the window then follows its
        changes), shows it and returns it. */
    virtual TrackNavigator* openTrackView() = 0;
    virtual docking::DockManager* getDockManager() = 0;
    virtual juce::ApplicationCommandManager* getCommandManager() = 0;
    /** The script editor, or null while its panel is closed. */
    virtual JavaScriptEditorComponent* getScriptEditor() = 0;

    // ---- the window's operations -------------------------------------------------
    virtual void openSettings() = 0;
    virtual void showBounceDialog() = 0;
    virtual void showClaudeApiKeyDialog() = 0;
    virtual void openQuickstart() = 0;
    virtual void showOrCreateLevelMeterPanel() = 0;
    virtual void showOrCreateSpectrumPanel() = 0;
    virtual void showOrCreateLogPanel() = 0;
    virtual void showOrCreateJavaScriptPanel() = 0;
    /** Forgets the saved dock layout so that the next start shows the default one. */
    virtual void resetDockLayout() = 0;
    /** Shows the arrangement a moment after a project was opened, when it holds tracks. */
    virtual void restoreNavigatorAfterOpen() = 0;
    /** The application's quit request: asks first when there are unsaved changes. */
    virtual void requestQuit() = 0;

    // ---- import and auto-arrange (the window's own forms by default) --------------
    /** Asks for a file and adds it to the selected track (importAudio (file)); silent without a track. */
    virtual void importAudio();
    /** Checks the selected track, asks for a MIDI file and imports it (importMidi (file)). */
    virtual void importMidi();
    /** The steps of the import after the chooser, on the arrangement view at getSampleRate(). */
    void importAudio (const juce::File& file);
    void importMidi (const juce::File& file);
    /** Builds a song from the loop range: opens the auto-arrange dialog, or says that a loop range is needed. */
    virtual void showAutoArrangeDialog();
    static constexpr const char* noLoopText =
        "Bitte zuerst einen Loop-Bereich auf der Timeline setzen \xe2\x80\x94 daraus wird die Songstruktur gebaut.";

    // ---- parts that come with later work -----------------------------------------
    virtual void openPianoRoll (MidiRegion& region);
    virtual void openEventEditor (MidiRegion& region);
    virtual void bounceSelectedRegionsInPlace (TrackNavigator& view);
    /** The tempo of the audio in beats per minute (0 when it cannot be told). */
    virtual std::optional<double> detectTempo (const juce::AudioBuffer<float>& audio, double sampleRate);
    /** A new shell console for the tools panel, or null while there is no shell. */
    virtual std::unique_ptr<juce::Component> createShellConsole();
    /** The embedded example patches as (resource name, patch text), in resource order. */
    virtual std::vector<std::pair<juce::String, juce::String>> getExamplePatches();

    // ---- questions and messages (dialogs by default) ------------------------------
    /** Lets the user pick an instrument plug-in; calls back later with its name. */
    virtual void chooseInstrumentPlugin (std::function<void (juce::String)> onChosen);
    /** Asks for a folder; none when cancelled. */
    virtual juce::File chooseFolder (const juce::String& title);
    /** Shows content in a dialog window that owns it (the window closes it by exitModalState). */
    virtual void launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title);
    /** Asks for a file to open (patterns like "*.mid;*.midi", empty for all); none when cancelled. */
    virtual juce::File chooseFile (const juce::String& title, const juce::File& startLocation, const juce::String& patterns);
    /** The rate of the open audio device, or the project's without one. */
    virtual double getSampleRate();
    virtual void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text);
    /** A message box that is answered before the call returns (the import commands'). */
    virtual void showModalMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text);
};
