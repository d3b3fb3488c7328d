/*
 * Holds a track's regions, sends, automation and running take, and turns them into audio, MIDI
 * events and parameter values. Edits change the live members, then publishLayout() or
 * automationChanged() copies them into a new snapshot; playback methods read only the snapshot
 * through a scoped reader, so an edit that is not published is not heard. For each block
 * setSamplePosition() applies automation and then steps the MIDI regions, whose messages end at
 * the event listeners. Recording runs the other way: setSample() fills the take and
 * stopRecording() merges it into its region.
 */
#include "project/Track.h"

#include "engine/BusOut.h"
#include "engine/TrackIn.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/PluginModule.h"
#include "graph/Event.h"
#include "graph/EventListener.h"
#include "project/AudioManager.h"
#include "project/MultiComponentDragger.h"
#include "project/Project.h"
#include "project/ResizeConstrainer.h"
#include "project/Session.h"
#include "project/ValueCallback.h"
#include "scripting/FastBus.h"
#include "ui/arrangement/AutomationLane.h"
#include "ui/arrangement/TrackNavigator.h"

#include <cmath>

namespace
{
constexpr int maxPiece = 1024;   // frames rendered per pass of renderBlock

juce::int64 leadingInteger (const juce::String& text)
{
    // Leading blanks and a sign allowed; no digits give 0.
    auto trimmed = text.trimStart();
    bool negative = false;
    int i = 0;

    if (i < trimmed.length() && (trimmed[i] == '-' || trimmed[i] == '+'))
        negative = trimmed[i++] == '-';

    juce::int64 value = 0;

    // The bound on value ends the loop before another digit could overflow: below 1e17, ten times
    // the value plus 9 still fits in 64 bits. Text after the digits is ignored, so "-42x" gives
    // -42.
    for (; i < trimmed.length() && juce::CharacterFunctions::isDigit (trimmed[i]) && value < (juce::int64) 1e17; ++i)
        value = value * 10 + (trimmed[i] - '0');

    return negative ? -value : value;
}
} // namespace

//==============================================================================
Track::Track (Type trackType, double rate, MultiComponentDragger* draggerToUse)
    : sampleRate (rate), type ((int) trackType)
{
    resizeConstrainer = std::make_unique<ResizeConstrainer> (1000);
    heightResizer = std::make_unique<juce::ResizableEdgeComponent> (this, resizeConstrainer.get(),
                                                                    juce::ResizableEdgeComponent::bottomEdge);
    heightResizer->setBounds (0, 70, 0, 5);
    heightResizer->addMouseListener (this, false);

    if (auto* session = Session::getInstance())
        formatManager = session->getFormatManager();

    if (auto* project = Project::getInstance())
    {
        trackLength = (double) project->trackLength;
        blockSize = project->bufferSize.load();
    }

    dragger = draggerToUse;
    mixer = Mixer::getInstance();
    addAndMakeVisible (heightResizer.get());

    pluginAutomationLane = std::make_unique<AutomationLane> (this, sampleRate);
    busAutomationLane = std::make_unique<AutomationLane> (this, sampleRate);

    for (auto* lane : { pluginAutomationLane.get(), busAutomationLane.get() })
    {
        lane->zoom = zoom;
        lane->repaint();
        addChildComponent (lane);
    }

    // The change of size calls resized() at once, which dereferences the edge resizer, its
    // constrainer and both automation lanes. All of them must therefore exist before this line.
    setSize (getWidth(), 85);

    midiChannelValue = 1;
    valueCallbacks.push_back (std::make_unique<ValueCallback> (nameValue, [this] (const juce::Value& v) { setName (v.toString()); }));
    valueCallbacks.push_back (std::make_unique<ValueCallback> (recordingValue, [this] (const juce::Value& v)
    {
        recording = v.toString().getIntValue() > 0;
    }));
    valueCallbacks.push_back (std::make_unique<ValueCallback> (typeValue, [this] (const juce::Value& v)
    {
        type = v.toString().getIntValue();
    }));
    valueCallbacks.push_back (std::make_unique<ValueCallback> (midiChannelValue, [this] (const juce::Value& v)
    {
        midiChannel = v.toString().getIntValue();
    }));

    setName (trackType == AUDIO ? "Audio Track" : "MIDI Track");

    tempoSubscription = FastTopic<float>::ScopedSubscription (FastBus::getInstance().getTopic<float> ("tempo"),
        [safeThis = juce::Component::SafePointer<Track> (this)] (const FastTopic<float>& topic)
        {
            // The value is read now and applied later on the message thread. By then the track may
            // have been deleted, in which case the pointer is null and the update is dropped.
            const double value = topic.getValue();
            juce::MessageManager::callAsync ([safeThis, value]
            {
                if (safeThis != nullptr)
                {
                    safeThis->tempo = value;
                    safeThis->repaint();
                }
            });
        });

    // The cache starts empty but not null, because automationChanged() dereferences it as soon as
    // a lane has points. Both snapshots are published here since the playback methods read them
    // without a null check.
    paramCache = std::make_shared<const ParamCache>();
    publishLayout();
    automationChanged();
    resized();
}

Track::~Track()
{
    tempoSubscription.reset();

    // A binding is undone from both sides: the bridge modules forget this track.
    for (auto* listener : eventListeners)
        if (auto* bridge = dynamic_cast<TrackIn*> (listener))
            bridge->trackGone (this);

    if (mixer != nullptr)
        mixer->removeTrack (this);

    // The hooks are cut before the regions are destroyed, so a region on its way out cannot call
    // publishLayout() on a track that is itself being torn down.
    for (auto& region : regions)
    {
        region->onPlaybackChanged = nullptr;
        region->removeChangeListener (this);
    }

    regions.clear();
    valueCallbacks.clear();
}

