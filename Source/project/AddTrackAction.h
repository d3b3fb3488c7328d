#pragma once

#include "project/TrackUtil.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Connection;
class Module;
class SynthEditor;
class Track;
class TrackNavigator;

/** Adds a track in one undoable step together with the small patch that ties
    it to the engine: device inputs or a MIDI gate, the TrackIn bridge, the
    instrument and an output module bound to a mixer strip, with their cables.
    Undo takes all of it out and keeps it; redo puts the same objects back.
    While the track is out the action owns the track, the modules and the
    cables and deletes them when it is destroyed.

    Message thread; perform and undo hold the engine lock. */
class AddTrackAction : public juce::UndoableAction
{
public:
    enum Type { Audio = 0, Midi = 1, PluginInstrument = 2, ModuleInstrument = 3 };

    AddTrackAction (SynthEditor* editor, TrackNavigator* navigator, Type type, juce::String name, juce::File moduleFile);
    ~AddTrackAction() override;

    bool perform() override;
    bool undo() override;

    Module* addModuleNow (juce::Point<int> position, juce::int64 prefabId);
    void wireConnection (Module* first, int firstPin, Module* second, int secondPin);

    Track* getTrack() const noexcept { return track; }
    Module* getOutputModule() const noexcept { return outputModule; }
    const std::vector<Module*>& getCreatedModules() const noexcept { return createdModules; }
    const std::vector<Connection*>& getCreatedConnections() const noexcept { return createdConnections; }

    /** Largest user-module file read (bytes) and nesting depth accepted. */
    static constexpr juce::int64 maxModuleFileSize = 16 * 1024 * 1024;
    static constexpr int maxModuleFileDepth = 64;

private:
    bool firstPerform();
    void redo();
    int baseRow() const;
    double trackRate() const;
    Track* makeTrack (int trackType, const juce::String& trackName, Module* bridge);
    Module* makeOutput (juce::Point<int> position, bool reuseFreeAudioOut);
    Module* makeNewAudioOut (juce::Point<int> position);
    void wireOutput (Module* output, Module* source, int leftPin, int rightPin);
    Module* loadUserModule();

    juce::Component::SafePointer<SynthEditor> editor;
    juce::Component::SafePointer<TrackNavigator> navigator;
    Type type;
    juce::String name;
    juce::File moduleFile;
    Track* track = nullptr;
    std::unique_ptr<Track> heldTrack;   // the track while it is out of the arrangement
    int trackIndex = -1;
    Module* outputModule = nullptr;
    std::vector<Module*> createdModules;
    std::vector<Connection*> createdConnections;
    std::vector<TrackUtil::PinLink> pinLinks;
    bool performedOnce = false;
    bool inPatch = false;

    JUCE_DECLARE_NON_COPYABLE (AddTrackAction)
};
