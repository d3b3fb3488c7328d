/*
 * Turns transport commands into calls on the arrangement, and for play and stop also into messages
 * to the patch's modules. No state is kept here: whether something plays or records is asked of
 * the arrangement on each call.
 */
#include "ui/main/TransportActions.h"

#include "engine/Metronome.h"
#include "engine/MidiProcessor.h"
#include "engine/PluginModule.h"
#include "graph/Module.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <functional>

namespace
{
    void forEachTopLevelModule (SynthEditor* editor, const std::function<void (Module&)>& visit)
    {
        // Visits only the root's own list, not modules nested deeper; without an editor, root or
        // list it does nothing.
        if (editor == nullptr || editor->root == nullptr || editor->root->modules == nullptr)
            return;

        for (auto* module : *editor->root->modules)
            if (module != nullptr)
                visit (*module);
    }
}

void TransportActions::play (TrackNavigator& arrangement, SynthEditor* editor)
{
    arrangement.setPlaying (true);

    // Hosted plug-ins follow the arrangement's play head instead.
    forEachTopLevelModule (editor, [] (Module& module)
    {
        if (dynamic_cast<PluginModule*> (&module) == nullptr)
            MidiProcessor::sendMidiStartMessage (&module);
    });
}

void TransportActions::stop (TrackNavigator& arrangement, SynthEditor* editor, Metronome* metronome)
{
    // When already stopped, neither the metronome nor the modules are touched.
    if (! arrangement.isPlaying() && ! arrangement.isRecording())
    {
        rewind (arrangement);
        return;
    }

    // Stopping playback sends the arrangement's own stop and gate-offs; recording alone does not.
    const bool wasPlaying = arrangement.isPlaying();
    // The playing flag has to be read before this call, which ends playback.
    arrangement.setPlaying (false);
    arrangement.setRecording (false);

    if (metronome != nullptr)
        metronome->reset();

    // Reached with the flag false only when recording ran without playback, so the notes are
    // released here.
    if (! wasPlaying && editor != nullptr)
        TrackNavigator::allNotesOff (editor->root.get());
}

void TransportActions::record (TrackNavigator& arrangement)
{
    arrangement.setRecording (true);
}

void TransportActions::rewind (TrackNavigator& arrangement)
{
    arrangement.setSamplePosition (0);
}

void TransportActions::toggle (TrackNavigator& arrangement)
{
    if (! arrangement.isPlaying() && ! arrangement.isRecording())
    {
        arrangement.setPlaying (true);
        return;
    }

    if (arrangement.isRecording())
        arrangement.setRecording (false);

    arrangement.setPlaying (false);
}