//==============================================================================
bool Track::addSend (juce::int64 busModuleIndex, float amount)
{
    const int count = numSends.load (std::memory_order_relaxed);

    if (count >= maxSends)
        return false;

    // The slot is filled before the count is raised. The release store pairs with the acquire load
    // in getNumSends(), so a reader that sees the new count also sees the new send.
    sends[(size_t) count].busModuleIndex.store (busModuleIndex, std::memory_order_relaxed);
    sends[(size_t) count].amount.store (amount, std::memory_order_relaxed);
    numSends.store (count + 1, std::memory_order_release);
    return true;
}

bool Track::removeSend (int index)
{
    const int count = numSends.load (std::memory_order_relaxed);

    if (! juce::isPositiveAndBelow (index, count))
        return false;

    // Shrinking first means the audio thread never reads past the new end. A
    // block that runs during the shift may pair one send's bus with its
    // neighbour's amount for that block; nothing is read out of range.
    numSends.store (count - 1, std::memory_order_release);

    // Moves the later sends down one slot. With sends A, B, C and index 0, slots 0 and 1 become B
    // and C; slot 2 keeps its old C, but the count of 2 hides it until addSend() overwrites it.
    for (int i = index; i < count - 1; ++i)
    {
        sends[(size_t) i].busModuleIndex.store (sends[(size_t) i + 1].busModuleIndex.load());
        sends[(size_t) i].amount.store (sends[(size_t) i + 1].amount.load());
    }

    return true;
}

void Track::setSendAmount (int index, float amount) noexcept
{
    // Checked against the size of the array, not the current count. If a send is removed between a
    // caller's count and this call, the write still lands inside the array.
    if (juce::isPositiveAndBelow (index, maxSends))
        sends[(size_t) index].amount.store (amount, std::memory_order_relaxed);
}

void Track::setSendBus (int index, juce::int64 busModuleIndex) noexcept
{
    if (juce::isPositiveAndBelow (index, maxSends))
        sends[(size_t) index].busModuleIndex.store (busModuleIndex, std::memory_order_relaxed);
}

int Track::getNumSends() const noexcept
{
    return numSends.load (std::memory_order_acquire);
}

Track::Send Track::getSend (int index) const noexcept
{
    // An index outside the array gives a default Send. An index past the count but inside the
    // array returns whatever the slot last held, so callers loop up to getNumSends().
    if (! juce::isPositiveAndBelow (index, maxSends))
        return {};

    return { sends[(size_t) index].busModuleIndex.load (std::memory_order_relaxed),
             sends[(size_t) index].amount.load (std::memory_order_relaxed) };
}

//==============================================================================
Region* Track::addRegion (std::unique_ptr<Region> region)
{
    // Ownership goes to the track through attachRegion(). A null region is ignored there, but it
    // still leaves the track without a current region and is returned as null.
    auto* added = region.release();
    attachRegion (added);
    currentRegion = added;
    return added;
}

// Takes ownership of the raw pointer. The region joins the list before the layout is published,
// because publishLayout() builds its snapshot from that list.
void Track::attachRegion (Region* region)
{
    if (region == nullptr)
        return;

    region->addChangeListener (this);
    region->dragger = dragger;
    region->onPlaybackChanged = [this] (Region& changed) { regionChanged (changed); };
    addAndMakeVisible (region);
    regions.emplace_back (region);

    if (zoom > 0.0f)
        region->setZoom (zoom);

    publishLayout();
}

// Adds many regions with a single publish at the end, instead of one for each as attachRegion()
// would do. The entries must not be null. The last one added becomes the current and selected
// region.
void Track::adoptRegions (std::vector<std::unique_ptr<Region>> added)
{
    if (added.empty())
        return;

    // A track that has no regions yet takes the name of the first one. This has to be read before
    // the loop below, which releases the pointers in the vector.
    if (regions.empty())
        setName (added.front()->name);

    deselectAllRegions();
    regions.reserve (regions.size() + added.size());

    for (auto& owned : added)
    {
        auto* region = owned.release();
        region->addChangeListener (this);
        region->dragger = dragger;

        // Laid out before it reports changes, so the whole set is published once.
        if (zoom > 0.0f)
            region->setZoom (zoom);

        region->onPlaybackChanged = [this] (Region& changed) { regionChanged (changed); };
        addAndMakeVisible (region);
        regions.emplace_back (region);
    }

    currentRegion = regions.back().get();
    currentRegion->selected = true;
    publishLayout();
    repaint();
}

void Track::detachRegion (Region* region)
{
    const auto it = std::find_if (regions.begin(), regions.end(), [region] (const auto& r) { return r.get() == region; });

    if (it == regions.end())
        return;

    // The take is merged while the region still belongs to the track, so a region removed during
    // recording leaves with what was recorded.
    if (region == recordingRegion)
        stopRecording();

    region->onPlaybackChanged = nullptr;
    region->removeAllChangeListeners();
    removeChildComponent (region);

    if (dragger != nullptr)
        dragger->setSelected (region, false);

    it->release();  // the caller owns it from here on
    regions.erase (it);

    // A track forgets a region it loses.
    if (currentRegion == region)
        currentRegion = nullptr;

    // Published last, when the list no longer holds the region. New readers cannot find it after
    // that, and the caller may then keep it, as the split action does, or delete it, as
    // removeRegion() does.
    publishLayout();
}

