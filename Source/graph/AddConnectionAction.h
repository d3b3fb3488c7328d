#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class Connection;
class Module;
class Pin;
class SynthEditor;

/** The undoable wiring of two selected pins: the pin the user dragged from
    (on sourceModule) and the selected pin of another child of root. Links
    them by the link rule and adds a cable to root; undo takes both away.

    Runs on the message thread under the AudioManager engine lock. The modules
    are watched, so an action whose modules or pins have gone since does
    nothing with them; the cable is touched only while root still lists it. */
class AddConnectionAction : public juce::UndoableAction
{
public:
    AddConnectionAction (SynthEditor* editorToUse, Module* sourceModuleToUse, Module* rootToUse);

    /** Wires two given pins of two children of root instead of the selected
        ones (commands that build a patch, where nothing is selected). */
    AddConnectionAction (SynthEditor* editorToUse, Module* sourceModuleToUse, Pin* sourcePinToUse,
                         Module* targetModuleToUse, Pin* targetPinToUse, Module* rootToUse);
    ~AddConnectionAction() override;

    /** Returns false (and marks nothing dirty) when it linked nothing and made
        no cable: missing or mismatched pins, equal directions, or a wiring that
        was already complete. A redo that finds the wiring already complete
        returns true and keeps no cable of its own. */
    bool perform() override;

    /** Removes the cable and the link this action made; a cable that someone
        else has removed since is not touched again. */
    bool undo() override;

    Module* getTargetModule() const noexcept;
    Pin* getSourcePin() const noexcept { return sourcePin; }
    Pin* getTargetPin() const noexcept { return targetPin; }

    /** The cable this action made and root still owns; null otherwise. */
    Connection* getConnection() const noexcept { return connection; }

private:
    bool pinsAreStillThere() const;
    bool rootStillHolds (const Connection* cable) const;
    bool anyCableJoinsPins() const;  // root must be alive

    juce::Component::SafePointer<SynthEditor> editor;
    juce::Component::SafePointer<Module> sourceModule;
    juce::Component::SafePointer<Module> root;
    juce::Component::SafePointer<Module> targetModule;
    Pin* sourcePin = nullptr;
    Pin* targetPin = nullptr;
    Connection* connection = nullptr;  // owned by root's list, never by the action
    bool addedLink = false;            // this action appended the keeper's entry
    bool performedBefore = false;
    bool pinsGiven = false;            // the pins were named, not picked by selection

    JUCE_DECLARE_NON_COPYABLE (AddConnectionAction)
};
