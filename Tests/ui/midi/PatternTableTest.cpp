/*
 * Compares what PatternGenerator produces with a table written out by hand. Small helpers build
 * rows of hits for the table, expectedNotes() turns one entry and a root into a flat list of
 * notes, and describe() turns both lists into text, so that a mismatch shows the notes themselves.
 * The order of notes counts as well as their values, and the table must follow the order of the
 * Pattern enum, because it is indexed by it.
 */
#include "ui/midi/PatternGenerator.h"

#include <gtest/gtest.h>

#include <vector>

// The 36 patterns as the table of the pattern menu gives them, written here
// in the same notation: rows of one note (or one offset from the root) with
// one length, their hits (position : velocity) in beats from the pattern's
// start. A pattern's notes go in row by row, hits left to right.
namespace
{
struct Hit
{
    // In beats from the start of the pattern, not in samples.
    double at;
    int velocity;
};

struct Row
{
    // A MIDI note number for drum patterns, an offset in semitones from the root for the others.
    // The row does not say which; expectedNotes() decides by the pattern.
    int number;
    double length;
    // Kept in the order in which the generator is expected to emit them, which need not be by time
    // across rows.
    std::vector<Hit> hits;
};

struct Expected
{
    // Repeats the position in the table, so that a misplaced entry is caught instead of being
    // compared with another pattern.
    PatternGenerator::Pattern pattern;
    std::vector<Row> rows;
};

/** count hits step apart from first, the velocities repeating. */
std::vector<Hit> every (double first, double step, int count, std::vector<int> velocities)
{
    // The velocities must not be empty, as the index is taken modulo their count. For example
    // every (0, 0.5, 8, { 90, 70 }) gives 0 at 90, 0.5 at 70, 1 at 90 and so on up to 3.5 at 70.
    std::vector<Hit> hits;

    for (int i = 0; i < count; ++i)
        hits.push_back ({ first + i * step, velocities[(size_t) i % velocities.size()] });

    return hits;
}

/** Hits at the positions, all with one velocity. */
std::vector<Hit> at (std::vector<double> positions, int velocity)
{
    std::vector<Hit> hits;

    for (auto position : positions)
        hits.push_back ({ position, velocity });

    return hits;
}

std::vector<Hit> joined (std::vector<Hit> first, const std::vector<Hit>& second)
{
    // first is a copy, so appending to it leaves the caller's list alone. It keeps a change of
    // step within one row, as in the trap pattern, where steps of 0.25 turn into steps of 0.125 at
    // beat 3.
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

/** Melodic notes of one length: each (offset, position, velocity) a row of its own. */
std::vector<Row> notes (double length, std::vector<std::vector<double>> offsetPositionVelocity)
{
    std::vector<Row> rows;

    // The inner lists hold doubles so that offset, position and velocity fit in one literal;
    // offset and velocity are cast back to whole numbers. Each must have three entries, since they
    // are read by index without a check.
    for (const auto& n : offsetPositionVelocity)
        rows.push_back ({ (int) n[0], length, { { n[1], (int) n[2] } } });

    return rows;
}

/** count notes step beats apart from 0, offsets and velocities repeating. */
std::vector<Row> steps (double length, double step, int count, std::vector<int> offsets, std::vector<int> velocities)
{
    std::vector<Row> rows;

    // Offsets and velocities repeat independently of each other, so their lists may differ in
    // length. The pluck pattern has 8 steps and 3 offsets and plays 0, 7, 12, 0, 7, 12, 0, 7.
    for (int i = 0; i < count; ++i)
        rows.push_back ({ offsets[(size_t) i % offsets.size()], length, { { i * step, velocities[(size_t) i % velocities.size()] } } });

    return rows;
}

/** Four chords, one per bar of four beats, 3.75 beats long at velocity 90, notes low to high. */
std::vector<Row> chords (std::vector<std::vector<int>> bars)
{
    std::vector<Row> rows;

    // The bar number gives the position, so the third chord starts at beat 8. A row for every
    // chord note puts a whole chord into the list before the next one begins.
    for (size_t bar = 0; bar < bars.size(); ++bar)
        for (auto offset : bars[bar])
            rows.push_back ({ offset, 3.75, { { 4.0 * (double) bar, 90 } } });

    return rows;
}

using P = PatternGenerator::Pattern;

const std::vector<Expected>& table()
{
    // Built on the first call and kept, so the references the tests take into it stay valid.
    static const std::vector<Expected> expected {
        { P::fourToTheFloor, { { 36, 0.5, { { 0, 120 }, { 1, 110 }, { 2, 110 }, { 3, 110 } } } } },
        { P::eighthHiHat, { { 42, 0.25, every (0, 0.5, 8, { 90, 70 }) } } },
        { P::sixteenthHiHat, { { 42, 0.125, every (0, 0.25, 16, { 100, 60, 75, 60 }) } } },
        { P::backbeat, { { 38, 0.5, at ({ 1, 3 }, 110) } } },
        { P::snareRoll, { { 38, 0.125, [] {
                              // A straight rise from 45 to 125 over 32 hits, fractions cut off:
                              // hit 1 is 45 + 80 / 31 = 47.58, written as 47. The results are
                              // spelled out so that the table does not repeat a formula the
                              // generator might share.
                              const int velocities[] { 45, 47, 50, 52, 55, 57, 60, 63, 65, 68, 70, 73, 75, 78, 81, 83,
                                                       86, 88, 91, 94, 96, 99, 101, 104, 106, 109, 112, 114, 117, 119, 122, 125 };
                              std::vector<Hit> hits;
                              // The divisor is a double; dividing by a whole 8 would put the hits
                              // on full beats. The last one falls on 31 / 8 = 3.875, just before
                              // the closing hit at 4.
                              for (int i = 0; i < 32; ++i)
                                  hits.push_back ({ i / 8.0, velocities[i] });
                              return hits;
                          }() },
                          { 49, 1.0, at ({ 4 }, 120) } } },
        { P::drumFill, { { 36, 0.5, at ({ 0 }, 110) },
                         { 38, 0.25, at ({ 1 }, 100) },
                         { 41, 0.25, at ({ 1.25, 1.5 }, 95) },
                         { 47, 0.25, { { 1.75, 100 }, { 2, 105 }, { 2.25, 105 } } },
                         { 50, 0.25, at ({ 2.5, 2.75 }, 110) },
                         { 38, 0.25, { { 3, 95 }, { 3.25, 103 }, { 3.5, 111 }, { 3.75, 119 } } },
                         { 49, 1.0, at ({ 4 }, 120) } } },
        { P::boomBap, { { 36, 0.5, { { 0, 120 }, { 2, 115 } } },
                        { 38, 0.5, at ({ 1, 3 }, 110) },
                        { 42, 0.25, every (0, 0.5, 8, { 80, 60 }) } } },
        { P::trap, { { 36, 0.5, { { 0, 122 }, { 2.25, 110 }, { 3.25, 105 } } },
                     { 38, 0.5, at ({ 2 }, 115) },
                     { 39, 0.5, at ({ 2 }, 100) },
                     { 42, 0.125, joined (every (0, 0.25, 12, { 95, 70, 70, 70 }),
                                          every (3, 0.125, 8, { 75, 79, 83, 87, 91, 95, 99, 103 })) } } },
        { P::houseGroove, { { 36, 0.5, at ({ 0, 1, 2, 3 }, 115) },
                            { 38, 0.5, at ({ 1, 3 }, 105) },
                            { 46, 0.5, at ({ 0.5, 1.5, 2.5, 3.5 }, 90) } } },
        { P::technoBeat, { { 36, 0.5, at ({ 0, 1, 2, 3 }, 116) },
                           { 38, 0.5, at ({ 1, 3 }, 105) },
                           { 42, 0.125, every (0, 0.25, 16, { 95, 55, 70, 55 }) },
                           { 46, 0.25, at ({ 0.5, 1.5, 2.5, 3.5 }, 80) } } },
        { P::techHouse, { { 36, 0.5, at ({ 0, 1, 2, 3 }, 115) },
                          { 39, 0.5, at ({ 1, 3 }, 110) },
                          { 42, 0.125, every (0, 0.25, 16, { 75, 55 }) },
                          { 46, 0.25, at ({ 0.5, 2.5 }, 65) } } },
        { P::discoGroove, { { 36, 0.5, at ({ 0, 1, 2, 3 }, 110) },
                            { 38, 0.5, at ({ 1, 3 }, 105) },
                            { 46, 0.25, at ({ 0.5, 1.5, 2.5, 3.5 }, 90) },
                            { 54, 0.125, every (0, 0.25, 16, { 60 }) } } },
        { P::tranceBeat, { { 36, 0.5, at ({ 0, 1, 2, 3 }, 118) },
                           { 39, 0.5, at ({ 1, 3 }, 110) },
                           { 46, 0.25, { { 0.25, 70 }, { 0.5, 95 }, { 1.25, 70 }, { 1.5, 95 },
                                         { 2.25, 70 }, { 2.5, 95 }, { 3.25, 70 }, { 3.5, 95 } } },
                           { 42, 0.125, every (0, 0.25, 16, { 75, 50, 50, 50 }) } } },
        { P::dnbBreak, { { 36, 0.5, { { 0, 120 }, { 2.5, 110 } } },
                         { 38, 0.5, at ({ 1, 3 }, 115) },
                         { 38, 0.25, at ({ 3.5 }, 80) },
                         { 42, 0.125, every (0, 0.25, 16, { 95, 70, 70, 70 }) },
                         { 51, 0.5, at ({ 0 }, 90) } } },
        { P::liquidDnb, { { 36, 0.5, { { 0, 115 }, { 1.5, 105 } } },
                          { 38, 0.5, at ({ 1, 3 }, 110) },
                          { 42, 0.125, every (0, 0.25, 16, { 90, 60, 60, 60 }) },
                          { 51, 0.5, at ({ 0, 2 }, 75) } } },
        { P::halfTimeDubstep, { { 36, 0.5, at ({ 0 }, 122) },
                                { 38, 1.0, at ({ 2 }, 118) },
                                { 42, 0.25, { { 0, 80 }, { 0.5, 60 }, { 2, 80 }, { 2.5, 60 } } },
                                { 42, 0.125, { { 3, 70 }, { 3.25, 78 }, { 3.5, 86 }, { 3.75, 94 } } } } },
        { P::hardstyleKick, { { 36, 0.95, { { 0, 110 }, { 1, 113 }, { 2, 116 }, { 3, 119 } } },
                              { 39, 0.5, at ({ 1, 3 }, 100) } } },
        { P::reggaeton, { { 36, 0.5, { { 0, 115 }, { 2, 110 } } },
                          { 37, 0.25, at ({ 0.5 }, 100) },
                          { 38, 0.25, at ({ 1.5 }, 95) },
                          { 37, 0.25, at ({ 2.5 }, 100) },
                          { 38, 0.25, at ({ 3.5 }, 95) },
                          { 42, 0.25, every (0, 0.5, 8, { 65 }) } } },

        { P::octaveBass, notes (0.75, { { 0, 0, 110 }, { 12, 1, 110 }, { 0, 2, 110 }, { 12, 3, 110 } }) },
        { P::subBassDrone, notes (3.75, { { 0, 0, 100 } }) },
        { P::acidBassline, steps (0.25, 0.25, 16, { 0, 0, 12, 0, 0, 12, 0, 0, 0, 12, 0, 0, 12, 0, 0, 12 },
                                  { 120, 60, 90, 60, 100, 60, 80, 60, 110, 60, 80, 60, 90, 60, 100, 60 }) },
        { P::reeseBass, notes (3.75, { { 0, 0, 105 }, { 7, 0, 90 }, { 12, 0, 95 } }) },
        { P::ascendingArpeggio, steps (0.25, 0.25, 16, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, { 95 }) },
        { P::descendingArpeggio, steps (0.25, 0.25, 16, { 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3 }, { 95 }) },
        { P::tranceGate, steps (0.25, 0.25, 16, { 0 }, { 127, 80, 100, 70, 110, 60, 90, 50 }) },
        { P::pluckStab, steps (0.25, 0.5, 8, { 0, 7, 12 }, { 95 }) },

        { P::axis, chords ({ { 0, 4, 7 }, { 7, 11, 14 }, { 9, 12, 16 }, { 5, 9, 12 } }) },
        { P::fifties, chords ({ { 0, 4, 7 }, { 9, 12, 16 }, { 5, 9, 12 }, { 7, 11, 14 } }) },
        { P::popSimple, chords ({ { 0, 4, 7 }, { 5, 9, 12 }, { 7, 11, 14 }, { 0, 4, 7 } }) },
        { P::sadPop, chords ({ { 9, 12, 16 }, { 4, 7, 11 }, { 5, 9, 12 }, { 7, 11, 14 } }) },
        { P::tranceEpic, chords ({ { 9, 12, 16 }, { 5, 9, 12 }, { 0, 4, 7 }, { 7, 11, 14 } }) },
        { P::minorTrance, chords ({ { 0, 3, 7 }, { 8, 12, 15 }, { 3, 7, 10 }, { 10, 14, 17 } }) },
        { P::deepHouseVamp, chords ({ { 0, 3, 7 }, { 5, 8, 12 }, { 10, 14, 17 }, { 3, 7, 10 } }) },
        { P::jazzySevenths, chords ({ { 2, 5, 9, 12 }, { 7, 11, 14, 17 }, { 0, 4, 7, 11 }, { 0, 4, 7, 11 } }) },
        { P::jazzCadence, chords ({ { 2, 5, 9 }, { 7, 11, 14 }, { 0, 4, 7 }, { 0, 4, 7 } }) },
        { P::andalusian, chords ({ { 0, 3, 7 }, { 10, 14, 17 }, { 8, 12, 15 }, { 7, 11, 14 } }) },
    };

    return expected;
}

/** "note@position+length:velocity" for every note, in insertion order. */
juce::String describe (const std::vector<PatternGenerator::Note>& notes)
{
    juce::StringArray words;

    // Position and length go through the same conversion to text on both sides, so equal values
    // give equal words.
    for (const auto& n : notes)
        words.add (juce::String (n.noteNumber) + "@" + juce::String (n.position) + "+" + juce::String (n.length) + ":" + juce::String (n.velocity));

    return words.joinIntoString (" ");
}

std::vector<PatternGenerator::Note> expectedNotes (const Expected& expected, int root)
{
    std::vector<PatternGenerator::Note> notes;
    // Relies on the enum listing every drum pattern before octaveBass; a drum pattern added after
    // it would have the root added to its note numbers.
    const bool melodic = expected.pattern >= P::octaveBass;

    // Rows outside, hits inside: this is the insertion order the comparison demands. Offsets are
    // limited after the root is added, so with root 120 an offset of 15 gives 135 and becomes 127,
    // while a drum note is taken as it is.
    for (const auto& row : expected.rows)
        for (const auto& hit : row.hits)
            notes.push_back ({ melodic ? juce::jlimit (0, 127, root + row.number) : row.number, hit.at, row.length, hit.velocity });

    return notes;
}
} // namespace

TEST (PatternTable, EveryPatternsNotesLengthsPositionsAndVelocitiesAreTheMenusTable)
{
    // Stops the test before the loop can index past the end of a table that is too short.
    ASSERT_EQ (table().size(), (size_t) PatternGenerator::numPatterns);

    for (int i = 0; i < PatternGenerator::numPatterns; ++i)
    {
        const auto& expected = table()[(size_t) i];
        // An assertion and not an expectation, since after one misplaced entry the later
        // comparisons would only add noise.
        ASSERT_EQ ((int) expected.pattern, i) << "the table lists the patterns in menu order";
        SCOPED_TRACE (PatternGenerator::nameOf (i).toStdString());

        EXPECT_EQ (PatternGenerator::isMelodic (i), i >= P::octaveBass);
        // Root 48 lies far enough from both ends that no offset in the table is limited: the
        // lowest is -3 and the highest 17. Limiting is left to the next test.
        EXPECT_EQ (describe (PatternGenerator::notesFor (i, 48)), describe (expectedNotes (expected, 48)));
    }
}

// A root near either end flattens the notes that would leave 0..127; drum
// patterns ignore the root.
TEST (PatternTable, NotesOnARootNearTheEndsStayInsideTheMidiRange)
{
    // One case for each way a root can matter: offsets that climb past 127, offsets that fall
    // below 0 (1 - 3 = -2), a chord whose top note, 115 + 17 = 132, is too high, and a drum
    // pattern that must not react even to 127.
    for (const auto& c : { std::pair { P::ascendingArpeggio, 120 }, std::pair { P::descendingArpeggio, 1 },
                           std::pair { P::jazzySevenths, 115 }, std::pair { P::fourToTheFloor, 127 } })
    {
        SCOPED_TRACE (PatternGenerator::nameOf (c.first).toStdString());
        EXPECT_EQ (describe (PatternGenerator::notesFor (c.first, c.second)),
                   describe (expectedNotes (table()[(size_t) c.first], c.second)));
    }

    // The loop's expected values are limited by the test's own helper. These checks name the end
    // values outright, so they hold without it.
    const auto high = PatternGenerator::notesFor (P::ascendingArpeggio, 120);
    EXPECT_EQ (high.back().noteNumber, 127);
    EXPECT_EQ (PatternGenerator::notesFor (P::descendingArpeggio, 1).back().noteNumber, 0);
}