void Track::removeRegion (Region* region)
{
    const auto it = std::find_if (regions.begin(), regions.end(), [region] (const auto& r) { return r.get() == region; });

    if (it == regions.end())
        return;

    detachRegion (region);
    delete region;
}

Region* Track::getRegionAt (juce::int64 samplePos) const
{
    // The end is exclusive: a region starting at 100 with 50 samples covers 100 to 149. Where
    // regions overlap, the one earlier in the list wins.
    for (const auto& region : regions)
        if (region->startPosition <= samplePos && samplePos < region->startPosition + region->getNumSamples())
            return region.get();

    return nullptr;
}

void Track::regionChanged (Region&)
{
    publishLayout();
}

void Track::publishLayout()
{
    // Builds a complete new snapshot instead of altering the published one, which a reader may be
    // walking at this moment. It has to be called after a change to the regions, the take, the
    // enabled state or the instrument.
    auto next = std::make_unique<Layout>();
    next->regions.reserve (regions.size());

    for (const auto& region : regions)
    {
        PlaybackRegion entry;
        entry.region = region.get();
        entry.start = region->startPosition;
        entry.length = region->getNumSamples();
        entry.sourceStart = region->getSourceStartSample();
        entry.gain = region->getGain();

        // An entry carries either audio or MIDI messages. A region of another kind gets neither,
        // and playback passes over it as silent.
        if (auto* audioRegion = dynamic_cast<AudioRegion*> (region.get()))
            entry.audio = audioRegion->getAudio();
        else if (auto* midiRegion = dynamic_cast<MidiRegion*> (region.get()))
        {
            entry.isMidi = true;
            entry.messages = midiRegion->getPlayableMessages();
        }

        next->regions.push_back (std::move (entry));
    }

    // The snapshot only borrows the take. The take must therefore outlive every snapshot that
    // names it, which stopRecording() ensures by publishing before it lets the take go.
    next->take = take.get();
    next->enabled = isEnabled();
    next->instrument = instrument.getComponent();
    layout.publish (std::move (next));
}

void Track::publishBindings()
{
    // Rebuilds only when the enabled state or the instrument differs from what was last published,
    // because hierarchy and enablement callbacks can also arrive when neither has changed.
    const auto* current = layout.getForWriter();

    if (current == nullptr || current->enabled != isEnabled() || current->instrument != instrument.getComponent())
        publishLayout();
}

void Track::setInstrument (PluginModule* module)
{
    instrument = module;
    publishBindings();
}

// The export reads the lane's enabled state from the layout: a lane or any of
// its parents switched, or the lane moved under another parent.
void Track::enablementChanged()      { publishBindings(); }
void Track::parentHierarchyChanged() { publishBindings(); }

//==============================================================================
const Track::PlaybackRegion* Track::findAt (const Layout& layoutToSearch, juce::int64 pos) noexcept
{
    // Same rule as getRegionAt(), first match in list order with an exclusive end, but on the
    // snapshot, so it does not touch the live region list.
    for (const auto& region : layoutToSearch.regions)
        if (region.start <= pos && pos < region.start + region.length)
            return &region;

    return nullptr;
}

float Track::getSample (int channel, juce::int64 samplePos)
{
    if (mute.load())
        return 0.0f;

    // The reader holds on to the snapshot until the method returns, so the region entry found in
    // it stays valid even if a new layout is published meanwhile.
    const PublishedSnapshot<Layout>::Reader reader (layout);
    const auto* hit = findAt (*reader, samplePos);

    if (hit == nullptr || getType() != AUDIO || hit->audio == nullptr)
        return 0.0f;

    const auto& audio = *hit->audio;
    // Maps a track position to a frame of the source. For a region at 1000 whose source starts at
    // 200, position 1050 reads frame 250. The result can fall outside the audio, which gives
    // silence.
    const auto index = samplePos - hit->start + hit->sourceStart;

    if (index < 0 || index >= audio.getNumSamples() || audio.getNumChannels() == 0)
        return 0.0f;

    // Mono audio serves every channel. Otherwise the channel is clamped, so channel 5 of a stereo
    // source reads channel 1.
    const int c = audio.getNumChannels() == 1 ? 0 : juce::jlimit (0, audio.getNumChannels() - 1, channel);
    return hit->gain * audio.getSample (c, (int) index);
}

