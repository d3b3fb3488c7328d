// The region editing operations of Track: adding regions and copies, merging, reversing,
// the clipboard, duplicating and splitting. Message thread; playback reads
// the result through the snapshot each change publishes.

#include "project/Track.h"

#include "engine/PluginModule.h"
#include "project/MultiComponentDragger.h"
#include "project/Project.h"
#include "project/RegionAudioEdit.h"
#include "project/Session.h"
#include "project/SplitRegionAction.h"

namespace
{
// Rounds down to a multiple of the block size: 1000 with blocks of 512 gives 512. Negative
// positions become 0, and a block size of 0 or less skips the rounding.
juce::int64 alignedDown (juce::int64 position, int blockSize)
{
    position = juce::jmax ((juce::int64) 0, position);
    return blockSize > 0 ? position - position % blockSize : position;
}

/** The part of an audio region that is heard: its trim clamped into the audio and its length. */
std::pair<juce::int64, juce::int64> heardPart (const AudioRegion& region)
{
    // Returns a trim and a length, not a start and an end. With 1000 samples of audio and a trim
    // of 200, a length of 500 gives {200, 500}; a length of 0 or 900 does not fit and gives the
    // whole rest, {200, 800}.
    const juce::int64 available = region.getAudioLength();
    const auto trim = juce::jlimit ((juce::int64) 0, available, region.trimOffset);
    const auto rest = available - trim;
    return { trim, region.length >= 1 && region.length <= rest ? region.length : rest };
}

/** The span [start, end) the regions cover together. */
template <typename RegionType>
std::pair<juce::int64, juce::int64> spanOf (const std::vector<RegionType*>& chosen)
{
    // An empty list leaves start at the maximum and end at 0, so start >= end tells the caller
    // that nothing is covered.
    juce::int64 start = std::numeric_limits<juce::int64>::max(), end = 0;

    for (auto* region : chosen)
    {
        start = juce::jmin (start, region->getStartPosition());
        end = juce::jmax (end, region->getStartPosition() + (juce::int64) region->getNumSamples());
    }

    return { start, end };
}

// The open project's buffer size wins; the track's own block size serves only when there is no
// project.
juce::int64 projectBlockSize (int fallback)
{
    if (auto* project = Project::getInstance())
        return project->bufferSize.load();

    return fallback;
}
} // namespace

//==============================================================================
AudioRegion* Track::addRegion (const juce::AudioBuffer<float>* buffer, double rate, juce::int64 start, juce::int64 length)
{
    if (formatManager == nullptr)
        return nullptr;

    auto region = std::make_unique<AudioRegion> (buffer, *formatManager, rate, length);
    region->setSampleOffset (start, false, false, false);
    region->setThumbnailBounds (new juce::Rectangle<int> (0, 0, region->getWidth(), getHeight()));
    region->dragger = dragger;
    return static_cast<AudioRegion*> (addNewRegion (std::move (region)));
}

AudioRegion* Track::addRegion (const juce::File& file, const juce::String& clipRef, juce::int64 start)
{
    if (formatManager == nullptr)
        return nullptr;

    // The constructor reads the file and may throw. Catching here, before anything is attached,
    // leaves the lane unchanged, and callers see only a null result.
    try
    {
        auto region = std::make_unique<AudioRegion> (file, clipRef, *formatManager, sampleRate);
        region->setSampleOffset (start, false, false, false);
        region->setThumbnailBounds (new juce::Rectangle<int> (0, 0, region->getWidth(), getHeight()));
        region->thumbDirty = true;
        return static_cast<AudioRegion*> (addNewRegion (std::move (region)));
    }
    catch (const std::exception& error)
    {
        // An unreadable file makes no region; the arrangement goes on without it.
        juce::Logger::writeToLog ("Track: could not add region from " + file.getFullPathName() + ": " + error.what());
        return nullptr;
    }
}

MidiRegion* Track::addMidiRegion (double rate, juce::int64 start, juce::int64 length)
{
    juce::Logger::writeToLog ("Adding MidiRegion at " + juce::String (start) + " with length " + juce::String (length));
    auto region = std::make_unique<MidiRegion> (start, length, rate, dragger);
    region->setLoopCount (0);
    return static_cast<MidiRegion*> (addNewRegion (std::move (region)));
}

