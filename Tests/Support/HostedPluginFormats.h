#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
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

    /** Noise into every input and chords and drum notes into the MIDI input
        for the seconds given, at 48 kHz in 512-sample blocks; returns the count
        of output samples that are not finite. Prepares the plug-in first and
        releases it after, unless it is told that the caller keeps it prepared. */
    inline int countNonFiniteWhileRendering (juce::AudioPluginInstance& plugin, double seconds = 1.0, bool alreadyPrepared = false)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        const auto blocks = (int) (seconds * sampleRate / blockSize) + 1;
        if (! alreadyPrepared)
            plugin.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::Random noise (35);
        int nonFinite = 0;
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            for (int channel = 0; channel < plugin.getTotalNumInputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, noise.nextFloat() - 0.5f);

            juce::MidiBuffer midi;
            for (const auto note : { 36, 38, 42, 48, 60, 64, 67 })
            {
                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), note % 7);
                if (block == blocks * 3 / 4)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            }

            plugin.processBlock (buffer, midi);
            for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    nonFinite += std::isfinite (buffer.getSample (channel, i)) ? 0 : 1;
        }
        if (! alreadyPrepared)
            plugin.releaseResources();
        return nonFinite;
    }

    /** A host's state of its instance with the plug-in's own state put in
        place of the one it holds, in the host format's wrapping: JUCE's VST3
        host keeps the component's stream (our state first, then the wrapper's
        private data) in Base64 inside its XML; its LV2 host keeps the lilv
        state text, whose state-string literal holds our state in Base64.
        Empty when the wrapping is not found. */
    inline juce::MemoryBlock withPluginState (const juce::String& formatName, const juce::MemoryBlock& hostState,
                                              const juce::MemoryBlock& pluginState)
    {
        if (formatName == "VST3")
        {
            auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
            auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
            juce::MemoryBlock stream;
            if (component == nullptr || ! stream.fromBase64Encoding (component->getAllSubText().trim()) || stream.getSize() < 8)
                return {};

            // Our state: "VC2!", a 32-bit length, then that many bytes.
            const auto ourLength = 8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (stream.getData()) + 4);
            if (ourLength > stream.getSize())
                return {};
            juce::MemoryBlock replaced (pluginState);
            replaced.append (static_cast<const char*> (stream.getData()) + ourLength, stream.getSize() - ourLength);
            component->deleteAllTextElements();
            component->addTextElement (replaced.toBase64Encoding());

            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }

        const auto text = hostState.toString();
        const auto start = text.indexOf (":StateString>");
        const auto open = start < 0 ? -1 : text.indexOfChar (start, '"');
        const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');
        if (close < 0)
            return {};
        const auto replaced = text.substring (0, open + 1) + pluginState.toBase64Encoding() + text.substring (close);
        return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() + 1);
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
