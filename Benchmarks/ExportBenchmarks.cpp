// The export's render loop over a four-track arrangement: how many seconds of
// audio one core renders per second of work.

#include "engine/AudioEngine.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/OfflineRenderer.h"
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "project/AddTrackAction.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{
constexpr double rate = 44100.0;
constexpr int seconds = 10;

/** Four audio tracks, each wired through its own bridge to an output: two
    sines and two decaying noise hits repeated like sampler notes. */
struct FourTrackProject
{
    FourTrackProject()
    {
        // Nothing here may touch the real home folder.
        static const auto home = juce::File::createTempFile ("export-bench");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        editor.mixerPanel = std::make_shared<MixerPanel>();
        PrefabFactory::getInstance()->trackNavigator = &navigator;
        navigator.patchEditor = &editor;
        Settings::getInstance().newTrackOutputType = 0;
        Project::getInstance()->bufferSize = 128;
        engine.patchEditor = &editor;
        engine.mixerPanel = editor.mixerPanel;
        engine.arrangement = &navigator;
        engine.sampleRate = rate;
        engine.bounce = true;   // as the export thread sets it: the graph runs for the renderer only

        juce::Random random (7);

        for (int t = 0; t < 4; ++t)
        {
            actions.push_back (std::make_unique<AddTrackAction> (&editor, &navigator, AddTrackAction::Audio, juce::String(), juce::File()));
            actions.back()->perform();
            auto* track = actions.back()->getTrack();
            juce::AudioBuffer<float> audio (2, (int) rate * seconds);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                float value;

                if (t < 2)
                    value = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 * (t + 1)) * i / rate);
                else
                    value = 0.5f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) (i % 11025) / 2000.0f);

                audio.setSample (0, i, value);
                audio.setSample (1, i, value);
            }

            track->addRegion (&audio, rate, 0, audio.getNumSamples());
        }

        // Every channel open, as a mix engineer leaves them before an export.
        auto* mixer = Mixer::getInstance();

        for (auto* channel : mixer->channels)
            channel->volume = 1.0;

        if (mixer->masterChannel != nullptr)
            mixer->masterChannel->volume = 1.0;
    }

    ~FourTrackProject()
    {
        actions.clear();
        PrefabFactory::getInstance()->trackNavigator = nullptr;
    }

    SynthEditor editor { rate, 128 };
    TrackNavigator navigator;
    AudioEngine engine;
    std::vector<std::unique_ptr<AddTrackAction>> actions;
};

void BM_ExportRenderLoopFourTracks (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FourTrackProject project;
    const auto total = (juce::int64) rate * seconds;
    juce::AudioBuffer<float> block (2, 128);
    double rendered = 0.0;
    double energy = 0.0;

    for (auto _ : state)
    {
        OfflineRenderer renderer ({ &project.engine, &project.editor, &project.navigator, project.editor.mixerPanel.get() });
        renderer.begin (rate, 128, 0, total);

        for (juce::int64 position = 0; position < total; position += 128)
        {
            renderer.renderBlock (position, block);
            energy += (double) block.getRMSLevel (0, 0, block.getNumSamples());
        }

        renderer.end();
        rendered += seconds;
    }

    state.counters["audio_seconds_per_second"] = benchmark::Counter (rendered, benchmark::Counter::kIsRate);
    // The mean block level shows the four tracks really reached the mix.
    state.counters["mean_block_rms"] = energy / juce::jmax (1.0, rendered * rate / 128.0);
}
} // namespace

BENCHMARK (BM_ExportRenderLoopFourTracks)->Unit (benchmark::kMillisecond)->MinTime (2.0);
