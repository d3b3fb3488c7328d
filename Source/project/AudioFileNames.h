#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Where and under which name the program writes audio of its own (edited
    regions, recorded takes, bounces), and how such a file enters the
    project's audio file table. Message thread. */
class AudioFileNames
{
public:
    /** The track name with blanks, path and shell characters and line breaks
        turned into "_", then infix, the start as "MMmSSsmmm" and ".wav". The
        track part is shortened so that the name, with room for a "(N)"
        counter, stays within the file system's 255 bytes. */
    static juce::String fileName (const juce::String& trackName, const juce::String& infix,
                                  juce::int64 startSample, double sampleRate);

    /** The folder child ("edits", "recordings", "bounces") beside the project
        file when the project has been saved and its folder exists, else
        ~/Documents/Wirebank/child. */
    static juce::File projectFolder (const juce::String& child);

    /** Writes buffer as a 16-bit WAV (channels: 1 or 2) into the first free
        "<name>.wav", "<name>(2).wav" ... of folder through a temporary file;
        returns the file written, or fails naming the file. */
    static juce::Result writeWav (const juce::AudioBuffer<float>& buffer, double sampleRate, int channels,
                                  const juce::File& folder, const juce::String& fileName, juce::File& written);

    /** Enters file into the project's audio file table and returns its clip
        id: the name without extension, or, when that id already names
        another file, the first free "name(N)". */
    static juce::String registerFile (const juce::File& file);

    /** Tells the user that audio could not be written (a warning box, when
        there is a screen to show it on); the text is logged by the caller. */
    static void showWriteFailure (const juce::String& text);

    static constexpr int maxFileNameBytes = 255;

    AudioFileNames() = delete;
};
