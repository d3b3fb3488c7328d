/*
 * Holds a fixed set of drum, bass, arpeggio and chord patterns and turns one into a plain list of
 * notes. rowsFor() builds a pattern as rows of hits, partly through small helpers that repeat a
 * step or spread chords over bars, and notesFor() flattens the rows and adds the root for the
 * melodic ones. Positions and lengths are in beats, counted from the pattern's start. The menu
 * functions share one table indexed by pattern number, so its order and that of the pattern
 * constants must agree.
 */
#include "ui/midi/PatternGenerator.h"

#include <tuple>

namespace PatternGenerator
{
namespace
{
    // One note number at several positions, with a single length. A drum that needs two lengths
    // takes two rows, as 38 does in dnbBreak.
    struct Row
    {
        int number;      // note number (drums) or offset from the root
        double length;
        std::vector<std::pair<double, int>> hits;   // position : velocity
    };

    /** count hits step beats apart from first, velocities repeating. */
    Row every (int number, double length, double first, double step, int count, std::vector<int> velocities)
    {
        Row row { number, length, {} };

        // The velocities wrap round, so { 90, 70 } alternates over the eight hits of eighthHiHat
        // at 0, 0.5 and on to 3.5. The list must not be empty, as its size is the divisor.
        for (int i = 0; i < count; ++i)
            row.hits.push_back ({ first + i * step, velocities[(size_t) i % velocities.size()] });

        return row;
    }

    /** Melodic notes sharing a length: (offset, position, velocity) each. */
    std::vector<Row> melodic (double length, const std::vector<std::tuple<int, double, int>>& notes)
    {
        std::vector<Row> rows;

        for (const auto& [offset, position, velocity] : notes)
            rows.push_back ({ offset, length, { { position, velocity } } });

        return rows;
    }

    /** Sixteen notes a quarter beat apart with per-step offsets and velocities (repeating). */
    std::vector<Row> sixteenSteps (const std::vector<int>& offsets, const std::vector<int>& velocities)
    {
        std::vector<std::tuple<int, double, int>> notes;

        // Sixteen quarter-beat steps fill four beats. The two lists wrap separately: tranceGate
        // gives one offset, used for all steps, and eight velocities, run through twice.
        for (int i = 0; i < 16; ++i)
            notes.push_back ({ offsets[(size_t) i % offsets.size()], i * 0.25, velocities[(size_t) i % velocities.size()] });

        return melodic (0.25, notes);
    }

    // Builds one chord per bar from offsets to the root, with bars four beats apart. The length of
    // 3.75 leaves a quarter beat free, so a note shared by two chords ends before it starts again:
    // the third chord starts at 8 and ends at 11.75.
    std::vector<Row> progression (const std::vector<std::vector<int>>& bars)
    {
        std::vector<std::tuple<int, double, int>> notes;

        for (size_t bar = 0; bar < bars.size(); ++bar)
            for (int offset : bars[bar])
                notes.push_back ({ offset, 4.0 * (double) bar, 90 });

        return melodic (3.75, notes);
    }

    std::vector<Row> snareRollRows()
    {
        Row roll { 38, 0.125, {} };

        // 32 hits an eighth of a beat apart fill four beats. The velocity climbs from 45 at i = 0
        // to 80 + 45 = 125 at i = 31, with fractions cut off: i = 15 gives 83. The divisors are
        // floating-point, as whole-number division would pile hits on the same position.
        for (int i = 0; i < 32; ++i)
            roll.hits.push_back ({ i / 8.0, (int) ((float) i / 31.0f * 80.0f + 45.0f) });

        // The closing hit lies at 4.0, just past the four beats of the roll, so the pattern runs
        // on to beat 5.
        return { roll, { 49, 1.0, { { 4.0, 120 } } } };
    }

    std::vector<Row> trapRows()
    {
        // Twelve hits take up 0 to 2.75 and eight faster ones 3 to 3.875, so the two sets don't
        // overlap. Both have number 42 and length 0.125 and so fit in one row.
        auto hats = every (42, 0.125, 0.0, 0.25, 12, { 95, 70, 70, 70 });
        const auto roll = every (42, 0.125, 3.0, 0.125, 8, { 75, 79, 83, 87, 91, 95, 99, 103 });
        hats.hits.insert (hats.hits.end(), roll.hits.begin(), roll.hits.end());

        return { { 36, 0.5, { { 0, 122 }, { 2.25, 110 }, { 3.25, 105 } } },
                 { 38, 0.5, { { 2, 115 } } },
                 { 39, 0.5, { { 2, 100 } } },
                 hats };
    }

