#pragma once

#include "graph/SelectionModel.h"
#include "ui/patch/AudioModule.h"
#include "ui/patch/EditorListener.h"
#include "ui/patch/IEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class MixerPanel;
class Module;

/** The patch editor: the canvas that shows the children of the current root
    module, keeps the selection, pauses the audio engine around graph changes
    and tracks unsaved changes. Modules listen to its change broadcasts for
    the engine's sample rate and block size. Message thread only.

    This form holds the root, the selection, the engine pause and the dirty
    flag that the graph and its undo actions rely on; drawing, mouse editing,
    layers, files and the mixer binding are added by the editor's own work. */
class SynthEditor : public juce::Component,
                    public juce::ChangeBroadcaster,
                    public AudioModule,
                    public IEditor
{
public:
    /** Builds the editor with a new root module named "Root", which becomes the
        project's root module. */
    SynthEditor (double sampleRateToUse, int bufferSizeToUse);
    ~SynthEditor() override;

    /** Pauses (false) or resumes (true) the engine: publishes the bool topic
        "running" and, while paused, holds the audio device manager's callback
        lock so that no block reaches the graph. Nothing happens when the state
        is already the one asked for. */
    void setRunning (bool run);

    /** Appends a listener (not owned); no duplicate check. */
    void addEditorListener (EditorListener* listener);
    /** Removes every entry that is listener. */
    void removeEditorListener (EditorListener* listener);

    /** Adds an instrument track for the named plug-in as one undoable step.
        Nothing happens for an empty name or while the editor has no
        arrangement view, which is always the case until the arrangement view
        exists. */
    void addVirtualInstrumentTrack (juce::String pluginName);

    bool isDirty() override;
    void setDirty (bool value) override;

    float getSampleRate() override;
    float getBufferSize() override;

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

    /** Replaces the patch with the one in the file (the caller has asked the
        user). A file that cannot be read or parsed is refused before anything
        is cleared. The engine is paused and the engine lock held while the
        patch is rebuilt; the undo history is cleared with the old patch. */
    juce::Result openFile (const juce::File& file);

    /** Adds the patch in text (an example patch, the start-up patch) to the
        root, without clearing it. Refused when the text does not parse. */
    juce::Result loadFromString (const juce::String& text);

    /** Writes module as a user module file: a "Module" element with "name"
        and "isInstrument", the module's pins and children, every index moved
        up by the millisecond counter so that inserting it twice does not
        collide. */
    juce::Result saveModule (Module* module, const juce::File& file);

    /** Deletes every module, cable and interface pin of the patch, with their
        strips and registrations, and forgets the undo history that points at
        them. The next module index starts at 1 again. */
    void clearPatch();

    std::shared_ptr<Module> root;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    bool running = false;
    bool dirty = false;
    int currentLayer = 0;
    bool locked = false;
    SelectionModel selection;
    std::shared_ptr<MixerPanel> mixerPanel;  // shared with the main window; may be empty

private:
    juce::Result loadTree (juce::ValueTree& tree);
    /** Appends "MasterFXChain" and "BusFXChains" when they hold any slot. */
    void appendFXChains (juce::ValueTree& tree) const;
    /** Rebuilds every strip's chain from the cables, then applies the saved
        master and bus chains of a loaded patch. */
    void restoreFXChains (const juce::ValueTree& tree);
    static juce::Result writeXml (const juce::ValueTree& tree, const juce::File& file);

    // The callback lock this editor entered to pause the engine; null while it
    // holds none. Released by setRunning (true) and by the destructor.
    juce::CriticalSection* heldCallbackLock = nullptr;
    std::vector<EditorListener*> listeners;    // not owned, in registration order

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEditor)
};
