#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

/** What the tests of PQ-1's built bundles hand the plug-in from outside: a
    sample file and a host state whose kit puts it on the kick pad. */
namespace PQ1HostedKit
{
    /** A folder of its own for the test's files, removed at the end. Named
        uniquely, not by the first free name: test programs that run at the
        same time would pick the same free name, and the first to finish would
        take the others' sample away (an LV2 host reads it again whenever it
        makes the plug-in anew, in prepareToPlay). */
    struct ScratchFolder
    {
        ScratchFolder() { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("pq1-hosted-" + juce::Uuid().toString());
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
}
