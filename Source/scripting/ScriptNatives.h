#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <duktape.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

class MidiRegion;
class Region;
class SynthEditor;
class Track;
class TrackNavigator;
class TransportDisplayComponent;
class JavaScriptEditorComponent;

/** The natives of the scripting object `wirebank`, grouped as its member
    objects, and what they share: the links of the panel whose script runs,
    index and seconds conversions, and the pairing of a MIDI region's notes.
    Every native runs on the message thread during a run; without a running
    panel (or a link it needs) it gives its neutral value. */
namespace ScriptNatives
{
    struct Native
    {
        const char* name;
        duk_c_function function;
        duk_idx_t argumentCount;   // DUK_VARARGS for a variable count
    };

    const std::vector<Native>& transport();
    const std::vector<Native>& tracks();
    const std::vector<Native>& regions();
    const std::vector<Native>& actions();
    const std::vector<Native>& plugins();
    const std::vector<Native>& ui();
    const std::vector<Native>& project();
    const std::vector<Native>& test();

    // Shared by the natives -----------------------------------------------------
    /** The running panel's links; null outside a run or when not set. */
    JavaScriptEditorComponent* panel();
    TrackNavigator* navigator();
    SynthEditor* patchEditor();

    /** The rate of the open audio device, or 44100 without one (or at a rate not above 0). */
    double secondsRate();

    /** seconds x rate rounded half away from zero; nothing when the seconds
        are not finite or the samples do not fit a whole sample count. */
    std::optional<juce::int64> toSamples (double seconds, double rate);

    /** Largest sample position or length a script may create. */
    constexpr juce::int64 maxSamples = std::numeric_limits<int>::max();

    /** Duktape's integer conversion: cut toward zero, NaN to 0, clamped to 32 bits. */
    int indexArgument (duk_context* ctx, duk_idx_t index);

    juce::String textArgument (duk_context* ctx, duk_idx_t index);

    /** Pushes a stored float (a gain, volume or pan) as the shortest decimal
        that reads back as the same float, so a gain set to 0.123 reads 0.123
        and not 0.12300000339746475. */
    void pushFloat (duk_context* ctx, float value);
    void pushText (duk_context* ctx, const juce::String& text);

    /** Track t of the running panel's arrangement, or null. */
    Track* trackAt (int t);
    /** Region r of track t, or null. */
    Region* regionAt (int t, int r);

    /** A MIDI region's notes: each note-on with the note-off that closes it
        (null when there is none), paired per (channel, pitch) by position in
        time order and sorted by the note-on's time stamp. */
    using NotePair = std::pair<const juce::MidiMessage*, const juce::MidiMessage*>;
    std::vector<NotePair> collectNotePairs (const MidiRegion& region);

    /** Throws into the script (does not return), naming this place as the
        error's origin. Duktape unwinds by longjmp, so the caller's frame must
        hold no object with a destructor: the message is a literal or a string
        on the value stack. */
    duk_ret_t raise (duk_context* ctx, duk_errcode_t type, const char* message);
}