// Overwrites the outputs, either of which may be null, and returns the absolute peak of each side;
// a null side reports 0. Work goes in pieces of at most maxPiece frames, and each piece opens its
// own reader, so a layout published during a long render takes effect from the next piece.
std::pair<float, float> Track::renderBlock (juce::int64 start, int numFrames, float* left, float* right)
{
    float peakLeft = 0.0f, peakRight = 0.0f;

    for (int offset = 0; offset < numFrames; offset += maxPiece)
    {
        const int n = juce::jmin (maxPiece, numFrames - offset);
        float* l = left != nullptr ? left + offset : nullptr;
        float* r = right != nullptr ? right + offset : nullptr;

        if (l != nullptr) juce::FloatVectorOperations::clear (l, n);
        if (r != nullptr) juce::FloatVectorOperations::clear (r, n);

        // Checked after the clearing above, so a muted or non-audio track delivers silence instead
        // of leaving old data in the buffers.
        if (mute.load() || getType() != AUDIO)
            continue;

        // The first region in list order that covers a frame plays it, as getSample() finds it.
        std::array<bool, maxPiece> taken {};
        const auto pieceStart = start + offset;
        const PublishedSnapshot<Layout>::Reader reader (layout);

        for (const auto& region : reader->regions)
        {
            // Only the overlap of the region and the piece is rendered. For a piece from 1000 to
            // 2024 and a region of 300 frames at 1500, that is 1500 up to, but not including,
            // 1800.
            const auto from = juce::jmax (pieceStart, region.start);
            const auto to = juce::jmin (pieceStart + n, region.start + region.length);

            if (from >= to || region.audio == nullptr || region.audio->getNumChannels() == 0)
                continue;

            const auto& audio = *region.audio;
            const bool mono = audio.getNumChannels() == 1;
            const float* sourceLeft = audio.getReadPointer (0);
            const float* sourceRight = audio.getReadPointer (mono ? 0 : 1);

            for (auto pos = from; pos < to; ++pos)
            {
                const auto frame = (size_t) (pos - pieceStart);

                if (taken[frame])
                    continue;

                // Marked before the source range is checked. A frame covered by this region but
                // outside its audio therefore stays silent, and a region further down the list
                // does not show through.
                taken[frame] = true;
                const auto index = pos - region.start + region.sourceStart;

                if (index < 0 || index >= audio.getNumSamples())
                    continue;

                if (l != nullptr) l[frame] = region.gain * sourceLeft[index];
                if (r != nullptr) r[frame] = region.gain * sourceRight[index];
            }
        }

        // The negated minimum catches peaks on the negative side: samples between -0.7 and 0.2
        // give a peak of 0.7.
        if (l != nullptr) peakLeft = juce::jmax (peakLeft, juce::FloatVectorOperations::findMaximum (l, n), -juce::FloatVectorOperations::findMinimum (l, n));
        if (r != nullptr) peakRight = juce::jmax (peakRight, juce::FloatVectorOperations::findMaximum (r, n), -juce::FloatVectorOperations::findMinimum (r, n));
    }

    return { peakLeft, peakRight };
}

void Track::setSample (int channel, int index, float value)
{
    if (getType() != AUDIO)
        return;

    // Input goes to the running take, not to the region's audio. The reader is held during the
    // write, and stopRecording() relies on this when it publishes a layout without the take before
    // reading it. With no take the value is dropped.
    const PublishedSnapshot<Layout>::Reader reader (layout);

    if (reader->take != nullptr)
        reader->take->write (channel, index, value);
}

void Track::updateMagnitude (int start, int numSamples, float gainLeft, float gainRight)
{
    // An empty block or a negative start resets the meters to zero instead of leaving the last
    // reading on display.
    if (numSamples <= 0 || start < 0)
    {
        magnitudeLeft = 0.0;
        magnitudeRight = 0.0;
        return;
    }

    std::array<float, maxPiece> left {}, right {};
    float peakLeft = 0.0f, peakRight = 0.0f;

    for (int offset = 0; offset < numSamples; offset += maxPiece)
    {
        const int n = juce::jmin (maxPiece, numSamples - offset);
        // No piece is longer than the scratch arrays. The gains are applied to the finished peaks
        // below rather than to each sample: a peak of 0.5 with a gain of 0.8 shows 0.4.
        const auto peaks = renderBlock (start + offset, n, left.data(), right.data());
        peakLeft = juce::jmax (peakLeft, peaks.first);
        peakRight = juce::jmax (peakRight, peaks.second);
    }

    magnitudeLeft = gainLeft * peakLeft;
    magnitudeRight = gainRight * peakRight;
}

//==============================================================================
void Track::startRecordingInto (AudioRegion* region)
{
    if (region == nullptr)
        return;

    // Only one take can run at a time. An earlier one is finished into its own region before
    // recordingRegion is replaced.
    if (take != nullptr)
        stopRecording();

    // The size is five seconds of frames, 220500 at 44100 Hz, and at least 1 when the sample rate
    // is zero.
    take = std::make_unique<RecordingTake> ((int) juce::jmax (1.0, sampleRate * 5.0));
    recordingRegion = region;
    region->startRecording();
    // Published last, so that the audio thread first meets the take when the region is already in
    // its recording state.
    publishLayout();
}

void Track::serviceRecording()
{
    if (take != nullptr)
        take->growAhead();
}

void Track::stopRecording()
{
    if (take == nullptr)
        return;

    // Moving the take out leaves the member null, so the layout published next no longer offers it
    // for writing, while the local pointer keeps it alive for the merge.
    auto finished = std::move (take);
    publishLayout();   // returns once no audio thread can still be writing the take

    if (auto* region = dynamic_cast<AudioRegion*> (recordingRegion); region != nullptr && finished->getNumFrames() > 0)
    {
        // The take is written over the region's audio from its first frame;
        // audio beyond the take stays, and a longer take lengthens the region.
        auto recorded = finished->toBuffer();
        const auto& previous = region->getAudio();
        const int frames = recorded->getNumSamples();
        const int oldLength = previous != nullptr ? previous->getNumSamples() : 0;

        // With 1000 old frames and a take of 300, the buffer grows to 1000, keeping its first 300,
        // and frames 300 to 999 are copied from the old audio. A take of 1500 skips this step, and
        // the region becomes 1500 frames long.
        if (oldLength > frames)
        {
            recorded->setSize (2, oldLength, true, true);

            // The result is stereo. The channel limit lets a mono original fill both sides.
            for (int channel = 0; channel < 2; ++channel)
                recorded->copyFrom (channel, frames, *previous, juce::jmin (channel, previous->getNumChannels() - 1),
                                    frames, oldLength - frames);
        }

        region->stopRecording();
        region->setAudio (AudioRegion::Audio (std::move (recorded)));
        region->updateThumb();
    }

    if (finished->getLostFrames() > 0)
        juce::Logger::writeToLog ("Track: " + juce::String (finished->getLostFrames()) + " recorded frames were lost");

    recordingRegion = nullptr;
}

