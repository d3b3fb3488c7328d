#pragma once

#include "project/Region.h"
#include "project/Track.h"
#include "ui/main/ArrangeSection.h"

#include <functional>
#include <vector>

class TrackNavigator;

/** Turns the loop range into a song in one undoable step: the regions that
    overlap the range are copied whole, back to back, once per loop length
    after the first (the range itself is block 0), and, with the marker
    switch on, a marker named after each section is placed at its first block.

    The action owns nothing it names. It holds the view, the tracks and the
    copies through safe pointers, so a track or copy deleted in the meantime
    is skipped; undo removes exactly the copies and markers it made (a
    user's marker at the same place stays). Redo performs again with the
    tracks as they are then. Message thread. */
class AutoArrangeAction : public juce::UndoableAction
{
public:
    AutoArrangeAction (TrackNavigator* view, juce::int64 loopStart, juce::int64 loopLength,
                       std::vector<ArrangeSection> sections, bool placeMarkers, double sampleRate);
    ~AutoArrangeAction() override;

    /** False (nothing changed) without a view, loop, rate or blocks, or when
        the song would end beyond the project's track length. */
    bool perform() override;
    bool undo() override;

    struct Created
    {
        juce::Component::SafePointer<Track> track;
        juce::Component::SafePointer<Region> copy;
    };

    struct PlacedMarker
    {
        juce::String name;
        double seconds = 0.0;
    };

    const std::vector<Created>& getCreated() const noexcept { return created; }
    const std::vector<PlacedMarker>& getPlacedMarkers() const noexcept { return placedMarkers; }

    /** The sum of the repeats of the sections (repeats below 1 count 0). */
    static int totalBlocks (const std::vector<ArrangeSection>& sections);

    /** Whether a song of total blocks from loopStart ends within the project's
        track length (always, without a project or a length). */
    static bool fitsTrackLength (juce::int64 loopStart, juce::int64 loopLength, int total, double sampleRate);

    /** Arrange as the dialog's button does: with sections, a view and room,
        one new transaction on undoManager performing the action; a song
        beyond the track length is refused through showInfo. Returns whether
        the arrangement changed. */
    static bool arrange (juce::UndoManager& undoManager, TrackNavigator* view, juce::int64 loopStart, juce::int64 loopLength,
                         std::vector<ArrangeSection> sections, bool placeMarkers, double sampleRate,
                         const std::function<void (const juce::String& text)>& showInfo);

private:
    void refreshView();

    juce::Component::SafePointer<TrackNavigator> view;
    juce::int64 loopStart = 0;
    juce::int64 loopLength = 0;
    std::vector<ArrangeSection> sections;
    bool placeMarkers = true;
    double sampleRate = 0.0;
    std::vector<Created> created;
    std::vector<PlacedMarker> placedMarkers;

    JUCE_DECLARE_NON_COPYABLE (AutoArrangeAction)
};
