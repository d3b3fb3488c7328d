#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <ostream>

/** What the host tests of Wirebank's plug-ins share: the two formats a built
    plug-in is loaded through (VST3 from its bundle, LV2 by URI from its bundle's
    folder) and a few hosting helpers. Include from a plug-in's host test:
    #include "Support/HostedPluginFormats.h" */
namespace HostedPluginFormats
{
    struct FormatCase
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioPluginFormat>()> createFormat;
        juce::String identifierSource;   ///< VST3: the bundle; LV2: the URI
        juce::String lv2BundleFolder;

        /** The identifier the format loads the plug-in by, or empty when not found. */
        juce::String identifier (juce::AudioPluginFormat& format) const
        {
            if (lv2BundleFolder.isEmpty())
                return identifierSource;

            for (const auto& uri : format.searchPathsForPlugins (juce::FileSearchPath (lv2BundleFolder), false, false))
                if (uri == identifierSource)
                    return uri;
            return {};
        }
    };

    inline std::vector<FormatCase> bothFormats (const juce::String& vst3Bundle, const juce::String& lv2Bundle, const juce::String& lv2Uri)
    {
        return {
            { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, vst3Bundle, {} },
            { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, lv2Uri,
              juce::File (lv2Bundle).getParentDirectory().getFullPathName() },
        };
    }

    // Names the case in test output instead of dumping its bytes.
    inline void PrintTo (const FormatCase& formatCase, std::ostream* out) { *out << formatCase.name; }

    inline std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier,
                                                            double sampleRate = 44100.0, int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, identifier);
        if (found.isEmpty())
            return nullptr;

        juce::String error;
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

    /** By name, since wrappers add parameters of their own (LV2 a bypass). */
    inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        return nullptr;
    }

    inline juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    /** Runs one silent block: LV2 hands parameter changes to the plug-in with the next block. */
    inline void runOneBlock (juce::AudioPluginInstance& plugin, int blockSize = 512)
    {
        plugin.prepareToPlay (44100.0, blockSize);
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();
    }
}