// Shared last step of the add methods: attaches the region, brings it to the front and makes it
// the only one marked. The returned pointer is borrowed, as the track owns the region. The lane's
// name has to be taken before the move below empties `region`.
Region* Track::addNewRegion (std::unique_ptr<Region> region)
{
    // The first region of an empty lane names it.
    if (regions.empty())
        setName (region->name);

    auto* added = addRegion (std::move (region));
    added->toFront (false);

    // A new region is marked selected but kept out of the dragger's
    // selection: merge, split, consolidate and reverse take it, while copy,
    // duplicate and delete leave it until it is clicked.
    deselectAllRegions();
    added->selected = true;
    repaint();
    return added;
}

// Accepts either mark, the region's own flag or the dragger's selection. Operations that must
// leave a freshly added region alone ask the dragger directly instead.
bool Track::isRegionSelected (const Region* region) const
{
    return region != nullptr && (region->selected || (dragger != nullptr && dragger->isSelected (region)));
}

// Clears both marks together. Anything that adds a region through addNewRegion or placeCopy ends
// up here, so callers must gather their selection before they add.
void Track::deselectAllRegions()
{
    for (auto& region : regions)
    {
        region->selected = false;

        if (dragger != nullptr)
            dragger->setSelected (region.get(), false);

        region->repaint();
    }
}

// Finds the first start at or after `wanted` where `length` samples overlap no region. With
// regions at 0 to 100 and 120 to 200, a request for 50 samples at 50 moves to 100, still meets the
// second region, and ends at 200.
juce::int64 Track::firstFreeStart (juce::int64 wanted, juce::int64 length) const
{
    auto p = juce::jmax ((juce::int64) 0, wanted);
    bool moved = true;

    while (moved)
    {
        moved = false;

        for (const auto& region : regions)
        {
            const juce::int64 s = region->getStartPosition();
            const juce::int64 l = region->getNumSamples();

            // Spans are half-open, so a region may start exactly where another ends. Regions
            // without length block nothing.
            if (l > 0 && p < s + l && s < p + length)
            {
                // The scan starts over after each move because the list need not be in time order:
                // a region already passed may overlap the new place. Each move goes strictly
                // forward to some region's end, so the loop finishes.
                p = s + l;
                moved = true;
                break;
            }
        }
    }

    return p;
}

void Track::takeOut (Region* region)
{
    removeRegion (region);   // forgets it as the recording and the current region too
}

// Attaches a finished copy and makes it the dragger's sole selection, so unlike a region from
// addNewRegion it can be copied, duplicated or deleted at once. When several copies are placed in
// a row, only the last stays selected.
Region* Track::placeCopy (std::unique_ptr<Region> copy, juce::int64 start)
{
    // The start is set before the region joins the track, so the snapshot
    // that attaching publishes already plays it where it lies.
    copy->setSampleOffset (start, false, false, false);
    copy->setLoopCount (0);
    deselectAllRegions();
    auto* placed = addRegion (std::move (copy));
    placed->toFront (false);

    if (dragger != nullptr)
        dragger->setSelected (placed, true);

    repaint();
    return placed;
}

//==============================================================================
void Track::removeSelectedRegions (bool)
{
    // Gathered first, because takeOut changes `regions` and would upset a loop running over it.
    std::vector<Region*> doomed;

    for (auto& region : regions)
        if (dragger != nullptr && dragger->isSelected (region.get()))
            doomed.push_back (region.get());

    for (auto* region : doomed)
        takeOut (region);

    if (! doomed.empty())
        repaint();
}