//==============================================================================
void Track::setSamplePosition (juce::int64 pos, bool playing, int numFrames, MixerPanel* mixerPanel, bool anyTrackSoloed)
{
    // A block size of zero or less means that the caller gives none, and the project's buffer size
    // is used.
    if (numFrames <= 0)
        if (auto* project = Project::getInstance())
            numFrames = project->bufferSize.load();

    {
        const PublishedSnapshot<AutomationPlayback>::Reader reader (automationPlayback);

        if (playing && reader->cache != nullptr && ! reader->cache->empty())
        {
            for (const auto& lane : reader->lanes)
            {
                if (lane.cacheIndex < 0)
                    continue;

                // The index refers to the cache in this same snapshot. Taking both from one reader
                // keeps them matched even if rebuildAutomationParamIdCache() swaps in a new cache
                // meanwhile.
                auto& entry = *(*reader->cache)[(size_t) lane.cacheIndex];
                entry.value.store (juce::jlimit (0.0f, 1.0f, lane.lane.valueAt (pos, 0.0f)), std::memory_order_relaxed);
                // The value is stored before the flag, and the flag with release order, so whoever
                // sees it pending with an acquire load also reads the new value.
                entry.pending.store (true, std::memory_order_release);
            }
        }

        // Kept apart from the condition above, since bus lanes work without any plugin parameters
        // in the cache.
        if (playing && ! reader->lanes.empty())
            applyBusLanes (*reader, pos, mixerPanel);
    }

    // A repeated call for the position just dispatched is skipped, so the notes of a block are not
    // sent twice.
    if (getType() != AUDIO && pos != lastDispatchStart.load())
    {
        const PublishedSnapshot<Layout>::Reader reader (layout);
        midiStep (*reader, pos, playing, juce::jmax (1, numFrames), anyTrackSoloed);
    }

    playPosition = pos;
}

void Track::applyBusLanes (const AutomationPlayback& playback, juce::int64 pos, MixerPanel* mixerPanel)
{
    for (const auto& lane : playback.lanes)
    {
        if (lane.target == PlaybackLane::plugin || lane.target == PlaybackLane::none)
            continue;

        const float v = juce::jlimit (0.0f, 1.0f, lane.lane.valueAt (pos, 0.0f));

        if (lane.target == PlaybackLane::busSend)
        {
            // The send is looked up by its bus, not by slot, because removeSend() shifts the
            // slots. Only the first send to that bus is changed.
            for (int i = 0; i < getNumSends(); ++i)
            {
                if (getSend (i).busModuleIndex == lane.bus)
                {
                    setSendAmount (i, v);
                    break;
                }
            }

            continue;
        }

        if (mixerPanel == nullptr || mixer == nullptr)
            continue;

        // The position found in the panel's list is used below as an index into the mixer's buses,
        // so the two lists must keep the same order. A position past the end of the second list is
        // skipped.
        size_t position = 0;
        bool found = false;

        for (; position < mixerPanel->busOutputs.size(); ++position)
        {
            auto* bus = mixerPanel->busOutputs[position];

            if (bus != nullptr && bus->index == lane.bus)
            {
                found = true;
                break;
            }
        }

        if (! found || position >= mixer->buses.size() || mixer->buses[position] == nullptr)
            continue;

        auto& channel = *mixer->buses[position];

        // Lane values run from 0 to 1. Volume takes them as they are, pan stretches them to -1 to
        // 1, so that 0.25 becomes -0.5 and 0.5 the centre, and mute switches on above 0.5, with
        // exactly 0.5 still unmuted.
        if (lane.target == PlaybackLane::busVolume)
            channel.volume = (double) v;
        else if (lane.target == PlaybackLane::busPan)
            channel.pan = 2.0 * v - 1.0;
        else if (lane.target == PlaybackLane::busMute)
            channel.mute = v > 0.5f;
    }
}

