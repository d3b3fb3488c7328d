/*
 * Takes a track and the modules only it uses out of the patch, and puts the same objects back on
 * undo. The first perform picks the track, gathers its modules and records the cables and pin
 * links it cuts; a redo replays those lists instead of searching again. Ownership follows inPatch:
 * while it is false the action holds the detached objects, and its destructor frees them. Both
 * directions hold the engine lock and stop the editor while the graph changes.
 */
#include "project/TrackDeleteAction.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"
#include "project/AudioManager.h"
#include "project/Track.h"

#include <algorithm>
#include <set>

TrackDeleteAction::TrackDeleteAction (TrackNavigator* view, SynthEditor* patchEditor, Track* trackToDelete)
    : navigator (view), editor (patchEditor), track (trackToDelete)
{
}

TrackDeleteAction::~TrackDeleteAction()
{
    // After an undo, or if perform never succeeded, the objects belong to the patch and must not
    // be freed here.
    if (inPatch)
        return;

    // Cables go first, while the modules handed over with them still exist.
    TrackUtil::deleteCables (removedConnections, removedModules);

    for (auto* module : removedModules)
        delete module;

    TrackUtil::releaseStrips (editor, removedTrack);   // an output that stayed may still be bound to it
    heldTrack.reset();
}

bool TrackDeleteAction::perform()
{
    if (navigator == nullptr || editor == nullptr || editor->root == nullptr)
        return false;

    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());

    // A set removedTrack means this is a redo. The index goes to a throwaway variable, so undo
    // keeps using the position found the first time.
    if (removedTrack != nullptr)
    {
        int ignored = -1;
        heldTrack = navigator->detachTrack (removedTrack, ignored);

        if (heldTrack == nullptr)
            return false;   // the lane is gone some other way: nothing to redo
    }
    else
    {
        auto* target = track;

        if (target == nullptr)
            for (int i = 0; i < navigator->getNumTracks() && target == nullptr; ++i)
                if (navigator->getTrack (i)->selected)
                    target = navigator->getTrack (i);

        if (target == nullptr)
            return false;

        heldTrack = navigator->detachTrack (target, trackIndex);

        if (heldTrack == nullptr)
            return false;

        removedTrack = target;
    }

    TrackUtil::unregisterFromMixer (removedTrack);

    // Gathered once only: a redo must remove exactly the objects that undo put back, even if the
    // wiring would now give another answer.
    if (firstPerform)
    {
        collectModules();
        firstPerform = false;
    }

    editor->setRunning (false);
    // Cables are taken before the modules leave, since takeCables walks the root's module list to
    // find the pins that stay behind.
    takeCables();
    TrackUtil::takeOut (*editor, removedModules);
    TrackUtil::releaseStrips (editor, removedTrack);
    editor->setRunning (true);
    editor->repaint();
    inPatch = false;
    return true;
}