    // Drum rows carry note numbers as they are to be played; from octaveBass on the numbers are
    // offsets that notesFor() adds to the root. A value without a case gives no rows, and so no
    // notes.
    std::vector<Row> rowsFor (int pattern)
    {
        const std::vector<std::pair<double, int>> fourKicks115 { { 0, 115 }, { 1, 115 }, { 2, 115 }, { 3, 115 } };

        switch (pattern)
        {
            case fourToTheFloor:  return { { 36, 0.5, { { 0, 120 }, { 1, 110 }, { 2, 110 }, { 3, 110 } } } };
            case eighthHiHat:     return { every (42, 0.25, 0, 0.5, 8, { 90, 70 }) };
            case sixteenthHiHat:  return { every (42, 0.125, 0, 0.25, 16, { 100, 60, 75, 60 }) };
            case backbeat:        return { { 38, 0.5, { { 1, 110 }, { 3, 110 } } } };
            case snareRoll:       return snareRollRows();
            // From beat 1 a hit falls on each quarter beat up to 3.75, passing from row to row,
            // and the last one, at 4, lands on the start of the next bar.
            case drumFill:
                return { { 36, 0.5, { { 0, 110 } } },
                         { 38, 0.25, { { 1, 100 } } },
                         { 41, 0.25, { { 1.25, 95 }, { 1.5, 95 } } },
                         { 47, 0.25, { { 1.75, 100 }, { 2, 105 }, { 2.25, 105 } } },
                         { 50, 0.25, { { 2.5, 110 }, { 2.75, 110 } } },
                         { 38, 0.25, { { 3, 95 }, { 3.25, 103 }, { 3.5, 111 }, { 3.75, 119 } } },
                         { 49, 1.0, { { 4, 120 } } } };
            case boomBap:
                return { { 36, 0.5, { { 0, 120 }, { 2, 115 } } },
                         { 38, 0.5, { { 1, 110 }, { 3, 110 } } },
                         every (42, 0.25, 0, 0.5, 8, { 80, 60 }) };
            case trap:            return trapRows();
            case houseGroove:
                return { { 36, 0.5, fourKicks115 },
                         { 38, 0.5, { { 1, 105 }, { 3, 105 } } },
                         every (46, 0.5, 0.5, 1.0, 4, { 90 }) };
            case technoBeat:
                return { every (36, 0.5, 0, 1.0, 4, { 116 }),
                         { 38, 0.5, { { 1, 105 }, { 3, 105 } } },
                         every (42, 0.125, 0, 0.25, 16, { 95, 55, 70, 55 }),
                         every (46, 0.25, 0.5, 1.0, 4, { 80 }) };
            case techHouse:
                return { { 36, 0.5, fourKicks115 },
                         { 39, 0.5, { { 1, 110 }, { 3, 110 } } },
                         every (42, 0.125, 0, 0.25, 16, { 75, 55 }),
                         { 46, 0.25, { { 0.5, 65 }, { 2.5, 65 } } } };
            case discoGroove:
                return { every (36, 0.5, 0, 1.0, 4, { 110 }),
                         { 38, 0.5, { { 1, 105 }, { 3, 105 } } },
                         every (46, 0.25, 0.5, 1.0, 4, { 90 }),
                         every (54, 0.125, 0, 0.25, 16, { 60 }) };
            case tranceBeat:
                return { every (36, 0.5, 0, 1.0, 4, { 118 }),
                         { 39, 0.5, { { 1, 110 }, { 3, 110 } } },
                         { 46, 0.25, { { 0.25, 70 }, { 0.5, 95 }, { 1.25, 70 }, { 1.5, 95 }, { 2.25, 70 }, { 2.5, 95 }, { 3.25, 70 }, { 3.5, 95 } } },
                         every (42, 0.125, 0, 0.25, 16, { 75, 50, 50, 50 }) };
            case dnbBreak:
                return { { 36, 0.5, { { 0, 120 }, { 2.5, 110 } } },
                         { 38, 0.5, { { 1, 115 }, { 3, 115 } } },
                         { 38, 0.25, { { 3.5, 80 } } },
                         every (42, 0.125, 0, 0.25, 16, { 95, 70, 70, 70 }),
                         { 51, 0.5, { { 0, 90 } } } };
            case liquidDnb:
                return { { 36, 0.5, { { 0, 115 }, { 1.5, 105 } } },
                         { 38, 0.5, { { 1, 110 }, { 3, 110 } } },
                         every (42, 0.125, 0, 0.25, 16, { 90, 60, 60, 60 }),
                         { 51, 0.5, { { 0, 75 }, { 2, 75 } } } };
            case halfTimeDubstep:
                return { { 36, 0.5, { { 0, 122 } } },
                         { 38, 1.0, { { 2, 118 } } },
                         { 42, 0.25, { { 0, 80 }, { 0.5, 60 }, { 2, 80 }, { 2.5, 60 } } },
                         { 42, 0.125, { { 3, 70 }, { 3.25, 78 }, { 3.5, 86 }, { 3.75, 94 } } } };
            // The length of 0.95 ends each of these notes 0.05 beats before the next beat, where
            // the same number may start again.
            case hardstyleKick:
                return { { 36, 0.95, { { 0, 110 }, { 1, 113 }, { 2, 116 }, { 3, 119 } } },
                         { 39, 0.5, { { 1, 100 }, { 3, 100 } } } };
            case reggaeton:
                return { { 36, 0.5, { { 0, 115 }, { 2, 110 } } },
                         { 37, 0.25, { { 0.5, 100 } } },
                         { 38, 0.25, { { 1.5, 95 } } },
                         { 37, 0.25, { { 2.5, 100 } } },
                         { 38, 0.25, { { 3.5, 95 } } },
                         every (42, 0.25, 0, 0.5, 8, { 65 }) };

            case octaveBass:      return melodic (0.75, { { 0, 0, 110 }, { 12, 1, 110 }, { 0, 2, 110 }, { 12, 3, 110 } });
            case subBassDrone:    return melodic (3.75, { { 0, 0, 100 } });
            case acidBassline:
                return sixteenSteps ({ 0, 0, 12, 0, 0, 12, 0, 0, 0, 12, 0, 0, 12, 0, 0, 12 },
                                     { 120, 60, 90, 60, 100, 60, 80, 60, 110, 60, 80, 60, 90, 60, 100, 60 });
            case reeseBass:       return melodic (3.75, { { 0, 0, 105 }, { 7, 0, 90 }, { 12, 0, 95 } });
            case ascendingArpeggio:
                return sixteenSteps ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, { 95 });
            // The steps fall from an octave above the root to three semitones below it; with root
            // 60 that is 72 down to 57.
            case descendingArpeggio:
                return sixteenSteps ({ 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3 }, { 95 });
            case tranceGate:      return sixteenSteps ({ 0 }, { 127, 80, 100, 70, 110, 60, 90, 50 });
            // The offsets go round in threes over eight half-beat positions, so the pattern stops
            // on 7, in the middle of a round.
            case pluckStab:
                return melodic (0.25, { { 0, 0, 95 }, { 7, 0.5, 95 }, { 12, 1, 95 }, { 0, 1.5, 95 },
                                        { 7, 2, 95 }, { 12, 2.5, 95 }, { 0, 3, 95 }, { 7, 3.5, 95 } });

            // With root 60 the first chord is 60, 64, 67 and the second 67, 71, 74: offsets past
            // 11 go on into the next octave and are not folded back.
            case axis:            return progression ({ { 0, 4, 7 }, { 7, 11, 14 }, { 9, 12, 16 }, { 5, 9, 12 } });
            case fifties:         return progression ({ { 0, 4, 7 }, { 9, 12, 16 }, { 5, 9, 12 }, { 7, 11, 14 } });
            case popSimple:       return progression ({ { 0, 4, 7 }, { 5, 9, 12 }, { 7, 11, 14 }, { 0, 4, 7 } });
            case sadPop:          return progression ({ { 9, 12, 16 }, { 4, 7, 11 }, { 5, 9, 12 }, { 7, 11, 14 } });
            case tranceEpic:      return progression ({ { 9, 12, 16 }, { 5, 9, 12 }, { 0, 4, 7 }, { 7, 11, 14 } });
            case minorTrance:     return progression ({ { 0, 3, 7 }, { 8, 12, 15 }, { 3, 7, 10 }, { 10, 14, 17 } });
            case deepHouseVamp:   return progression ({ { 0, 3, 7 }, { 5, 8, 12 }, { 10, 14, 17 }, { 3, 7, 10 } });
            case jazzySevenths:   return progression ({ { 2, 5, 9, 12 }, { 7, 11, 14, 17 }, { 0, 4, 7, 11 }, { 0, 4, 7, 11 } });
            case jazzCadence:     return progression ({ { 2, 5, 9 }, { 7, 11, 14 }, { 0, 4, 7 }, { 0, 4, 7 } });
            case andalusian:      return progression ({ { 0, 3, 7 }, { 10, 14, 17 }, { 8, 12, 15 }, { 7, 11, 14 } });
            default:              return {};
        }
    }

