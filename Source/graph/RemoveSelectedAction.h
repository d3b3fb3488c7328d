#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Connection;
class Module;
class Pin;
class SynthEditor;
class Track;

/** Deletes the selected modules and cables of the top level of the patch,
    with every cable that touches a deleted module, and keeps what it took
    out so that undo can put it back: the modules (with everything inside
    them), the cables, the pin links it cut and the root's interface pins of
    deleted terminals. A deleted module and everything inside it leave the
    mixer (strips, channels, panel lists) and the editor's broadcasts; undo
    gives them new strips. Redo removes exactly the objects of the first
    perform, whatever is selected by then.

    Message thread. Perform and undo hold the AudioManager engine lock and
    pause the engine while they run, then let it run. The action owns what it
    took out only while it is out of the patch, and deletes it then when it is
    destroyed. An undo or redo that finds a module it recorded deleted since
    changes nothing and returns false (the undo manager then drops its
    history). */
class RemoveSelectedAction : public juce::UndoableAction
{
public:
    struct PinLink
    {
        Pin* from;  // the pin whose connections listed the link
        Pin* to;    // the pin it listed
    };

    struct OrphanedPin
    {
        Pin* pin;
        size_t position;  // its place in the root's pin list when taken out
    };

    explicit RemoveSelectedAction (SynthEditor* editorToUse);
    ~RemoveSelectedAction() override;

    /** False (and the engine running again) when nothing was selected. */
    bool perform() override;
    bool undo() override;

    const std::vector<Module*>& getRemovedModules() const noexcept { return removedModules; }
    const std::vector<Connection*>& getRemovedConnections() const noexcept { return removedConnections; }
    const std::vector<PinLink>& getPinLinks() const noexcept { return pinLinks; }
    bool objectsArePatched() const noexcept { return objectsInPatch; }

private:
    bool takeSelection (Module& root);
    void applyRecords (Module& root);
    void takeOutModules (SynthEditor& patchEditor, Module& root);
    bool recordsAreIntact() const;
    void watch (Module* module);
    void cut (Pin* holder, Pin* linked);
    void noteStripTrack (SynthEditor& patchEditor, Module& module);
    void rebindStripTracks (SynthEditor& patchEditor);
    static void clearSelection (SynthEditor& patchEditor, Module& root);


    juce::Component::SafePointer<SynthEditor> editor;
    juce::Component::SafePointer<Module> root;  // the root the first perform worked on

    std::vector<Connection*> removedConnections;
    std::vector<Module*> removedModules;
    std::vector<PinLink> pinLinks;
    std::vector<OrphanedPin> orphanedPins;
    std::vector<Module*> mixerModules;  // the ones the mixer panel held, for undo

    // The arrangement track each withdrawn mixer module's strip was bound to:
    // undo binds the module's new strip to it again (when it is still a lane).
    struct StripTrack
    {
        Module* module;
        Track* track;
    };

    std::vector<StripTrack> stripTracks;
    bool objectsInPatch = true;
    bool performedBefore = false;

    // Every module owning a pin or cable end the records point to, watched so
    // that no undo or redo follows a pointer into a deleted module.
    std::vector<juce::Component::SafePointer<Module>> watched;

    JUCE_DECLARE_NON_COPYABLE (RemoveSelectedAction)
};
