/*
 * Each benchmark names a folder and a plug-in URI, and run does the rest: it loads the plug-in
 * through loadLv2, applies settings by name, prepares it and times processBlock on a stored noise
 * block. A plug-in that cannot be loaded is reported as skipped, so the other benchmarks still
 * run. Ours and its peer are registered one after the other, which keeps their results together.
 */
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedLv2Timing.h"
#include "RealTimeFraction.h"

#include <random>

// QZ-1, SW-1, JT-1, TN-1 and DY-1 beside their Debian peers (Calf Crusher,
// Envelope Filter, Flanger, Phaser and Pitch; LSP Compressor Stereo), each loaded through JUCE's LV2 hosting, so
// ours and the peer pay the same host path; all get the same stereo noise in
// 512-frame blocks at 44.1 kHz.
namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    // Returns null both when the URI is not found and when creating the instance fails. The error
    // text is dropped, so run reports the two alike.
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& folder, const juce::String& uri)
    {
        // The folder first and the system's folders after it, never the
        // user's ~/.lv2: an installed older build of ours would be timed instead.
        HostedLv2Timing::useLv2Path (folder);
        juce::LV2PluginFormat format;
        format.searchPathsForPlugins (juce::FileSearchPath (folder), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        // LV2 plug-ins are identified by URI, so the URI goes in where other formats take a file
        // path.
        format.findAllTypesForFile (found, uri);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

    // Expects a value already scaled to 0 to 1. Each parameter whose name matches is set, and a
    // name that matches none changes nothing, so a misspelt name would leave the benchmark timing
    // the default.
    void setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == name)
                parameter->setValueNotifyingHost (normalised);
    }

    void run (benchmark::State& state, const juce::String& folder, const juce::String& uri,
              std::initializer_list<std::pair<const char*, float>> settings = {})
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto plugin = loadLv2 (folder, uri);
        if (plugin == nullptr)
        {
            state.SkipWithError ("plug-in not found");
            return;
        }
        for (const auto& [name, value] : settings)
            setParameter (*plugin, name, value);
        plugin->prepareToPlay (sampleRate, blockSize);

        // A hosted plug-in may have more than two channels, and the buffer must hold the larger of
        // its input and output counts: 4 in and 2 out gives 4. Channels past the first two stay
        // silent, which is why source is cleared before the noise is written.
        const auto channels = juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> source (channels, blockSize), buffer (channels, blockSize);
        source.clear();
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (channel, i, noise (random));

        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            // Keeps the refill out of the measured time. The refill is needed because processBlock
            // overwrites the buffer with its output.
            state.PauseTiming();
            buffer.makeCopyOf (source, true);
            state.ResumeTiming();
            plugin->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealTimeFraction (state, blockSize / sampleRate);
        plugin->releaseResources();
    }

    const juce::String calf ("/usr/lib/lv2/calf.lv2");
    const juce::String calfUri ("http://calf.sourceforge.net/plugins/");
    // Gives the folder that contains the bundle, whereas calf above is the bundle itself.
    juce::String folderOf (const juce::String& bundle) { return juce::File (bundle).getParentDirectory().getFullPathName(); }
}

static void BM_QZ1 (benchmark::State& state) { run (state, folderOf (QZ1_LV2_BUNDLE), QZ1_LV2_URI); }
static void BM_CalfCrusher (benchmark::State& state) { run (state, calf, calfUri + "Crusher"); }
static void BM_SW1 (benchmark::State& state) { run (state, folderOf (SW1_LV2_BUNDLE), SW1_LV2_URI); }
static void BM_CalfEnvelopeFilter (benchmark::State& state) { run (state, calf, calfUri + "EnvelopeFilter"); }
static void BM_JT1_Flanger (benchmark::State& state) { run (state, folderOf (JT1_LV2_BUNDLE), JT1_LV2_URI); }
static void BM_CalfFlanger (benchmark::State& state) { run (state, calf, calfUri + "Flanger"); }
// Mode is normalised here: the plain choices are 0 flanger, 1 phaser and 2 hybrid, so phaser is 1
// / 2 = 0.5.
static void BM_JT1_Phaser (benchmark::State& state) { run (state, folderOf (JT1_LV2_BUNDLE), JT1_LV2_URI, { { "Mode", 0.5f } }); }
static void BM_CalfPhaser (benchmark::State& state) { run (state, calf, calfUri + "Phaser"); }
static void BM_TN1 (benchmark::State& state) { run (state, folderOf (TN1_LV2_BUNDLE), TN1_LV2_URI); }
static void BM_CalfPitch (benchmark::State& state) { run (state, calf, calfUri + "Pitch"); }

BENCHMARK (BM_QZ1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfCrusher)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SW1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfEnvelopeFilter)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JT1_Flanger)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfFlanger)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_JT1_Phaser)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfPhaser)->Unit (benchmark::kMicrosecond);
static void BM_DY1 (benchmark::State& state) { run (state, folderOf (DY1_LV2_BUNDLE), DY1_LV2_URI); }
static void BM_LspCompressorStereo (benchmark::State& state)
{
    run (state, "/usr/lib/lv2/lsp-plugins.lv2", "http://lsp-plug.in/plugins/lv2/compressor_stereo");
}

BENCHMARK (BM_TN1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CalfPitch)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DY1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LspCompressorStereo)->Unit (benchmark::kMicrosecond);
