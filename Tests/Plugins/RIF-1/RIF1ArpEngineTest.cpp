/*
 * Checks the arpeggiator's building blocks directly, without a processor or a clock. The engine
 * tests fill in the held notes and settings by hand, have the play order rebuilt and compare the
 * result, or read steps by index. The writer test fills a preallocated MIDI buffer until new notes
 * are refused, then checks that the note-offs still fit.
 */
#include <gtest/gtest.h>

#include "ArpEngine.h"
#include "BoundedMidiWriter.h"

#include <vector>

using RIF1::ArpEngine;

namespace
{
    /** Holds the notes in the given key order, as the block callback would. */
    void hold (ArpEngine& engine, const std::vector<int>& notes)
    {
        // Starts from an empty list, so a second call replaces the keys. The count is not checked
        // against the array's size; the longest list used here has 32 notes. Velocities differ by
        // note, 0.56 for note 60 and 0.564 for 64.
        engine.numHeld = 0;
        for (auto note : notes)
            engine.heldNotes[(size_t) engine.numHeld++] = { note, 0.5f + (float) note / 1000.0f, true };
    }

    std::vector<int> orderOf (const ArpEngine& engine)
    {
        // Only the first orderLength entries belong to the order; what lies beyond them is not
        // compared.
        return { engine.order.begin(), engine.order.begin() + engine.orderLength };
    }

    std::vector<int> range (int first, int count, int stride)
    {
        std::vector<int> values;
        for (int i = 0; i < count; ++i)
            values.push_back (first + i * stride);
        return values;
    }

    std::vector<int> reversed (std::vector<int> values)
    {
        std::reverse (values.begin(), values.end());
        return values;
    }

    // One row of the order table: the held keys and settings, and the full sequence expected from
    // them.
    struct OrderCase
    {
        const char* what;
        std::vector<int> keys;   ///< in the order pressed
        int octaves;
        int direction;
        std::vector<int> expected;
    };
}

TEST (RIF1ArpEngine, BuildsThePlayOrderForEveryDirection)
{
    constexpr int n = 48;
    // Notes 20 to 51, stacked over four octaves to 128 entries with 87 on top, so no copy leaves
    // the MIDI range.
    const auto thirtyTwo = range (20, 32, 1);
    auto thirtyTwoOverFour = range (20, 32, 1);
    for (int octave = 1; octave < 4; ++octave)
        for (int i = 0; i < 32; ++i)
            thirtyTwoOverFour.push_back (20 + i + 12 * octave);

    // Each octave is a block of its own: 76 and 60 over two octaves give 60, 76, 72, 88, not a
    // sorted whole. Turning directions don't repeat their end notes, so four notes make 2 x 4 - 2
    // = 6 entries. Converge alternates lowest and highest; Diverge starts in the middle, at the
    // lower of the two middle notes when the count is even. Random and Chord keep the plain
    // ascending list, as choosing notes happens during playback.
    const OrderCase cases[] {
        { "one note, Up",         { n }, 3, RIF1::up,        { n, n + 12, n + 24 } },
        { "one note, Down",       { n }, 3, RIF1::down,      { n + 24, n + 12, n } },
        { "one note, Up / Down",  { n }, 3, RIF1::upDown,    { n, n + 12, n + 24, n + 12 } },
        { "one note, Down / Up",  { n }, 3, RIF1::downUp,    { n + 24, n + 12, n, n + 12 } },
        { "one note, Converge",   { n }, 3, RIF1::converge,  { n, n + 24, n + 12 } },
        { "one note, Diverge",    { n }, 3, RIF1::diverge,   { n + 12, n + 24, n } },
        { "one note, As Played",  { n }, 3, RIF1::asPlayed,  { n, n + 12, n + 24 } },
        { "one note, Random",     { n }, 3, RIF1::randomNote, { n, n + 12, n + 24 } },
        { "one note, Chord",      { n }, 3, RIF1::chord,     { n, n + 12, n + 24 } },
        { "triad, Up",            { 64, 60, 67 }, 2, RIF1::up,       { 60, 64, 67, 72, 76, 79 } },
        { "triad, Converge",      { 64, 60, 67 }, 2, RIF1::converge, { 60, 79, 64, 76, 67, 72 } },
        { "triad, As Played",     { 64, 60, 67 }, 1, RIF1::asPlayed, { 64, 60, 67 } },
        { "octave copies unsorted", { 76, 60 }, 2, RIF1::up,         { 60, 76, 72, 88 } },
        { "two notes, Up / Down", { 60, 62 }, 1, RIF1::upDown,   { 60, 62 } },
        { "two notes, Down / Up", { 60, 62 }, 1, RIF1::downUp,   { 62, 60 } },
        { "four, Up / Down",      { 60, 62, 64, 65 }, 1, RIF1::upDown,   { 60, 62, 64, 65, 64, 62 } },
        { "four, Down / Up",      { 60, 62, 64, 65 }, 1, RIF1::downUp,   { 65, 64, 62, 60, 62, 64 } },
        { "four, Converge",       { 60, 62, 64, 65 }, 1, RIF1::converge, { 60, 65, 62, 64 } },
        { "four, Diverge",        { 60, 62, 64, 65 }, 1, RIF1::diverge,  { 62, 64, 60, 65 } },
        { "five, Converge",       { 60, 62, 64, 65, 67 }, 1, RIF1::converge, { 60, 67, 62, 65, 64 } },
        { "five, Diverge",        { 60, 62, 64, 65, 67 }, 1, RIF1::diverge,  { 64, 65, 62, 67, 60 } },
        { "32 over 4, Up",        thirtyTwo, 4, RIF1::up,       thirtyTwoOverFour },
        { "32 over 4, Up / Down has no room to return", thirtyTwo, 4, RIF1::upDown, thirtyTwoOverFour },
        { "32 over 4, Down / Up has no room to return", thirtyTwo, 4, RIF1::downUp, reversed (thirtyTwoOverFour) },
        { "nothing held, Up",      {}, 4, RIF1::up,    {} },
        { "nothing held, Chord",   {}, 2, RIF1::chord, {} },
        { "nothing held, Diverge", {}, 1, RIF1::diverge, {} },
    };

    for (const auto& testCase : cases)
    {
        ArpEngine engine;
        engine.octaves = testCase.octaves;
        engine.direction = testCase.direction;
        hold (engine, testCase.keys);
        // Has to come after the keys and settings, since the order is derived from them.
        engine.rebuildOrder();
        EXPECT_EQ (orderOf (engine), testCase.expected) << testCase.what;
    }
}

