#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** A kit for timing PQ-1 with every voice busy: 16 stereo samples of two
    seconds at 48 kHz (so every voice converts its rate), one per pad, in a
    folder that lives as long as this object; and PQ-1's host state holding
    it. */
class PQ1BenchmarkKit
{
public:
    PQ1BenchmarkKit()
    {
        folder.createDirectory();
        juce::XmlElement kit ("PQ1Kit");
        kit.setAttribute ("masterGainDb", -12.0);
        auto* pads = kit.createNewChildElement ("Pads");
        juce::Random random (16);
        for (int index = 0; index < 16; ++index)
        {
            const auto file = folder.getChildFile ("pad" + juce::String (index) + ".wav");
            writeSample (file, 80.0 + 60.0 * index, random);
            auto* pad = pads->createNewChildElement ("Pad");
            pad->setAttribute ("index", index);
            pad->setAttribute ("filePath", file.getFullPathName());
            pad->setAttribute ("pan", index % 2 == 0 ? -0.4 : 0.4);
            pad->setAttribute ("pitchSemis", (index % 5) - 2);
        }
        juce::AudioProcessor::copyXmlToBinary (kit, state);
    }

    ~PQ1BenchmarkKit() { folder.deleteRecursively(); }

    /** One block's MIDI: the 16 pads' notes at once at the start and again halfway. */
    static juce::MidiBuffer allPadsTwice (int blockSize)
    {
        static constexpr int notes[16] { 36, 38, 39, 37, 42, 46, 51, 49, 43, 47, 50, 56, 70, 54, 75, 76 };
        juce::MidiBuffer midi;
        for (auto offset : { 0, blockSize / 2 })
            for (auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), offset);
        return midi;
    }

    juce::MemoryBlock state;

private:
    static void writeSample (const juce::File& file, double frequency, juce::Random& random)
    {
        constexpr double rate = 48000.0;
        juce::AudioBuffer<float> audio (2, (int) rate * 2);
        for (int frame = 0; frame < audio.getNumSamples(); ++frame)
        {
            const auto decay = (float) std::exp (-frame / rate * 2.0);
            const auto tone = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * frame / rate);
            for (int channel = 0; channel < 2; ++channel)
                audio.setSample (channel, frame, decay * (0.5f * tone + 0.2f * (random.nextFloat() - 0.5f)));
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pq1-benchmark-kit", {});
};