void Track::midiStep (const Layout& regionLayout, juce::int64 pos, bool playing, juce::int64 numFrames, bool anyTrackSoloed)
{
    const auto* found = findAt (regionLayout, pos);

    if (found != nullptr && ! found->isMidi)
        found = nullptr;

    const Region* foundRegion = found != nullptr ? found->region : nullptr;

    // On entering, leaving or changing a region the sounding notes are ended first, since their
    // note-offs may lie in a part of the old region that is not played any more.
    if (foundRegion != currentMidiRegion)
        noteOffsIfSounding();

    currentMidiRegion = foundRegion;

    if (! playing)
    {
        // Forgets the last position, so that starting again from the same place dispatches its
        // first block.
        lastDispatchStart = -1;
        return;
    }

    lastDispatchStart = pos;

    // The position has already been recorded, so a muted track keeps its place. Another track's
    // solo silences this one unless it is soloed too.
    if (mute.load() || (anyTrackSoloed && ! solo.load()))
    {
        noteOffsIfSounding();
        return;
    }

    if (found != nullptr)
    {
        dispatchRange (*found, pos - found->start, numFrames);
        const auto end = found->start + found->length;

        // The region ends inside this block, so the rest of the block goes to the region that
        // follows. With pos 900, 512 frames and an end at 1000, a region starting at 1000 gets its
        // first 412 frames now; waiting for the next block would lose its opening notes.
        if (pos < end && end < pos + numFrames)
        {
            const auto* next = findAt (regionLayout, end);

            if (next != nullptr && next->isMidi && next->region != currentMidiRegion)
            {
                noteOffsIfSounding();
                currentMidiRegion = next->region;
                dispatchRange (*next, 0, pos + numFrames - end);
            }
        }

        return;
    }

    // The block begins where no MIDI region was found, but one may start before the block ends.
    // With pos 0, 512 frames and a region at 200, its first 312 frames are dispatched. Only the
    // first such region in list order is started.
    for (const auto& region : regionLayout.regions)
    {
        if (region.isMidi && pos < region.start && region.start < pos + numFrames)
        {
            noteOffsIfSounding();
            currentMidiRegion = region.region;
            dispatchRange (region, 0, pos + numFrames - region.start);
            return;
        }
    }
}

void Track::dispatchRange (const PlaybackRegion& region, juce::int64 from, juce::int64 length)
{
    if (region.messages == nullptr)
        return;

    MidiRegion::forEachPlayable (*region.messages, region.sourceStart, from, length,
                                 [this] (const juce::MidiMessage& message) { dispatchMidiMessages (message); });
}

void Track::dispatchMidiMessages (const juce::MidiMessage& original)
{
    if (original.getRawDataSize() < 1)
        return;

    juce::MidiMessage message (original);
    const int status = message.getRawData()[0];
    // Status bytes 0x80 to 0x9F are note-off and note-on on the sixteen channels. Only these, with
    // both data bytes present, have their velocity capped.
    const bool noteMessage = status >= 0x80 && status <= 0x9F && message.getRawDataSize() >= 3;

    if (noteMessage && message.getRawData()[2] > 127)
        message = juce::MidiMessage (status, message.getRawData()[1], 127, message.getTimeStamp());

    // The mask keeps the note within 0 to 127, the range in which soundingNotes is indexed.
    // Messages too short to hold a note or a velocity read as 0.
    const int note = message.getRawDataSize() >= 2 ? message.getRawData()[1] & 0x7F : 0;
    const int velocity = message.getRawDataSize() >= 3 ? message.getRawData()[2] : 0;
    const bool noteOn = (status & 0xF0) == 0x90 && velocity > 0;
    // A note-on with velocity 0 is a note-off by the MIDI standard, and is counted as one here.
    const bool noteOff = (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && velocity == 0);

    Event event;
    event.type = Event::NOTE;
    event.number = 0;
    event.value = noteOn ? velocity : 0;
    event.note = note;
    event.message = message;

    // Notes are counted rather than flagged, so two note-ons of 60 need two note-offs before it
    // counts as silent. An unmatched note-off is still sent on, but does not take the count below
    // zero. The total must stay equal to the sum of the single counts.
    if (noteOn)
    {
        ++soundingNotes[(size_t) note];
        ++numSoundingNotes;
    }
    else if (noteOff && soundingNotes[(size_t) note] > 0)
    {
        --soundingNotes[(size_t) note];
        --numSoundingNotes;
    }

    for (auto* listener : eventListeners)
        if (listener != nullptr)
            listener->eventReceived (new Event (&event));
}

void Track::noteOffsIfSounding()
{
    if (numSoundingNotes > 0)
        sendAllNotesOff();
}

// Sends one note-off for each note that is sounding, however often it was struck, and resets the
// counts. Notes that are not sounding get no message.
void Track::sendAllNotesOff()
{
    const int channel = juce::jlimit (1, 16, midiChannel.load());

    for (int note = 0; note < 128; ++note)
    {
        if (soundingNotes[(size_t) note] == 0)
            continue;

        Event event;
        event.type = Event::NOTE;
        event.number = 0;
        event.value = 0;
        event.note = note;
        // Channels are counted from 1 in the track but from 0 in the status byte: channel 10 gives
        // 0x89.
        event.message = juce::MidiMessage (0x80 | (channel - 1), note & 0x7F, 0, 0.0);

        for (auto* listener : eventListeners)
            if (listener != nullptr)
                listener->eventReceived (new Event (&event));

        soundingNotes[(size_t) note] = 0;
    }

    numSoundingNotes = 0;
}

void Track::AddEventListener (EventListener* listener)
{
    // The playback step walks the list inside the engine lock.
    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
    eventListeners.push_back (listener);
}

void Track::removeEventListener (EventListener* listener)
{
    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
    // Takes out every entry of the listener, even if it was added more than once. Erasing moves
    // the later entries, which is why the engine lock must be held against the playback step.
    eventListeners.erase (std::remove (eventListeners.begin(), eventListeners.end(), listener), eventListeners.end());
}

//==============================================================================
std::vector<std::pair<juce::String, PluginModule*>> Track::getAutomationTargets() const
{
    std::vector<std::pair<juce::String, PluginModule*>> targets;

    if (instrument != nullptr && instrument->instance != nullptr)
        targets.emplace_back ("instr", instrument);

    // The prefix carries the slot number, not a running count, so a plugin in slot 2 is "fx2" even
    // when slots 0 and 1 are empty. Automation ids contain the prefix, so they depend on the slot.
    for (size_t slot = 0; slot < inserts.size(); ++slot)
        if (inserts[slot] != nullptr && inserts[slot]->instance != nullptr)
            targets.emplace_back ("fx" + juce::String ((int) slot), inserts[slot]);

    return targets;
}

