/*
 * Adds audio, MIDI and instrument tracks for the shell. The audio form hands all its work to one
 * undo action. The other two place modules one after another, create the track through the
 * navigator, bind it to a track-in module and cable pins by index. Both make the gate and the
 * track-in module before the track, so a failure up to there returns null with no track added.
 * What follows the track is optional: if it fails, the track is still returned.
 */
#include "scripting/ShellTrackBuilder.h"

#include "engine/AudioOut.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/AddConnectionAction.h"
#include "graph/AddModuleAction.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"
#include "project/AddTrackAction.h"
#include "project/Project.h"
#include "project/Region.h"
#include "project/Settings.h"
#include "project/Track.h"
#include "project/TrackUtil.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/PropertyView.h"

namespace
{
// Each id has to produce the module class its caller casts to; otherwise the cast gives null and
// that part of the patch is not built.
enum Prefab : juce::int64 { trackInId = 48, midiGateId = 61, midiOutId = 62, audioOutId = 66, auxOutId = 77, pluginId = 79 };

juce::UndoManager* undoManager()
{
    auto* project = Project::getInstance();
    return project != nullptr ? project->getUndoManager() : nullptr;
}

// Takes null modules and out-of-range indices, so addCable can check both ends with one test for
// null.
Pin* pinAt (Module* module, int index)
{
    return module != nullptr && index >= 0 && index < (int) module->pins.size() ? module->pins[(size_t) index] : nullptr;
}
} // namespace

Module* ShellTrackBuilder::addModule (juce::Point<int> position, juce::int64 prefabId)
{
    auto* undo = undoManager();

    if (undo == nullptr)
        return nullptr;

    // The patch editor is not tested here; both callers do that before their first module.
    auto* action = new AddModuleAction (host.patchEditor, position, prefabId);
    undo->beginNewTransaction();

    // A failed perform deletes the action, so the module is read only after success.
    return undo->perform (action) ? action->getModule() : nullptr;
}

void ShellTrackBuilder::addCable (Module* first, int firstPin, Module* second, int secondPin)
{
    auto* undo = undoManager();
    auto* a = pinAt (first, firstPin);
    auto* b = pinAt (second, secondPin);

    // A missing pin or module drops the cable without telling the caller.
    if (undo == nullptr || a == nullptr || b == nullptr)
        return;

    // No transaction is opened here, so a cable must be added before the next addModule call
    // starts another step.
    undo->perform (new AddConnectionAction (host.patchEditor, first, a, second, b, host.patchEditor->root.get()));
}

bool ShellTrackBuilder::addAudioTrack()
{
    auto* undo = undoManager();

    if (undo == nullptr || host.patchEditor == nullptr || host.navigator == nullptr)
        return false;

    undo->beginNewTransaction();
    return undo->perform (new AddTrackAction (host.patchEditor, host.navigator, AddTrackAction::Audio, {}, {}));
}

Track* ShellTrackBuilder::addMidiTrack()
{
    auto* navigator = host.navigator;

    if (host.patchEditor == nullptr || navigator == nullptr)
        return nullptr;

    const int channel = TrackUtil::getNextFreeMidiChannel (navigator);
    // Read once, before the first module is placed, so that all three modules share one row.
    const int y = TrackUtil::rowBelowModules (*host.patchEditor);

    auto* gate = addModule ({ 20, y }, midiGateId);

    if (gate == nullptr)
        return nullptr;

    auto* bridge = dynamic_cast<TrackIn*> (addModule ({ 180, y }, trackInId));

    if (bridge == nullptr)
        return nullptr;

    auto* track = navigator->addTrack (Track::MIDI, Region::currentDeviceRate());
    track->setName ("MIDI " + juce::String (navigator->getNumTracks() + 1));
    bridge->bindTrack (track);
    // Both forms wire the track-in module alike: pin 4 to the gate, pin 5 to the MidiOut or the
    // plugin.
    addCable (bridge, 4, gate, 1);

    if (auto* midiOut = dynamic_cast<MidiOut*> (addModule ({ 340, y }, midiOutId)))
    {
        track->midiChannel = channel;
        midiOut->setMidiChannel (channel);
        addCable (midiOut, 0, bridge, 5);
    }

    host.patchEditor->resized();
    return track;
}

Track* ShellTrackBuilder::addInstrumentTrack (const juce::String& pluginName)
{
    auto* navigator = host.navigator;

    if (host.patchEditor == nullptr || navigator == nullptr)
        return nullptr;

    // One channel serves both the gate and the track; it is chosen before the track exists, so the
    // new track cannot affect the choice.
    const int channel = TrackUtil::getNextFreeMidiChannel (navigator);
    auto* gate = dynamic_cast<MidiGate*> (addModule ({ 100, 100 }, midiGateId));

    if (gate == nullptr)
        return nullptr;

    gate->setChannel (channel);
    auto* bridge = dynamic_cast<TrackIn*> (addModule ({ 260, 100 }, trackInId));

    if (bridge == nullptr)
        return nullptr;

    auto* track = navigator->addTrack (Track::INSTRUMENT, Region::currentDeviceRate());
    track->pluginName = pluginName;
    track->setName (pluginName);
    bridge->bindTrack (track);
    track->midiChannel = channel;
    addCable (bridge, 4, gate, 1);

    auto* plugin = dynamic_cast<PluginModule*> (addModule ({ 420, 100 }, pluginId));

    // The track already exists by now, so it is returned without instrument, output cables or
    // mixer link.
    if (plugin == nullptr)
        return track;

    // The plugin is selected before any cable, because pinAt sees only the pins the module has at
    // that moment.
    plugin->selectPlugin (pluginName);
    addCable (plugin, 4, bridge, 5);
    track->setInstrument (plugin);
    track->rebuildAutomationParamIdCache();

    Module* output = nullptr;

    // Setting 1 goes straight to an aux strip; other values try an audio output first.
    if (Settings::getInstance().newTrackOutputType == 1)
    {
        output = addModule ({ 580, 100 }, auxOutId);
    }
    else if (auto* audioOut = dynamic_cast<AudioOut*> (addModule ({ 580, 100 }, audioOutId)))
    {
        audioOut->setVolume (1.0f);
        output = audioOut;
    }
    else
    {
        // No free output pair on the device: heard through an aux strip rather than not at all.
        output = addModule ({ 580, 100 }, auxOutId);
    }

    if (output != nullptr)
    {
        addCable (plugin, 2, output, 0);
        addCable (plugin, 3, output, 1);
    }

    // output is still null when no strip could be made, so this call has to cope with null.
    TrackUtil::LinkTrackToMixerPanel (track, output, host.patchEditor);
    host.patchEditor->resized();

    if (auto* project = Project::getInstance(); project != nullptr && project->propertyView != nullptr)
        project->propertyView->pulseShowPluginButton (track);

    return track;
}
