#pragma once

#include "PQ1SamplerVoice.h"

#include <array>
#include <vector>

namespace PQ1
{
    /** The 16 pads and 32 voices of PQ-1, the format manager that decodes
        samples, the master gain and the hit feeds.

        Samples change hands safely: a new sample is decoded on the calling
        thread and swapped into the pad; the audio thread, at the start of
        each block, silences voices still playing an older sample of that pad;
        the old sample is freed off the audio thread once no block can still
        read it. The audio thread never waits and never frees. */
    class SamplerEngine
    {
    public:
        static constexpr int numPads = 16, numVoices = 32;

        SamplerEngine();
        ~SamplerEngine();

        /** Decodes the file into the pad (message or host thread). On failure
            the pad keeps what it had. */
        bool loadPadSample (int padIndex, const juce::File&);
        /** Empties the pad's sample, path, name and overview; settings stay. */
        void clearPadSample (int padIndex);

        /** Lowest pad whose effective note is the note, or -1. */
        int padForMidiNote (int note) const noexcept;
        /** Effective choke group of a pad: its own when above 0, else its slot's. */
        int effectiveChokeGroup (int padIndex) const noexcept;

        /** All voices silent at once. Not while processBlock runs (prepare/release). */
        void reset() noexcept;
        void setOutputRate (double rate) noexcept;

        /** What an editor shows of a pad's sample, copied under the lock that
            guards the sample, path and name while a kit may be applied on a
            host thread. Never called by the audio thread. */
        struct PadView
        {
            bool loaded = false;
            juce::String filePath, displayName;
            std::array<float, 256> overviewMin {}, overviewMax {};
            int frames = 0, channels = 0;
            double sampleRate = 0.0;
        };
        PadView getPadView (int padIndex) const;

        /** Held while a pad's sample, path or name change and while anything
            but the audio thread reads them; the audio thread never takes it. */
        juce::CriticalSection& getPadLock() const noexcept { return retiredLock; }

        /** Asks the audio thread to silence the pad's voices at its next block. */
        void stopPad (int padIndex) noexcept;

        // Audio thread: the block's start and end around all voice work.
        void beginBlock() noexcept;
        void endBlock() noexcept;

        std::array<Pad, numPads> pads;
        std::array<SamplerVoice, numVoices> voices;
        juce::AudioFormatManager formatManager;

        std::atomic<float> masterGainDb { 0.0f };
        std::atomic<int> hitCounter { 0 };
        std::atomic<int> lastHitPad { -1 };
        int lastSeenHitCount = 0;   ///< the editor's, only it touches this

    private:
        void swapSample (int padIndex, std::unique_ptr<PadSample>);
        void freeRetiredSamples (bool waitForTheAudioThread);

        std::array<std::atomic<bool>, numPads> stopRequests {};
        std::atomic<bool> insideBlock { false };
        std::atomic<juce::uint64> blocksFinished { 0 };

        struct Retired
        {
            std::unique_ptr<PadSample> sample;
            juce::uint64 blocksFinishedAtSwap;
        };
        std::vector<Retired> retired;   // message/host thread
        mutable juce::CriticalSection retiredLock;   // never taken by the audio thread

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerEngine)
    };
}
