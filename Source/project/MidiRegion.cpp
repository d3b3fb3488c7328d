/*
 * Holds the MIDI messages of one region and keeps its picture, its bounds and its playback copy in
 * step with them. Message times are in samples of the region's source, and sourceStartSample marks
 * where the visible part begins. Edits change the message list on the message thread, then refresh
 * the thumbnail and publish an immutable copy for playback. Bounds are computed from the sample
 * values and the zoom; a drag goes the other way, from pixels to samples, in
 * componentMovedOrResized. The region sets boundsGuard around its own bounds changes so that they
 * are not taken for drags.
 */
#include "project/MidiRegion.h"

#include "project/MultiComponentDragger.h"
#include "project/Project.h"
#include "project/ResizeConstrainer.h"
#include "project/Track.h"
#include "scripting/FastBus.h"
#include "ui/midi/MidiEditorPanels.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace
{
// The size is checked before the bytes are read. A note-on with velocity 0 is a note-off in MIDI,
// so it is refused here and accepted by isNoteOff.
bool isNoteOn (const juce::MidiMessage& m)  { const auto* d = m.getRawData(); return m.getRawDataSize() >= 3 && (d[0] & 0xF0) == 0x90 && d[2] > 0; }
bool isNoteOff (const juce::MidiMessage& m)
{
    const auto* d = m.getRawData();
    return m.getRawDataSize() >= 3 && ((d[0] & 0xF0) == 0x80 || ((d[0] & 0xF0) == 0x90 && d[2] == 0));
}
// Channels count from 1; system messages, from 0xF0 up, have none and give 0.
int channelOf (const juce::MidiMessage& m)  { const int status = m.getRawData()[0]; return status < 0xF0 ? (status & 0x0F) + 1 : 0; }
int noteOf (const juce::MidiMessage& m)     { return m.getRawData()[1]; }

juce::MidiMessage at (const juce::MidiMessage& m, double time)
{
    juce::MidiMessage copy (m);
    copy.setTimeStamp (time);
    return copy;
}

// Channel 0, meaning no channel, falls back to the first one.
juce::MidiMessage noteOffFor (int channel, int note, double time)
{
    return juce::MidiMessage (0x80 | (channel > 0 ? channel - 1 : 0), note & 0x7F, 0, time);
}

// 0 stands for no project, and callers take a tempo from here only when it is above 0.
double projectTempo()
{
    auto* project = Project::getInstance();
    return project != nullptr ? (double) project->tempo.load() : 0.0;
}

int projectBufferSize()
{
    auto* project = Project::getInstance();
    return project != nullptr ? project->bufferSize.load() : 0;
}

// Moves a position back to the start of its buffer: 1000 with buffers of 512 gives 512. Without a
// known buffer size the position is unchanged.
juce::int64 alignToBuffer (juce::int64 position)
{
    const int size = projectBufferSize();
    return size > 0 ? position - position % size : position;
}

int rounded (double value) { return Region::pixelsRounded (value); }

/** Calls f (noteOn, noteOff) for each note-off and the latest note-on of its
    channel and note before it (a later note-on replaces an earlier one). */
template <typename Function>
void forEachNoteSpan (std::vector<juce::MidiMessage>& list, Function&& f)
{
    std::map<int, size_t> remembered;
    // One number per channel and note: note 60 gives 60 on channel 1 and 188 on channel 2.
    const auto key = [] (const juce::MidiMessage& m) { return (channelOf (m) - 1) * 128 + noteOf (m); };

    for (size_t i = 0; i < list.size(); ++i)
    {
        if (isNoteOn (list[i]))
        {
            remembered[key (list[i])] = i;
        }
        else if (isNoteOff (list[i]))
        {
            const auto found = remembered.find (key (list[i]));

            if (found != remembered.end())
            {
                f (list[found->second], list[i]);
                // Forgotten once closed, so a second note-off for the same note is passed over.
                remembered.erase (found);
            }
        }
    }
}

/** Note-ons waiting per note number (all channels together) in arrival order,
    each paired with the first note-off of its number that follows. */
struct NotePairing
{
    // Holds indices, so the list must not change while pairing runs, and pair has to be called for
    // the messages in list order.
    std::map<int, std::deque<size_t>> waiting;

    /** Returns the index of the note-on that the note-off at index closes, or -1. */
    long pair (const std::vector<juce::MidiMessage>& list, size_t index)
    {
        const auto& m = list[index];

        if (isNoteOn (m))
        {
            waiting[noteOf (m)].push_back (index);
            return -1;
        }

        if (isNoteOff (m))
        {
            auto& queue = waiting[noteOf (m)];

            if (! queue.empty())
            {
                // The oldest waiting note-on is closed first, so overlapping notes of one pitch
                // end in the order they began.
                const auto on = queue.front();
                queue.pop_front();
                return (long) on;
            }
        }

        return -1;
    }
};
} // namespace

