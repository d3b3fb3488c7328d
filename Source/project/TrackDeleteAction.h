#pragma once

#include "project/TrackUtil.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

class Connection;
class Module;
class Track;

/** Deletes a track in one undoable step together with the modules that serve
    only it (its TrackIn, its instrument, and the inputs, gate and outputs
    wired to nothing else), every cable touching them and their strips.
    Nothing is deleted while the step can be undone: the action keeps the
    track, modules, cables and pin links, and undo puts the same objects
    back; it deletes them when destroyed while the deletion is in force.

    Message thread; perform and undo hold the engine lock. */
class TrackDeleteAction : public juce::UndoableAction
{
public:
    /** A null track means the first lane whose selected flag is set. */
    TrackDeleteAction (TrackNavigator* navigator, SynthEditor* editor, Track* track);
    ~TrackDeleteAction() override;

    bool perform() override;
    bool undo() override;

    const std::vector<Module*>& getRemovedModules() const noexcept { return removedModules; }
    const std::vector<Connection*>& getRemovedConnections() const noexcept { return removedConnections; }
    Module* getOutputModule() const noexcept { return outputModule; }
    Track* getRemovedTrack() const noexcept { return removedTrack; }

private:
    void collectModules();
    void takeCables();

    juce::Component::SafePointer<TrackNavigator> navigator;
    juce::Component::SafePointer<SynthEditor> editor;
    Track* track;
    Track* removedTrack = nullptr;
    std::unique_ptr<Track> heldTrack;   // while the deletion is in force
    int trackIndex = -1;
    std::vector<Module*> removedModules;
    std::vector<Connection*> removedConnections;
    std::vector<TrackUtil::PinLink> pinLinks;
    Module* outputModule = nullptr;
    bool firstPerform = true;
    bool inPatch = true;

    JUCE_DECLARE_NON_COPYABLE (TrackDeleteAction)
};
