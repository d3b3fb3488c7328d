/*
 * Checks the sample tables that GranularEngine's grains read from, using a bare engine without a
 * processor. prepareSources builds the tables for one sample rate and keeps them while the rate
 * stays the same; the tests look directly at their length, level and storage.
 */
#include "GranularEngine.h"

#include "Support/SignalMeasures.h"

#include <gtest/gtest.h>

TEST (NB1SourceTables, HaveTheirLengthsSilentEndsAndPeaksAtEveryRate)
{
    GranularEngine engine;
    // One engine takes all four rates in turn, so the tables have to shrink as well as grow, and
    // nothing of a longer table may remain.
    for (const auto rate : { 44100.0, 48000.0, 22050.0, 96000.0 })
    {
        engine.prepareSources (rate);
        for (int id = 0; id < GranularEngine::numSources; ++id)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + GranularEngine::getSourceName (id));
            const auto& table = engine.sources[(size_t) id];
            // Four seconds of audio, cut to whole samples: 176400 at 44100 Hz and 88200 at 22050
            // Hz.
            ASSERT_EQ (table.size(), (size_t) (int) (rate * 4.0));
            EXPECT_EQ (table.front(), 0.0f);
            EXPECT_EQ (table.back(), 0.0f);
            EXPECT_NEAR (SignalMeasures::peak (table.data(), 0, (int) table.size()), GranularEngine::targetPeakOf (id), 1.0e-5f);
            // Not a constant or silent table: something sounds in its middle.
            EXPECT_GT (SignalMeasures::rms (table.data(), (int) rate, (int) rate), 0.01f);
        }
    }
}

TEST (NB1SourceTables, AreRebuiltOnlyForANewRate)
{
    GranularEngine engine;
    engine.prepareSources (48000.0);
    const auto* storage = engine.sources[0].data();
    // A real copy, as a reference would only compare the table with itself.
    const auto first = engine.sources[0];
    engine.prepareSources (48000.0);
    // Half a hertz away counts as the same rate: address and contents must both stay.
    engine.prepareSources (48000.5);
    EXPECT_EQ (engine.sources[0].data(), storage);
    EXPECT_EQ (engine.sources[0], first);
    engine.prepareSources (44100.0);
    EXPECT_EQ (engine.sources[3].size(), 176400u);
}

TEST (NB1SourceTables, BellStrikesAtItsThreeTimes)
{
    GranularEngine engine;
    const auto rate = 44100.0;
    const auto& bell = engine.sources[3];
    const auto at = [rate] (double seconds) { return (int) (seconds * rate); };
    EXPECT_EQ (SignalMeasures::peak (bell.data(), 0, at (0.049)), 0.0f);
    for (const auto strike : { 0.05, 1.4, 2.85 })
    {
        const auto before = SignalMeasures::rms (bell.data(), at (strike - 0.03), at (0.02));
        const auto after = SignalMeasures::rms (bell.data(), at (strike + 0.005), at (0.02));
        EXPECT_GT (after, 1.5f * before + 0.01f) << strike;
    }
}

TEST (NB1SourceTables, NamesClampTheirIndex)
{
    // Indexes below 0 take the first name and those above 5 the last, so -3 gives "Vocal" and 9
    // gives "Air".
    const std::pair<int, const char*> rows[] { { -3, "Vocal" }, { 0, "Vocal" }, { 3, "Bell" }, { 5, "Air" }, { 9, "Air" } };
    for (const auto& [index, name] : rows)
        EXPECT_EQ (GranularEngine::getSourceName (index), name) << index;
}