//==============================================================================
MidiRegion::MidiRegion (juce::int64 start, juce::int64 length, double rate, MultiComponentDragger* draggerToUse)
{
    name = "new";
    zoom = 40.0f;
    sampleRate = rate;
    startPosition = start;
    previousStart = start;
    numSamples = (int) length;
    dragger = draggerToUse;

    // Without a usable project tempo the region keeps the default it was built with.
    if (projectTempo() > 0.0)
        tempo = projectTempo();

    // resized() uses the thumbnail without a null check, so it has to exist before the region is
    // given bounds. The edges are made later and are checked there.
    thumbnail = std::make_unique<MidiThumbnail> (rate);
    // The starting zoom is 40 pixels per second: 88200 samples at 44100 Hz become 80 pixels.
    placeAt (pixelsTruncated ((double) start / rate * 40.0), 0, pixelsTruncated ((double) length / rate * 40.0), 85);

    constrainer = std::make_unique<ResizeConstrainer> (1000);
    rightEdge = std::make_unique<juce::ResizableEdgeComponent> (this, constrainer.get(), juce::ResizableEdgeComponent::rightEdge);
    leftEdge = std::make_unique<juce::ResizableEdgeComponent> (this, constrainer.get(), juce::ResizableEdgeComponent::leftEdge);
    addAndMakeVisible (rightEdge.get());
    addAndMakeVisible (leftEdge.get());
    resized();

    // Added after the first placement, so those initial bounds are not handled as a user's drag.
    addComponentListener (this);

    // Scoped: the subscription ends with the region, so a later tempo never reaches it.
    tempoSubscription = FastTopic<float>::ScopedSubscription (FastBus::getInstance().getTopic<float> ("tempo"),
        [safeThis = juce::Component::SafePointer<MidiRegion> (this)] (const FastTopic<float>& topic)
        {
            // The value is read at once and the work posted to the message thread. The region may
            // be deleted before the posted call runs, hence the safe pointer.
            const float value = topic.getValue();
            juce::MessageManager::callAsync ([safeThis, value]
            {
                if (safeThis != nullptr)
                    safeThis->followTempo (value);
            });
        });

    // Gives playback an empty list to read until messages arrive.
    publish();
}

MidiRegion::~MidiRegion()
{
    // Ended first, so that no tempo callback starts on a region already being taken apart.
    tempoSubscription.reset();
    stopTimer();
    removeComponentListener (this);
}

void MidiRegion::publish()
{
    // A fresh copy each time: whoever still holds the previous list can go on reading it, and
    // later edits of messages do not reach it. Every change to messages therefore needs a publish
    // before playback can see it.
    playable = std::make_shared<const Messages> (messages);
    playbackChanged();
}

void MidiRegion::setWidthFromLength()
{
    // Without the guard the new width would come back through componentMovedOrResized and be
    // snapped or limited as if the user had dragged the edge.
    boundsGuard = true;
    sizeTo (rounded ((double) numSamples / sampleRate * zoom), getHeight());
    boundsGuard = false;
}

bool MidiRegion::isPlayable (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 1)
        return false;

    // Lets through note-offs and note-ons (0x80 to 0x9F), controllers (0xB0 to 0xBF) and the
    // timing clock 0xF8. Program changes, pitch bends and other kinds are refused.
    const int status = message.getRawData()[0];
    return (status >= 0x80 && status <= 0x9F) || (status & 0xF0) == 0xB0 || status == 0xF8;
}