// Replaces two or more selected regions with one that spans them all; gaps between them become
// silence or hold no events. Audio is mixed into a new buffer, while MIDI events are shifted into
// a new list. Fewer than two matching regions return false and change nothing.
bool Track::mergeSelectedRegions()
{
    if (getType() == AUDIO)
    {
        std::vector<AudioRegion*> chosen;

        for (auto& region : regions)
            if (auto* audio = dynamic_cast<AudioRegion*> (region.get()); audio != nullptr && isRegionSelected (audio))
                chosen.push_back (audio);

        if (chosen.size() < 2)
            return false;

        const auto [start, end] = spanOf (chosen);

        // The merged region starts on a block boundary, as added regions do;
        // its audio is laid out from that boundary, so it plays where the
        // parts were heard.
        const auto regionStart = alignedDown (start, (int) projectBlockSize (blockSize));

        // Rejects a span without samples and one too long for the buffer's int sample count. With
        // blocks of 512, parts covering 1000 to 3000 give a region start of 512 and a total of
        // 2488, so the earliest part is written at 488.
        if (start >= end || end - regionStart > std::numeric_limits<int>::max())
            return false;

        const auto total = end - regionStart;
        juce::AudioBuffer<float> merged (2, (int) total);
        merged.clear();

        for (auto* region : chosen)
        {
            const auto& audio = region->getAudio();

            if (audio == nullptr || audio->hasBeenCleared() || audio->getNumChannels() == 0)
                continue;

            const auto [trim, available] = heardPart (*region);
            // Two limits apply: `available` keeps the read inside the source audio, and the
            // region's own length keeps the write inside the span measured by spanOf.
            const auto n = juce::jmin (available, (juce::int64) region->getNumSamples());

            if (n <= 0)
                continue;

            const int at = (int) (region->getStartPosition() - regionStart);

            // Samples are added, so overlapping regions sum. Mono audio goes to both sides,
            // channels beyond the second are not used, and each region's gain is applied to the
            // samples here.
            for (int c = 0; c < 2; ++c)
                merged.addFrom (c, at, *audio, juce::jmin (c, audio->getNumChannels() - 1), (int) trim, (int) n,
                                region->getGain());
        }

        for (auto* region : chosen)
            takeOut (region);

        auto* result = addRegion (&merged, sampleRate, regionStart, total);

        if (result == nullptr)
            return false;

        result->audioEdited = true;
        result->consolidated = true;
        result->repaint();
        repaint();
        return true;
    }

    if (getType() == MIDI || getType() == INSTRUMENT)
    {
        std::vector<MidiRegion*> chosen;

        for (auto& region : regions)
            if (auto* midi = dynamic_cast<MidiRegion*> (region.get()); midi != nullptr && isRegionSelected (midi))
                chosen.push_back (midi);

        if (chosen.size() < 2)
            return false;

        const auto [start, end] = spanOf (chosen);

        if (start >= end)
            return false;

        // Adding the target clears every selection mark in the lane, which is why `chosen` had to
        // be filled before this. The sources are still needed for their events and are taken out
        // only after the new list is set.
        auto* target = addMidiRegion (sampleRate, start, end - start);
        MidiRegion::Messages joined;

        for (auto* region : chosen)
        {
            const auto s = region->sourceStartSample;
            const auto n = (juce::int64) region->getNumSamples();
            // Maps source time to time within the merged region. With a merged start of 1000, a
            // region at 1500 whose source start is 200 gets a shift of 300: an event at 250, which
            // is 50 into the region, lands at 550, or 1550 on the timeline.
            const auto shift = region->getStartPosition() - (start + s);

            for (const auto& message : region->getMessageList())
            {
                const auto time = (juce::int64) message.getTimeStamp();

                // Only events inside the region's visible window are carried over. The end is
                // exclusive, so an event exactly at s + n is left out.
                if (time >= s && time < s + n)
                {
                    juce::MidiMessage copy (message);
                    copy.setTimeStamp ((double) (time + shift));
                    joined.push_back (copy);
                }
            }
        }

        // Playback walks a region's list in order: keep the joined events in time order.
        std::stable_sort (joined.begin(), joined.end(), [] (const auto& a, const auto& b) { return a.getTimeStamp() < b.getTimeStamp(); });
        target->setMessageList (std::move (joined));

        for (auto* region : chosen)
            takeOut (region);

        // Set after the sources are gone, since takeOut forgets the current region when it removes
        // it.
        currentRegion = target;
        target->consolidated = true;
        target->repaint();
        repaint();
        return true;
    }

    return false;
}

void Track::consolidateSelectedRegions()
{
    // Uses a separate list, so the loop does not depend on `regions` or the selection marks
    // staying as they are while consolidate runs.
    std::vector<Region*> chosen;

    for (auto& region : regions)
        if (isRegionSelected (region.get()))
            chosen.push_back (region.get());

    for (auto* region : chosen)
        region->consolidate();
}

void Track::reverseSelectedAudioRegions()
{
    // Reverses the region's whole buffer, not just the part left by its trim. The result goes into
    // a new buffer and the old samples are only read, so anyone still holding the old audio sees
    // no change. Regions without loaded audio are skipped.
    for (auto& region : regions)
    {
        auto* audioRegion = dynamic_cast<AudioRegion*> (region.get());

        if (audioRegion == nullptr || ! isRegionSelected (audioRegion) || audioRegion->getAudio() == nullptr)
            continue;

        const auto& audio = *audioRegion->getAudio();
        auto reversed = std::make_shared<juce::AudioBuffer<float>> (audio.getNumChannels(), audio.getNumSamples());
        const int n = audio.getNumSamples();

        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const auto* from = audio.getReadPointer (c);
            auto* to = reversed->getWritePointer (c);

            // Mirrors the indices: with four samples, to[0] takes from[3] and to[3] takes from[0].
            for (int i = 0; i < n; ++i)
                to[i] = from[n - 1 - i];
        }

        RegionAudioEdit::replaceAudio (*audioRegion, std::move (reversed));
    }
}

