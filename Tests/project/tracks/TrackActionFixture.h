/*
 * Sets up the editor, arrangement and mixer panel that the track tests share, and gives them
 * helpers to run an action and inspect its result. Several singletons (Project, PrefabFactory,
 * Settings, Mixer) outlive each test, so the constructor resets or links the state the tests rely
 * on and the destructor unlinks what points into the fixture. Tests change the arrangement through
 * addTrack, then query the root module, the strips and the mixer by object address.
 */
#pragma once

#include "Support/TemporaryHome.h"

#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "project/AddTrackAction.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <algorithm>

/** A patch editor with a mixer panel and an arrangement, tied together as the
    main window ties them, and the project's undo manager. */
class TrackActionFixture : public TemporaryHomeTest
{
public:
    TrackActionFixture()
    {
        editor.mixerPanel = std::make_shared<MixerPanel>();
        PrefabFactory::getInstance()->trackNavigator = &navigator;
        navigator.patchEditor = &editor;
        // The settings are shared by the whole process, so a value set by an earlier test must not
        // decide this one's output.
        Settings::getInstance().newTrackOutputType = 0;
        undoManager().clearUndoHistory();
    }

    ~TrackActionFixture() override
    {
        undoManager().clearUndoHistory();   // the actions refer to this editor and arrangement
        PrefabFactory::getInstance()->trackNavigator = nullptr;
    }

    juce::UndoManager& undoManager() { return *Project::getInstance()->getUndoManager(); }

    // Each call opens its own transaction, so one undo takes back one track. The undo manager owns
    // the action and deletes it when perform fails, hence nullptr rather than a dangling pointer.
    AddTrackAction* addTrack (AddTrackAction::Type type, const juce::String& name = {}, const juce::File& file = {})
    {
        auto* action = new AddTrackAction (&editor, &navigator, type, name, file);
        undoManager().beginNewTransaction();
        return undoManager().perform (action) ? action : nullptr;
    }

    // Looks for the very same object, so a recreated copy of a module does not count as restored.
    bool rootHolds (const Module* module) const
    {
        const auto& children = *editor.root->modules;
        return std::find (children.begin(), children.end(), module) != children.end();
    }

    bool rootHoldsCable (const Connection* cable) const
    {
        const auto& cables = *editor.root->connections;
        return std::find (cables.begin(), cables.end(), cable) != cables.end();
    }

    /** The strip bound to track, if any. */
    MasterChannelPanel* stripOf (const Track* track) const
    {
        // An unbound strip returns a null track, so without the last test a null argument would
        // match it.
        for (auto* strip : editor.mixerPanel->getChannels())
            if (strip != nullptr && strip->getTrack() == track && track != nullptr)
                return strip;

        return nullptr;
    }

    bool mixerLists (const Track* track) const
    {
        const auto& tracks = Mixer::getInstance()->tracks;
        return std::find (tracks.begin(), tracks.end(), track) != tracks.end();
    }

    SynthEditor editor { 44100.0, 512 };
    TrackNavigator navigator;
};
