#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

class SynthEditor;

/** Writes a project's file set beside its patch file "<base>.wrk": the patch
    itself and the audio side file "<base>_audio.xml" (project settings and
    the audio file table), and names and writes the WAV files of edited audio
    in the project's "edits" folder. Every file goes through a temporary file
    and a rename; a failed write is reported, never shown as saved.

    With an arrangement view the tracks side file "<base>_tracks.xml" is
    written too, each track with its strip's insert slots; without one an
    existing tracks file is left untouched. Message thread. */
class ProjectSaver
{
public:
    /** "<base>_audio.xml" beside the patch file. */
    static juce::File audioSideFileFor (const juce::File& patchFile);

    /** "<base>_tracks.xml" beside the patch file. */
    static juce::File tracksSideFileFor (const juce::File& patchFile);

    /** Writes every edited audio region of the arrangement into the edits
        folder beside target, enters it into the audio file table and gives
        the region its clip id. Without a device the project's rate is used.
        A region whose file fails keeps its audio and its edited mark; the
        failures are returned (and logged). */
    static juce::Result persistEditedAudio (SynthEditor& editor, const juce::File& target);

    /** The folder edited audio goes into: "edits" beside the patch file, or
        ~/Documents/Wirebank/edits for a patch without a folder. */
    static juce::File editsFolderFor (const juce::File& patchFile);

    /** The file name of an edited region: the track name with blanks, path and
        shell characters and line breaks turned into "_", then "_edit_" and the
        region's start as "MMmSSsmmm", then ".wav". */
    static juce::String editFileName (const juce::String& trackName, juce::int64 startSample, double sampleRate);

    /** Writes buffer as a 16-bit WAV at sampleRate (one channel for a mono
        buffer) into the first free "<name>.wav", "<name>(2).wav" ... of folder;
        returns the file written. */
    static juce::Result writeEditFile (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                       const juce::File& folder, const juce::String& fileName,
                                       juce::File& written);

    /** The audio side file's tree: the project's settings from its published
        snapshot with snapshotVersion 1 and one "File" per audio file entry. */
    static juce::ValueTree createAudioSideTree();

    /** Appends the master strip's chain ("MasterFXChain") and one
        "BusFXChain" per bus strip with inserts, keyed by the bus module's
        index, under "BusFXChains"; empty chains are left out. */
    static void appendFXChains (const SynthEditor& editor, juce::ValueTree& patchTree);

    /** Writes the patch and the audio side file for target, marks the editor
        clean only when both were written, binds the project to target and
        names the editor's tab after it. */
    static juce::Result save (SynthEditor& editor, const juce::File& target);

    /** The editor's Save: asks for a target while the project is new, else
        writes to the project's file, which must still exist. */
    static juce::Result saveProject (SynthEditor& editor);

    static bool confirmDiscardIfDirty (SynthEditor& editor);
    static void newFile (SynthEditor& editor);
    static void updateProject (SynthEditor& editor, const juce::File& file);
};
