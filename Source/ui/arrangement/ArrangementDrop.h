#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** What an audio file dropped on the arrangement does before a region is
    made: which files are accepted, which lane a point falls on, the start
    sample (snapped to the lane's grid) and the preview box shown while the
    drag moves. Pure arithmetic plus a one-entry length cache, so the drop
    rules are tested without a window. Message thread. */
class ArrangementDrop
{
public:
    /** One lane as the drop sees it: its height and its grid step in samples (0: no snap). */
    struct Lane
    {
        int height = 0;
        juce::int64 snapStep = 0;
    };

    struct Placement
    {
        int lane = -1;                 // index of the target lane, -1 for none
        juce::int64 sample = 0;        // the start, never below 0
        juce::Rectangle<int> box;      // the preview box, navigator coordinates
    };

    /** From outside the application: the lower-cased extension is one of
        .wav .mp3 .flac .ogg .aiff .aif .m4a .wma. */
    static bool acceptsFile (const juce::File& file);

    /** From inside the application (the description is the path): it ends,
        in exactly this case, in .wav .mp3 .flac .ogg .aiff .aif. */
    static bool acceptsDescription (const juce::String& description);

    /** Accepted from outside, but no reader for it is built here (.m4a, .wma). */
    static bool lacksReader (const juce::File& file);

    /** p moved to the nearest multiple of step, halves going up; step <= 0 leaves p. */
    static juce::int64 snap (juce::int64 position, juce::int64 step) noexcept;

    /** A lane's grid step: one beat at tempo times 4, 2, 1, 1/2 or 1/4 for division 0 .. 4. */
    static juce::int64 gridStep (double sampleRate, double tempo, int division) noexcept;

    /** The start for a drop at x on lane (no lane: -1), snapped to the lane's grid, or,
        with beatWithoutLane, to a beat at tempo when there is no lane. */
    static juce::int64 startFor (const std::vector<Lane>& lanes, int lane, int x, double rate, double zoom,
                                 double tempo, bool beatWithoutLane) noexcept;

    /** The preview of a file of lengthSeconds dragged at (x, y). */
    static Placement preview (const std::vector<Lane>& lanes, int x, int y, double rate, double zoom, double tempo,
                              double lengthSeconds);

    /** The length of the file at path in seconds (0 when no reader opens it
        or its rate is not positive), read again only when the path changes. */
    class LengthCache
    {
    public:
        double lengthOf (const juce::String& path, juce::AudioFormatManager* formats);

        juce::String path;
        double seconds = 0.0;
        bool valid = false;
    };

    ArrangementDrop() = delete;
};