//==============================================================================
void MidiRegion::addMessage (const juce::MidiMessage& message, double, juce::int64 samplePosition)
{
    // Turns a timeline position into a source time. With the region at 10000 and sourceStartSample
    // 500, a message at 12000 has offset 2000 and is stored at 2500.
    const auto offset = samplePosition - startPosition;
    const auto stored = sourceStartSample + offset;
    messages.push_back (at (message, (double) stored));

    // A message past the end lengthens the region; the length is measured from the region's start,
    // so it is compared with the offset and not with the stored time.
    if (offset > numSamples)
    {
        numSamples = (int) offset;
        setWidthFromLength();
    }

    thumbnail->addMessage ((int) stored, message);
    updateThumb();
    publish();
}

void MidiRegion::addMessageRaw (const juce::MidiMessage& message, juce::int64 storedTime)
{
    // The time is already a source time, so it is stored unchanged, and the region's length is
    // left alone.
    messages.push_back (at (message, (double) storedTime));
    thumbnail->addMessage ((int) storedTime, message);
    publish();
}

MidiRegion::Messages MidiRegion::getMessages (int from, int length) const
{
    Messages result;
    forEachPlayable (messages, sourceStartSample, from, length, [&] (const juce::MidiMessage& m) { result.push_back (m); });
    return result;
}

juce::MidiMessageSequence MidiRegion::getMidiMessageSequence() const
{
    juce::MidiMessageSequence sequence;

    // addEvent puts each event in time order, whatever the order of the list, but does not match
    // note-ons to note-offs; a caller that needs pairs has to call updateMatchedPairs.
    for (const auto& message : messages)
        sequence.addEvent (message, 0.0);

    juce::Logger::writeToLog ("MidiRegion::getMidiMessageSequence: " + juce::String (sequence.getNumEvents()) + " events");
    return sequence;
}

void MidiRegion::setMessageList (Messages newList)
{
    // Replaces everything with one thumbnail rebuild and one publish, which makes it the cheaper
    // way to apply several changes at once.
    messages = std::move (newList);
    rebuildThumbnail();
    updateThumb();
    publish();
}

//==============================================================================
int MidiRegion::sanitize()
{
    // Tracks which notes are sounding while the list is walked in its stored order. A note struck
    // again before its note-off is closed first, and whatever still sounds at the end is closed
    // there.
    std::map<std::pair<int, int>, bool> sounding;  // (channel, note), ordered for the closing note-offs
    Messages added;

    for (const auto& m : messages)
    {
        const auto key = std::make_pair (channelOf (m), noteOf (m));

        if (isNoteOn (m))
        {
            // The added note-off lies one sample before the new note-on: a repeat at 1000 closes
            // the earlier note at 999.
            if (sounding[key])
                added.push_back (noteOffFor (key.first, key.second, m.getTimeStamp() - 1.0));

            sounding[key] = true;
        }
        else if (isNoteOff (m))
        {
            sounding[key] = false;
        }
    }

    juce::int64 largest = 0;

    for (const auto& m : messages)
        largest = juce::jmax (largest, (juce::int64) m.getTimeStamp());

    // The closing time is the region's end or a tenth of a second after the last message,
    // whichever is later. At 44100 Hz with the last message at 50000, that is 54410 for a length
    // of 48000, while a length of 100000 stays the end.
    const auto end = juce::jmax ((juce::int64) numSamples, largest + (juce::int64) (sampleRate * 0.1));

    for (const auto& [key, isSounding] : sounding)
        if (isSounding)
            added.push_back (noteOffFor (key.first, key.second, (double) end));

    const int count = (int) added.size();
    // Added only now, because the loop above iterates over messages and inserting there would
    // invalidate its iterators. The stable sort keeps messages of equal time in order, existing
    // ones ahead of added ones.
    messages.insert (messages.end(), added.begin(), added.end());
    std::stable_sort (messages.begin(), messages.end(),
                      [] (const juce::MidiMessage& a, const juce::MidiMessage& b) { return a.getTimeStamp() < b.getTimeStamp(); });

    // The region is lengthened up to this end even if no note-off was missing.
    if (numSamples < end)
    {
        numSamples = (int) end;
        setWidthFromLength();
    }

    rebuildThumbnail();
    updateThumb();
    publish();
    juce::Logger::writeToLog ("MidiRegion::sanitize: Added " + juce::String (count) + " missing note-off events");
    return count;
}

