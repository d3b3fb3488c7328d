/*
 * Answers which names can follow an object path in the script editor, from a table written out by
 * hand. Three small makers turn a name and a help text into an entry and set its insert text and
 * kind, so the rows of the table stay short. The first call of membersForPath builds the whole
 * map, and later calls only search it. The table is plain text with no link to the functions that
 * scripts call, so a function added elsewhere is not offered until it gets a row here.
 */
#include "scripting/ApiMember.h"

#include <map>

namespace
{
    // The insert text is the bare name, so that a dot can follow it and lead to the next path.
    ApiMember objectMember (const char* name, const char* help)
    {
        return { name, name, help, ApiMember::object };
    }

    // For functions that take nothing: "play" is inserted as "play()", and the kind tells the
    // editor that the caret has no business between the parentheses.
    ApiMember call (const char* name, const char* help)
    {
        return { name, juce::String (name) + "()", help, ApiMember::functionNoArgs };
    }

    // Inserts the same text as call; only the kind differs. Functions whose arguments are all
    // optional, such as print, belong here too.
    ApiMember callWithArgs (const char* name, const char* help)
    {
        return { name, juce::String (name) + "()", help, ApiMember::functionWithArgs };
    }

    // Keys are full dotted paths, not single names. An object row and its key must agree letter
    // for letter: "transport" in the "wirebank" list leads to "wirebank.transport". An object row
    // without such a key would still be offered, but nothing would follow its dot.
    std::map<juce::String, std::vector<ApiMember>> buildCatalogue()
    {
        // The order of the assignments below is irrelevant, since the map sorts its keys. The
        // order of rows inside one list is kept and is the order in which they are offered.
        std::map<juce::String, std::vector<ApiMember>> catalogue;

        catalogue[""] = {
            objectMember ("wirebank", "Wirebank API root"),
            objectMember ("console", "Logging"),
            callWithArgs ("print", "(...args) -> output"),
            callWithArgs ("alert", "(message, [title]) -> modal info dialog"),
            callWithArgs ("prompt", "(msg, [default], [title]) -> string | null"),
        };

        catalogue["console"] = {
            callWithArgs ("log", "(...args) -> output"),
            callWithArgs ("error", "(...args) -> error output"),
        };

        catalogue["wirebank"] = {
            objectMember ("transport", "Playhead, BPM"),
            objectMember ("tracks", "Read track state"),
            objectMember ("regions", "Read region state"),
            objectMember ("actions", "Undoable edits + undo/redo"),
            objectMember ("plugins", "Available instruments"),
            objectMember ("ui", "UI side-effects (open windows, etc.)"),
            objectMember ("project", "Save / load / clear the project"),
            objectMember ("test", "Assertion helpers for smoke tests"),
        };

        // Getters use call and setters callWithArgs, as with getBpm and setBpm. Picking the wrong
        // maker still inserts valid text but puts the caret in the wrong place.
        catalogue["wirebank.transport"] = {
            call ("play", "Start playback"),
            call ("stop", "Stop playback"),
            call ("toggle", "Toggle play/stop"),
            call ("isPlaying", "-> bool"),
            call ("getPosition", "-> seconds"),
            callWithArgs ("setPosition", "(seconds)"),
            call ("getBpm", "-> tempo"),
            callWithArgs ("setBpm", "(value)"),
            call ("isRecording", "-> bool - global record state"),
            callWithArgs ("setRecording", "(bool) - start/stop recording"),
            call ("getMetronome", "-> bool"),
            callWithArgs ("setMetronome", "(bool) - click during record"),
        };

        catalogue["wirebank.tracks"] = {
            call ("count", "-> int"),
            call ("list", "-> string[] names"),
            callWithArgs ("getName", "(i) ->string"),
            callWithArgs ("getType", "(i) -> audio|midi|instrument"),
            callWithArgs ("isMute", "(i) -> bool"),
            callWithArgs ("isSolo", "(i) -> bool"),
            callWithArgs ("getGain", "(i) -> number"),
            callWithArgs ("getVolume", "(i) -> number"),
            callWithArgs ("getPan", "(i) -> number"),
            callWithArgs ("isSelected", "(i) -> bool"),
            callWithArgs ("regionCount", "(i) -> int"),
            callWithArgs ("isRecording", "(i) -> bool - track arm"),
            callWithArgs ("setRecording", "(i, -> bool) - arm/disarm track"),
        };

        // The track index comes first and the region index second, the same order in which the
        // action natives read them.
        catalogue["wirebank.regions"] = {
            callWithArgs ("getName", "(t, r) -> string"),
            callWithArgs ("getStart", "(t, r) -> seconds"),
            callWithArgs ("getLength", "(t, r) -> seconds"),
            callWithArgs ("isSelected", "(t, r) -> bool"),
            callWithArgs ("isLoop", "(t, r) -> bool"),
            callWithArgs ("getGain", "(t, r) -> number (1.0 = unity)"),
            callWithArgs ("noteCount", "(t, r) -> int - MIDI note-on count"),
            callWithArgs ("getNote", "(t, r, i) -> {pitch,velocity,channel,startSec,lengthSec}"),
        };

        // One row for each native in ActionNatives.cpp. The channel of addNote is in brackets
        // because that native falls back to channel 1, and addMidiClip is marked because it
        // bypasses the undo manager.
        catalogue["wirebank.actions"] = {
            callWithArgs ("moveRegion", "(t, r, deltaSeconds) -> bool"),
            callWithArgs ("setRegionGain", "(t, r, gain) -> bool"),
            callWithArgs ("addMidiClip", "(t, startSec, lenSec) -> idx (no undo)"),
            callWithArgs ("addNote", "(t, r, pitch, vel, startSec, lenSec, [ch]) -> bool"),
            callWithArgs ("deleteNote", "(t, r, noteIdx) -> bool"),
            call ("addAudioTrack", "-> new track index"),
            call ("addMidiTrack", "-> new track index"),
            callWithArgs ("addInstrumentTrack", "(pluginName) -> new index"),
            callWithArgs ("deleteTrack", "(t) -> bool"),
            call ("undo", "-> bool - pops one UndoManager step"),
            call ("redo", "-> bool"),
        };

        catalogue["wirebank.plugins"] = {
            call ("list", "-> string[] instrument names"),
        };

        catalogue["wirebank.ui"] = {
            callWithArgs ("openPlugin", "(trackIdx) -> bool - opens VST editor"),
            call ("openTrackView", "-> bool - bring Tracks tab forward"),
        };

        catalogue["wirebank.project"] = {
            callWithArgs ("save", "(path) -> bool - write .wrk (no dialog)"),
            callWithArgs ("load", "(path) -> bool - load .wrk (no prompt)"),
            call ("clear", "-> bool - File > New, no prompt"),
            call ("getCurrentPath", "-> string - current .wrk path"),
            call ("isDirty", "-> bool"),
        };

        catalogue["wirebank.test"] = {
            callWithArgs ("assert", "(cond, [msg]) - throws if !cond"),
            callWithArgs ("assertEquals", "(actual, expected, [msg])"),
            callWithArgs ("assertThrows", "(fn, [msg]) - expects fn() to throw"),
        };

        return catalogue;
    }
}

// The path "wirebank.transport" gives twelve entries, "Wirebank.transport" none. Callers get a
// reference to shared data and need no null check.
const std::vector<ApiMember>& membersForPath (const juce::String& path)
{
    // A function-local static is initialised once even if several threads arrive together, and
    // being const it can't change under a caller that holds a reference.
    static const auto catalogue = buildCatalogue();
    // Static because a reference to it is returned; an empty vector local to the call would be
    // gone by the time the caller looked at it.
    static const std::vector<ApiMember> none;

    const auto found = catalogue.find (path);
    return found != catalogue.end() ? found->second : none;
}
