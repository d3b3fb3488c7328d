// The natives of wirebank.tracks and wirebank.regions: reading the
// arrangement (and arming a track); nothing here goes through undo.

#include "scripting/ScriptNatives.h"

#include "project/MidiRegion.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

namespace
{
    using namespace ScriptNatives;

    // Argument 0 is the track index. The result can be null, and the natives here then answer
    // false, 0 or undefined.
    Track* trackArgument (duk_context* ctx)
    {
        return trackAt (indexArgument (ctx, 0));
    }

    // Argument 0 picks the track and argument 1 the region within it.
    Region* regionArgument (duk_context* ctx)
    {
        return regionAt (indexArgument (ctx, 0), indexArgument (ctx, 1));
    }

    // read runs only on a track that exists. A missing track gives false, which a script cannot
    // tell from a flag that is off.
    template <typename Read>
    duk_ret_t pushTrackBool (duk_context* ctx, Read read)
    {
        auto* track = trackArgument (ctx);
        duk_push_boolean (ctx, track != nullptr && read (*track));
        return 1;
    }

    // A missing track reads as 0, the same as a real value of 0.
    template <typename Read>
    duk_ret_t pushTrackFloat (duk_context* ctx, Read read)
    {
        auto* track = trackArgument (ctx);
        pushFloat (ctx, track != nullptr ? read (*track) : 0.0f);
        return 1;
    }

    duk_ret_t count (duk_context* ctx)
    {
        auto* arrangement = navigator();
        duk_push_int (ctx, arrangement != nullptr ? (duk_int_t) arrangement->getTracks().size() : 0);
        return 1;
    }

    duk_ret_t list (duk_context* ctx)
    {
        // The array stays on the stack while each name is pushed above it and popped by the put,
        // so it is on top again for the return. Without an arrangement it is returned empty.
        const auto array = duk_push_array (ctx);

        if (auto* arrangement = navigator())
        {
            duk_uarridx_t index = 0;

            for (auto* track : arrangement->getTracks())
            {
                // A null track still takes a slot, with empty text, so positions in the array
                // match those in getTracks().
                pushText (ctx, track != nullptr ? track->name : juce::String());
                duk_put_prop_index (ctx, array, index++);
            }
        }

        return 1;
    }

    duk_ret_t getName (duk_context* ctx)
    {
        if (auto* track = trackArgument (ctx))
        {
            pushText (ctx, track->name);
            return 1;
        }

        // Returning 0 hands the script undefined, so a missing track differs from one with an
        // empty name.
        return 0;
    }

    duk_ret_t getType (duk_context* ctx)
    {
        auto* track = trackArgument (ctx);

        if (track == nullptr)
            return 0;

        switch (track->type.load())
        {
            case Track::AUDIO:      duk_push_string (ctx, "audio"); break;
            case Track::MIDI:       duk_push_string (ctx, "midi"); break;
            case Track::INSTRUMENT: duk_push_string (ctx, "instrument"); break;
            // A type without a case of its own still yields text, so undefined is kept for a
            // missing track.
            default:                duk_push_string (ctx, "unknown"); break;
        }

        return 1;
    }

    duk_ret_t isMute (duk_context* ctx)      { return pushTrackBool (ctx, [] (Track& t) { return t.mute.load(); }); }
    duk_ret_t isSolo (duk_context* ctx)      { return pushTrackBool (ctx, [] (Track& t) { return t.solo.load(); }); }
    duk_ret_t isSelected (duk_context* ctx)  { return pushTrackBool (ctx, [] (Track& t) { return t.selected; }); }
    // Scripts see this as isRecording. It reports the track's own arm flag, while the transport's
    // isRecording asks the whole arrangement.
    duk_ret_t isArmed (duk_context* ctx)     { return pushTrackBool (ctx, [] (Track& t) { return t.recording.load(); }); }
    duk_ret_t getGain (duk_context* ctx)     { return pushTrackFloat (ctx, [] (Track& t) { return t.gain; }); }
    duk_ret_t getVolume (duk_context* ctx)   { return pushTrackFloat (ctx, [] (Track& t) { return t.volume.load(); }); }
    duk_ret_t getPan (duk_context* ctx)      { return pushTrackFloat (ctx, [] (Track& t) { return t.pan.load(); }); }

    duk_ret_t regionCount (duk_context* ctx)
    {
        auto* track = trackArgument (ctx);
        duk_push_int (ctx, track != nullptr ? (duk_int_t) track->getRegions().size() : 0);
        return 1;
    }

    duk_ret_t setArmed (duk_context* ctx)
    {
        auto* track = trackArgument (ctx);
        // Any script value is coerced by JavaScript truth rules: 0, NaN and undefined disarm,
        // while the text "0" arms.
        const auto on = duk_to_boolean (ctx, 1) != 0;

        // Only the flag: no control or listener is told.
        if (track != nullptr)
            track->recording = on;

        // The result says whether the track was found, not whether it is armed: disarming an
        // existing track returns true.
        duk_push_boolean (ctx, track != nullptr);
        return 1;
    }

    //==============================================================================
    duk_ret_t regionName (duk_context* ctx)
    {
        if (auto* region = regionArgument (ctx))
        {
            pushText (ctx, region->name);
            return 1;
        }

        return 0;
    }