void MidiRegion::quantize (int grid)
{
    // A grid below one sample would divide by zero: one sample leaves every time as it is.
    grid = juce::jmax (1, grid);
    // Adding half a grid and cutting down rounds to the nearest line, with ties going up. For a
    // grid of 480, time 700 becomes 940 and then 480, while 720 becomes 960.
    const int half = grid / 2;
    const auto q = [&] (double time)
    {
        const auto t = (juce::int64) time + half;
        return (double) (t - t % grid);
    };

    Messages others, pairs;
    NotePairing pairing;

    for (size_t i = 0; i < messages.size(); ++i)
    {
        const auto& m = messages[i];

        if (isNoteOn (m) || isNoteOff (m))
        {
            // A note is handled when its note-off turns up, since both times are needed. Note-ons
            // that are never closed and note-offs with nothing to close do not enter the new list.
            const auto on = pairing.pair (messages, i);

            if (on >= 0)
            {
                const auto& noteOn = messages[(size_t) on];
                const double start = q (noteOn.getTimeStamp());
                pairs.push_back (at (noteOn, start));
                // Only the start is put on the grid and the length is kept: with a grid of 480, a
                // note from 700 to 1000 becomes 480 to 780.
                pairs.push_back (at (m, start + (m.getTimeStamp() - noteOn.getTimeStamp())));
            }
        }
        else
        {
            others.push_back (at (m, q (m.getTimeStamp())));
        }
    }

    // The result is grouped, other messages first and then the notes by their note-offs, so it is
    // not in time order.
    others.insert (others.end(), pairs.begin(), pairs.end());
    messages = std::move (others);
    rebuildThumbnail();
    updateThumb();
    publish();
}

// Makes the visible part the whole content: cuts what lies before the source start, then either
// writes the loop passes out as real messages or cuts what lies past the end. The front has to go
// first, because the later steps compare message times with numSamples counted from 0.
void MidiRegion::consolidate()
{
    if (sourceStartSample > 0)
    {
        // A note sounding across the front cut is moved to start at the cut, or its note-on would
        // be dropped below and its note-off left alone. With a cut at 500, a note from 400 to 900
        // becomes 500 to 900, and 0 to 400 after the shift.
        forEachNoteSpan (messages, [this] (juce::MidiMessage& on, juce::MidiMessage& off)
        {
            if (on.getTimeStamp() < (double) sourceStartSample && off.getTimeStamp() >= (double) sourceStartSample)
                on.setTimeStamp ((double) sourceStartSample);
        });

        Messages kept;

        for (const auto& m : messages)
            if (m.getTimeStamp() >= (double) sourceStartSample)
                kept.push_back (at (m, m.getTimeStamp() - (double) sourceStartSample));

        messages = std::move (kept);
        sourceStartSample = 0;
    }

    if (loop && loopCount > 0)
    {
        // A copy, because the loop appends to messages while reading the first pass.
        const auto original = messages;

        // With numSamples 1000 and loopCount 2, a message at 100 is repeated at 1100 and 2100, and
        // the length becomes 3000. The length is multiplied only afterwards, since each pass is
        // offset by the old one.
        for (int k = 1; k <= loopCount; ++k)
            for (const auto& m : original)
                messages.push_back (at (m, m.getTimeStamp() + (double) k * numSamples));

        numSamples *= (loopCount + 1);
        // Cleared so that consolidating again does not multiply the content once more.
        loopCount = 0;
        loop = false;
    }
    else if (numSamples > 0)
    {
        // A note sounding across the end gets its note-off one sample before it. At the end itself
        // the note-off would be removed by the filter below, and the note would never stop.
        forEachNoteSpan (messages, [this] (juce::MidiMessage& on, juce::MidiMessage& off)
        {
            if (on.getTimeStamp() < numSamples && off.getTimeStamp() >= numSamples)
                off.setTimeStamp ((double) numSamples - 1.0);
        });

        messages.erase (std::remove_if (messages.begin(), messages.end(),
                                        [this] (const juce::MidiMessage& m) { return m.getTimeStamp() >= numSamples; }),
                        messages.end());
    }

    consolidating = true;
    setWidthFromLength();
    consolidating = false;
    rebuildThumbnail();
    updateThumb();
    // Makes paint draw the red corner mark.
    consolidated = true;
    publish();
    repaint();
}

