// The natives of wirebank.transport: playback, position, tempo, recording
// and the metronome switch.

#include "scripting/ScriptNatives.h"

#include "project/Project.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/widgets/TransportDisplayComponent.h"

namespace
{
    using namespace ScriptNatives;

    // Null when there is no panel or the panel has no display; both metronome natives test for it.
    TransportDisplayComponent* display()
    {
        auto* current = panel();
        return current != nullptr ? current->transportDisplay : nullptr;
    }

    duk_ret_t play (duk_context*)
    {
        if (auto* arrangement = navigator())
            arrangement->setPlaying (true);

        return 0;
    }

    duk_ret_t stop (duk_context*)
    {
        if (auto* arrangement = navigator())
            arrangement->setPlaying (false);

        return 0;
    }

    // Recording counts as running, so a toggle during recording stops everything and does not
    // start playback.
    duk_ret_t toggle (duk_context*)
    {
        if (auto* arrangement = navigator())
        {
            if (arrangement->isPlaying() || arrangement->isRecording())
            {
                // Recording is switched off first, while playback is still in whatever state it
                // was.
                if (arrangement->isRecording())
                    arrangement->setRecording (false);

                arrangement->setPlaying (false);
            }
            else
            {
                arrangement->setPlaying (true);
            }
        }

        return 0;
    }

    duk_ret_t isPlaying (duk_context* ctx)
    {
        auto* arrangement = navigator();
        duk_push_boolean (ctx, arrangement != nullptr && arrangement->isPlaying());
        return 1;
    }

    duk_ret_t getPosition (duk_context* ctx)
    {
        auto* arrangement = navigator();
        // The arrangement counts in samples and scripts in seconds; with no arrangement the answer
        // is 0.
        duk_push_number (ctx, arrangement != nullptr ? arrangement->getSamplePosition() / secondsRate() : 0.0);
        return 1;
    }

    duk_ret_t setPosition (duk_context* ctx)
    {
        // The argument is coerced before the arrangement is looked up, so a conversion error
        // reaches the script either way.
        const auto seconds = duk_to_number (ctx, 0);

        // A time that toSamples cannot convert leaves the playhead where it is, and a negative one
        // goes to the start.
        if (auto* arrangement = navigator())
            if (const auto samples = toSamples (seconds, secondsRate()))
                arrangement->setSamplePosition ((int) juce::jmax ((juce::int64) 0, *samples));

        return 0;
    }

    duk_ret_t getBpm (duk_context* ctx)
    {
        auto* project = Project::getInstance();
        // 0 stands for no project; setBpm accepts nothing below 20, so it cannot have set that
        // value.
        duk_push_number (ctx, project != nullptr ? (double) project->tempo.load() : 0.0);
        return 1;
    }

    // Out-of-range tempos are ignored, not clamped: 20 and 999 are taken, while 1000 leaves the
    // old tempo. The script gets undefined in each case, so it must call getBpm to see whether the
    // change took effect.
    duk_ret_t setBpm (duk_context* ctx)
    {
        const auto value = duk_to_number (ctx, 0);

        // NaN fails both comparisons and changes nothing.
        if (auto* project = Project::getInstance(); project != nullptr && value >= 20.0 && value <= 999.0)
            project->setTempo ((float) value);

        return 0;
    }

    duk_ret_t isRecording (duk_context* ctx)
    {
        auto* arrangement = navigator();
        // Asks the arrangement as a whole; the arm flag of a single track is read through
        // wirebank.tracks.
        duk_push_boolean (ctx, arrangement != nullptr && arrangement->isRecording());
        return 1;
    }

    duk_ret_t setRecording (duk_context* ctx)
    {
        const auto on = duk_to_boolean (ctx, 0) != 0;

        if (auto* arrangement = navigator())
            arrangement->setRecording (on);

        return 0;
    }

    duk_ret_t getMetronome (duk_context* ctx)
    {
        auto* transport = display();
        // With no display this reads false, the same as a metronome that is off.
        duk_push_boolean (ctx, transport != nullptr && transport->isMetronomeEnabled());
        return 1;
    }

    duk_ret_t setMetronome (duk_context* ctx)
    {
        const auto on = duk_to_boolean (ctx, 0) != 0;

        if (auto* transport = display())
        {
            transport->setMetronomeEnabled (on);
            // The switch changed without a click on the display, so it is asked to redraw.
            transport->repaint();
        }

        return 0;
    }
}

const std::vector<ScriptNatives::Native>& ScriptNatives::transport()
{
    // A static table like those for tracks and regions: built once, with each entry's number
    // covering the arguments its native reads. The setters return undefined, so scripts confirm a
    // change through the matching getter.
    static const std::vector<Native> natives {
        { "play", play, 0 },
        { "stop", stop, 0 },
        { "toggle", toggle, 0 },
        { "isPlaying", isPlaying, 0 },
        { "getPosition", getPosition, 0 },
        { "setPosition", setPosition, 1 },
        { "getBpm", getBpm, 0 },
        { "setBpm", setBpm, 1 },
        { "isRecording", isRecording, 0 },
        { "setRecording", setRecording, 1 },
        { "getMetronome", getMetronome, 0 },
        { "setMetronome", setMetronome, 1 },
    };

    return natives;
}