// Works outwards from the track's TrackIn and instrument, which form `served`. Modules one cable
// away are candidates, and an input or output among them is removed only if all its cables lead
// back to `served`. An AudioOut fed by two tracks therefore stays.
void TrackDeleteAction::collectModules()
{
    const auto& children = *editor->root->modules;
    std::set<Module*> served;

    for (auto* module : children)
    {
        if (auto* bridge = dynamic_cast<TrackIn*> (module); bridge != nullptr && bridge->getTrack() == removedTrack)
        {
            removedModules.push_back (module);
            served.insert (module);
            break;
        }
    }

    // The instrument pointer alone is not enough: a module that is not in the root's list must not
    // be taken out of it.
    if (removedTrack->getType() == Track::INSTRUMENT && removedTrack->instrument != nullptr
        && std::find (children.begin(), children.end(), removedTrack->instrument) != children.end())
    {
        removedModules.push_back (removedTrack->instrument);
        served.insert (removedTrack->instrument);
    }

    const auto& cables = *editor->root->connections;
    std::set<Module*> neighbours;

    for (auto* cable : cables)
    {
        const bool sourceServed = served.count (cable->sourceModule) > 0;
        const bool targetServed = served.count (cable->targetModule) > 0;

        // Only a cable with exactly one end in `served` leads to a neighbour; one between the
        // TrackIn and the instrument adds nothing.
        if (sourceServed != targetServed)
            neighbours.insert (sourceServed ? cable->targetModule : cable->sourceModule);
    }

    for (auto* neighbour : neighbours)
    {
        const bool isOutput = dynamic_cast<AudioOut*> (neighbour) != nullptr || dynamic_cast<AuxOut*> (neighbour) != nullptr
                              || dynamic_cast<MidiOut*> (neighbour) != nullptr;
        const bool isInput = dynamic_cast<AudioIn*> (neighbour) != nullptr || dynamic_cast<MidiGate*> (neighbour) != nullptr;

        if (neighbour == nullptr || ! (isOutput || isInput))
            continue;

        // Cables that do not touch the neighbour pass at once, and an unconnected far end does not
        // count as another user.
        const bool onlyThisLane = std::all_of (cables.begin(), cables.end(), [&] (Connection* cable)
        {
            if (cable->sourceModule != neighbour && cable->targetModule != neighbour)
                return true;

            auto* other = cable->sourceModule == neighbour ? cable->targetModule : cable->sourceModule;
            return other == nullptr || served.count (other) > 0;
        });

        if (! onlyThisLane)
            continue;

        // Not added to `served`, so the result does not depend on the set's pointer order. Two
        // neighbours cabled to each other both stay.
        removedModules.push_back (neighbour);

        if (isOutput)
            outputModule = neighbour;
    }
}

void TrackDeleteAction::takeCables()
{
    auto& cables = *editor->root->connections;

    // Empty lists mean nothing has been recorded yet, so this pass both cuts and records. Later
    // passes only cut what is listed.
    if (removedConnections.empty() && pinLinks.empty())
    {
        const std::set<Module*> removed (removedModules.begin(), removedModules.end());
        std::set<juce::int64> removedPinIndices;

        for (auto* module : removedModules)
            for (auto* pin : module->pins)
                if (pin != nullptr)
                    removedPinIndices.insert (pin->index);

        for (auto it = cables.begin(); it != cables.end();)
        {
            if (removed.count ((*it)->sourceModule) > 0 || removed.count ((*it)->targetModule) > 0)
            {
                removedConnections.push_back (*it);
                it = cables.erase (it);
            }
            else
            {
                ++it;
            }
        }

        // Only modules that stay are searched. Links between two removed modules are left intact
        // and travel with them.
        for (auto* module : *editor->root->modules)
        {
            if (removed.count (module) > 0)
                continue;

            for (auto* pin : module->pins)
            {
                if (pin == nullptr)
                    continue;

                for (auto it = pin->connections.begin(); it != pin->connections.end();)
                {
                    if (*it != nullptr && removedPinIndices.count ((*it)->index) > 0)
                    {
                        // The pair is stored before the erase, which invalidates the iterator;
                        // undo needs both pins to restore the link.
                        pinLinks.push_back ({ pin, *it });
                        it = pin->connections.erase (it);
                    }
                    else
                    {
                        ++it;
                    }
                }
            }
        }

        return;
    }

    TrackUtil::unlink (pinLinks);

    for (auto* cable : removedConnections)
        if (auto it = std::find (cables.begin(), cables.end(), cable); it != cables.end())
            cables.erase (it);
}

// Reverses perform: the track returns to its old index, then the modules, the pin links and the
// cables. The mixer panel is linked last, once the output module is back in the patch.
bool TrackDeleteAction::undo()
{
    if (removedTrack == nullptr || heldTrack == nullptr || navigator == nullptr || editor == nullptr)
        return false;

    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
    navigator->insertTrackAt (std::move (heldTrack), trackIndex);
    TrackUtil::registerWithMixer (removedTrack);

    editor->setRunning (false);
    TrackUtil::putBack (*editor, removedModules);
    TrackUtil::relink (pinLinks);

    // Cables are appended, so they may end up in a different order in the list than before the
    // deletion.
    for (auto* cable : removedConnections)
        editor->root->connections->push_back (cable);

    editor->setRunning (true);
    editor->repaint();
    TrackUtil::LinkTrackToMixerPanel (removedTrack, outputModule, editor);
    inPatch = true;
    return true;
}