std::unique_ptr<MidiRegion> MidiRegion::clone (juce::int64 position) const
{
    juce::int64 largest = 0;

    for (const auto& m : messages)
        largest = juce::jmax (largest, (juce::int64) m.getTimeStamp());

    // Long enough for the last message even where that lies past the region's end; the copy is at
    // least one sample long.
    auto length = juce::jmax ((juce::int64) numSamples, largest);

    if (length < 2)
        length = 1;

    auto copy = std::make_unique<MidiRegion> (position, length, sampleRate, dragger);

    // Set directly and not through followTempo, which would rescale the message times.
    if (tempo > 0.0)
        copy->tempo = tempo;

    copy->messages = messages;
    copy->setZoom (zoom);
    copy->numSamples = (int) length;
    copy->setWidthFromLength();
    copy->rebuildThumbnail();
    copy->updateThumb();
    // The constructor published an empty list, so the copied messages need a publish of their own.
    copy->publish();
    return copy;
}

std::pair<std::unique_ptr<MidiRegion>, std::unique_ptr<MidiRegion>> MidiRegion::splitAt (juce::int64 position,
                                                                                        MultiComponentDragger* draggerToUse) const
{
    // The cut is counted from the region's start. It has to fall strictly inside the region; at
    // either end, or outside, two null pointers are returned.
    const auto cut = position - startPosition;

    if (! (startPosition < position && cut < numSamples))
        return {};

    auto left = std::make_unique<MidiRegion> (startPosition, cut, sampleRate, draggerToUse);
    auto right = std::make_unique<MidiRegion> (position, numSamples - cut, sampleRate, draggerToUse);

    if (tempo > 0.0)
        left->tempo = right->tempo = tempo;

    const auto cutTime = (double) cut;
    NotePairing pairing;

    // Each note goes to a half as a pair once its note-off is found. With the cut at 1000, a note
    // from 200 to 900 stays left and one from 1200 to 1500 goes right as 200 to 500. One from 800
    // to 1300 is divided into 800 to 1000 on the left and 0 to 300 on the right.
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const auto& m = messages[i];

        if (isNoteOn (m) || isNoteOff (m))
        {
            const auto onIndex = pairing.pair (messages, i);

            if (onIndex < 0)
                continue;

            const auto& on = messages[(size_t) onIndex];
            const double onTime = on.getTimeStamp(), offTime = m.getTimeStamp();

            // A note that ends exactly on the cut belongs wholly to the left half.
            if (offTime <= cutTime)
            {
                left->messages.push_back (on);
                left->messages.push_back (m);
            }
            else if (onTime < cutTime)
            {
                left->messages.push_back (on);
                left->messages.push_back (noteOffFor (channelOf (on), noteOf (on), cutTime));
                right->messages.push_back (at (on, 0.0));
                right->messages.push_back (at (m, offTime - cutTime));
            }
            else
            {
                right->messages.push_back (at (on, onTime - cutTime));
                right->messages.push_back (at (m, offTime - cutTime));
            }
        }
        else if ((juce::int64) m.getTimeStamp() < cut)
        {
            // Messages other than notes have no length, so the time alone decides; one exactly on
            // the cut becomes time 0 of the right half.
            left->messages.push_back (m);
        }
        else
        {
            right->messages.push_back (at (m, m.getTimeStamp() - cutTime));
        }
    }

    // The messages were written straight into the halves, so each still needs its picture, width
    // and playback copy brought up to date.
    for (auto* half : { left.get(), right.get() })
    {
        half->setZoom (zoom);
        half->setWidthFromLength();
        half->rebuildThumbnail();
        half->updateThumb();
        half->publish();
    }

    left->name = name + "_L";
    right->name = name + "_R";
    return { std::move (left), std::move (right) };
}

