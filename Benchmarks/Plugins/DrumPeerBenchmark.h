#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedLv2Timing.h"
#include "RealTimeFraction.h"

#include <functional>

/** Plays the note block by block (real time apart) until the output sounds,
    for at most a minute; the worker's reply reaches the plug-in inside
    processBlock. Then lets the worker thread return from the job. */
inline bool waitUntilSounding (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& noteOn)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        auto midi = noteOn;
        buffer.clear();
        plugin.processBlock (buffer, midi);
        if (buffer.getMagnitude (0, buffer.getNumSamples()) > 0.0f)
        {
            juce::Thread::sleep (200);
            return true;
        }
        juce::Thread::sleep (12);
    }
    return false;
}

/** Times an LV2 instrument through JUCE's LV2 host on 512-frame blocks at
    44.1 kHz, playing the given blocks of MIDI in turn (prepareInstance may
    first set the instance up, a kit for one). Ours and the peer (Debian's
    avldrums) take the same host path, so their costs compare.

    A peer that loads its samples through the LV2 worker (avldrums loads its
    kit there) must have finished before timing starts and before it is
    destroyed: JUCE 7.0.5's host always runs worker jobs on its shared worker
    thread (setNonRealtime does not reach its work scheduler), and its instance
    unloads the plug-in's library without waiting for a job still running on
    that thread, which then crashes in unmapped code. So the kit is awaited
    until a note really sounds, and a peer that never sounds is reported
    instead of timed. */
inline void benchmarkHostedBlocks (benchmark::State& state, const juce::String& bundleFolder, const juce::String& uri,
                                   const std::vector<juce::MidiBuffer>& blocks,
                                   const std::function<bool (juce::AudioPluginInstance&)>& prepareInstance = {})
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    // The bundle of this build, never an installed one of the user's ~/.lv2.
    HostedLv2Timing::useLv2Path (bundleFolder);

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
    if (prepareInstance && ! prepareInstance (*plugin))
    {
        state.SkipWithError ("the plug-in could not be set up");
        return;
    }
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize);

    if (! waitUntilSounding (*plugin, buffer, blocks.front()))
    {
        plugin->releaseResources();
        state.SkipWithError ("the plug-in never sounded: its samples did not load within a minute");
        return;
    }

    // Warm-up: every note sounds once.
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

/** As benchmarkHostedBlocks, with one note-on per block cycling through the notes. */
inline void benchmarkHostedInstrument (benchmark::State& state, const juce::String& bundleFolder, const juce::String& uri,
                                       const std::vector<int>& notes)
{
    std::vector<juce::MidiBuffer> blocks;
    for (auto note : notes)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) 110), 0);
        blocks.push_back (midi);
    }
    benchmarkHostedBlocks (state, bundleFolder, uri, blocks);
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

/** avldrums under PQ-1's load: all of its notes at once at the start of every
    block and again halfway. */
inline void benchmarkAvlDrumsAllNotesAtOnce (benchmark::State& state)
{
    juce::MidiBuffer midi;
    for (auto offset : { 0, 256 })
        for (auto note : avlDrumNotes())
            midi.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) 110), offset);
    benchmarkHostedBlocks (state, "/usr/lib/lv2", "http://gareus.org/oss/lv2/avldrums#BlackPearl", { midi });
}
