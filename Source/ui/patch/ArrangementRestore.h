#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SynthEditor;

/** The last stage of opening a project: reads the audio side file (tempo
    and audio file table) and the tracks file next to the patch file and
    rebuilds the arrangement on the loaded patch.

    Message thread, inside the open's engine lock; an audio region whose file
    cannot be read throws, which fails the whole open. */
class ArrangementRestore
{
public:
    enum class SideFile { missing, damaged, read };

    /** Reads a side file that may come from anyone: only a regular file of a
        sane size that parses as a patch does. */
    static SideFile readSideFile (const juce::File& file, juce::ValueTree& tree);

    /** Restores the arrangement. Fails (and logs) when a side file that
        exists could not be used: the caller then leaves the project without
        a file, so that a save asks where to go instead of overwriting files
        that still hold the arrangement. */
    static juce::Result openTracks (SynthEditor& editor, const juce::File& patchFile);

    /** The tempo and audio file table of an audio side file's tree. */
    static void applyAudioSide (const juce::ValueTree& side);

    /** Side files larger than this are taken as damaged. */
    static constexpr juce::int64 maxSideFileBytes = (juce::int64) 512 << 20;

    ArrangementRestore() = delete;
};
