#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace RIF1
{
    /** One row of the rate table: the label the editor shows and the length of one step in beats. */
    struct RateOption
    {
        const char* label;
        double beats;
    };

    constexpr int numRates = 9;
    constexpr int numDirections = 9;
    constexpr int maxSteps = 16;
    constexpr int maxHeld = 32;
    constexpr int maxOrder = 128;
    constexpr int maxSounding = 256;
    constexpr int maxPending = 256;
    constexpr int maxInputEvents = 512;
    /** At most this many steps start at one sample. */
    constexpr int maxStepsPerSample = 17;

    /** The rate table entry for a rate index, clamped to 0..8. */
    const RateOption& rateOption (int rate) noexcept;

    /** The direction labels, indexed by the engine's direction value. */
    const char* directionLabel (int direction) noexcept;

    enum Direction
    {
        up = 0, down, upDown, downUp, converge, diverge, asPlayed, randomNote, chord
    };

    /** One step of the pattern. The message thread writes the fields while the
        audio thread reads them, so each is a relaxed atomic; a step may be read
        with some fields old and some new, which nothing depends on. */
    struct Step
    {
        std::atomic<bool> on { true };
        std::atomic<float> vel { 0.8f };
        std::atomic<int> ratchets { 1 };

        void set (bool isOn, float velocity, int ratchetCount) noexcept
        {
            on.store (isOn, std::memory_order_relaxed);
            vel.store (velocity, std::memory_order_relaxed);
            ratchets.store (ratchetCount, std::memory_order_relaxed);
        }

        bool isOn() const noexcept        { return on.load (std::memory_order_relaxed); }
        float velocity() const noexcept   { return vel.load (std::memory_order_relaxed); }
        int ratchetCount() const noexcept { return ratchets.load (std::memory_order_relaxed); }
    };

    struct HeldNote
    {
        int note = 0;
        float velocity = 0.0f;   ///< 0.05..1
        bool down = false;       ///< the key is physically down
    };

    struct SoundingNote
    {
        int note = 0;
        int64_t offAt = 0;       ///< sampleClock value at which the note-off is due
    };

    struct PendingNote
    {
        int note = 0;
        int velocity = 0;        ///< MIDI velocity 1..127
        int64_t onAt = 0;
        int gateSamples = 0;
    };

    struct InputEvent
    {
        enum Type { noteOn = 0, noteOff = 1, pedalDown = 2, pedalUp = 3, allNotesOff = 4 };

        int offset = 0;
        int type = noteOn;
        int note = 0;
        float velocity = 0.0f;
    };

    /** What the displays show, copied by the audio thread at the end of every block. */
    struct DisplaySnapshot
    {
        int numHeld = 0;
        std::array<int, maxHeld> held {};
        int orderLength = 0;
        std::array<int, maxOrder> order {};
        int currentStep = -1;
        int currentOrderIndex = -1;
        bool active = false;
        int lowNote = 60;
        int highNote = 72;
    };

    /** The arpeggiator's state: settings and step pattern (written by the
        message thread, read by the audio thread), the held notes, play order,
        clock and output bookkeeping (audio thread only, and prepareToPlay /
        releaseResources while no block runs), and the display snapshot handed
        over through a try-lock. Fixed size; allocates nothing after construction. */
    class ArpEngine
    {
    public:
        ArpEngine();

        // Settings and step pattern ------------------------------------------------
        std::atomic<bool> enabled { true };
        std::atomic<int> rate { 6 };
        std::atomic<int> octaves { 1 };
        std::atomic<int> direction { 0 };
        std::atomic<float> gate { 0.7f };
        std::atomic<float> swing { 0.0f };
        std::atomic<int> numSteps { 8 };
        std::atomic<bool> hold { false };
        double bpm = 120.0;
        std::array<Step, maxSteps> steps;

        // Held notes (audio thread) ------------------------------------------------
        std::array<HeldNote, maxHeld> heldNotes {};
        int numHeld = 0;
        int keysDown = 0;
        bool sustain = false;

        // Play order (written only by rebuildOrder) ---------------------------------
        std::array<int, maxOrder> order {};
        std::array<float, maxOrder> orderVelocity {};
        int orderLength = 0;

        // Output bookkeeping and clock (audio thread) -------------------------------
        std::array<SoundingNote, maxSounding> sounding {};
        std::array<PendingNote, maxPending> pending {};
        int numSounding = 0;
        int numPending = 0;
        std::array<InputEvent, maxInputEvents> events {};
        double sampleRate = 44100.0;
        bool active = false;
        double beatPosition = 0.0;
        int64_t stepCounter = 0;
        int64_t sampleClock = 0;
        juce::Random random;
        int currentStep = -1;
        int currentOrderIndex = -1;
        /** The step length the clock last counted in; a change re-bases the step count. */
        double clockStepBeats = 0.0;
        /** Notes that were sounding when the runtime state was reset; their
            note-offs go out at the start of the next block. */
        std::array<bool, 128> owedNoteOffs {};
        bool hasOwedNoteOffs = false;
        /** Per note number, the output channels (bit 0 = channel 1) on which a
            note passed through while switched off or bypassed is still on, so
            that its key's release reaches the instrument after switching on. */
        std::array<juce::uint16, 128> passedThroughChannels {};

        // Display hand-over -------------------------------------------------------
        std::atomic<bool> publishedActive { false };
        std::atomic<int> snapshotLock { 0 };
        DisplaySnapshot snapshot;

        /** Builds order, orderVelocity and orderLength from the held notes,
            octaves and direction. Audio thread. */
        void rebuildOrder() noexcept;

        /** Step i for 0 <= i < 16, otherwise a static default step. */
        const Step& getStep (int index) const noexcept;

        /** Forgets held, sounding and waiting notes and stops the clock, keeping
            the settings, the steps and the snapshot. Sounding notes are
            remembered so that the next block switches them off. */
        void resetRuntimeState() noexcept;

        /** Copies the snapshot under the try-lock; false (and nothing copied)
            when the audio thread holds it. Message thread. */
        bool copySnapshot (DisplaySnapshot& destination) noexcept;

        /** Writes the default pattern: numSteps 8, all 16 steps on, velocity 0.8, one ratchet. */
        void setDefaultPattern() noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE (ArpEngine)
    };
}
