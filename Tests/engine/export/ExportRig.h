#pragma once

#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/BounceThread.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/PluginModule.h"
#include "graph/PrefabFactory.h"
#include "project/AddTrackAction.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** An arrangement, its patch with a mixer panel and the engine whose mix
    the export uses, at 44.1 kHz and a buffer size of 128; tracks are added
    through AddTrackAction as a user adds them. Exports go into a folder of
    the temporary home. */
class ExportRig : public TemporaryHomeTest
{
public:
    static constexpr double rate = 44100.0;

    ExportRig()
    {
        editor.mixerPanel = std::make_shared<MixerPanel>();
        PrefabFactory::getInstance()->trackNavigator = &navigator;
        navigator.patchEditor = &editor;
        Settings::getInstance().newTrackOutputType = 0;
        Project::getInstance()->getUndoManager()->clearUndoHistory();
        Project::getInstance()->bufferSize = 128;

        engine.patchEditor = &editor;
        engine.mixerPanel = editor.mixerPanel;
        engine.arrangement = &navigator;
        engine.sampleRate = rate;

        if (auto* master = Mixer::getInstance()->masterChannel)
        {
            master->volume = 1.0;
            master->pan = 0.0;
            master->mute = false;
        }

        folder = home().getChildFile ("exports");
        folder.createDirectory();
    }

    ~ExportRig() override
    {
        actions.clear();   // done: the patch keeps what they made
        PrefabFactory::getInstance()->trackNavigator = nullptr;
    }

    /** Adds a track as the menu does; null when no track was made. */
    Track* addTrack (AddTrackAction::Type type, const juce::String& name = {})
    {
        actions.push_back (std::make_unique<AddTrackAction> (&editor, &navigator, type, name, juce::File()));
        EXPECT_TRUE (actions.back()->perform());
        return actions.back()->getTrack();
    }

    /** Adds a plug-in instrument track as the menu does and puts a new
        Instance (a test plug-in) into its plug-in module; returns the
        instance, or null when no such track was made. */
    template <typename Instance>
    Instance* addTrackHosting (const juce::String& name, Track*& track)
    {
        track = addTrack (AddTrackAction::PluginInstrument, name);

        if (track == nullptr || track->instrument == nullptr)
            return nullptr;

        auto owned = std::make_unique<Instance>();
        auto* instance = owned.get();
        track->instrument->install (std::move (owned), rate, 128);
        return instance;
    }

    /** The mixer's output channel at unity volume, centred or panned. */
    static Mixer::Channel* unityOutput (size_t index, double pan)
    {
        auto& outputs = Mixer::getInstance()->outputs;

        if (index >= outputs.size())
            return nullptr;

        auto* channel = outputs[index];
        channel->volume = 1.0;
        channel->pan = pan;
        channel->mute = false;
        return channel;
    }

    OfflineRenderer::Setup setup() { return { &engine, &editor, &navigator, editor.mixerPanel.get() }; }

    juce::Result exportWith (BounceThread::Options options)
    {
        BounceThread thread (setup(), std::move (options), [this] (float p) { lastProgress = p; });
        thread.run();
        return thread.getOutcome();
    }

    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    static juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> audio ((int) reader.numChannels, (int) reader.lengthInSamples);
        reader.read (&audio, 0, (int) reader.lengthInSamples, 0, true, true);
        return audio;
    }

    SynthEditor editor { rate, 128 };
    TrackNavigator navigator;
    AudioEngine engine;
    std::vector<std::unique_ptr<AddTrackAction>> actions;
    juce::File folder;
    float lastProgress = -1.0f;
};
