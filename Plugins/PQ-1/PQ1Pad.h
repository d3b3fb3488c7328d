#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>

namespace PQ1
{
    /** A pad's place in the grid: its names, default MIDI note, default choke
        group and colour. */
    struct PadSlot
    {
        const char* shortName;
        const char* longName;
        int midiNote;
        int chokeGroup;
        juce::uint32 colour;
    };

    /** The slot of a pad index, clamped to 0..15. */
    const PadSlot& getDefaultSlot (int index);

    /** One decoded sample: two channels at the file's own rate (at most ten
        seconds), with a 256-bucket min/max overview for the displays.
        Immutable once made, so the audio thread reads it without a lock. */
    struct PadSample
    {
        juce::AudioBuffer<float> sample;
        double sampleRate = 44100.0;
        std::array<float, 256> overviewMin {}, overviewMax {};

        /** Larger files are no drum samples (only the first ten seconds are read anyway). */
        static constexpr juce::int64 maxFileBytes = 512 * 1024 * 1024;

        /** Decodes an absolute path of a regular file of at most maxFileBytes,
            or returns nothing: a FIFO or a device behind an audio name would
            block or never end. */
        static std::unique_ptr<PadSample> load (const juce::File&, juce::AudioFormatManager&);
        /** Fills the overview from the sample. */
        void buildOverview();
    };

    /** One pad: its settings and its sample. Settings are atomics, so the
        editor and a kit may change them while the audio thread starts voices;
        a voice copies them when it starts. The sample is swapped in by
        SamplerEngine; the path and name are message-thread (or host-thread) data. */
    struct Pad
    {
        juce::String filePath, displayName;

        std::atomic<float> gainDb { 0.0f }, pan { 0.0f }, pitchSemis { 0.0f }, fineCents { 0.0f },
                           attackMs { 1.0f }, releaseMs { 200.0f }, startPos { 0.0f };
        std::atomic<bool> reverse { false };
        std::atomic<int> chokeGroup { 0 }, midiNote { -1 };

        /** What the audio thread plays; changed only through SamplerEngine. */
        std::atomic<const PadSample*> playable { nullptr };
        /** Grows at every swap: voices of an older generation stop. */
        std::atomic<juce::uint32> generation { 0 };

        /** The loaded sample (message thread), or null. */
        const PadSample* getSample() const noexcept { return owned.get(); }
        bool hasSample() const noexcept { return owned != nullptr && owned->sample.getNumSamples() > 0; }

        /** Settings back to the Init values; the sample is not touched. */
        void resetSettings() noexcept;

    private:
        friend class SamplerEngine;
        std::unique_ptr<PadSample> owned;
    };
}
