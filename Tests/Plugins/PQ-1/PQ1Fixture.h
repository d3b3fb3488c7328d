#pragma once

#include "PQ1AudioProcessor.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

/** A PQ-1 processor in a temporary home, with small WAV files written there
    on demand and helpers that play blocks of MIDI and pad hits. */
class PQ1Fixture : public TemporaryHomeTest
{
protected:
    /** Writes a WAV of the given frames (one value per frame and channel) and returns it. */
    juce::File writeWav (const juce::String& name, double sampleRate, int channels, int frames,
                         const std::function<float (int channel, int frame)>& value)
    {
        const auto file = home().getChildFile (name);
        juce::AudioBuffer<float> audio (channels, frames);
        for (int channel = 0; channel < channels; ++channel)
            for (int frame = 0; frame < frames; ++frame)
                audio.setSample (channel, frame, value (channel, frame));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                              (unsigned int) channels, 24, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
        return file;
    }

    /** A constant level, so rendered values show gains directly. */
    juce::File constantWav (float level = 0.5f, int frames = 44100, double rate = 44100.0)
    {
        return writeWav ("constant.wav", rate, 1, frames, [level] (int, int) { return level; });
    }

    juce::File sineWav (double frequency, double rate = 44100.0, int frames = 44100)
    {
        return writeWav ("sine.wav", rate, 1, frames, [=] (int, int frame)
                         { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * frame / rate); });
    }

    /** Runs one block with the MIDI events and returns it. */
    juce::AudioBuffer<float> play (int samples, const juce::MidiBuffer& midi = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        auto copy = midi;
        processor.processBlock (buffer, copy);
        return buffer;
    }

    static juce::MidiBuffer noteOn (int note, int velocity, int offset = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), offset);
        return midi;
    }

    int activeVoices() const
    {
        int count = 0;
        for (const auto& voice : processor.engine.voices)
            count += voice.active ? 1 : 0;
        return count;
    }

    PQ1AudioProcessor processor;
};