    // An entry's place in the table is its pattern number, while id is the number a menu item
    // carries. The ids have gaps and start above 0, which leaves 0 free to mean no item.
    struct MenuEntry
    {
        int id;
        const char* name;
    };

    // In pattern order.
    const MenuEntry menuEntries[numPatterns] = {
        { 101, "4 to the Floor" }, { 102, "8th Hi-Hat" }, { 103, "16th Hi-Hat" }, { 104, "Backbeat (Snare 2 & 4)" },
        { 105, "Snare Roll (build-up)" }, { 106, "Drum Fill (one-bar)" }, { 110, "Boom-Bap" }, { 111, "Trap (16th hat + roll)" },
        { 120, "House Groove" }, { 121, "Techno Beat" }, { 122, "Tech-House" }, { 123, "Disco Groove" },
        { 130, "Trance Beat" }, { 140, "DnB Break (Amen-style)" }, { 141, "Liquid DnB" }, { 150, "Half-Time Dubstep" },
        { 160, "Hardstyle Kick" }, { 170, "Reggaeton (Dem Bow)" },
        { 201, "Octave Bass" }, { 202, "Sub Bass Drone" }, { 203, "Acid Bassline (303)" }, { 204, "Reese Bass (DnB)" },
        { 210, "Ascending Arpeggio" }, { 211, "Descending Arpeggio" }, { 212, "Trance Gate" }, { 213, "Pluck Stab" },
        { 301, "Axis (I-V-vi-IV)" }, { 302, "50s (I-vi-IV-V)" }, { 303, "Pop Simple (I-IV-V-I)" }, { 304, "Sad Pop (vi-iii-IV-V)" },
        { 305, "Trance Epic (vi-IV-I-V)" }, { 306, "Minor Trance (i-VI-III-VII)" }, { 307, "Deep House Vamp (i-iv-bVII-bIII)" },
        { 308, "Jazzy 7ths (iim7-V7-Imaj7)" }, { 309, "Jazz Cadence (ii-V-I)" }, { 310, "Andalusian (i-bVII-bVI-V)" },
    };
} // namespace

