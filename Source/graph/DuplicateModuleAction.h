#pragma once

#include "graph/PatchInsertion.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class Module;
class SynthEditor;

/** Adds a copy of one module to the patch editor's root. A catalogue module
    is copied as a fresh module of the same prefab (only a hosted plug-in's
    choice is carried over); a container is copied with its inner modules,
    their saved settings, inner cables and interface pins, every index moved
    past the catalogue's next index, which then lies above every index the
    copy uses. A device or mixer copy is registered as an added module is.
    Undo takes the copy out, redo puts the same copy back.

    Message thread; perform and undo hold the AudioManager engine lock. The
    copy belongs to the patch while it is in it and to the action while an
    undo holds it out; the source is watched and never owned. */
class DuplicateModuleAction : public juce::UndoableAction
{
public:
    DuplicateModuleAction (SynthEditor* editorToUse, juce::Point<int> positionToUse, int prefabIdToUse,
                           Module* sourceModule);
    ~DuplicateModuleAction() override;

    /** False, with nothing changed, when the source has gone, the catalogue
        builds nothing for the prefab id, or the device has no room. */
    bool perform() override;
    bool undo() override;

    /** The copy; null before the first successful perform. */
    Module* getModule() const;

private:
    Module* makeCopy (SynthEditor& patchEditor, Module& source);
    Module* copyContainer (SynthEditor& patchEditor, Module& source);

    juce::Component::SafePointer<SynthEditor> editor;
    juce::Point<int> position;
    int prefabId;
    juce::Component::SafePointer<Module> source;
    juce::String pluginName;
    PatchInsertion insertion;

    JUCE_DECLARE_NON_COPYABLE (DuplicateModuleAction)
};
