#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TrackNavigator;

/** The import commands of the main window after their file choosers: an
    audio file becomes an audio region at the start of the selected track, a
    standard MIDI file one MIDI region at the play position. Neither is an
    undoable step. Failures are reported through the message function given
    (the window's message boxes, a test's record). Message thread. */
class FileImport
{
public:
    using ShowMessage = std::function<void (juce::MessageBoxIconType, const juce::String& title, const juce::String& text)>;

    struct Context
    {
        TrackNavigator* view = nullptr;
        double sampleRate = 44100.0;
        ShowMessage showMessage;
    };

    static constexpr const char* audioChooserTitle = "Select a file to add...";
    static constexpr const char* midiChooserTitle = "Select MIDI file to import...";
    static constexpr const char* midiPatterns = "*.mid;*.midi";

    /** Whether there is a track to add audio to (the command is silent without one). */
    static bool canImportAudio (const Context& context);

    /** Whether the selected track takes MIDI; says why not in a warning box. */
    static bool canImportMidi (const Context& context);

    /** ".wav", ".aif" and ".mp3" (any case) become a region at position 0 of
        the selected track and enter the project's file table; other files are
        ignored; a file that cannot be read is reported and enters nothing. */
    static void importAudio (const Context& context, const juce::File& file);

    /** The file's events, merged onto the track's channel, become a region at
        the play position; every refusal is reported and changes nothing. */
    static void importMidi (const Context& context, const juce::File& file);
};
