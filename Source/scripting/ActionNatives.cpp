// The natives of wirebank.actions: arrangement edits, each its own undo step
// on the project's undo manager (addMidiClip excepted), and undo and redo.

#include "scripting/ScriptNatives.h"

#include "project/AddNoteAction.h"
#include "project/AddTrackAction.h"
#include "project/DeleteNoteAction.h"
#include "project/MidiRegion.h"
#include "project/MoveRegionAction.h"
#include "project/Project.h"
#include "project/SetGainForRegionAction.h"
#include "project/Track.h"
#include "project/TrackDeleteAction.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace ScriptNatives;

    // Looked up afresh on each call, because the current project decides which manager is used.
    // Null means there is no project or it has no manager; performAsOneStep, undo and redo all
    // turn that into a plain false for the script.
    juce::UndoManager* undoManager()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->getUndoManager() : nullptr;
    }

    /** One script edit, one undo step. The manager owns the action from here on. */
    bool performAsOneStep (juce::UndoableAction* action)
    {
        auto* undo = undoManager();

        if (undo == nullptr)
        {
            // Callers pass an action fresh from new and keep no owner for it, so without a manager
            // it has to be freed here or it would leak.
            delete action;
            return false;
        }

        // JUCE adds a performed action to the open transaction. Without this call several script
        // edits would pile up in one transaction, and a single undo would take them all back.
        undo->beginNewTransaction();
        return undo->perform (action);
    }

    // Moves by a relative distance in seconds, not to an absolute time. The script gets false when
    // the region is missing, the distance has no sample value or the new start lies beyond
    // maxSamples; the region is untouched then.
    duk_ret_t moveRegion (duk_context* ctx)
    {
        auto* region = regionAt (indexArgument (ctx, 0), indexArgument (ctx, 1));
        const auto delta = toSamples (duk_to_number (ctx, 2), secondsRate());
        bool moved = false;

        if (region != nullptr && delta.has_value())
        {
            const auto oldStart = region->getStartPosition();
            auto newStart = oldStart + *delta;

            // A move past the beginning stops at zero: a region at sample 1000 moved by -5000
            // would land at -4000 and starts at 0 instead.
            if (newStart < 1)
                newStart = 0;

            // A move that changes nothing counts as success but leaves no undo step, for instance
            // a region already at 0 that is pushed further left.
            if (newStart == oldStart)
                moved = true;
            else if (newStart <= maxSamples)
                moved = performAsOneStep (new MoveRegionAction (region, oldStart, newStart));
        }

        duk_push_boolean (ctx, moved);
        return 1;
    }

    // Shared by the three track natives. Returns the new track's index, or -1 when the navigator
    // or the patch editor is missing, the edit fails or the track isn't found afterwards.
    int addTrack (AddTrackAction::Type type, const juce::String& pluginName)
    {
        auto* arrangement = navigator();
        auto* editor = patchEditor();

        if (arrangement == nullptr || editor == nullptr)
            return -1;

        auto* action = new AddTrackAction (editor, arrangement, type, pluginName, {});

        // A failed perform deletes the action; only a performed one is read.
        if (! performAsOneStep (action))
            return -1;

        // The index is found by comparing pointers after the edit, so nothing here assumes that a
        // new track goes to the end of the list.
        const auto all = arrangement->getTracks();
        const auto found = std::find (all.begin(), all.end(), action->getTrack());
        editor->repaint();
        return found != all.end() ? (int) std::distance (all.begin(), found) : -1;
    }

    duk_ret_t addAudioTrack (duk_context* ctx)
    {
        duk_push_int (ctx, addTrack (AddTrackAction::Audio, {}));
        return 1;
    }

    duk_ret_t addMidiTrack (duk_context* ctx)
    {
        duk_push_int (ctx, addTrack (AddTrackAction::Midi, {}));
        return 1;
    }

    duk_ret_t addInstrumentTrack (duk_context* ctx)
    {
        // Duktape fills an omitted argument with undefined. It is mapped to an empty name, which
        // answers -1 below without an undo step.
        const auto name = duk_is_undefined (ctx, 0) ? juce::String() : textArgument (ctx, 0);
        duk_push_int (ctx, name.isEmpty() ? -1 : addTrack (AddTrackAction::PluginInstrument, name));
        return 1;
    }

    duk_ret_t deleteTrack (duk_context* ctx)
    {
        auto* track = trackAt (indexArgument (ctx, 0));
        auto* editor = patchEditor();

        // The action takes a null track for "the selected one": never hand it one.
        const bool deleted = track != nullptr && editor != nullptr
                          && performAsOneStep (new TrackDeleteAction (navigator(), editor, track));
        duk_push_boolean (ctx, deleted);
        return 1;
    }

    duk_ret_t setRegionGain (duk_context* ctx)
    {
        auto* region = regionAt (indexArgument (ctx, 0), indexArgument (ctx, 1));
        const auto wanted = duk_to_number (ctx, 2);
        bool set = false;

        // The finite check has to come before jlimit: NaN fails both of its comparisons and would
        // pass through as the gain. Infinity is refused too, not clamped to 4.
        if (region != nullptr && std::isfinite (wanted))
        {
            const auto gain = juce::jlimit (0.0f, 4.0f, (float) wanted);
            const auto old = region->getGain();
            // Compared after clamping. With a gain of 4 already set, a request for 9 becomes 4,
            // answers true and adds no undo step.
            set = gain == old || performAsOneStep (new SetGainForRegionAction (region, old, gain));
        }

        duk_push_boolean (ctx, set);
        return 1;
    }

    // Returns the new clip's index within its track, or -1 when nothing was added. A negative
    // start is pulled to 0, while a length of zero or less is refused.
    duk_ret_t addMidiClip (duk_context* ctx)
    {
        auto* track = trackAt (indexArgument (ctx, 0));
        const auto rate = secondsRate();
        const auto lengthSeconds = duk_to_number (ctx, 2);
        const auto start = toSamples (duk_to_number (ctx, 1), rate);
        const auto length = toSamples (lengthSeconds, rate);
        int index = -1;

        if (track != nullptr && lengthSeconds > 0.0 && start.has_value() && length.has_value())
        {
            // Outside the undo manager: the clip stays when edits are undone.
            auto* region = track->addMidiRegion (rate, *start < 1 ? 0 : *start, *length);
            const auto& regions = track->getRegions();

            for (size_t i = 0; i < regions.size(); ++i)
                if (regions[i].get() == region)
                    index = (int) i;
        }

        duk_push_int (ctx, index);
        return 1;
    }

    duk_ret_t addNote (duk_context* ctx)
    {
        // Registered with DUK_VARARGS, so the stack top is the number of arguments really passed;
        // that is how the optional channel is told apart from a given one.
        const auto given = (int) duk_get_top (ctx);

        if (given < 2)
            return raise (ctx, DUK_ERR_RANGE_ERROR, "addNote: track and region index required");

        // The cast gives null both for a missing region and for one that isn't MIDI. This comes
        // before the check for six arguments, so addNote(0, 0) answers false on an audio region
        // but throws on a MIDI region.
        auto* midi = dynamic_cast<MidiRegion*> (regionAt (indexArgument (ctx, 0), indexArgument (ctx, 1)));

        if (midi == nullptr)
        {
            duk_push_false (ctx);
            return 1;
        }

        if (given < 6)
            return raise (ctx, DUK_ERR_RANGE_ERROR, "addNote: pitch, velocity, startSec and lenSec required");

        const auto pitch = indexArgument (ctx, 2);
        const auto velocity = indexArgument (ctx, 3);
        const auto startSeconds = duk_to_number (ctx, 4);
        const auto lengthSeconds = duk_to_number (ctx, 5);
        const auto channel = given > 6 ? indexArgument (ctx, 6) : 1;
        const auto rate = secondsRate();
        const auto offset = toSamples (startSeconds, rate);
        const auto length = toSamples (lengthSeconds, rate);

        const bool valid = juce::isPositiveAndNotGreaterThan (pitch, 127) && juce::isPositiveAndNotGreaterThan (velocity, 127)
                        && channel >= 1 && channel <= 16 && lengthSeconds > 0.0 && offset.has_value() && length.has_value();
        // The offset counts from the region's source start: 44100 plus an offset of 22050 gives
        // 66150. An invalid call must not read the optionals, which may be empty, so it gets -1.
        const auto start = valid ? midi->getSourceStartSample() + *offset : -1;

        if (! valid || start < 0 || start + *length > maxSamples)
        {
            duk_push_false (ctx);
            return 1;
        }

        // The low four bits of the status byte hold the channel counted from zero: channel 10
        // gives 0x99 here and 0x89 for the note-off. Both time stamps are in samples.
        const juce::MidiMessage noteOn (0x90 + channel - 1, pitch, velocity, (double) start);
        const juce::MidiMessage noteOff (0x80 + channel - 1, pitch, 0, (double) (start + *length));
        duk_push_boolean (ctx, performAsOneStep (new AddNoteAction (midi, noteOn, noteOff)));
        return 1;
    }

    duk_ret_t deleteNote (duk_context* ctx)
    {
        auto* midi = dynamic_cast<MidiRegion*> (regionAt (indexArgument (ctx, 0), indexArgument (ctx, 1)));
        const auto index = indexArgument (ctx, 2);
        bool deleted = false;

        if (midi != nullptr)
        {
            // Built anew on each call, so an index the script obtained before an earlier edit may
            // name another note by now.
            const auto notes = collectNotePairs (*midi);

            // The range check must stand before the element access. A note-on without a matching
            // note-off has a null second and is not deleted.
            if (juce::isPositiveAndBelow (index, (int) notes.size()) && notes[(size_t) index].second != nullptr)
            {
                // Copies: the action outlives the list the pair points into.
                const auto noteOn = *notes[(size_t) index].first;
                const auto noteOff = *notes[(size_t) index].second;
                deleted = performAsOneStep (new DeleteNoteAction (midi, noteOn, noteOff));
            }
        }

        duk_push_boolean (ctx, deleted);
        return 1;
    }

    // Takes back one transaction, which is one script edit when performAsOneStep made the latest
    // one. False when there is nothing to undo.
    duk_ret_t undo (duk_context* ctx)
    {
        auto* manager = undoManager();
        duk_push_boolean (ctx, manager != nullptr && manager->undo());
        return 1;
    }

    // Works only until the next edit: JUCE drops the undone transactions once a new action is
    // performed.
    duk_ret_t redo (duk_context* ctx)
    {
        auto* manager = undoManager();
        duk_push_boolean (ctx, manager != nullptr && manager->redo());
        return 1;
    }
}

const std::vector<ScriptNatives::Native>& ScriptNatives::actions()
{
    // Script name, function and argument count. For a fixed count Duktape pads missing arguments
    // with undefined and drops extra ones, so those natives can read their slots without counting.
    // The completion list for wirebank.actions in ApiMember.cpp is kept separately and needs the
    // same change when a row changes here.
    static const std::vector<Native> natives {
        { "moveRegion", moveRegion, 3 },
        { "addAudioTrack", addAudioTrack, 0 },
        { "addMidiTrack", addMidiTrack, 0 },
        { "addInstrumentTrack", addInstrumentTrack, 1 },
        { "deleteTrack", deleteTrack, 1 },
        { "setRegionGain", setRegionGain, 3 },
        { "addMidiClip", addMidiClip, 3 },
        { "addNote", addNote, DUK_VARARGS },
        { "deleteNote", deleteNote, 3 },
        { "undo", undo, 0 },
        { "redo", redo, 0 },
    };

    return natives;
}