void MidiRegion::setLengthSamples (juce::int64 n)
{
    if (n <= 0)
        return;

    // On a track the length stops at the next region: with room for 5000 samples, a request for
    // 8000 gives 5000. A room of zero or less sets no limit here.
    if (isOnTrack())
        if (const auto room = RegionPlacement::roomBeforeNext (startPosition, otherRegionSpans()); room > 0 && room < n)
            n = room;

    numSamples = (int) n;
    setWidthFromLength();
    updateThumb();
    publish();
    sendChangeMessage();
}

void MidiRegion::followTempo (float newTempo)
{
    // Tempos of zero or below are ignored, and so are differences under 0.001, which would only
    // cost rounding in every message time.
    if (newTempo <= 0.0f || std::abs ((double) newTempo - tempo) < 0.001)
        return;

    const double old = tempo;
    tempo = newTempo;

    // An old tempo of 0 gives no ratio to scale by, so the new one is just taken over.
    if (old > 0.0)
    {
        // Keeps the beats in place: going from 120 to 60 doubles each time, so 1000 becomes 2000.
        // Results are cut to whole samples.
        for (auto& m : messages)
            m.setTimeStamp ((double) (juce::int64) (m.getTimeStamp() * old / (double) newTempo));

        const double ratio = old / newTempo;
        const auto scaled = (juce::int64) std::llround (numSamples * ratio);
        // The length never drops below one sample.
        numSamples = scaled < 2 ? 1 : (int) scaled;
        // The scaled start is moved back to a buffer boundary, as it is after a drag.
        startPosition = alignToBuffer ((juce::int64) std::llround ((double) startPosition * ratio));

        boundsGuard = true;
        placeAt (rounded ((double) startPosition / sampleRate * zoom), getY(),
                 rounded ((double) numSamples / sampleRate * zoom), getHeight());
        boundsGuard = false;
    }

    rebuildThumbnail();
    updateThumb();
    publish();
    repaint();
}

//==============================================================================
void MidiRegion::rebuildThumbnail()
{
    // One repaint for the whole list: a posted repaint per event would flood
    // the message queue for a region of many events.
    thumbnail->setMessages (messages);
}

void MidiRegion::updateThumb()
{
    // Posted to run later on the message thread, by which time the region may be gone. The sizes
    // are read when the call runs, so several posted calls all end with the latest state.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<MidiRegion> (this)]
    {
        if (safeThis == nullptr)
            return;

        auto& region = *safeThis;
        region.thumbnail->setBounds (withinIntRange (pixelsTruncated ((double) region.startPosition / region.sampleRate * region.zoom), region.getY(),
                                                     pixelsTruncated ((double) region.numSamples / region.sampleRate * region.zoom), region.getHeight()));
        region.thumbnail->repaint();
        region.resized();
        region.repaint();
    });
}

void MidiRegion::resized()
{
    thumbnail->setBounds (withinIntRange (pixelsTruncated ((double) startPosition / sampleRate * zoom), getY(),
                                          pixelsTruncated ((double) numSamples / sampleRate * zoom), getHeight()));

    // The edges do not exist yet when the constructor first sets the bounds.
    if (rightEdge != nullptr)
        rightEdge->setBounds (getWidth() - 8, 0, 8, getHeight());

    if (leftEdge != nullptr)
        leftEdge->setBounds (0, 0, 8, getHeight());
}

void MidiRegion::setZoom (float newZoom)
{
    zoom = newZoom;
    boundsGuard = true;
    // Computed from the samples and not from the old pixels, so rounding does not build up over
    // repeated zooming.
    placeAt (rounded ((double) startPosition / sampleRate * zoom), getY(),
             rounded ((double) numSamples / sampleRate * zoom), getHeight());
    boundsGuard = false;

    auto* project = Project::getInstance();
    const auto maxWidth = project != nullptr ? pixelsTruncated ((double) project->trackLength * zoom) : 0;
    // The edges cannot be dragged wider than the project's track length at this zoom; without a
    // usable length the limit is 1000000 pixels.
    constrainer->maximumWidth = maxWidth < 1 ? 1000000 : maxWidth;
    thumbnail->repaint();
    updateThumb();
}