TEST (RIF1ArpEngine, OrderVelocitiesFollowTheirNotesAcrossOctaves)
{
    ArpEngine engine;
    engine.octaves = 2;
    engine.direction = RIF1::down;
    engine.numHeld = 2;
    // The higher key is held first, so the velocities would land on the wrong notes if only the
    // note numbers were sorted.
    engine.heldNotes[0] = { 67, 0.25f, true };
    engine.heldNotes[1] = { 60, 0.75f, true };
    engine.rebuildOrder();

    ASSERT_EQ (orderOf (engine), (std::vector<int> { 79, 72, 67, 60 }));
    // The order is 79, 72, 67, 60, so 79 takes its velocity from 67, and 72 takes it from 60.
    EXPECT_EQ (engine.orderVelocity[0], 0.25f);
    EXPECT_EQ (engine.orderVelocity[1], 0.75f);
    EXPECT_EQ (engine.orderVelocity[2], 0.25f);
    EXPECT_EQ (engine.orderVelocity[3], 0.75f);
}

TEST (RIF1ArpEngine, GetStepOutsideThePatternIsTheDefaultStep)
{
    ArpEngine engine;
    // Both end steps are altered so that an index clamped or wrapped onto them would show: 16
    // would reach step 15 by clamping and step 0 by wrapping, and both are switched off.
    engine.steps[15].set (false, 0.3f, 3);
    engine.steps[0].set (false, 0.2f, 2);

    EXPECT_FALSE (engine.getStep (15).isOn());
    for (auto index : { -1, 16, 1000 })
    {
        const auto& step = engine.getStep (index);
        EXPECT_TRUE (step.isOn()) << index;
        EXPECT_EQ (step.velocity(), 0.8f) << index;
        EXPECT_EQ (step.ratchetCount(), 1) << index;
    }
}

TEST (RIF1MidiWriter, KeepsRoomForNoteOffsAndNeverGrowsTheBuffer)
{
    constexpr int capacity = 8 * 1024;
    juce::MidiBuffer buffer;
    // All storage is reserved up front, and its address is kept to reveal a later reallocation.
    buffer.ensureSize (capacity);
    const auto* storage = buffer.data.begin();
    RIF1::BoundedMidiWriter writer (buffer, capacity);

    int notesOn = 0;
    // Runs until the writer refuses a note, so the loop ends only if there is a limit.
    while (writer.noteOn (notesOn % 128, 100, notesOn % 512))
        ++notesOn;
    EXPECT_GT (notesOn, 100);
    EXPECT_FALSE (writer.hasRoomForNote()) << "new notes stop before the reserve";

    // Other messages must not eat into the space kept for note-offs either.
    const juce::uint8 controller[] { 0xb0, 7, 100 };
    EXPECT_FALSE (writer.passThrough (controller, 3, 0));

    // One note-off for each of the 128 MIDI notes is the most needed to silence a single channel.
    for (int note = 0; note < 128; ++note)
        EXPECT_TRUE (writer.noteOff (note, 511)) << note;
    EXPECT_LE (writer.getBytesUsed(), capacity);
    EXPECT_EQ (buffer.data.begin(), storage) << "the storage was never reallocated";
}
