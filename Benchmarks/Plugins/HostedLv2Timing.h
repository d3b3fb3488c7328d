#pragma once

#include "RealTimeFraction.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <functional>
#include <random>

/** Times one LV2 plug-in, ours or a Debian peer, through JUCE's LV2 hosting on
    512-frame stereo blocks of noise at 44.1 kHz, so ours and the peer go
    through the same host path. Reports the real-time fraction. */
namespace HostedLv2Timing
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    /** Our bundle's folder first, then the system's LV2 folders, never the
        user's ~/.lv2: JUCE's LV2 host loads that folder before any other,
        so an installed (older) build of ours would be the one timed. HOME
        therefore points at an empty folder for this process. */
    inline void useLv2Path (const juce::String& bundleFolder)
    {
        static const juce::TemporaryFile emptyHome;
        emptyHome.getFile().createDirectory();
        ::setenv ("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);

        const auto path = bundleFolder + ":/usr/lib/lv2:/usr/local/lib/lv2";
        ::setenv ("LV2_PATH", path.toRawUTF8(), 1);
    }

    inline void processBlocks (benchmark::State& state, const juce::String& uri,
                               const std::function<void (juce::AudioPluginInstance&)>& configure = {})
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::LV2PluginFormat format;
        if (const auto* path = std::getenv ("LV2_PATH"))
            format.searchPathsForPlugins (juce::FileSearchPath (juce::String (path).replaceCharacter (':', ';')), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);
        if (found.isEmpty())
        {
            state.SkipWithError (("not installed: " + uri).toRawUTF8());
            return;
        }

        juce::String error;
        auto plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        if (plugin == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        plugin->prepareToPlay (sampleRate, blockSize);
        if (configure)
            configure (*plugin);

        const auto channels = juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> noise (channels, blockSize), buffer (channels, blockSize);
        std::mt19937 random (11);
        std::uniform_real_distribution<float> distribution (-0.25f, 0.25f);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (channel, i, distribution (random));

        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)   // parameter changes arrive with blocks
        {
            buffer.makeCopyOf (noise, true);
            plugin->processBlock (buffer, midi);
        }

        for (auto _ : state)
        {
            buffer.makeCopyOf (noise, true);
            plugin->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealTimeFraction (state, blockSize / sampleRate);
        plugin->releaseResources();
    }

    /** Sets a parameter by its name (plain value through the parameter's text). */
    inline void setByName (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == name)
                parameter->setValueNotifyingHost (normalised);
    }
}
