/*
 * Deletes the selected modules and cables of a patch in a way that can be undone and repeated. The
 * first perform walks the selection, cuts the links involved and records what it took out; a later
 * perform replays those records, and undo puts the same objects back instead of building new ones.
 * The flag objectsInPatch says who owns them: the patch while it is true, this action while it is
 * false. Since the records are raw pointers, both directions first check that the modules involved
 * still exist, and they change the graph with the engine paused and locked.
 */
#include "graph/RemoveSelectedAction.h"

#include "engine/MasterChannelPanel.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/RoutingModule.h"
#include "engine/TerminalModule.h"
#include "graph/Connection.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"
#include "project/TrackUtil.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>

namespace
{
    // Removes a single entry, so a link held twice needs two records to vanish completely. An item
    // that is not in the list is ignored.
    template <typename T>
    void eraseFirst (std::vector<T*>& list, const T* item)
    {
        auto found = std::find (list.begin(), list.end(), item);

        if (found != list.end())
            list.erase (found);
    }

    template <typename T>
    bool contains (const std::vector<T*>& list, const T* item)
    {
        return std::find (list.begin(), list.end(), item) != list.end();
    }

    /** Pauses the engine and takes the engine lock for one perform or undo,
        and lets the engine run again afterwards (also when it was paused
        before: deleting modules always ends with a running engine). */
    struct PausedGraph
    {
        // The lock is a member and is taken before the constructor body runs, so the engine is
        // stopped with the lock already held.
        explicit PausedGraph (SynthEditor& editorToPause)
            : patchEditor (editorToPause), lock (AudioManager::getInstance()->getEngineLock())
        {
            patchEditor.setRunning (false);
        }

        // This body runs before the lock member is destroyed, so the engine is set running again
        // while the lock is still held, including on an early return.
        ~PausedGraph()
        {
            patchEditor.setRunning (true);
        }

        SynthEditor& patchEditor;
        const juce::ScopedLock lock;
    };
}

RemoveSelectedAction::RemoveSelectedAction (SynthEditor* editorToUse)
    : editor (editorToUse)
{
}

RemoveSelectedAction::~RemoveSelectedAction()
{
    // While the objects are in the patch they belong to it, and deleting them here would leave the
    // patch with dangling pointers.
    if (objectsInPatch)
        return;

    // The links of these cables were cut when they were taken out; a cable
    // deleted now must not cut links made since, nor touch pins of modules
    // that have gone.
    for (auto* cable : removedConnections)
    {
        cable->sourcePin = nullptr;
        cable->targetPin = nullptr;
        delete cable;
    }

    // Modules before the interface pins: a terminal may still hold a pending
    // change message for its pin.
    for (auto* module : removedModules)
        delete module;

    for (auto& orphan : orphanedPins)
        delete orphan.pin;
}

// Remembers a module that the records depend on, once per module. The entry reads as null after
// the module is deleted, which is what recordsAreIntact looks for.
void RemoveSelectedAction::watch (Module* module)
{
    if (module == nullptr)
        return;

    for (auto& known : watched)
        if (known.getComponent() == module)
            return;

    watched.emplace_back (module);
}

bool RemoveSelectedAction::recordsAreIntact() const
{
    return root.getComponent() != nullptr
        && std::all_of (watched.begin(), watched.end(), [] (auto& m) { return m.getComponent() != nullptr; });
}

// Takes one direction of a link out and records it. The link must really be in the holder's list:
// recording one that was not there would make undo create a new link.
void RemoveSelectedAction::cut (Pin* holder, Pin* linked)
{
    if (holder == nullptr || linked == nullptr || ! contains (holder->connections, linked))
        return;

    pinLinks.push_back ({ holder, linked });
    eraseFirst (holder->connections, linked);
}

