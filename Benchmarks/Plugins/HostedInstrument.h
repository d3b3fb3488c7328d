/*
 * Loads the instrument by URI, sends its note-ons in one untimed block, then times blocks that
 * carry no MIDI. No note-off is sent, so the notes stay held through the measurement.
 */
#pragma once

#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** Times an LV2 instrument's processBlock through JUCE's LV2 host, 512-frame
    blocks at 44.1 kHz with sixteen notes held, so that one of our bundles and
    a peer plug-in go through the same host path. */
namespace HostedInstrument
{
    /* Null means either that the URI was not found or that the instance could not be created. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::String& bundleFolder, const juce::String& uri)
    {
        juce::LV2PluginFormat format;
        format.searchPathsForPlugins (juce::FileSearchPath (bundleFolder), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        return format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
    }

    inline void run (benchmark::State& state, const juce::String& bundleFolder, const juce::String& uri, int notes)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        auto plugin = loadLv2 (bundleFolder, uri);
        if (plugin == nullptr)
        {
            state.SkipWithError (("could not load " + uri).toRawUTF8());
            return;
        }

        constexpr int blockSize = 512;
        plugin->prepareToPlay (44100.0, blockSize);
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        /* Notes start one sample and three semitones apart: 16 notes run from 36 to 36 + 3 * 15 =
           81. MIDI stops at 127, so notes can be at most 31. */
        for (int note = 0; note < notes; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * note, (juce::uint8) 100), note);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        /* Without this the note-ons would be sent again in every timed block. */
        midi.clear();

        for (auto _ : state)
        {
            /* Keeps the last output from being read as input. */
            buffer.clear();
            plugin->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealTimeFraction (state, blockSize / 44100.0);
        plugin->releaseResources();
    }
}