// Turns a change of bounds by the user into sample values. Moved and resized together means the
// left edge was dragged, moved alone means the whole region, and resized alone means the right
// edge. Each case snaps, keeps clear of the other regions when on a track, and then writes the
// corrected pixels back under boundsGuard.
void MidiRegion::componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized)
{
    if (boundsGuard || consolidating)
        return;

    auto* project = Project::getInstance();
    const bool snapping = project != nullptr && project->snapToGrid;
    const double step = snapping ? RegionPlacement::gridStep (currentDeviceRate(), projectTempo(), zoom,
                                                              juce::ModifierKeys::currentModifiers.isShiftDown()) : 0.0;
    // Pixels to samples: 80 pixels at zoom 40 are 2 seconds, or 88200 samples at 44100 Hz.
    const auto toSamples = [this] (int pixels) { return (juce::int64) std::llround (pixels / zoom * sampleRate); };

    if (wasMoved && wasResized)
    {
        const auto s = toSamples (getX());
        // The right end stays where it is while the left edge moves. The snapped start is used
        // only if it lies before that end, so the length stays positive.
        const auto e = toSamples (getX() + getWidth());
        const auto snapped = juce::jmax ((juce::int64) 0, RegionPlacement::snap (s, step));
        auto o = snapped < e ? snapped : s;

        if (isOnTrack() && e - o > 0)
            if (const auto free = RegionPlacement::findFreeStart (juce::jmax ((juce::int64) 0, o), e - o, otherRegionSpans(), startPosition); free < e)
                o = free;

        o = alignToBuffer (o);
        // The source start moves by as much as the region's start, so the notes keep their place
        // on the timeline: moving the start from 1024 to 1536 raises it by 512. It must be worked
        // out before startPosition is overwritten, and it stops at 0.
        sourceStartSample = juce::jmax ((juce::int64) 0, sourceStartSample + o - startPosition);
        previousStart = startPosition;
        startPosition = o;
        numSamples = (int) (e - o);

        const int x = rounded ((double) o / sampleRate * zoom), width = rounded ((double) (e - o) / sampleRate * zoom);

        if (x != getX() || width != getWidth())
        {
            boundsGuard = true;
            placeAt (x, getY(), width, getHeight());
            boundsGuard = false;
        }

        rebuildThumbnail();
    }
    else if (wasMoved)
    {
        const auto s = toSamples (getX());
        auto result = s;
        // When several regions are dragged together, only the one under the mouse snaps and looks
        // for free space. The others keep the place the drag gave them, because snapping each
        // alone would change the distances between them.
        const bool follower = dragger != nullptr && dragger->dragging && dragger->getSelectedComponents().size() >= 2
                           && dragger->draggedComponent != this;

        if (! follower)
        {
            result = RegionPlacement::snap (s, step);

            if (isOnTrack() && numSamples > 0)
                result = RegionPlacement::findFreeStart (juce::jmax ((juce::int64) 0, result), numSamples, otherRegionSpans(), startPosition);
        }

        // The bounds are set again only if snapping or the search for space changed the position.
        if (result != s)
        {
            boundsGuard = true;
            placeAt (rounded ((double) result / sampleRate * zoom), getY(), rounded ((double) numSamples / sampleRate * zoom), getHeight());
            boundsGuard = false;
        }

        previousStart = startPosition;
        // Positions before the start of the timeline become 0.
        startPosition = alignToBuffer (juce::jmax ((juce::int64) 0, result));
        rebuildThumbnail();
        updateThumb();
        publish();
        // This case has already refreshed and published, so it skips the shared ending below.
        return;
    }
    else if (wasResized)
    {
        auto l = (juce::int64) std::llround (getWidth() / zoom * sampleRate);

        // The end is snapped, not the length, so the edge meets the grid even if the region starts
        // off it. A snapped end at or before the start is ignored.
        if (snapping)
            if (const auto end = RegionPlacement::snap (startPosition + l, step); end - startPosition > 0)
                l = end - startPosition;

        // Here a room of 0 does limit the length, unlike in setLengthSamples; the check further
        // down then keeps the old numSamples.
        if (isOnTrack())
            if (const auto room = RegionPlacement::roomBeforeNext (startPosition, otherRegionSpans()); room >= 0)
                l = juce::jmin (l, room);

        if (const int width = rounded ((double) l / sampleRate * zoom); width != getWidth())
        {
            boundsGuard = true;
            sizeTo (width, getHeight());
            boundsGuard = false;
        }

        // A length of 0 or less is not stored.
        if (l > 0)
            numSamples = (int) l;
    }

    updateThumb();
    publish();
}

