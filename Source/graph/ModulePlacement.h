#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Module;

/** Where one module stood before a move or an align and where the edit put
    it, on one of its two placements: the wiring canvas (component position
    and patchPosition, saved as "x"/"y") or the control surface (uiPosition,
    saved as "ui_x"/"ui_y"). The module is watched, so a record whose module
    has been deleted since is skipped. Message thread only. */
class ModulePlacement
{
public:
    ModulePlacement (Module& moduleToPlace, bool onControlSurface,
                     juce::Point<int> before, juce::Point<int> after);

    /** Puts the module at its earlier place (undo) or at the edited one (redo),
        both on screen and in what the patch file saves. */
    void restoreBefore() const;
    void applyAfter() const;

    Module* getModule() const noexcept;
    juce::Point<int> getBefore() const noexcept { return before; }
    juce::Point<int> getAfter() const noexcept { return after; }

private:
    void placeAt (juce::Point<int> position) const;

    juce::Component::SafePointer<Module> module;
    bool controlSurface;
    juce::Point<int> before, after;
};