void Track::rebuildAutomationParamIdCache()
{
    // Fills a new cache and leaves the old one untouched, because the published automation
    // snapshot still shares it.
    auto cache = std::make_shared<ParamCache>();

    for (const auto& [prefix, module] : getAutomationTargets())
    {
        if (module->instance == nullptr)
            continue;

        const auto& parameters = module->instance->getParameters();

        for (int index = 0; index < parameters.size(); ++index)
        {
            auto* parameter = parameters[index];

            if (parameter == nullptr)
                continue;

            auto entry = std::make_unique<CachedAutomationParam>();

            // Gives ids such as "fx0:cutoff". A parameter without an id of its own is named by
            // index and name, as in "instr:3:Gain", so its automation is only found again while
            // both stay the same.
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                entry->paramId = prefix + ":" + withId->paramID;
            else
                entry->paramId = prefix + ":" + juce::String (index) + ":" + parameter->getName (64);

            // A borrowed pointer to a parameter that belongs to the plugin instance, so the cache
            // has to be rebuilt when a slot's plugin changes.
            entry->parameter = parameter;
            cache->push_back (std::move (entry));
        }
    }

    paramCache = std::move (cache);
    // Lanes are resolved to positions in the cache, so a new cache needs every lane resolved
    // again.
    automationChanged();
}

std::shared_ptr<const Track::ParamCache> Track::getParamCache() const
{
    return paramCache;
}

void Track::automationChanged()
{
    auto next = std::make_unique<AutomationPlayback>();
    next->cache = paramCache;

    for (const auto& lane : automation.lanes)
    {
        // A lane without points is left out, so it does not take control of its target.
        if (lane->points.empty())
            continue;

        PlaybackLane entry;
        // A copy of the lane: later edits of its points reach playback only through another call
        // of this method.
        entry.lane = *lane;
        const auto& id = lane->paramId;

        if (id.startsWith ("bus:"))
        {
            const int lastColon = id.lastIndexOfChar (':');

            // In "bus:12:pan" the last colon is at 6, so characters 4 and 5 give bus 12 and the
            // rest gives the word. In "bus:12" the last colon is at 3, and the id is not taken as
            // a bus target.
            if (lastColon >= 4)
            {
                entry.bus = leadingInteger (id.substring (4, lastColon));
                const auto word = id.substring (lastColon + 1);
                entry.target = word == "send"   ? PlaybackLane::busSend
                             : word == "volume" ? PlaybackLane::busVolume
                             : word == "pan"    ? PlaybackLane::busPan
                             : word == "mute"   ? PlaybackLane::busMute
                                                : PlaybackLane::none;
            }
        }

        // The ids are compared here once, so that playback can go straight to an index without
        // handling strings. A lane that matches neither a parameter nor a bus word is kept but
        // drives nothing.
        for (size_t i = 0; i < paramCache->size(); ++i)
        {
            if ((*paramCache)[i]->paramId == id)
            {
                entry.cacheIndex = (int) i;

                if (entry.target == PlaybackLane::none)
                    entry.target = PlaybackLane::plugin;

                break;
            }
        }

        next->lanes.push_back (std::move (entry));
    }

    automationPlayback.publish (std::move (next));
}

void Track::setAutomationTarget (const juce::String& prefix, const juce::String& paramKey)
{
    // Either part being empty clears the target and hides the lane. The automation data itself is
    // not removed.
    if (prefix.isEmpty() || paramKey.isEmpty())
    {
        automationTargetPrefix.clear();
        automationTargetId.clear();

        if (pluginAutomationLane != nullptr)
            pluginAutomationLane->showLane (nullptr);

        return;
    }

    // Must be put together exactly as the ids in rebuildAutomationParamIdCache(), or the lane will
    // not find its parameter.
    automationTargetId = prefix + ":" + paramKey;
    automationTargetPrefix = prefix;
    pluginAutomationLane->showLane (automation.findOrCreate (automationTargetId));
    automationChanged();
}

void Track::setBusAutomationTarget (juce::int64 busIndex, BusParam param)
{
    busAutoBus = busIndex;
    busAutoParam = param;
    // Produces the form that automationChanged() takes apart: bus 12 with VOLUME gives
    // "bus:12:volume". A parameter other than the three named here counts as the send.
    const juce::String word = param == VOLUME ? "volume" : param == PAN ? "pan" : param == MUTE ? "mute" : "send";
    const auto id = "bus:" + juce::String ((juce::uint64) busIndex) + ":" + word;
    busAutomationLane->showLane (automation.findOrCreate (id));
    automationChanged();
}

void Track::setBusAutomationVisible (bool visible)
{
    busAutoVisible = visible;
    busAutomationLane->setEditing (visible);
    repaint();
}

//==============================================================================
void Track::setZoom (float pixelsPerSecond)
{
    zoom = pixelsPerSecond;
    juce::Logger::writeToLog (juce::String (zoom));

    for (auto& region : regions)
        region->setZoom (zoom);

    for (auto* lane : { pluginAutomationLane.get(), busAutomationLane.get() })
    {
        lane->zoom = zoom;
        lane->repaint();
    }
}