void MidiRegion::mouseDoubleClick (const juce::MouseEvent&)
{
    MidiEditorPanels::openPianoRoll (*this);
}

void MidiRegion::paint (juce::Graphics& g)
{
    const auto* track = dynamic_cast<const Track*> (getParentComponent());
    const auto base = track != nullptr ? track->getTrackColour() : juce::Colour (0xffffa500);
    g.setColour (dragger != nullptr && dragger->isSelected (this) ? base.brighter (0.3f) : base.brighter (0.05f));
    g.fillRoundedRectangle (shownPart (getLocalBounds(), g), 10.0f);
    g.setColour (base.darker (0.5f));
    g.drawRoundedRectangle (shownPart (getLocalBounds(), g).reduced (0.5f), 10.0f, 1.0f);

    g.setColour (base.contrasting (0.85f));
    g.setFont (juce::Font (10.0f));
    g.drawText (juce::String (tempo, 1) + " BPM", 0, 0, getWidth(), juce::jmin (getHeight(), 15), juce::Justification::centredLeft, true);

    const double rate = thumbnail->getSampleRate();
    const int thumbWidth = thumbnail->getWidth(), thumbHeight = thumbnail->getHeight();

    // Also keeps the divisions below from having a zero rate or an empty time window.
    if (thumbnail->getLastPosition() != 0 && rate > 0.0 && thumbWidth > 0 && thumbHeight > 0 && numSamples > 0)
    {
        // The window is the visible part of the source in seconds, spread over the thumbnail's
        // width.
        const double windowStart = (double) sourceStartSample / sampleRate;
        const double windowEnd = (double) (sourceStartSample + numSamples) / sampleRate;
        const double pixelsPerSecond = thumbWidth / (windowEnd - windowStart);
        // Start sample by note number, all channels together; a later note-on replaces one still
        // open.
        std::map<int, int> noteStarts;
        const auto clip = g.getClipBounds();
        g.setColour (juce::Colours::black);

        for (const auto metadata : thumbnail->copyEvents())
        {
            const auto m = metadata.getMessage();

            if (isNoteOn (m))
            {
                noteStarts[noteOf (m)] = metadata.samplePosition;
            }
            else if (isNoteOff (m))
            {
                const auto found = noteStarts.find (noteOf (m));

                if (found == noteStarts.end())
                    continue;

                const double on = found->second / rate, off = metadata.samplePosition / rate;

                // Notes that reach into the window from either side are kept.
                if (off >= windowStart && on <= windowEnd)
                {
                    // Only notes that show are drawn; times from a file never overflow a pixel.
                    const int x = pixelsTruncated ((on - windowStart) * pixelsPerSecond);
                    const int w = pixelsTruncated ((off - on) * pixelsPerSecond);
                    // High notes are at the top: with a height of 85, note 127 is at 0 and note 60
                    // at 44. Widths under 3 pixels are drawn as 2, so very short notes still show.
                    const juce::Rectangle<int> note (x, (int) ((1.0 - noteOf (m) / 127.0) * thumbHeight), w < 3 ? 2 : w, 4);

                    if (note.intersects (clip))
                        g.fillRect (note);
                }

                // Removed once its note-off is seen, so a stray second note-off draws nothing.
                noteStarts.erase (found);
            }
        }
    }

    if (consolidated)
    {
        juce::Path corner;
        corner.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f);
        g.setColour (juce::Colours::red);
        g.fillPath (corner);
    }
}
