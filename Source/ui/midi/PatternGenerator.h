#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The 36 ready-made patterns the piano roll can insert: 18 drum grooves on
    General MIDI percussion notes (values 0..17) and 18 melodic patterns
    built on a root note (18..35: bass lines, arpeggios, a gate, a stab and
    four-chord progressions), with the ids and texts of the Patterns menu. */
namespace PatternGenerator
{
    enum Pattern
    {
        fourToTheFloor, eighthHiHat, sixteenthHiHat, backbeat, snareRoll, drumFill, boomBap, trap,
        houseGroove, technoBeat, techHouse, discoGroove, tranceBeat, dnbBreak, liquidDnb, halfTimeDubstep,
        hardstyleKick, reggaeton,
        octaveBass, subBassDrone, acidBassline, reeseBass, ascendingArpeggio, descendingArpeggio, tranceGate,
        pluckStab,
        axis, fifties, popSimple, sadPop, tranceEpic, minorTrance, deepHouseVamp, jazzySevenths, jazzCadence,
        andalusian,
        numPatterns
    };

    /** One note of a pattern: position and length in beats from the pattern's start. */
    struct Note
    {
        int noteNumber;
        double position, length;
        int velocity;
    };

    /** Melodic patterns are built on a root; drum patterns ignore it. */
    bool isMelodic (int pattern) noexcept;

    /** The pattern's notes in insertion order; melodic ones on root, each
        number limited to 0..127. Empty for a value outside 0..35. */
    std::vector<Note> notesFor (int pattern, int root);

    /** The menu item id of a pattern (101 "4 to the Floor" ... 310 "Andalusian"). */
    int menuIdFor (int pattern) noexcept;
    /** The pattern of a menu item id, -1 for an id no item has. */
    int patternForMenuId (int menuId) noexcept;
    juce::String nameOf (int pattern);
}
