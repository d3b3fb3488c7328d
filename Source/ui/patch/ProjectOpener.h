#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SynthEditor;

/** The full open of a project into the patch editor: refuses a file that
    does not parse before anything is cleared, then replaces the project,
    loads the patch with a progress window, repairs duplicate indices, binds
    the mixer strips, restores layer and lock, restores the arrangement from
    the side files, and binds the project to the file. Anything
    thrown on the way ends in an empty project and a report. Message thread;
    the AudioManager engine lock is held for the whole rebuild. */
class ProjectOpener
{
public:
    /** Returns the failure it reported (also logged and shown in a box). A
        missing file or folder, or a user who keeps the changes, changes
        nothing. Plug-in editors of the old patch close from a later round of
        the event loop (PluginInstanceRelease), so the open may follow the
        unsaved-changes box in the round that ran it. */
    static juce::Result open (SynthEditor& editor, const juce::File& file);

    /** Rebuilds every strip's chain from the cables of the loaded patch, then
        applies its saved "MasterFXChain" and "BusFXChains". Called with the
        engine paused; the chains take the engine lock for their changes. */
    static void restoreFXChains (SynthEditor& editor, const juce::ValueTree& patchTree);

private:
    /** The open once the user agreed to lose unsaved changes. */
    static juce::Result openConfirmed (SynthEditor& editor, const juce::File& file);

    static juce::Result fail (SynthEditor& editor, const juce::File& file, const juce::String& reason, bool clear);
};
