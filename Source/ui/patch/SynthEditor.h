#pragma once

#include "engine/EnginePause.h"
#include "graph/SelectionModel.h"
#include "ui/patch/AudioModule.h"
#include "ui/patch/CanvasGesture.h"
#include "ui/patch/EditorListener.h"
#include "ui/patch/IEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Connection;
class MixerPanel;
class RootLevelControls;
class Module;
class TrackNavigator;

/** The patch editor: the canvas that shows the children of the current root
    module at their places with the cables between their pins, and lets the
    user select, move, wire, cut, add, duplicate and delete them with mouse
    and keys, on four editing layers with a lock. It pauses the audio graph
    around graph changes, tracks unsaved changes, tells its listeners about
    selection, file, dirty and clean-up events, and saves and opens patches.
    Modules listen to its change broadcasts for the engine's sample rate and
    block size. Message thread only.

    The gesture, layer, cable and pin-activity logic lives in small models
    (CanvasGesture, CanvasLayers, CableGeometry, PinActivityMeter); this class
    turns events into their calls and performs the resulting undo actions. */
class SynthEditor : public juce::Component,
                    public juce::ChangeBroadcaster,
                    public AudioModule,
                    public juce::Timer,
                    public juce::ChangeListener,
                    public juce::DragAndDropTarget,
                    public IEditor,
                    public juce::ApplicationCommandTarget,
                    public juce::KeyListener
{
public:
    /** Builds the editor with a new root module named "Root", which becomes the
        project's root module. */
    SynthEditor (double sampleRateToUse, int bufferSizeToUse);
    ~SynthEditor() override;

    //==============================================================================
    /** Makes module the current root without owning it (a nested editor). */
    void setModuleRef (Module* module);

    /** Appends a listener (not owned); no duplicate check. */
    void addEditorListener (EditorListener* listener);

    /** Pauses (false) or resumes (true) the audio graph: publishes the bool
        topic "running" and, while paused, no block reaches the graph (the
        callback skips it and stays silent; it never waits). setRunning (false)
        returns after a block in progress has ended. Pauses do not nest: a call
        with the state already set does nothing. */
    void setRunning (bool run);

    /** Takes the device's rate and block size and hands them to every module. */
    void prepareToPlay (int samplesPerBlockExpected, double newSampleRate);

    /** Removes every entry that is listener. */
    void removeEditorListener (EditorListener* listener);

    /** Adds an instrument track for the named plug-in as one undoable step.
        Nothing happens for an empty name or while the editor has no
        arrangement view, which is always the case until the arrangement view
        exists. */
    void addVirtualInstrumentTrack (juce::String pluginName);

    bool isDirty() override;

    /** Sets the flag, renames the editor's tab ("untitled*", "<name>*",
        "<name>"), tells the listeners and the project. */
    void setDirty (bool value) override;

    float getSampleRate() override;
    float getBufferSize() override;

    //==============================================================================
    /** Switches the editing layer (0 "All", 1 "Controls only", 2 "Modules",
        3 "Connections"). Lifted root-level controls go home first; on layer 1
        the controls flagged "display at root" inside sub-patches are lifted
        into one group per sub-patch. */
    void setCurrentLayer (int layer);

    /** Locks or unlocks the editor and every module of the patch; empties the selection. */
    void setLocked (bool shouldBeLocked);

    /** Locks or unlocks module and every module below it. */
    static void setModuleLocked (Module* module, bool shouldBeLocked);

    //==============================================================================
    /** Duplicates the selected module next to it, as one undo step. */
    void duplicateSelected();

    /** Deletes the selection of editor as one undo step. Tracks of deleted
        track modules are not removed yet: the arrangement has no track
        deletion action. */
    static void deleteSelectionWithCascade (SynthEditor* editor, TrackNavigator* navigator);

    /** Places added left of pin pinIndex of target at height y and links its
        first pin to that pin with a cable of parent. */
    void connect (Module* parent, Module* added, Module* target, int pinIndex, int y);

    /** Unlinks the cable's pins, removes it from the current root and deletes
        it (no undo step). */
    void removeConnection (Connection* connection);

    /** The add-module menu: one submenu per catalogue category, prefab ids as
        item ids; "Audio In" and "Audio Out" only in the root editor; then the
        "User Modules" submenu when there are any. */
    juce::PopupMenu createAddModuleMenu();

    /** Adds the module the add-module menu returned (0 or less: nothing): a
        catalogue module by prefab id, or the user module file listed under
        that id as one undo step (a file that does not parse adds nothing). */
    void addModuleFromMenu (int result, juce::Point<int> position);

    /** Opens the nested editor of a composite module in a tab of tabs, or
        selects its tab when open. Returns the nested editor. */
    SynthEditor* openNestedEditor (Module& module);

    /** Empties the editor, the mixer and the graph before a new or opened
        project; leaves the editor without a root. */
    void cleanUp();

    /** True when the editor is clean or the user agrees to lose the changes
        ("Hey!" box, or askToDiscard when set). */
    bool confirmDiscardIfDirty();

    /** Replaces the patch with an empty one under a new root; the project has
        no file then and the tab reads "untitled". The flag has no effect. */
    void newFile (bool unused = false);

    /** Binds the project to file, names the editor's tab after it ("untitled"
        when it does not exist) and tells the listeners. */
    void updateProject (const juce::File& file);

    /** Saves the whole project: asks for a target while the project is new
        (through askForFile), else writes to its file, which
        must still exist. Fails without writing when cancelled. */
    juce::Result saveFile();

    /** Asks for a file with the file chooser (title, initial file or folder,
        patterns, save mode with a warning before replacing); an empty file
        when cancelled. Goes to chooseFile when that is set. */
    juce::File askForFile (const juce::String& title, const juce::File& initial, const juce::String& patterns, bool save);

    /** The right-click menu for the current selection (pin, module or
        canvas menu), performed as soon as it closes. */
    void showCommonContextMenu (juce::Point<int> position);

    /** Performs action as one new transaction of the project's undo manager
        (performed and dropped without one). */
    void performTransaction (juce::UndoableAction* action);

    // Replace the modal questions (tests, scripts); empty: the dialogs ask.
    std::function<int (const juce::PopupMenu& menu)> chooseMenuItem;
    std::function<bool()> askToDiscard;
    std::function<juce::File (const juce::String& title, const juce::File& initial,
                              const juce::String& patterns, bool save)> chooseFile;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    /** Acts on Delete/Backspace (with a selection), Shift+A and Ctrl+A, and
        reports only those as used, so the main window's keys and command
        shortcuts still reach their targets. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    using juce::Component::keyPressed;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** Binds a loaded or restored module to the mixer and to the editor: an
        AudioOut, AudioIn, AuxOut or BusOut joins the mixer panel's list of its
        type and gets a strip of its own (outputs and inputs named after the
        device channel at its place in the list, else "Out n" / "In n"; aux and
        bus strips "Aux n" / "Bus n"); then any module listens to broadcaster.
        Does nothing without a module or a mixer panel. The caller holds the
        AudioManager engine lock. */
    void configureAudioModule (Module* module, juce::ChangeBroadcaster* broadcaster);

    /** The current audio device's output or input channel names; empty
        without a device. */
    static juce::StringArray getDeviceChannelNames (bool outputs);

    /** Writes the patch file (".wrk"): a "Module" element with "lock" and
        "layer" holding the root's modules and cables, as UTF-8 XML, through a
        temporary file. A failed write is reported and the patch stays dirty. */
    juce::Result saveFile (const juce::File& file);

    /** Opens the project of the file in place of the open one, after asking
        whether unsaved changes may go. A file that cannot be read or parsed
        is refused before anything is cleared. The engine is paused and the
        engine lock held while the patch is rebuilt; the undo history goes
        with the old project. */
    juce::Result openFile (const juce::File& file);

    /** Asks for a file ("Select file to open", through askForFile)
        and opens it. */
    juce::Result openFile();

    /** Adds the patch in text (an example patch, the start-up patch) to the
        root, without clearing it, and takes its layer and lock. Refused with
        a log line when the text does not parse. */
    juce::Result loadFromString (const juce::String& text);

    /** Writes module as a user module file: a "Module" element with "name"
        and "isInstrument", the module's pins and children, every index moved
        up by the millisecond counter so that inserting it twice does not
        collide. */
    juce::Result saveModule (Module* module, const juce::File& file);

    /** Asks for the user module file (proposing "<name>.wrk" in the user
        module folder) and writes module there. */
    juce::Result saveModule (Module* module);

    /** Deletes every module, cable and interface pin of the patch, with their
        strips and registrations, and forgets the undo history that points at
        them. The next module index starts at 1 again. */
    void clearPatch();

    //==============================================================================
    std::shared_ptr<Module> root;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    bool running = false;
    bool dirty = false;
    int currentLayer = 0;
    juce::uint64 paintedSignature = 0;   // what the timer last asked to draw
    bool locked = false;
    bool altDown = false, commandDown = false, shiftDown = false;
    bool isRootEditor = true;
    bool ownsRoot = true;
    float zoom = 1.0f;
    SelectionModel selection;
    CanvasGesture gesture { selection };
    std::shared_ptr<MixerPanel> mixerPanel;  // shared with the main window; may be empty
    juce::TabbedComponent* tabs = nullptr;   // not owned; set by the main window
    TrackNavigator* navigator = nullptr;     // not owned
    std::vector<juce::Viewport*> nestedViews;  // owned, each owning its nested editor
    std::vector<EditorListener*> listeners;    // not owned, in registration order

    // Controls of sub-patches lifted onto the canvas while layer 1 is shown.
    std::unique_ptr<RootLevelControls> rootLevelControls;

    // The user module files of the add-module menu last built, by item id order.
    std::vector<juce::File> userModuleFiles;

    // Shared by the root editor with its nested editors and read by the
    // audio engine at the start of every block.
    std::shared_ptr<EnginePause> enginePause = std::make_shared<EnginePause>();

    static constexpr int timerPeriodMs = 33;
    static constexpr float minZoom = 0.25f, maxZoom = 4.0f;

private:
    void notifySelection (Module* selected);
    void openModuleEditor (Module& module);
    void showAddModuleMenu();
    void selectAll();
    void zoomBy (const juce::MouseEvent& e, float wheelDelta);
    void renameTabs();

    // True while this editor holds one pause of enginePause.
    bool holdsPause = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEditor)
};