juce::Colour Track::getTrackColour() const
{
    const int index = navigator != nullptr ? juce::jmax (0, navigator->indexOfTrack (this)) : 0;
    // Steps the hue by the golden ratio, so neighbouring tracks get clearly different colours;
    // only the fraction is used. Index 0 gives 0.05, index 1 gives 0.668 and index 2 gives 0.286.
    // A track without a navigator, or unknown to it, counts as index 0.
    const float h = (float) index * 0.618034f + 0.05f;
    return juce::Colour::fromHSV (h - std::floor (h), 0.55f, 0.55f, 1.0f);
}

void Track::setName (const juce::String& newName)
{
    // Also ends the round trip through nameValue, whose callback calls this method again with the
    // same name. For that, name has to be set before nameValue.
    if (newName == name)
        return;

    setComponentID (newName);
    Component::setName (newName);
    name = newName;
    nameValue = newName;
    sendChangeMessage();
}

void Track::paint (juce::Graphics& g)
{
    const auto colour = getTrackColour();
    const auto background = selected ? colour.withMultipliedSaturation (0.55f).withMultipliedBrightness (0.55f)
                                     : colour.withMultipliedSaturation (0.4f).withMultipliedBrightness (0.32f);
    g.fillAll (background);
    g.setColour (colour);
    g.fillRect (0, 0, 3, getHeight());
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.drawLine (0.0f, (float) getHeight(), (float) getWidth(), (float) getHeight());

    if (! showGrid || tempo.load() <= 0.0 || sampleRate <= 0.0 || zoom <= 0.0f)
        return;

    // At 44100 Hz and a tempo of 120, a beat is 22050 samples. The grid division then scales it,
    // and a division outside 0 to 4 means one beat.
    const double samplesPerBeat = sampleRate / (tempo.load() / 60.0);
    static constexpr double factors[] = { 4.0, 2.0, 1.0, 0.5, 0.25 };
    const double factor = juce::isPositiveAndBelow (gridDivision, 5) ? factors[gridDivision] : 1.0;
    const auto step = (juce::int64) (samplesPerBeat * factor);

    // A step that truncates to zero would be a divisor in the next calculation.
    if (step < 1)
        return;

    const auto lines = (juce::int64) ((double) getWidth() * sampleRate / ((double) step * zoom));

    if (lines < -2)
        return;

    const double pixelsPerStep = zoom * (double) step / sampleRate;
    juce::int64 mask = 0;

    if (pixelsPerStep > 0.0)
    {
        juce::int64 p = 1;

        // Thins the grid until the lines are at least 28 pixels apart. At 10 pixels per step p
        // goes from 1 to 4, the mask is 3, and every fourth line is drawn. The mask test works
        // only because p is a power of two.
        while ((double) p * pixelsPerStep < 28.0)
            p *= 2;

        mask = p - 1;
    }

    const auto barLine = (juce::int64) std::llround (4.0 * samplesPerBeat);
    const auto count = juce::jmax (lines + 2, (juce::int64) 0) + 1;

    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto position = i * step;

        // The line four beats from the start is drawn even where the mask would drop it.
        if (position != barLine && (i & mask) != 0)
            continue;

        // Computed from the sample position each time, not by adding up rounded steps, so rounding
        // errors do not accumulate across the track.
        const auto x = (int) std::llround ((double) position * zoom / sampleRate);

        if (x < 0 || x >= getWidth())
            continue;

        if (position == barLine)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xa6));
            g.fillRect ((float) x - 1.5f, 0.0f, 3.0f, (float) getHeight());
        }
        else if (getHeight() > 0)
        {
            g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0x4c));
            g.fillRect (x, 0, 1, getHeight());
        }
    }
}

void Track::resized()
{
    for (auto& region : regions)
    {
        // A new height is no resize gesture: the region's extent stays as it is.
        region->boundsGuard = true;
        // The lowest 5 pixels are left to the edge resizer; otherwise the regions would cover the
        // strip that is dragged.
        region->setSize (region->getWidth(), juce::jmax (0, getHeight() - 5));
        region->boundsGuard = false;
        region->setZoom (zoom);
    }

    heightResizer->setBounds (0, getHeight() - 5, getWidth(), 5);
    resizeConstrainer->maximumWidth = getWidth();

    for (auto* lane : { pluginAutomationLane.get(), busAutomationLane.get() })
    {
        lane->setBounds (0, 0, getWidth(), getHeight() < 6 ? 0 : getHeight() - 5);

        // The lane being edited has to lie above the regions to receive the mouse. The false keeps
        // it from taking the keyboard focus.
        if (lane->isEditing())
            lane->toFront (false);
    }

    sendChangeMessage();
}

void Track::mouseDrag (const juce::MouseEvent& e)
{
    static thread_local bool propagating = false;

    // Drags on the bottom edge arrive here through the mouse listener added in the constructor;
    // with Alt held, the new height goes to all lanes. The flag is shared by all tracks on the
    // thread, so a drag handled while the heights are being set does not start another round.
    if (e.eventComponent != heightResizer.get() || ! e.mods.isAltDown() || navigator == nullptr || propagating)
        return;

    propagating = true;
    navigator->setAllLaneHeights (getHeight());
    propagating = false;
}

void Track::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Regions also report here, since they are given this listener when attached, but they are
    // ignored: their playback changes come in through onPlaybackChanged. Only a channel strip
    // passes on its volume and pan.
    if (auto* strip = dynamic_cast<MasterChannelPanel*> (source))
    {
        volume = (float) strip->getVolume();
        pan = (float) strip->pan;
        sendChangeMessage();
    }
}
