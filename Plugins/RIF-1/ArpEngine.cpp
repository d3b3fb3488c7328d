/*
 * Turns the held keys into the list of notes the arpeggio walks through, and clears or hands over
 * the state around it. rebuildOrder() copies the held notes, sorts them unless they play as
 * pressed, stacks octave copies and writes them out in the chosen direction, so it has to run
 * again after the held notes change. resetRuntimeState() has no MIDI output to write to, so it
 * turns sounding notes into owed note-offs. copySnapshot() serves another thread and gives up at
 * once when the lock is taken.
 */
#include "ArpEngine.h"

#include <algorithm>

namespace RIF1
{
    namespace
    {
        // A beat is a quarter note. A dotted step lasts 1.5 times the plain one (0.5 * 1.5 = 0.75)
        // and a triplet two thirds of it. The row number is the rate setting's value, so
        // reordering rows changes what a stored index means.
        constexpr RateOption rates[numRates] {
            { "1/2", 2.0 },        { "1/4", 1.0 },  { "1/4T", 2.0 / 3.0 },
            { "1/8.", 0.75 },      { "1/8", 0.5 },  { "1/8T", 1.0 / 3.0 },
            { "1/16", 0.25 },      { "1/16T", 1.0 / 6.0 }, { "1/32", 0.125 },
        };

        // Same order as the Direction enum, whose values index this table.
        constexpr const char* directionLabels[numDirections] {
            "Up", "Down", "Up / Down", "Down / Up", "Converge", "Diverge", "As Played", "Random", "Chord"
        };

        struct OrderEntry
        {
            int note;
            float velocity;
        };
    }

    const RateOption& rateOption (int rateIndex) noexcept
    {
        return rates[juce::jlimit (0, numRates - 1, rateIndex)];
    }

    const char* directionLabel (int value) noexcept
    {
        return directionLabels[juce::jlimit (0, numDirections - 1, value)];
    }

    ArpEngine::ArpEngine()
    {
        random.setSeedRandomly();
    }

    const Step& ArpEngine::getStep (int index) const noexcept
    {
        static const Step defaultStep;
        if (index >= 0 && index < maxSteps)
            return steps[(size_t) index];
        return defaultStep;
    }

    void ArpEngine::setDefaultPattern() noexcept
    {
        for (auto& step : steps)
            step.set (true, 0.8f, 1);
        // All 16 steps were filled although 8 play, so a longer pattern starts from defaults too.
        numSteps.store (8);
    }

    void ArpEngine::rebuildOrder() noexcept
    {
        const auto n = juce::jlimit (0, maxHeld, numHeld);
        const auto directionValue = direction.load();
        const auto octaveCount = juce::jlimit (1, 4, octaves.load());

        std::array<OrderEntry, maxHeld> working;
        for (int i = 0; i < n; ++i)
            working[(size_t) i] = { heldNotes[(size_t) i].note, heldNotes[(size_t) i].velocity };

        // The renderer keeps one entry per note number, so there are no ties for the unstable sort
        // to shuffle.
        if (directionValue != asPlayed)
            std::sort (working.begin(), working.begin() + n,
                       [] (const OrderEntry& a, const OrderEntry& b) { return a.note < b.note; });

        // Octave copies follow block by block, without sorting across octaves.
        std::array<OrderEntry, maxOrder> expanded;
        // Notes 60 64 67 over two octaves give 60 64 67 72 76 79. The largest case, 32 notes over
        // 4 octaves, fills maxOrder exactly.
        int m = 0;
        for (int octave = 0; octave < octaveCount && m < maxOrder; ++octave)
            for (int i = 0; i < n && m < maxOrder; ++i)
                expanded[(size_t) m++] = { working[(size_t) i].note + 12 * octave, working[(size_t) i].velocity };

        orderLength = 0;
        if (m == 0)
            return;

        // The up/down directions can ask for nearly twice m entries; whatever exceeds maxOrder is
        // dropped here.
        const auto append = [this, &expanded] (int index)
        {
            if (orderLength >= maxOrder)
                return;
            order[(size_t) orderLength] = expanded[(size_t) index].note;
            orderVelocity[(size_t) orderLength] = expanded[(size_t) index].velocity;
            ++orderLength;
        };

        switch (directionValue)
        {
            case down:
                for (int i = m - 1; i >= 0; --i)
                    append (i);
                break;

            // Four entries give 0 1 2 3 2 1. The way back leaves out both ends, which would
            // otherwise sound twice in a row at the turn and when the order wraps.
            case upDown:
                for (int i = 0; i < m; ++i)
                    append (i);
                if (m >= 3)
                    for (int i = m - 2; i >= 1; --i)
                        append (i);
                break;

            case downUp:
                for (int i = m - 1; i >= 0; --i)
                    append (i);
                if (m >= 3)
                    for (int i = 1; i <= m - 2; ++i)
                        append (i);
                break;

            // From the outside in: four entries give 0 3 1 2, three give 0 2 1. The j != i test
            // writes a lone middle entry once.
            case converge:
                for (int i = 0, j = m - 1;; ++i, --j)
                {
                    append (i);
                    if (j != i)
                        append (j);
                    if (i + 1 >= j)
                        break;
                }
                break;

            // From the lower middle outwards: four entries give 1 2 0 3, five give 2 3 1 4 0. One
            // side may run out first, hence the separate range checks.
            case diverge:
                for (int l = (m - 1) / 2, r = l + 1; l >= 0 || r < m; --l, ++r)
                {
                    if (l >= 0)
                        append (l);
                    if (r < m)
                        append (r);
                }
                break;

            // Up, as played, random and chord share the plain list; startStep() makes the
            // difference for the last two.
            default:
                for (int i = 0; i < m; ++i)
                    append (i);
                break;
        }
    }

    void ArpEngine::resetRuntimeState() noexcept
    {
        for (int i = 0; i < numSounding; ++i)
        {
            const auto note = sounding[(size_t) i].note;
            if (note >= 0 && note < 128)
            {
                owedNoteOffs[(size_t) note] = true;
                hasOwedNoteOffs = true;
            }
        }

        numSounding = 0;
        // Waiting repeats have sent no note-on yet, so they owe no note-off.
        numPending = 0;
        numHeld = 0;
        keysDown = 0;
        orderLength = 0;
        sustain = false;
        active = false;
        beatPosition = 0.0;
        stepCounter = 0;
        sampleClock = 0;
        currentStep = -1;
        currentOrderIndex = -1;
        // Zero keeps process() from re-basing the step count against a step length from before the
        // reset.
        clockStepBeats = 0.0;
        publishedActive.store (false);
    }

    bool ArpEngine::copySnapshot (DisplaySnapshot& destination) noexcept
    {
        int expected = 0;
        // Tries once instead of waiting. The acquire pairs with the release in publishSnapshot(),
        // so the copy sees a completely written snapshot.
        if (! snapshotLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return false;

        destination = snapshot;
        snapshotLock.exchange (0, std::memory_order_release);
        return true;
    }
}
