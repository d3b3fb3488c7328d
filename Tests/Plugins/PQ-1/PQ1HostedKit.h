#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

/** What the tests of PQ-1's built bundles hand the plug-in from outside: a
    sample file and a host state whose kit puts it on the kick pad. */
namespace PQ1HostedKit
{
    /** A folder of its own for the test's files, removed at the end. */
    struct ScratchFolder
    {
        ScratchFolder() { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pq1-hosted", {});
    };

    /** One second of a 220 Hz sine at half scale, mono, 44.1 kHz. */
    inline bool writeSineWav (const juce::File& file)
    {
        juce::AudioBuffer<float> audio (1, 44100);
        for (int frame = 0; frame < audio.getNumSamples(); ++frame)
            audio.setSample (0, frame, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * frame / 44100.0));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    /** PQ-1's host state (its kit tree in JUCE's binary form) with the sample on pad 0. */
    inline juce::MemoryBlock stateWithKick (const juce::File& sample)
    {
        juce::XmlElement kit ("PQ1Kit");
        kit.setAttribute ("masterGainDb", 0.0);
        kit.setAttribute ("currentPreset", "Saved Kit");
        auto* pad = kit.createNewChildElement ("Pads")->createNewChildElement ("Pad");
        pad->setAttribute ("index", 0);
        pad->setAttribute ("filePath", sample.getFullPathName());
        pad->setAttribute ("displayName", sample.getFileNameWithoutExtension());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (kit, state);
        return state;
    }

    /** A host's state of its PQ-1 instance with the plug-in's own state put in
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
}