// Goes by the order of the pattern constants: those from octaveBass up to the end count as
// melodic, so a new drum pattern has to come before it.
bool isMelodic (int pattern) noexcept { return pattern >= octaveBass && pattern < numPatterns; }

std::vector<Note> notesFor (int pattern, int root)
{
    std::vector<Note> notes;
    const bool onRoot = isMelodic (pattern);

    // The notes come out row by row and not in time order: boomBap gives both hits of 36, then
    // both of 38, then the eight of 42. Limiting keeps melodic notes in range: root 120 with
    // offset 12 gives 127, not 132.
    for (const auto& row : rowsFor (pattern))
        for (const auto& [position, velocity] : row.hits)
            notes.push_back ({ onRoot ? juce::jlimit (0, 127, root + row.number) : row.number, position, row.length, velocity });

    return notes;
}

int menuIdFor (int pattern) noexcept
{
    return juce::isPositiveAndBelow (pattern, (int) numPatterns) ? menuEntries[pattern].id : 0;
}

int patternForMenuId (int menuId) noexcept
{
    // The ids have gaps, so they are searched for and not computed back into an index; 107 is not
    // in the table and gives -1, for which nameOf() in turn answers an empty string.
    for (int p = 0; p < numPatterns; ++p)
        if (menuEntries[p].id == menuId)
            return p;

    return -1;
}

juce::String nameOf (int pattern)
{
    return juce::isPositiveAndBelow (pattern, (int) numPatterns) ? juce::String (menuEntries[pattern].name) : juce::String();
}
} // namespace PatternGenerator
