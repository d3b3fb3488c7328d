#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "RealTimeFraction.h"

/** Times an LV2 instrument through JUCE's LV2 host on 512-frame blocks at
    44.1 kHz, with a note-on at the start of every block cycling through the
    given notes. Ours and the peer (Debian's avldrums) take the same host path,
    so their costs compare. The plug-in runs non-realtime, so a peer that loads
    its samples on a worker has them before timing starts. */
inline void benchmarkHostedInstrument (benchmark::State& state, const juce::String& bundleFolder, const juce::String& uri,
                                       std::vector<int> notes)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    juce::ScopedJuceInitialiser_GUI juce;
    juce::LV2PluginFormat format;
    juce::String identifier;
    for (const auto& found : format.searchPathsForPlugins (juce::FileSearchPath (bundleFolder), false, false))
        if (found == uri)
            identifier = found;

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, identifier);
    if (descriptions.isEmpty())
    {
        state.SkipWithError ("plug-in not found");
        return;
    }

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize);
    std::vector<juce::MidiBuffer> blocks;
    for (auto note : notes)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) 110), 0);
        blocks.push_back (midi);
    }

    // Warm-up: the peer's kit is loaded and every note sounds once.
    for (int block = 0; block < 200; ++block)
    {
        auto midi = blocks[(size_t) block % blocks.size()];
        plugin->processBlock (buffer, midi);
    }

    size_t next = 0;
    for (auto _ : state)
    {
        auto midi = blocks[next++ % blocks.size()];
        plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFraction (state, blockSize / sampleRate);
    plugin->releaseResources();
}

/** Every note of avldrums' General MIDI drum map, 35 to 81. */
inline std::vector<int> avlDrumNotes()
{
    std::vector<int> notes;
    for (int note = 35; note <= 81; ++note)
        notes.push_back (note);
    return notes;
}

inline void benchmarkAvlDrums (benchmark::State& state)
{
    benchmarkHostedInstrument (state, "/usr/lib/lv2", "http://gareus.org/oss/lv2/avldrums#BlackPearl", avlDrumNotes());
}