//==============================================================================
void Track::copySelectedRegions()
{
    auto* session = Session::getInstance();

    for (auto& region : regions)
        if (dragger != nullptr && dragger->isSelected (region.get()))
            session->addToClipboard (region.get());
}

void Track::pasteRegions (juce::int64 position)
{
    const auto clipboard = Session::getInstance()->getClipboard();

    if (clipboard.empty())
        return;

    // Cleared even if no entry turns out to fit this kind of track.
    deselectAllRegions();
    auto p = position;

    // Entries are laid end to end. Pasting lengths of 300 and 200 at 1000 into a free lane gives
    // starts of 1000 and 1300. An entry that cannot be pasted leaves `p` where it was, so it makes
    // no gap.
    for (auto* entry : clipboard)
        if (auto* pasted = pasteRegion (entry, p))
            p = pasted->getStartPosition() + pasted->getNumSamples();
}

Region* Track::pasteRegion (Region* source, juce::int64 position)
{
    // Returns null when the source does not suit the track: audio goes only to AUDIO tracks, MIDI
    // only to MIDI or INSTRUMENT tracks. Otherwise the copy lands at the first free place at or
    // after `position`, which can be later than asked.
    if (source == nullptr || formatManager == nullptr)
        return nullptr;

    const auto p = juce::jmax ((juce::int64) 0, position);

    if (auto* audio = dynamic_cast<AudioRegion*> (source))
    {
        if (getType() != AUDIO || audio->getAudioLength() < 1)
            return nullptr;

        // Only the heard part is passed on, and the same length `n` is used to look for room, so
        // the copy fits the gap that was found.
        const auto [trim, n] = heardPart (*audio);

        if (n <= 0)
            return nullptr;

        auto copy = std::make_unique<AudioRegion> (audio, *formatManager, sampleRate, trim, n);
        copy->clipReference = audio->clipReference;
        return placeCopy (std::move (copy), firstFreeStart (p, n));
    }

    if (auto* midi = dynamic_cast<MidiRegion*> (source))
    {
        if (getType() != MIDI && getType() != INSTRUMENT)
            return nullptr;

        const auto start = firstFreeStart (p, midi->getNumSamples());
        auto copy = midi->clone (start);
        // Carried over by hand so the copy's window opens at the same source sample as the
        // original's.
        copy->sourceStartSample = midi->sourceStartSample;
        const int channel = midiChannel.load();

        // A channel from 1 to 16 moves the pasted events to the track's channel; other values
        // leave them as they were. `list` is a copy, so the edits take effect only through
        // setMessageList.
        if (channel >= 1 && channel <= 16)
        {
            auto list = copy->getMessageList();

            for (auto& message : list)
            {
                auto* data = message.getRawData();

                // Status bytes below 0xf0 carry a channel in their low four bits. System and meta
                // messages start at 0xf0 or above and must stay untouched, as those bits mean
                // something else there.
                if (message.getRawDataSize() > 0 && data[0] < 0xf0)
                {
                    // Edited in a separate block, because the message is then rebuilt from these
                    // bytes and should not be overwritten from its own storage. The time stamp is
                    // passed along so the event stays in place.
                    juce::MemoryBlock bytes (data, (size_t) message.getRawDataSize());
                    auto* raw = static_cast<juce::uint8*> (bytes.getData());
                    // Keeps the message kind in the high bits and stores the channel counted from
                    // zero: for channel 3, 0x95 becomes 0x92.
                    raw[0] = (juce::uint8) ((raw[0] & 0xf0) | (channel - 1));
                    message = juce::MidiMessage (raw, (int) bytes.getSize(), message.getTimeStamp());
                }
            }

            copy->setMessageList (std::move (list));
        }

        return placeCopy (std::move (copy), start);
    }

    return nullptr;
}

