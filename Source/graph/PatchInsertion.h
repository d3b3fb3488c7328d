#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Module;
class Pin;
class SynthEditor;

/** One module that an add or duplicate action puts into the patch editor's
    root, and takes out again on undo. While the module is in the patch the
    patch owns it; while an undo holds it out, this object owns it (and a
    terminal's interface pin) and deletes it when destroyed, after the
    module, so that nothing is left behind when the undo history drops it.
    Taking it out also withdraws it from the selection, the mixer, the message
    bus and the editor's broadcasts; putting it back registers it once again.

    Message thread; the caller holds the AudioManager engine lock. */
class PatchInsertion
{
public:
    PatchInsertion() = default;
    ~PatchInsertion();

    /** The module this insertion stands for; null before the first insert or
        when the patch has deleted it since. */
    Module* getModule() const;

    /** Whether the module is out of the patch and owned here. */
    bool isHeld() const noexcept { return held != nullptr; }

    /** Places module as the editor shows a new one: bounds at position with
        its own size, its canvas and control-surface places, a visible child of
        the editor (an ImageModule behind the others), the last child of the
        root, selected in addition to the selection, on the editor's layer, a
        listener of the editor. Marks the editor dirty. */
    void insert (SynthEditor& editor, Module& module, juce::Point<int> position);

    /** Gives a terminal module its interface pin on the root: a new value pin
        on the terminal's side, linked to the terminal, whose index becomes the
        terminal's index. A second call after takeOut puts the same pin back at
        its place. */
    void addInterfacePin (SynthEditor& editor, Module& terminal);

    /** Takes the module (and its interface pin) out of the patch and keeps
        it. Returns false when there is nothing to take out. */
    bool takeOut (SynthEditor& editor);

    /** An add or duplicate action's undo: takes the module out under the
        engine lock and marks the editor dirty. False when there is no editor
        or nothing to take out. */
    bool undoInsertion (SynthEditor* editor);

    /** After a redo's own registration of the module: registers the modules
        inside it that takeOut withdrew from the mixer and the bus. */
    void restoreInnerRegistrations (SynthEditor& editor);

private:
    juce::Component::SafePointer<Module> module;
    Module* held = nullptr;         // owned while out of the patch
    Pin* interfacePin = nullptr;    // owned by the root while in the patch, else here
    size_t interfacePinPlace = 0;
    std::vector<Module*> innerMixerModules;

    JUCE_DECLARE_NON_COPYABLE (PatchInsertion)
};
