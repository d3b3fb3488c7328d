#pragma once

#include "Support/TemporaryHome.h"

#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Track.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/TransportDisplayComponent.h"

#include <gtest/gtest.h>

/** A script panel linked, as the main window links it, to a patch editor with
    a mixer panel, an arrangement and a transport display; runs scripts and
    reads back their result line. */
class ScriptObjectFixture : public TemporaryHomeTest
{
public:
    ScriptObjectFixture()
    {
        editor.mixerPanel = std::make_shared<MixerPanel>();
        PrefabFactory::getInstance()->trackNavigator = &navigator;
        navigator.patchEditor = &editor;
        Settings::getInstance().newTrackOutputType = 0;
        undoManager().clearUndoHistory();
        Project::getInstance()->setTempo (120.0f);

        panel.trackNavigator = &navigator;
        panel.synthEditor = &editor;
        panel.transportDisplay = &display;
    }

    ~ScriptObjectFixture() override
    {
        undoManager().clearUndoHistory();   // the actions refer to this editor and arrangement
        PrefabFactory::getInstance()->trackNavigator = nullptr;
    }

    juce::UndoManager& undoManager() { return *Project::getInstance()->getUndoManager(); }

    /** Runs code; the text after "=> " of its result line, or "Error: ..." for a failed run. */
    juce::String run (const juce::String& code)
    {
        panel.clearOutput();
        const bool ok = panel.runScriptText (code, "script");

        for (auto& out : panel.getOutputRuns())
        {
            if (out.text.startsWith ("=> "))
                return out.text.substring (3).trimEnd();

            if (out.text.startsWith ("Error: "))
                return out.text.trimEnd();
        }

        return ok ? juce::String ("undefined") : juce::String ("failed");
    }

    /** A MIDI track (no patch) with one empty MIDI region of length samples at start. */
    MidiRegion* addMidiTrackWithRegion (juce::int64 start, juce::int64 length, const juce::String& name = "Keys")
    {
        auto* track = navigator.addTrack (Track::MIDI, 44100.0);
        track->setName (name);
        return track->addMidiRegion (44100.0, start, length);
    }

    static juce::MidiMessage at (juce::MidiMessage message, double time)
    {
        message.setTimeStamp (time);
        return message;
    }

    SynthEditor editor { 44100.0, 512 };
    TrackNavigator navigator;
    TransportDisplayComponent display;
    JavaScriptEditorComponent panel;
};
