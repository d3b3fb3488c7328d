/*
 * Builds a song by pasting the regions of a loop range again and again behind it, and can take
 * those copies away again. arrange() is the way in: it checks the room, opens a transaction and
 * hands the action to the undo manager, which calls perform() and undo(). perform() records each
 * copy and marker it makes, and undo() works from those two records alone, so they are emptied at
 * the start of one and at the end of the other.
 */
#include "ui/main/AutoArrangeAction.h"

#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/ArrangementMarkers.h"

#include <algorithm>

AutoArrangeAction::AutoArrangeAction (TrackNavigator* viewToUse, juce::int64 start, juce::int64 length,
                                      std::vector<ArrangeSection> sectionsToUse, bool markers, double rate)
    : view (viewToUse), loopStart (start), loopLength (length), sections (std::move (sectionsToUse)),
      placeMarkers (markers), sampleRate (rate)
{
}

AutoArrangeAction::~AutoArrangeAction() = default;

int AutoArrangeAction::totalBlocks (const std::vector<ArrangeSection>& sectionList)
{
    int total = 0;

    for (const auto& section : sectionList)
        total += juce::jmax (0, section.repeats);

    return total;
}

bool AutoArrangeAction::fitsTrackLength (juce::int64 start, juce::int64 length, int total, double rate)
{
    auto* project = Project::getInstance();

    if (project == nullptr || project->trackLength <= 0)
        return true;

    // Computed in double so that a huge block count cannot overflow. The project's length is in
    // seconds: 13 blocks of 88200 samples from 0 at 44100 Hz end at 26 s, which fits a length of
    // 26 but not of 25.
    const auto end = (double) start + (double) total * (double) length;
    return end <= (double) project->trackLength * rate;
}

bool AutoArrangeAction::perform()
{
    created.clear();
    placedMarkers.clear();

    // Written as a negated comparison so that a rate that is not a number is refused too.
    if (view == nullptr || loopLength <= 0 || ! (sampleRate > 0.0))
        return false;

    const int total = totalBlocks (sections);

    // Every copy is a region of its own (a component, MIDI copies their own
    // events): a song beyond the track length could take all the memory there is.
    if (total == 0 || ! fitsTrackLength (loopStart, loopLength, total, sampleRate))
        return false;

    struct TrackSources
    {
        juce::Component::SafePointer<Track> track;
        std::vector<juce::Component::SafePointer<Region>> regions;
    };

    // The sources are gathered before anything is pasted. Otherwise the new copies would lengthen
    // the lists being walked and could be copied themselves.
    std::vector<TrackSources> sources;
    const auto loopEnd = loopStart + loopLength;

    for (auto* track : view->getTracks())
    {
        TrackSources entry { track, {} };

        for (const auto& region : track->getRegions())
        {
            const auto start = region->getStartPosition();

            // Touching the edge is not overlapping. For a loop from 1000 to 2000, a region from
            // 900 to 1100 counts, but one that ends at 1000 or starts at 2000 does not.
            if (start < loopEnd && start + region->getNumSamples() > loopStart)
                entry.regions.emplace_back (region.get());
        }

        if (! entry.regions.empty())
            sources.push_back (std::move (entry));
    }

    for (int block = 1; block < total; ++block)
        for (auto& source : sources)
            for (auto& region : source.regions)
            {
                if (source.track == nullptr || region == nullptr)
                    continue;

                // Keeps a region's distance from the loop start. With a loop from 1000 to 2000, a
                // region at 1250 is copied to 2250 in block 1; one that began earlier, at 900, is
                // clamped to offset 0 and lands at 2000.
                const auto offset = juce::jmax ((juce::int64) 0, region->getStartPosition() - loopStart);

                if (auto* copy = source.track->pasteRegion (region.getComponent(), loopStart + block * loopLength + offset))
                    created.push_back ({ source.track.getComponent(), copy });
            }

    if (placeMarkers && ArrangementMarkers::isAvailable (*view))
    {
        // Counts the blocks before the current section. With repeats of 1, 2 and 2 the markers
        // stand at blocks 0, 1 and 3; skipped sections move nothing.
        juce::int64 blocks = 0;

        for (const auto& section : sections)
        {
            if (section.repeats <= 0)
                continue;

            const auto seconds = (double) (loopStart + blocks * loopLength) / sampleRate;

            if (ArrangementMarkers::add (*view, section.name, seconds))
                placedMarkers.push_back ({ section.name, seconds });

            blocks += section.repeats;
        }
    }

    refreshView();
    return true;
}

bool AutoArrangeAction::undo()
{
    for (auto& entry : created)
    {
        if (entry.track == nullptr || entry.copy == nullptr)
            continue;

        const auto& regions = entry.track->getRegions();
        // A live pointer is not enough: the copy may exist but no longer belong to this track, so
        // it is looked up in the track's list before removal.
        const bool stillThere = std::any_of (regions.begin(), regions.end(),
                                             [&entry] (const auto& r) { return r.get() == entry.copy.getComponent(); });

        if (stillThere)
        {
            auto* track = entry.track.getComponent();
            track->removeRegion (entry.copy.getComponent());
            track->repaint();
        }
    }

    created.clear();

    // Without the view the markers cannot be reached, but the copies are already gone, so the undo
    // still counts as done.
    if (view == nullptr)
    {
        placedMarkers.clear();
        return true;
    }

    // Only the markers this action placed, by name and position.
    for (const auto& marker : placedMarkers)
        ArrangementMarkers::remove (*view, marker.name, marker.seconds);

    placedMarkers.clear();
    refreshView();
    return true;
}

void AutoArrangeAction::refreshView()
{
    view->adjustHeight();
    view->repaint();
    view->sendChangeMessage();
}

bool AutoArrangeAction::arrange (juce::UndoManager& undoManager, TrackNavigator* view, juce::int64 loopStart,
                                 juce::int64 loopLength, std::vector<ArrangeSection> sections, bool placeMarkers,
                                 double sampleRate, const std::function<void (const juce::String&)>& showInfo)
{
    if (sections.empty() || view == nullptr)
        return false;

    const int total = totalBlocks (sections);

    // Checked before the transaction starts, so a refused song leaves the undo history alone.
    // perform() checks again because a redo may meet a different project length. Sections with no
    // repeats pass here and are refused by perform().
    if (! fitsTrackLength (loopStart, loopLength, total, sampleRate))
    {
        if (showInfo)
        {
            auto* project = Project::getInstance();
            const auto end = (double) (loopStart + (juce::int64) total * loopLength) / sampleRate;
            showInfo ("Die Songstruktur (" + juce::String (total) + " Bloecke) wuerde bei " + juce::String (end, 1)
                      + " s enden, nach dem Ende des Projekts bei " + juce::String (project != nullptr ? project->trackLength : 0)
                      + " s.");
        }

        return false;
    }

    undoManager.beginNewTransaction();
    return undoManager.perform (new AutoArrangeAction (view, loopStart, loopLength, std::move (sections), placeMarkers, sampleRate));
}
