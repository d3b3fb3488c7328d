#pragma once

#include "graph/PatchInsertion.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class Module;
class SynthEditor;

/** Adds a module to the patch editor's root: a new one from the catalogue
    (prefabId), or one its creator has built already (a user module, an
    empty container, a track's module). A device or mixer module (AudioOut,
    AudioIn, AuxOut, BusOut) gets a mixer strip, and the engine is started
    when it is stopped; a terminal module gets an interface pin on the root.
    Undo takes the module out of the patch, the selection and the mixer, and
    redo puts the same module back with one registration.

    Message thread; perform and undo hold the AudioManager engine lock. The
    patch owns the module while it is in it; the action owns it while an undo
    holds it out (see PatchInsertion). A creator that performs the action
    outside the undo manager finds the added module with getModule(). */
class AddModuleAction : public juce::UndoableAction
{
public:
    AddModuleAction (SynthEditor* editorToUse, juce::Point<int> positionToUse, juce::int64 prefabIdToUse,
                     Module* moduleToAdd = nullptr);
    ~AddModuleAction() override;

    /** False, with nothing changed, for a prefabId below 1, an id the
        catalogue builds nothing for, or a device module for which the device
        has no room (a module this perform built is deleted then). */
    bool perform() override;
    bool undo() override;

    /** The module added; null before the first successful perform. */
    Module* getModule() const;

private:
    juce::Component::SafePointer<SynthEditor> editor;
    juce::Point<int> position;
    juce::int64 prefabId;
    Module* moduleToInsert;  // the creator's module, until the first perform places it
    PatchInsertion insertion;

    JUCE_DECLARE_NON_COPYABLE (AddModuleAction)
};