    duk_ret_t regionStart (duk_context* ctx)
    {
        auto* region = regionArgument (ctx);
        // Positions are kept in samples, and the cast avoids integer division: 72000 samples at a
        // rate of 48000 give 1.5 seconds. A missing region gives 0, like one at the very start.
        duk_push_number (ctx, region != nullptr ? (double) region->getStartPosition() / secondsRate() : 0.0);
        return 1;
    }

    duk_ret_t regionLength (duk_context* ctx)
    {
        auto* region = regionArgument (ctx);
        // Same conversion as regionStart: 24000 samples at 48000 give 0.5 seconds.
        duk_push_number (ctx, region != nullptr ? (double) region->getNumSamples() / secondsRate() : 0.0);
        return 1;
    }

    duk_ret_t regionSelected (duk_context* ctx)
    {
        auto* region = regionArgument (ctx);
        duk_push_boolean (ctx, region != nullptr && region->selected);
        return 1;
    }

    duk_ret_t regionLoop (duk_context* ctx)
    {
        auto* region = regionArgument (ctx);
        duk_push_boolean (ctx, region != nullptr && region->loop);
        return 1;
    }

    duk_ret_t regionGain (duk_context* ctx)
    {
        auto* region = regionArgument (ctx);
        // A missing region reads as gain 1, unlike a missing track, whose gain reads as 0.
        pushFloat (ctx, region != nullptr ? region->getGain() : 1.0f);
        return 1;
    }

    duk_ret_t noteCount (duk_context* ctx)
    {
        // The cast gives null both for a missing region and for one that is not MIDI, so both
        // count 0 notes.
        auto* midi = dynamic_cast<MidiRegion*> (regionArgument (ctx));
        duk_push_int (ctx, midi != nullptr ? (duk_int_t) collectNotePairs (*midi).size() : 0);
        return 1;
    }

    // Looks up one note by its place in the list that noteCount measures. The list is collected
    // again on each call, so an index holds only while the region's notes are unchanged.
    duk_ret_t getNote (duk_context* ctx)
    {
        auto* midi = dynamic_cast<MidiRegion*> (regionArgument (ctx));
        const auto index = indexArgument (ctx, 2);

        if (midi == nullptr)
            return 0;

        const auto notes = collectNotePairs (*midi);

        // A negative index or one at or past the end returns undefined, so a script can also loop
        // until it gets no note.
        if (! juce::isPositiveAndBelow (index, (int) notes.size()))
            return 0;

        const auto [on, off] = notes[(size_t) index];
        const auto rate = secondsRate();
        // In the raw note-on message, byte 0 holds the channel in its low four bits, byte 1 the
        // pitch and byte 2 the velocity. A status byte of 0x93 gives 3, reported as channel 4.
        const auto* raw = on->getRawData();

        // After each push the object sits at -2; the put pops the value and leaves the object on
        // top to be returned.
        duk_push_object (ctx);
        duk_push_int (ctx, raw[1]);
        duk_put_prop_string (ctx, -2, "pitch");
        duk_push_int (ctx, raw[2]);
        duk_put_prop_string (ctx, -2, "velocity");
        duk_push_int (ctx, (raw[0] & 0x0f) + 1);
        duk_put_prop_string (ctx, -2, "channel");
        // Time counts from the region's source start, not from the arrangement's: a note stamped
        // 72000 with a source start of 24000 begins at 1 second when the rate is 48000. A stamp
        // before the source start would give a negative time.
        duk_push_number (ctx, (on->getTimeStamp() - (double) midi->getSourceStartSample()) / rate);
        duk_put_prop_string (ctx, -2, "startSec");
        // A note with no matching note-off has no known end and gets length 0.
        duk_push_number (ctx, off != nullptr ? (off->getTimeStamp() - on->getTimeStamp()) / rate : 0.0);
        duk_put_prop_string (ctx, -2, "lengthSec");
        return 1;
    }
}

const std::vector<ScriptNatives::Native>& ScriptNatives::tracks()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Each number must cover the arguments the native reads: setRecording reads 0 and 1,
    // hence 2.
    static const std::vector<Native> natives {
        { "count", count, 0 },
        { "list", list, 0 },
        { "getName", getName, 1 },
        { "getType", getType, 1 },
        { "isMute", isMute, 1 },
        { "isSolo", isSolo, 1 },
        { "getGain", getGain, 1 },
        { "getVolume", getVolume, 1 },
        { "getPan", getPan, 1 },
        { "isSelected", isSelected, 1 },
        { "regionCount", regionCount, 1 },
        { "isRecording", isArmed, 1 },
        { "setRecording", setArmed, 2 },
    };

    return natives;
}

const std::vector<ScriptNatives::Native>& ScriptNatives::regions()
{
    // The names repeat some of the track table's, but these natives take the region index as a
    // second argument; getNote adds the note index as a third.
    static const std::vector<Native> natives {
        { "getName", regionName, 2 },
        { "getStart", regionStart, 2 },
        { "getLength", regionLength, 2 },
        { "isSelected", regionSelected, 2 },
        { "isLoop", regionLoop, 2 },
        { "getGain", regionGain, 2 },
        { "noteCount", noteCount, 2 },
        { "getNote", getNote, 3 },
    };

    return natives;
}
