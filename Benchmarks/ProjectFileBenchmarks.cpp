// Opening and saving a 500-module project (250 sine -> gain pairs, 499
// cables): the patch file with its audio side file, written through the
// editor's Save and read back through its Open, in real temporary files.
// Likewise an arranged project: 16 lanes holding 500 regions (file-backed
// audio and MIDI alternately) and 64 ruler markers, which adds the tracks
// side file and the lanes' rebuilding on open.
// Run it without a display: under a bare X server the load's progress window
// stops on an X error, and without one the open goes on without the window.

#include "WiredPatch.h"

#include "engine/MixerPanel.h"
#include "graph/AddModuleAction.h"
#include "graph/PrefabFactory.h"
#include "project/AddTrackAction.h"
#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TimeLine.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    constexpr int numModules = 500;

    /** Once for the process: opening shows a progress window, and X atoms do
        not survive shutting JUCE down and starting it again. */
    void startJuceOnce()
    {
        static juce::ScopedJuceInitialiser_GUI juce;
    }

    /** Points HOME at a fresh folder (opening lists the file among the recent
        files) and holds a folder to save into; both go at the end. */
    struct ProjectFolder
    {
        ProjectFolder()
        {
            if (const char* home = std::getenv ("HOME"))
                oldHome = home;

            root.createDirectory();
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~ProjectFolder()
        {
            setenv ("HOME", oldHome.toRawUTF8(), 1);
            root.deleteRecursively();
        }

        juce::String oldHome;
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wb-bench-" + juce::Uuid().toString());
        juce::File home = root.getChildFile ("home");
        juce::File patch = root.getChildFile ("big.wrk");
    };

    /** An editor holding the 500 modules, added as the browser adds them (each with its own index). */
    std::unique_ptr<SynthEditor> makeBigPatch()
    {
        PrefabFactory::getInstance()->reset();
        auto editor = std::make_unique<SynthEditor> (44100.0, 512);
        editor->mixerPanel = std::make_shared<MixerPanel>();
        auto& undo = *Project::getInstance()->getUndoManager();

        for (int k = 0; k < numModules; ++k)
            undo.perform (new AddModuleAction (editor.get(), { 40 + (k % 25) * 170, 40 + (k / 25) * 170 }, k % 2 == 0 ? 71 : 100));

        undo.clearUndoHistory();
        wireNeighbours (*editor->root);
        return editor;
    }

    void saveFiveHundredModuleProject (benchmark::State& state)
    {
        startJuceOnce();
        ProjectFolder folder;
        auto editor = makeBigPatch();

        for (auto _ : state)
            if (const auto saved = ProjectSaver::save (*editor, folder.patch); saved.failed())
                state.SkipWithError (saved.getErrorMessage().toRawUTF8());

        state.counters["bytes"] = (double) folder.patch.getSize();
        editor->clearPatch();
    }

    void openFiveHundredModuleProject (benchmark::State& state)
    {
        startJuceOnce();
        ProjectFolder folder;
        {
            auto editor = makeBigPatch();

            if (ProjectSaver::save (*editor, folder.patch).failed())
                state.SkipWithError ("the project was not saved");

            editor->clearPatch();
        }

        SynthEditor editor (44100.0, 512);
        editor.mixerPanel = std::make_shared<MixerPanel>();

        for (auto _ : state)
        {
            editor.setDirty (false);  // nothing to ask about

            if (const auto opened = editor.openFile (folder.patch); opened.failed())
                state.SkipWithError (opened.getErrorMessage().toRawUTF8());
            else if (editor.root->modules->size() != (size_t) numModules)
                state.SkipWithError ("the project opened with a different number of modules");
        }

        Project::getInstance()->getUndoManager()->clearUndoHistory();
        editor.clearPatch();
    }
}

namespace
{
    constexpr int numLanes = 16, numRegions = 500, numMarkers = 64;

    /** A patch editor wired to its arrangement, as the main window wires them. */
    struct Arrangement
    {
        Arrangement()
        {
            PrefabFactory::getInstance()->reset();
            PrefabFactory::getInstance()->trackNavigator = &navigator;
            auto* project = Project::getInstance();
            project->untitled = true;
            project->file = juce::File();
            project->audioFiles.clear();
            editor.mixerPanel = std::make_shared<MixerPanel>();
            editor.mixerPanel->editor = &editor;
            editor.navigator = &navigator;
            navigator.patchEditor = &editor;
            editor.askToDiscard = [] { return true; };
        }

