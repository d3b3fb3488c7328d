#pragma once

#include "scripting/ShellHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Module;
class Track;

/** The track-adding forms of the shell's "add" command. An audio track is
    one undoable step. The MIDI and instrument forms build their patch one
    module at a time, each module its own undo step; every cable joins the
    step of the later of its two modules, so undoing a step never leaves a
    cable to a module that is gone. The track itself, like the shell's
    regions, is not an undo step.

    Message thread; the actions take the engine lock themselves. */
class ShellTrackBuilder
{
public:
    explicit ShellTrackBuilder (const ShellHost& hostToUse) : host (hostToUse) {}

    /** False when there is no patch editor or arrangement to add to. */
    bool addAudioTrack();
    /** The new track, or null when its modules could not all be made. */
    Track* addMidiTrack();
    Track* addInstrumentTrack (const juce::String& pluginName);

private:
    /** Performs one module addition as a new undo step; the module, or null. */
    Module* addModule (juce::Point<int> position, juce::int64 prefabId);

    /** Wires pin firstPin of first to pin secondPin of second within the
        current undo step. */
    void addCable (Module* first, int firstPin, Module* second, int secondPin);

    const ShellHost& host;
};
