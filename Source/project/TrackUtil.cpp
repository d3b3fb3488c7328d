/*
 * Carries out the separate steps by which a track enters or leaves the patch, the mixer panel and
 * the Mixer. The functions keep no state of their own: they change the editor's root module list,
 * its selection, its strips and the pins' connection lists through the pointers handed in. takeOut
 * and unlink have putBack and relink as counterparts that restore the same objects, while
 * deleteCables ends the life of cables held outside the patch. createAudioTrack builds a new lane
 * by performing an AddTrackAction.
 */
#include "project/TrackUtil.h"

#include "project/AddTrackAction.h"

#include "engine/AuxOut.h"
#include "engine/AudioOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/Connection.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>
#include <set>

int TrackUtil::getNextFreeMidiChannel (TrackNavigator* navigator)
{
    std::set<int> taken;

    // A null navigator leaves the set empty, so the answer is then 1. Audio tracks do not occupy a
    // channel: with MIDI tracks on 1, 2 and 4, the result is 3.
    if (navigator != nullptr)
        for (int i = 0; i < navigator->getNumTracks(); ++i)
            if (auto* track = navigator->getTrack (i); track != nullptr && track->getType() != Track::AUDIO)
                taken.insert (track->midiChannel.load());

    for (int channel = 1; channel <= 16; ++channel)
        if (taken.count (channel) == 0)
            return channel;

    return 1;
}

void TrackUtil::LinkTrackToMixerPanel (Track* track, Module* output, SynthEditor* editor)
{
    if (track == nullptr || output == nullptr || editor == nullptr || editor->mixerPanel == nullptr)
        return;

    auto* routing = dynamic_cast<RoutingModule*> (output);

    // A negative channelId never reaches the strip search, so it cannot match a strip that happens
    // to carry the same negative id.
    if (routing == nullptr || (dynamic_cast<AudioOut*> (output) == nullptr && dynamic_cast<AuxOut*> (output) == nullptr)
        || routing->channelId < 0)
        return;

    for (auto* strip : editor->mixerPanel->getChannels())
    {
        if (strip != nullptr && strip->id == routing->channelId)
        {
            strip->setTrack (track);
            return;
        }
    }
}

void TrackUtil::releaseStrips (SynthEditor* editor, const Track* track)
{
    if (editor == nullptr || editor->mixerPanel == nullptr || track == nullptr)
        return;

    // The loop does not stop at the first match, because more than one strip may hold the same
    // track.
    for (auto* strip : editor->mixerPanel->getChannels())
        if (strip != nullptr && strip->getTrack() == track)
            strip->setTrack (nullptr);
}

void TrackUtil::registerWithMixer (Track* track)
{
    if (auto* mixer = Mixer::getInstance(); mixer != nullptr && track != nullptr)
    {
        mixer->addTrack (track, track);
        mixer->sendChangeMessage();
    }
}

void TrackUtil::unregisterFromMixer (Track* track)
{
    if (auto* mixer = Mixer::getInstance(); mixer != nullptr && track != nullptr)
    {
        mixer->removeTrack (track);

        // The Mixer also remembers this track outside its list; clearing that pointer before the
        // change message keeps listeners from finding a removed track there.
        if (mixer->lastChangedTrack == track)
            mixer->lastChangedTrack = nullptr;

        mixer->sendChangeMessage();
    }
}

int TrackUtil::rowBelowModules (const SynthEditor& editor)
{
    const auto& children = *editor.root->modules;

    if (children.empty())
        return 40;

    // Starting from 0 means that children lying wholly above the origin still give row 30. Bottoms
    // of 120 and 200 give 230.
    int bottom = 0;

    for (auto* module : children)
        bottom = juce::jmax (bottom, module->getBottom());

    return 30 + bottom;
}

void TrackUtil::takeOut (SynthEditor& editor, const std::vector<Module*>& modules)
{
    auto& children = *editor.root->modules;
    auto& selected = editor.selection.selectedModules;

    for (auto* module : modules)
    {
        GraphRegistration::withdrawTree (editor, *module);

        // A module out of the patch may be deleted with its action: it must not stay selected.
        module->setSelected (false);
        // Erasing by value drops the pointer wherever it stands and does nothing when the module
        // was not selected.
        selected.erase (std::remove (selected.begin(), selected.end(), module), selected.end());

        editor.removeChildComponent (module);
        children.erase (std::remove (children.begin(), children.end(), module), children.end());
    }
}

void TrackUtil::putBack (SynthEditor& editor, const std::vector<Module*>& modules)
{
    for (auto* module : modules)
    {
        // The old position in the list is not restored. The modules land behind those that stayed,
        // in the order of the vector, which matters to code that goes by module order.
        editor.root->modules->push_back (module);
        editor.addAndMakeVisible (module);
        editor.configureAudioModule (module, &editor);
        module->setCurrentLayer (Module::ALL);
    }
}

void TrackUtil::unlink (const std::vector<PinLink>& links)
{
    for (const auto& link : links)
    {
        // Every entry equal to linked goes, even if the pin was listed twice, whereas relink adds
        // one entry per link.
        auto& list = link.holder->connections;
        list.erase (std::remove (list.begin(), list.end(), link.linked), list.end());
    }
}

void TrackUtil::relink (const std::vector<PinLink>& links)
{
    for (const auto& link : links)
        link.holder->connections.push_back (link.linked);
}

void TrackUtil::deleteCables (const std::vector<Connection*>& cables, const std::vector<Module*>& ownedModules)
{
    const auto owned = [&ownedModules] (const Module* m) { return std::find (ownedModules.begin(), ownedModules.end(), m) != ownedModules.end(); };

    for (auto* cable : cables)
    {
        // The pin pointer is cleared before the delete so that the cable no longer refers to an
        // end that may be gone. The ownership test only compares addresses and does not
        // dereference the module.
        if (! owned (cable->sourceModule))
            cable->sourcePin = nullptr;

        if (! owned (cable->targetModule))
            cable->targetPin = nullptr;

        delete cable;
    }
}

Track* TrackUtil::createAudioTrack (SynthEditor* editor, TrackNavigator* navigator, Module* parent)
{
    // Only the editor's own root is accepted as parent; a nested module returns null before
    // anything is created.
    if (editor == nullptr || navigator == nullptr || parent == nullptr || editor->root.get() != parent)
        return nullptr;

    // Performed outside the undo history: once performed, the lane belongs
    // to the arrangement and its modules to the patch, not to the action.
    AddTrackAction add (editor, navigator, AddTrackAction::Audio, {}, {});

    if (! add.perform() || add.getTrack() == nullptr)
        return nullptr;

    auto* track = add.getTrack();
    track->setName ("Audio " + juce::String (navigator->getNumTracks() + 1));
    return track;
}