        ~Arrangement()
        {
            navigator.clearTracks();
            editor.navigator = nullptr;
            PrefabFactory::getInstance()->trackNavigator = nullptr;
            Project::getInstance()->getUndoManager()->clearUndoHistory();
            Project::getInstance()->audioFiles.clear();
            editor.clearPatch();
        }

        /** 16 lanes (audio and MIDI alternately) with 500 regions, each lane's
            regions two seconds long every four seconds, and 64 markers. */
        void fill (const juce::File& folder)
        {
            const auto sound = folder.getChildFile ("loop.wav");
            juce::AudioBuffer<float> audio (2, 88200);

            for (int i = 0; i < audio.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    audio.setSample (c, i, 0.5f * std::sin ((float) i * 0.02f));

            if (auto out = sound.createOutputStream())
                if (std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (out.get(), 44100.0, 2, 16, {}, 0)); writer != nullptr)
                {
                    out.release();
                    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
                }

            Project::getInstance()->audioFiles["loop"] = sound.getFullPathName();

            for (int t = 0; t < numLanes; ++t)
            {
                AddTrackAction add (&editor, &navigator, t % 2 == 0 ? AddTrackAction::Audio : AddTrackAction::Midi, {}, {});
                add.perform();
            }

            for (int r = 0; r < numRegions; ++r)
            {
                auto* track = navigator.getTrack (r % numLanes);
                const auto start = (juce::int64) (r / numLanes) * 4 * 44100;

                if (track->getType() == Track::AUDIO)
                {
                    track->addRegion (sound, "loop", start);
                }
                else if (auto* midi = track->addMidiRegion (44100.0, start, 88200))
                {
                    MidiRegion::Messages events;

                    for (int n = 0; n < 16; ++n)
                    {
                        events.push_back (juce::MidiMessage::noteOn (1, 48 + n, (juce::uint8) 100).withTimeStamp (n * 4000.0));
                        events.push_back (juce::MidiMessage::noteOff (1, 48 + n).withTimeStamp (n * 4000.0 + 3000.0));
                    }

                    midi->setMessageList (std::move (events));
                }
            }

            for (int m = 0; m < numMarkers; ++m)
                navigator.addMarker (TimelineMarker::at (m * 2.0 + 0.5, "Marker " + juce::String (m),
                                                         m % 8 == 0 ? TimelineMarker::Loop : TimelineMarker::Normal, 2));
        }

        SynthEditor editor { 44100.0, 512 };
        TrackNavigator navigator;
    };

    int regionsOf (const TrackNavigator& navigator)
    {
        int count = 0;

        for (auto* track : navigator.getTracks())
            count += (int) track->getRegions().size();

        return count;
    }

    void saveArrangedProject (benchmark::State& state)
    {
        startJuceOnce();
        ProjectFolder folder;
        Arrangement arrangement;
        arrangement.fill (folder.root);

        for (auto _ : state)
            if (const auto saved = ProjectSaver::save (arrangement.editor, folder.patch); saved.failed())
                state.SkipWithError (saved.getErrorMessage().toRawUTF8());

        state.counters["tracksFileBytes"] = (double) ProjectSaver::tracksSideFileFor (folder.patch).getSize();
    }

    void openArrangedProject (benchmark::State& state)
    {
        startJuceOnce();
        ProjectFolder folder;
        Arrangement arrangement;
        arrangement.fill (folder.root);

        if (ProjectSaver::save (arrangement.editor, folder.patch).failed())
            state.SkipWithError ("the project was not saved");

        for (auto _ : state)
        {
            arrangement.editor.setDirty (false);  // nothing to ask about

            if (const auto opened = arrangement.editor.openFile (folder.patch); opened.failed())
                state.SkipWithError (opened.getErrorMessage().toRawUTF8());
            else if (arrangement.navigator.getNumTracks() != numLanes || regionsOf (arrangement.navigator) != numRegions
                     || (int) arrangement.navigator.getTimeLine()->getMarkers().size() != numMarkers)
                state.SkipWithError ("the project opened with different lanes, regions or markers");
        }
    }
}

BENCHMARK (saveArrangedProject)->Unit (benchmark::kMillisecond);
BENCHMARK (openArrangedProject)->Unit (benchmark::kMillisecond);
BENCHMARK (saveFiveHundredModuleProject)->Unit (benchmark::kMillisecond);
BENCHMARK (openFiveHundredModuleProject)->Unit (benchmark::kMillisecond);
