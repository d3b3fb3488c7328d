/*
 * Puts a SynthEditor, a MixerPanel and a TrackNavigator on the process-wide Project and
 * PrefabFactory, wires them to each other, and takes that wiring down after the test. Tests add
 * lanes through the helpers, save into a folder of their own, and compare snapshots from before
 * and after a reopen: files by bytes, lanes and headers by name, TrackIns by the track they play.
 * The project and the factory outlive the fixture, so constructor and destructor both reset state
 * that would leak into the next test.
 */
#pragma once

#include "Support/TemporaryHome.h"

#include "engine/MixerPanel.h"
#include "engine/TrackIn.h"
#include "graph/AddModuleAction.h"
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "project/AddTrackAction.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackControl.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

/** A patch editor with its mixer and arrangement on a fresh project, and a folder to save into. */
class ProjectFiles : public ::testing::Test
{
protected:
    ProjectFiles()
    {
        PrefabFactory::getInstance()->reset();
        previousNavigator = std::exchange (PrefabFactory::getInstance()->trackNavigator, &navigator);
        project.untitled = true;
        project.file = juce::File();
        project.audioFiles.clear();
        project.setTempo (120.0f);
        editor.mixerPanel = std::make_shared<MixerPanel>();
        editor.mixerPanel->editor = &editor;
        editor.navigator = &navigator;
        navigator.patchEditor = &editor;
        editor.askToDiscard = [] { return true; };
        // An empty file stands for a cancelled dialog, so a save that has to ask fails here and is
        // counted in asked.
        editor.chooseFile = [this] (const juce::String&, const juce::File&, const juce::String&, bool) { ++asked; return juce::File(); };
        folder.createDirectory();
    }

    ~ProjectFiles() override
    {
        navigator.clearTracks();
        // navigator is declared after editor and so is destroyed before it; the editor must not
        // keep the pointer.
        editor.navigator = nullptr;
        PrefabFactory::getInstance()->trackNavigator = previousNavigator;
        // The actions in the history were built with pointers to the editor and the navigator, so
        // they are dropped while both still exist.
        project.getUndoManager()->clearUndoHistory();
        project.audioFiles.clear();
        project.untitled = true;
        project.file = juce::File();
        folder.deleteRecursively();
    }

    Track* addTrack (AddTrackAction::Type type)
    {
        auto* action = new AddTrackAction (&editor, &navigator, type, {}, {});
        // A transaction per track makes each one an undo step of its own. perform takes ownership
        // of the action, and the history keeps it alive for getTrack.
        project.getUndoManager()->beginNewTransaction();
        EXPECT_TRUE (project.getUndoManager()->perform (action));
        return action->getTrack();
    }

    /** An instrument lane on a TrackIn of its own (no plug-in behind it). */
    Track* addInstrumentTrack()
    {
        AddModuleAction add (&editor, { 600, 40 }, 48);
        EXPECT_TRUE (add.perform());
        auto* bridge = dynamic_cast<TrackIn*> (add.getModule());
        auto* track = navigator.addTrack (Track::INSTRUMENT, 44100.0);

        if (bridge != nullptr)
            bridge->bindTrack (track);

        track->setName ("Strings");
        track->pluginName = "OV-1";
        return track;
    }

    /** Every file below the folder with its bytes. */
    std::map<juce::String, juce::MemoryBlock> files() const
    {
        std::map<juce::String, juce::MemoryBlock> found;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        {
            juce::MemoryBlock bytes;
            entry.getFile().loadFileAsData (bytes);
            found[entry.getFile().getRelativePathFrom (folder)] = bytes;
        }

        return found;
    }

    /** Expects every file of before byte for byte in after, and no other. */
    static void expectSameFiles (const std::map<juce::String, juce::MemoryBlock>& before,
                                 const std::map<juce::String, juce::MemoryBlock>& after)
    {
        // Equal sizes, with each name of before found in after, leave no room for an extra file.
        EXPECT_EQ (after.size(), before.size());

        for (const auto& [name, bytes] : before)
            EXPECT_TRUE (after.count (name) == 1 && after.at (name) == bytes)
                << name << " changed through open and save:\n" << bytes.toString() << "\n---\n"
                << (after.count (name) == 1 ? after.at (name).toString() : juce::String());
    }

    /** Which track each root-level TrackIn plays, by the track's name. */
    std::map<juce::int64, juce::String> bindings() const
    {
        std::map<juce::int64, juce::String> map;

        // The map sorts by module index, so walking it gives the TrackIns in index order whatever
        // order the modules have; unbound ones are left out.
        for (auto* module : *editor.root->modules)
            if (auto* bridge = dynamic_cast<TrackIn*> (module); bridge != nullptr && bridge->getTrack() != nullptr)
                map[bridge->index] = bridge->getTrack()->name;

        return map;
    }

    juce::StringArray laneNames() const
    {
        juce::StringArray names;

        for (auto* track : navigator.getTracks())
            names.add (track->name);

        return names;
    }

    /** What the lanes' headers show, in lane order. */
    juce::StringArray headerNames() const
    {
        juce::StringArray names;

        // Goes by lane and looks up its header, so the result follows the lanes and not the
        // controls. A lane without a header makes the list shorter than laneNames.
        for (auto* track : navigator.getTracks())
            for (const auto& header : navigator.getTrackControls())
                if (header->getTrack() == track)
                    names.add (header->nameLabel.getText());

        return names;
    }

    static juce::AudioBuffer<float> tone (int length, float level)
    {
        juce::AudioBuffer<float> buffer (2, length);

        // Sample i is level * sin (0.05 * i) on both channels, about 126 samples to a period, so a
        // test can work out any sample: at level 0.5, sample 100 is 0.5 * sin (5), about -0.48.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, level * (float) std::sin (0.05 * i));

        return buffer;
    }

    ScopedTemporaryHome home;  // opening lists the file in the recent files
    Project& project = *Project::getInstance();
    SynthEditor editor { 44100.0, 512 };
    TrackNavigator navigator;
    TrackNavigator* previousNavigator = nullptr;
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wb-project-" + juce::Uuid().toString());
    int asked = 0;
};