// Gathers everything for the first perform. If nothing is selected it returns false with the graph
// unchanged, because links are cut only for cables or modules that were found.
bool RemoveSelectedAction::takeSelection (Module& rootModule)
{
    for (auto* child : *rootModule.modules)
        if (child != nullptr && child->selected)
            removedModules.push_back (child);

    const auto isRemoved = [this] (const Module* m) { return m != nullptr && contains (removedModules, m); };

    auto& cables = *rootModule.connections;

    for (auto it = cables.begin(); it != cables.end();)
    {
        auto* cable = *it;

        // A cable also goes when it is not selected itself but one of its ends is being removed.
        if (cable->selected || isRemoved (cable->sourceModule) || isRemoved (cable->targetModule))
        {
            removedConnections.push_back (cable);
            watch (cable->sourceModule);
            watch (cable->targetModule);

            if (cable->sourcePin != nullptr && cable->targetPin != nullptr)
            {
                // By the link rule one of the two pins holds the link, the output for events and
                // the input otherwise. Trying both directions avoids asking for the type, as cut
                // ignores the side that holds nothing.
                cut (cable->sourcePin, cable->targetPin);
                cut (cable->targetPin, cable->sourcePin);
            }

            it = cables.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (removedModules.empty() && removedConnections.empty())
        return false;

    std::vector<Pin*> removedPins;

    for (auto* module : removedModules)
    {
        watch (module);
        removedPins.insert (removedPins.end(), module->pins.begin(), module->pins.end());
    }

    // Links that modules staying in the patch hold into the deleted pins.
    for (auto* child : *rootModule.modules)
    {
        if (child == nullptr || isRemoved (child))
            continue;

        for (auto* pin : child->pins)
        {
            // k stays put after an erase because the next link has moved into its place. Links
            // already cut along with a cable are gone from these lists and so are not recorded
            // twice.
            for (size_t k = 0; k < pin->connections.size();)
            {
                auto* linked = pin->connections[k];

                if (contains (removedPins, linked))
                {
                    watch (child);
                    pinLinks.push_back ({ pin, linked });
                    pin->connections.erase (pin->connections.begin() + static_cast<std::ptrdiff_t> (k));
                }
                else
                {
                    ++k;
                }
            }
        }
    }

    for (auto* module : removedModules)
    {
        if (dynamic_cast<TerminalModule*> (module) == nullptr)
            continue;

        // A terminal module stands for a pin on the enclosing container, matched by equal index.
        // The position is noted before any of these pins is erased, so it refers to the complete
        // list.
        for (size_t k = 0; k < rootModule.pins.size(); ++k)
        {
            if (rootModule.pins[k]->index == module->index)
            {
                orphanedPins.push_back ({ rootModule.pins[k], k });
                break;
            }
        }
    }

    // Ascending order serves both directions. With positions 1 and 3 out of five pins, erasing
    // from the back takes 3 and then 1 without shifting a position still to come, and undo inserts
    // at 1 and then 3 to restore the order.
    std::sort (orphanedPins.begin(), orphanedPins.end(),
               [] (const OrphanedPin& a, const OrphanedPin& b) { return a.position < b.position; });

    for (auto it = orphanedPins.rbegin(); it != orphanedPins.rend(); ++it)
        if (it->position < rootModule.pins.size())
            rootModule.pins.erase (rootModule.pins.begin() + static_cast<std::ptrdiff_t> (it->position));

    return true;
}

// Repeats the removal from the records, not from the selection, which undo has cleared. Entries
// are found by pointer, so their places in the lists may have changed.
void RemoveSelectedAction::applyRecords (Module& rootModule)
{
    for (auto& link : pinLinks)
        eraseFirst (link.from->connections, link.to);

    for (auto* cable : removedConnections)
        eraseFirst (*rootModule.connections, cable);

    for (auto& orphan : orphanedPins)
        eraseFirst (rootModule.pins, orphan.pin);
}

// Runs on every perform, first or repeated, so the mixer and track notes are cleared and taken
// afresh. The modules leave the patch but are not deleted; undo passes the collected mixerModules
// to restoreTree.
void RemoveSelectedAction::takeOutModules (SynthEditor& patchEditor, Module& rootModule)
{
    mixerModules.clear();
    stripTracks.clear();

    for (auto* module : removedModules)
    {
        for (auto* routed : GraphRegistration::routingModulesInside (*module))
            noteStripTrack (patchEditor, *routed);

        noteStripTrack (patchEditor, *module);

        const auto held = GraphRegistration::withdrawTree (patchEditor, *module);
        mixerModules.insert (mixerModules.end(), held.begin(), held.end());
        patchEditor.removeChildComponent (module);
        auto& children = *rootModule.modules;
        children.erase (std::remove (children.begin(), children.end(), module), children.end());
    }
}

// Notes which track a routing module's mixer strip belongs to, so that undo can link them again.
// Modules of other kinds, a channel id of 0 and strips without a track leave no entry.
void RemoveSelectedAction::noteStripTrack (SynthEditor& patchEditor, Module& module)
{
    auto* routing = dynamic_cast<RoutingModule*> (&module);

    if (routing == nullptr || routing->channelId == 0 || patchEditor.mixerPanel == nullptr)
        return;

    for (auto* strip : patchEditor.mixerPanel->getChannels())
        if (strip != nullptr && strip->id == routing->channelId && strip->getTrack() != nullptr)
            stripTracks.push_back ({ &module, strip->getTrack() });
}

void RemoveSelectedAction::rebindStripTracks (SynthEditor& patchEditor)
{
    auto* mixer = Mixer::getInstanceWithoutCreating();

    // The track pointer may be stale, so it is merely compared with the mixer's list and passed on
    // if found there. Without an existing mixer nothing is linked.
    for (const auto& entry : stripTracks)
    {
        // A track deleted since has left the mixer and gets nothing.
        if (mixer != nullptr && std::find (mixer->tracks.begin(), mixer->tracks.end(), entry.track) != mixer->tracks.end())
            TrackUtil::LinkTrackToMixerPanel (entry.track, entry.module, &patchEditor);
    }
}

// Covers the modules currently in the root, so undo calls it after putting its modules back;
// otherwise they would return still marked as selected.
void RemoveSelectedAction::clearSelection (SynthEditor& patchEditor, Module& rootModule)
{
    for (auto* child : *rootModule.modules)
    {
        if (child != nullptr)
        {
            child->setSelected (false);
            child->setEditing (false);
        }
    }

    patchEditor.selection.selectedModules.clear();
}

bool RemoveSelectedAction::perform()
{
    auto* patchEditor = editor.getComponent();

    if (patchEditor == nullptr || patchEditor->root == nullptr)
        return false;

    // The root is fixed on the first run. A repeat is refused if the editor shows another root by
    // then, since the records belong to this one.
    if (! performedBefore)
        root = patchEditor->root.get();

    if (! objectsInPatch || ! recordsAreIntact() || root.getComponent() != patchEditor->root.get())
        return false;

    const PausedGraph paused (*patchEditor);
    auto& rootModule = *root.getComponent();

    if (performedBefore)
    {
        applyRecords (rootModule);
    }
    else
    {
        // An empty selection leaves performedBefore false, and the engine is set running again as
        // paused goes out of scope.
        if (! takeSelection (rootModule))
            return false;

        performedBefore = true;
    }

    takeOutModules (*patchEditor, rootModule);
    objectsInPatch = false;

    clearSelection (*patchEditor, rootModule);
    patchEditor->setDirty (true);
    patchEditor->repaint();
    return true;
}

// Modules return first, so that the links, interface pins and cables added next refer to modules
// that are back in the patch.
bool RemoveSelectedAction::undo()
{
    auto* patchEditor = editor.getComponent();

    if (patchEditor == nullptr || objectsInPatch || ! recordsAreIntact()
        || root.getComponent() != patchEditor->root.get())
        return false;

    const PausedGraph paused (*patchEditor);
    auto& rootModule = *root.getComponent();

    for (auto* module : removedModules)
    {
        rootModule.modules->push_back (module);
        module->setVisible (true);
        patchEditor->addChildComponent (module);
        GraphRegistration::restoreTree (*patchEditor, *module, mixerModules);
        module->setCurrentLayer (Module::ALL);
    }

    for (auto& link : pinLinks)
        link.from->connections.push_back (link.to);

    for (auto& orphan : orphanedPins)
    {
        auto& pins = rootModule.pins;
        // Clamped to the end in case the container has fewer pins than when the position was
        // recorded.
        const auto place = juce::jmin (orphan.position, pins.size());
        pins.insert (pins.begin() + static_cast<std::ptrdiff_t> (place), orphan.pin);
    }

    for (auto* cable : removedConnections)
        rootModule.connections->push_back (cable);

    // Comes after restoreTree, so a track is linked to a module that has already been put back.
    // The flag that follows returns ownership to the patch.
    rebindStripTracks (*patchEditor);
    objectsInPatch = true;

    clearSelection (*patchEditor, rootModule);
    patchEditor->setDirty (true);
    patchEditor->repaint();
    return true;
}
