#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Where the piano roll puts times and note numbers on screen, and back:
    the keyboard column at the left, a zoom in pixels per sample, a row
    height, two scroll offsets, and the region's first visible sample at the
    column's right edge (before scrolling). A value type; the piano roll
    builds one from its members for each use. */
struct PianoRollGeometry
{
    int keyboardWidth = 120;
    float pixelsPerSample = 0.02f;
    float noteHeight = 14.0f;
    float scrollX = 0.0f, scrollY = 0.0f;
    double sourceStart = 0.0;   // the region's first visible sample

    /** x of a time stamp: truncated toward zero, computed in double precision. */
    int xForTime (double time) const noexcept
    {
        return keyboardWidth + (int) ((time - sourceStart) * (double) pixelsPerSample + (double) scrollX);
    }

    /** Top of the row of a note number (single precision, truncated). */
    int yForNote (int noteNumber) const noexcept { return (int) ((float) (127 - noteNumber) * noteHeight + scrollY); }

    /** Width of a note bar of length samples: 2 pixels when it would be below 3. */
    int barWidth (double length) const noexcept
    {
        const int w = (int) (length * (double) pixelsPerSample);
        return w < 3 ? 2 : w;
    }

    /** Height of a note bar: the row height, 3 when it would be below 4. */
    int barHeight() const noexcept
    {
        const int h = (int) noteHeight;
        return h < 4 ? 3 : h;
    }

    /** The time under x (single precision for the pixel part). */
    double timeAt (float x) const noexcept
    {
        return (double) (((x - (float) keyboardWidth) - scrollX) / pixelsPerSample) + sourceStart;
    }

    /** The row under y counted from the top (0 is note 127), truncated toward zero. */
    int rowAt (float y) const noexcept { return (int) ((y - scrollY) / noteHeight); }

    /** The note number under y; limited to 0..127 only when asked (the keyboard column). */
    int noteAt (float y, bool limited) const noexcept
    {
        const int n = 127 - rowAt (y);
        return limited ? juce::jlimit (0, 127, n) : n;
    }

    /** Moves a note number into a scale (ascending pitch classes; empty for
        none): the pitch class nearest by plain difference, the lower one on a
        tie, without wrapping around the octave. A negative number works on
        its negative remainder. */
    static int moveIntoScale (int noteNumber, const std::vector<int>& scale) noexcept
    {
        if (scale.empty())
            return noteNumber;

        const int c = noteNumber % 12;
        int best = scale.front();

        for (int s : scale)
            if (std::abs (s - c) < std::abs (best - c))
                best = s;

        return noteNumber - c + best;
    }
};
