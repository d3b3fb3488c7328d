#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace PQ1
{
    /** One cell of the step grid; the editor writes it while the audio thread reads it. */
    struct SeqStep
    {
        std::atomic<bool> on { false };
        std::atomic<float> velocity { 0.8f };
    };

    struct RateOption
    {
        const char* label;
        double beats;   ///< one step in quarter-note beats
    };

    /** The rate record of an index, clamped to 0..5 ("1/4" .. "1/32"). */
    const RateOption& seqRateOption (int index);

    /** The 16 x 16 step sequencer: its grid and settings (written by the
        editor and by kits, atomics), its clock (audio thread, and
        prepareToPlay) and the display feeds the editor polls. */
    struct SequencerState
    {
        std::array<std::array<SeqStep, 16>, 16> steps;   ///< [track][step]; track t plays pad t

        std::atomic<bool> enabled { false };
        std::atomic<int> sync { 0 }, hold { 0 }, rate { 3 }, numSteps { 16 };
        std::atomic<float> swing { 0.0f };

        // The clock: audio thread only.
        double clockRate = 44100.0;
        bool running = false;
        int heldNotes = 0;
        double clockBeats = 0.0;
        juce::int64 stepCounter = 0;

        // Display feeds.
        std::atomic<int> currentStep { -1 };
        std::atomic<bool> playing { false };

        /** Every step off at 0.8 and the six settings at their defaults. */
        void restoreDefaults() noexcept;
        /** Stops the sequence and clears its clock (not the grid or settings). */
        void stopClock() noexcept;

        struct HostPosition
        {
            double bpm = 120.0, quarterNotes = 0.0;
            bool isPlaying = false;
        };
        struct Trigger
        {
            int sampleOffset;
            bool isNoteOn;
        };

        /** Runs the clock over a block and calls fire (sample, track, velocity)
            for every step cell that is on. Audio thread. */
        template <typename Fire>
        void runBlock (int numSamples, const HostPosition&, const Trigger* triggers, int numTriggers, Fire&& fire) noexcept;
    };

    template <typename Fire>
    void SequencerState::runBlock (int numSamples, const HostPosition& host, const Trigger* triggers, int numTriggers, Fire&& fire) noexcept
    {
        const auto stepBeats = seqRateOption (rate.load()).beats;
        const auto length = juce::jlimit (1, 16, numSteps.load());
        const auto swingAmount = swing.load();
        const auto latch = hold.load() != 0;
        const auto beatsPerSample = (host.bpm > 1.0 ? host.bpm / 60.0 : 2.0) / clockRate;
        const auto followHost = sync.load() == 0 && host.isPlaying;

        if (followHost && running)
        {
            const auto hostStep = (juce::int64) std::floor (host.quarterNotes / stepBeats);
            if (hostStep < stepCounter - 1 || hostStep > stepCounter + length)
                stepCounter = hostStep;   // the host jumped
        }

        const auto dueTime = [stepBeats, swingAmount] (juce::int64 step)
        {
            auto time = (double) step * stepBeats;
            if ((step & 1) != 0 && swingAmount > 0.0f)
                time += (double) swingAmount * stepBeats;
            return time;
        };

        int nextTrigger = 0;
        for (int j = 0; j < numSamples; ++j)
        {
            for (; nextTrigger < numTriggers && triggers[nextTrigger].sampleOffset <= j; ++nextTrigger)
            {
                const auto wasRunning = running;
                if (latch)
                {
                    if (triggers[nextTrigger].isNoteOn)
                        running = ! running;
                }
                else
                {
                    if (triggers[nextTrigger].isNoteOn)
                        ++heldNotes;
                    else if (heldNotes > 0)
                        --heldNotes;
                    running = heldNotes > 0;
                }

                if (running && ! wasRunning)
                {
                    if (followHost)
                        stepCounter = (juce::int64) std::floor ((host.quarterNotes + j * beatsPerSample) / stepBeats);
                    else
                    {
                        clockBeats = 0.0;
                        stepCounter = 0;
                    }
                }
                else if (wasRunning && ! running)
                {
                    currentStep.store (-1, std::memory_order_relaxed);
                }
            }

            if (! running)
                continue;

            double position;
            if (followHost)
                position = host.quarterNotes + j * beatsPerSample;
            else
            {
                position = clockBeats;
                clockBeats += beatsPerSample;
            }

            for (int fired = 0; fired < 16 && dueTime (stepCounter) <= position; ++fired)
            {
                const auto step = (int) (((stepCounter % length) + length) % length);
                for (int track = 0; track < 16; ++track)
                {
                    const auto& cell = steps[(size_t) track][(size_t) step];
                    if (cell.on.load (std::memory_order_relaxed))
                        fire (j, track, cell.velocity.load (std::memory_order_relaxed));
                }
                currentStep.store (step, std::memory_order_relaxed);
                ++stepCounter;
            }
        }

        playing.store (running, std::memory_order_relaxed);
    }
}