void Track::duplicateSelectedRegions()
{
    // The list is fixed up front, since placeCopy both adds to `regions` and clears the selection
    // this loop tests.
    std::vector<Region*> chosen;

    for (auto& region : regions)
        if (dragger != nullptr && dragger->isSelected (region.get()))
            chosen.push_back (region.get());

    for (auto* region : chosen)
    {
        if (auto* audio = dynamic_cast<AudioRegion*> (region))
        {
            if (formatManager == nullptr)
                continue;

            const auto [trim, n] = heardPart (*audio);
            auto copy = std::make_unique<AudioRegion> (audio, *formatManager, sampleRate, trim, n);
            copy->clipReference = audio->clipReference;
            // The search starts where the heard part ends: a region at 1000 with 500 heard samples
            // looks for room from 1500, and moves on past whatever lies there.
            placeCopy (std::move (copy), firstFreeStart (audio->getStartPosition() + n, n));
        }
        else if (auto* midi = dynamic_cast<MidiRegion*> (region))
        {
            const auto length = (juce::int64) midi->getNumSamples();
            const auto start = firstFreeStart (midi->getStartPosition() + length, length);
            auto copy = midi->clone (start);
            copy->sourceStartSample = midi->sourceStartSample;
            placeCopy (std::move (copy), start);
        }

        repaint();
    }
}

void Track::splitRegion()
{
    // The cut falls on the block boundary at or before the playhead. For a region at 1024 with
    // 2048 samples, a playhead at 2100 and blocks of 512 cut at 2048, giving two parts of 1024.
    const auto position = alignedDown (playPosition.load(), blockSize);
    Region* candidate = getRegionAt (position);

    if (candidate == nullptr || ! isRegionSelected (candidate))
        return;

    const auto leftLength = position - candidate->getStartPosition();
    const auto rightLength = (juce::int64) candidate->getNumSamples() - leftLength;

    // A cut on or outside an edge would leave an empty part, so nothing happens.
    if (leftLength <= 0 || rightLength <= 0)
        return;

    std::unique_ptr<Region> left, right;

    if (auto* audio = dynamic_cast<AudioRegion*> (candidate))
    {
        if (formatManager == nullptr)
            return;

        // Both parts read the same source audio, and the right one's trim moves on by the left
        // length. A trim of 100 and a left part of 1024 samples make the right part start at 1124.
        const auto trim = heardPart (*audio).first;
        left = std::make_unique<AudioRegion> (audio, *formatManager, sampleRate, trim, leftLength);
        right = std::make_unique<AudioRegion> (audio, *formatManager, sampleRate, trim + leftLength, rightLength);
    }
    else if (auto* midi = dynamic_cast<MidiRegion*> (candidate))
    {
        auto parts = midi->splitAt (position, dragger);
        left = std::move (parts.first);
        right = std::move (parts.second);
    }

    if (left == nullptr || right == nullptr)
        return;

    // The left part keeps the region's own start, so its audio plays where it was heard.
    left->setSampleOffset (candidate->getStartPosition(), false, false, false);
    right->setSampleOffset (position, false, false, false);

    // The action takes over both new parts, while the original region is passed as a plain
    // pointer. The lane itself does not change until the action is performed.
    auto action = std::make_unique<SplitRegionAction> (this, candidate, std::move (left), std::move (right));

    if (auto* project = Project::getInstance(); project != nullptr && project->getUndoManager() != nullptr)
    {
        // A transaction of its own lets one undo revert just this split. The undo manager owns the
        // action it is given, hence release(). Without a manager, the action is performed once and
        // destroyed here, so that split cannot be undone.
        project->getUndoManager()->beginNewTransaction();
        project->getUndoManager()->perform (action.release());
    }
    else
    {
        action->perform();
    }
}

//==============================================================================
Track::ChainGuard::ChainGuard (std::vector<ChainSlot> slotsToGuard) : slots (std::move (slotsToGuard))
{
    // Marks the chain for offline rendering for as long as the guard lives. It keeps its own slot
    // list but only borrows the modules and instances, which must outlive it.
    for (auto& slot : slots)
    {
        if (slot.instance != nullptr)
            slot.instance->setNonRealtime (true);

        if (slot.module != nullptr)
            slot.module->externallyDriven = true;
    }
}

Track::ChainGuard::~ChainGuard()
{
    // Runs on every way out of the scope, early returns and exceptions included. Both flags are
    // set to false rather than to an earlier value, so guards over the same plug-ins must not be
    // nested.
    for (auto& slot : slots)
    {
        if (slot.instance != nullptr)
            slot.instance->setNonRealtime (false);

        if (slot.module != nullptr)
            slot.module->externallyDriven = false;
    }
}

std::vector<Track::ChainSlot> Track::getChainSlots() const
{
    // Follows the insert order, which is the order of processing. Empty inserts are dropped, but a
    // module without a loaded plug-in keeps its slot with a null instance, so users must check
    // before calling it. The instance pointers are borrowed from the modules.
    std::vector<ChainSlot> slots;

    for (auto* module : inserts)
        if (module != nullptr)
            slots.push_back ({ module, module->instance.get() });

    return slots;
}
