/*
 * Runs the arrangement: it owns the lanes, keeps one play position in samples, and brings the
 * ruler, position line, headers, plug-ins and mixer in step with it. For each audio block
 * prepareBlock() plays the lanes from the current position and advance() then moves that position
 * on, through loops and markers. On the message thread a 50 ms timer shows the position, sends
 * automation and keeps takes going. The track list changes only under the engine lock, because the
 * audio thread walks it. Lane changes end in restack(), which places lanes, then headers, then
 * sets the size.
 */
#include "ui/arrangement/TrackNavigator.h"

#include "engine/Mixer.h"
#include "engine/MidiProcessor.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Event.h"
#include "graph/Module.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/TrackUtil.h"
#include "ui/arrangement/ArrangementZoom.h"
#include "ui/arrangement/LaneLayout.h"
#include "ui/arrangement/PositionMarker.h"
#include "ui/arrangement/TimeLine.h"
#include "ui/arrangement/TrackControl.h"
#include "ui/arrangement/ZoomDisplay.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/PropertyView.h"
#include "ui/widgets/TransportDisplayComponent.h"

#include <algorithm>
#include <limits>

namespace
{
// Hands out a reference to the AudioManager's own lock, so the manager must exist before the first
// use. A juce::CriticalSection is re-entrant: a method that holds it may call another that takes
// it.
juce::CriticalSection& engineLock()
{
    return AudioManager::getInstance()->getEngineLock();
}

/** The hosted plug-ins of the patch's top level take the position over at their next block. */
void givePluginsPosition (Module* root, juce::int64 position)
{
    if (root == nullptr || root->modules == nullptr)
        return;

    for (auto* module : *root->modules)
        if (auto* plugin = dynamic_cast<PluginModule*> (module))
            plugin->pendingPosition.store (position);
}
} // namespace

// With no device manager getDeviceRate() asks the project's one, and with no display the loop
// button and the position read-out are left out.
TrackNavigator::TrackNavigator() : TrackNavigator (nullptr, nullptr, nullptr, nullptr)
{
}

TrackNavigator::TrackNavigator (juce::AudioDeviceManager* devices, juce::Viewport*, PropertyView* propertyPanel,
                                TransportDisplayComponent* display)
    : deviceManager (devices), propertyView (propertyPanel), transportDisplay (display)
{
    // A click on a lane or region focuses the arrangement, so its keys arrive here.
    setWantsKeyboardFocus (true);

    auto* project = Project::getInstance();
    // Without a project the ruler covers 600 seconds at 120 beats per minute.
    const double length = project != nullptr ? (double) project->trackLength : 600.0;
    const double rate = getDeviceRate();

    timeLine = std::make_unique<TimeLine> (length);
    // The width is still 0 during construction, so the limit keeps it from going negative;
    // resized() gives the ruler its real bounds later.
    timeLine->setBounds (LaneLayout::headerWidth, 0, juce::jmax (0, getWidth() - LaneLayout::headerWidth), headerOffset);
    timeLine->setTempo (project != nullptr ? (double) project->tempo.load() : 120.0);
    timeLine->setSignature (4, 4);
    addAndMakeVisible (*timeLine);

    // The marker's length counts samples, not seconds: 600 seconds at 44100 Hz make 26460000.
    positionMarker = std::make_unique<PositionMarker> ((juce::int64) (length * rate), 40.0, rate);
    positionMarker->setPixelsPerSecond (zoom);
    positionMarker->setArea (LaneLayout::headerWidth, headerOffset, juce::jmax (0, getWidth() - LaneLayout::headerWidth), getHeight());
    positionMarker->setBounds (LaneLayout::headerWidth, 0, 2, getHeight());
    addAndMakeVisible (*positionMarker);

    zoomDisplay = std::make_unique<ZoomDisplay>();
    // addChildComponent() leaves it hidden; setZoom() places it and asks it to show the zoom.
    addChildComponent (*zoomDisplay);

    // Region drags snap to beats from the start, not only after a zoom change.
    if (project != nullptr)
        dragger.grid = ArrangementZoom::draggerGrid (Region::currentDeviceRate(), project->tempo.load(), zoom);

    // The transport holds its own copy of the loop, so an edit on the ruler has to be passed on to
    // it.
    timeLine->onLoopChanged = [this] (double start, double end, bool enabled) { setLoopRange (start, end, enabled); };

    if (transportDisplay != nullptr)
        transportDisplay->onLoopToggled = [this]
        {
            if (transportDisplay != nullptr)
                setLoopEnabled (transportDisplay->loopOn);
        };

    if (project != nullptr)
    {
        // The baseline for changeListenerCallback(), stored before listening starts: the first
        // project change is then compared with the tempo in force now.
        lastKnownTempo = project->tempo.load();
        project->addChangeListener (this);
    }
}

TrackNavigator::~TrackNavigator()
{
    // Both callbacks walk the lanes and headers, so neither may still be due once those start to
    // go.
    stopTimer();
    cancelPendingUpdate();

    // The callback captures this navigator and must not stay behind in the display.
    if (transportDisplay != nullptr)
        transportDisplay->onLoopToggled = nullptr;

    if (watchedViewport != nullptr)
        watchedViewport->removeComponentListener (this);

    trackControls.clear();   // the headers point at the tracks

    if (auto* project = Project::getInstance())
        project->removeChangeListener (this);

    // Keeps the audio thread out while each track leaves the mixer and is then deleted; the mixer
    // has to let go first, as it is given plain pointers.
    const juce::ScopedLock engine (engineLock());

    for (auto& track : tracks)
        if (auto* mixer = Mixer::getInstance())
            mixer->removeTrack (track.get());

    tracks.clear();
}

// Takes ownership of the event and frees it without acting on it; the sender must not touch it
// afterwards.
void TrackNavigator::eventReceived (Event* event)
{
    delete event;
}

//==============================================================================
void TrackNavigator::setPlaying (bool shouldPlay)
{
    // Asking for the state that already holds does nothing: markers are not rearmed, no notes are
    // released and no change message goes out.
    if (playing.load() == shouldPlay)
        return;

    juce::Logger::writeToLog (shouldPlay ? "Playing start" : "Playing stop");

    // Loop markers play their repeats again from each start.
    if (shouldPlay && timeLine != nullptr)
        timeLine->getMarkerList().rearm();

    playing.exchange (shouldPlay);

    if (auto* session = Session::getInstance())
        session->playbackStartTime = Session::secondsNow();

    {
        // The tracks' step runs under the same lock, so no block can play a lane whose regions are
        // only half reset.
        const juce::ScopedLock engine (engineLock());

        for (auto& track : tracks)
        {
            for (auto& region : track->getRegions())
                region->reset();

            track->resetDispatch();

            // Start and stop both reset the regions and the dispatch; only a stop also releases
            // the lane's notes.
            if (! shouldPlay)
                track->sendAllNotesOff();

            if (! track->getRegions().empty())
                track->markerX = (int) positionSeconds.load();
        }
    }

    if (auto* root = getRoot(); root != nullptr && root->modules != nullptr)
    {
        for (auto* module : *root->modules)
        {
            if (auto* plugin = dynamic_cast<PluginModule*> (module))
            {
                // A take that goes on keeps the plug-ins recording.
                plugin->playHead.recording = recording.load();
                plugin->playHead.playing = shouldPlay;

                // A start hands every top-level plug-in the current position together with a reset
                // request; a stop leaves both as they are.
                if (shouldPlay)
                {
                    plugin->pendingPosition = (juce::int64) samplePosition.load();
                    plugin->resetRequest = true;
                }
            }
        }
    }

    // A take that goes on keeps the timer: it keeps the takes growing.
    if (shouldPlay || recording.load())
        startTimer (50);
    else
        stopTimer();

    // Every stop, during a take too: nothing the patch holds keeps sounding.
    if (! shouldPlay)
        allNotesOff();

    sendChangeMessage();
}

// A start finds or makes a region under the play position on every armed track and begins a take
// in it; a stop ends the takes and passes each audio take to persistTake(). The playing flag is
// not touched, so a take can begin and end while playback goes on.
void TrackNavigator::setRecording (bool shouldRecord)
{
    if (recording.load() == shouldRecord)
        return;

    juce::Logger::writeToLog (shouldRecord ? "Recording start" : "Recording stop");

    // Hosted plug-ins see the take; a recording without playback still runs the transport.
    if (auto* root = getRoot(); root != nullptr && root->modules != nullptr)
    {
        for (auto* module : *root->modules)
        {
            if (auto* plugin = dynamic_cast<PluginModule*> (module))
            {
                plugin->playHead.recording = shouldRecord;
                // When a take ends during playback the plug-ins must still see a moving play head,
                // so playing drops only if neither runs.
                plugin->playHead.playing = shouldRecord || playing.load();

                if (! shouldRecord)
                    plugin->resetRequest = true;
            }
        }
    }

    const auto position = (juce::int64) samplePosition.load();

    if (shouldRecord)
    {
        // Kept until the stop, when persistTake() needs the place where the take began;
        // samplePosition has moved on by then.
        recordStartSample = juce::jmax ((juce::int64) 0, position);

        for (auto& track : tracks)
        {
            // The track's own flag says that it is armed, apart from the navigator's flag of the
            // same name. Lanes that are not armed take no part.
            if (! track->recording.load())
                continue;

            const double rate = track->sampleRate;
            // A lane's first region names it "new"; a take keeps the lane's
            // name, which is also the name its file is written under.
            const auto laneName = track->name;

            if (track->getType() == Track::AUDIO)
            {
                auto* region = dynamic_cast<AudioRegion*> (track->getRegionAt (position));

                // Also reached when the region found is not an audio region, because the cast then
                // gives null. The new region starts out 10 seconds long: 480000 samples at 48000
                // Hz.
                if (region == nullptr)
                    region = track->addRegion (nullptr, rate, position, (juce::int64) (10.0 * rate));

                track->setName (laneName);
                track->recordingRegion = region;
                track->startRecordingInto (region);
            }
            else
            {
                auto* region = dynamic_cast<MidiRegion*> (track->getRegionAt (position));

                // As for audio: no region here, or one that holds no MIDI, leads to a new one of
                // 10 seconds.
                if (region == nullptr)
                    region = track->addMidiRegion (rate, position, (juce::int64) (10.0 * rate));

                track->setName (laneName);
                track->recordingRegion = region;
                track->currentRegion = region;
                region->startRecording();
            }
        }

        // Raised only once every armed lane has its region: without playback, this flag is what
        // lets prepareBlock() and advance() run.
        recording = true;
        startTimer (50);

        if (auto* session = Session::getInstance())
            session->playbackStartTime = Session::secondsNow();

        return;
    }

    // Dropped before the takes are closed; unless playback goes on, prepareBlock() and advance()
    // do nothing from here on.
    recording = false;

    if (auto* session = Session::getInstance())
        session->recordingStopTime = Session::secondsNow();

    for (auto& track : tracks)
    {
        if (track->getType() == Track::AUDIO)
        {
            // The track stops the take's writer before the take becomes the region's audio.
            auto* region = dynamic_cast<AudioRegion*> (track->recordingRegion);
            // The region and the take have to be looked up before stopRecording() ends the take. A
            // lane that recorded nothing then skips persistTake().
            const bool hadTake = track->getRecordingTake() != nullptr;
            track->stopRecording();

            if (region != nullptr && hadTake)
                persistTake (*track, *region, recordStartSample);
        }
        else if (auto* region = dynamic_cast<MidiRegion*> (track->recordingRegion))
        {
            // A lane without a MIDI take fails the cast above and never gets here. The region must
            // stop recording before its notes are tidied.
            region->stopRecording();
            region->sanitize();
            track->recordingRegion = nullptr;
        }
    }

    // During playback the timer still has the position to show and automation to send.
    if (! playing.load())
        stopTimer();
}

// Seeks everything together: the stored position, the lanes and the plug-ins. The place used is
// the one transport.seek() returns, which takes the block size into account and so may differ from
// the one asked for.
void TrackNavigator::setSamplePosition (int position)
{
    int size = 0;

    if (auto* project = Project::getInstance())
        size = project->bufferSize.load();

    // A seek before the start lands on it.
    position = transport.seek (juce::jmax (0, position), getDeviceRate(), size).position;
    positionSeconds = (double) (float) position / getDeviceRate();

    // The audio thread runs the tracks' step inside this lock; a seek must not run it at the same time.
    const juce::ScopedLock engine (engineLock());
    samplePosition = position;

    for (auto& track : tracks)
    {
        track->resetDispatch();
        track->setSamplePosition (position, false);
    }

    // Stopped plug-ins too: their play head shows the new place before Play.
    givePluginsPosition (getRoot(), (juce::int64) position);

    // Components may be touched on the message thread only. A seek from another thread is shown by
    // the next timer tick, if the timer runs.
    if (juce::MessageManager::existsAndIsCurrentThread())
        showPosition();
}

// A solo on one lane matters to all the others, so prepareBlock() asks once per block and hands
// the answer to every track.
bool TrackNavigator::anyTrackSoloed() const noexcept
{
    for (const auto& track : tracks)
        if (track->solo.load())
            return true;

    return false;
}

// Belongs before advance() in each block. The position is read once, so all lanes play from the
// same sample even if a seek is waiting. It takes no lock itself: setSamplePosition() counts on
// this step running inside the engine lock. At rest, or for an empty block, nothing happens.
void TrackNavigator::prepareBlock (int numFrames, MixerPanel* mixerPanel)
{
    if (! (playing.load() || recording.load()) || numFrames <= 0)
        return;

    const bool soloed = anyTrackSoloed();
    const auto position = (juce::int64) samplePosition.load();

    for (auto& track : tracks)
        track->setSamplePosition (position, true, numFrames, mixerPanel, soloed);
}

// Moves the position past the block just played. From 1000 with 512 frames it offers 1512 to
// transport.step(), which also sees the loop markers and may answer with another place when the
// loop wraps or a marker jumps.
void TrackNavigator::advance (int numFrames)
{
    if (! (playing.load() || recording.load()))
        return;

    double rate = 44100.0;
    int blockSize = 0;

    if (auto* project = Project::getInstance())
    {
        rate = project->sampleRate.load();
        blockSize = project->bufferSize.load();
    }

    const int old = samplePosition.load();
    const auto outcome = transport.step (old, (juce::int64) old + numFrames, playing.load(), rate, blockSize,
                                         timeLine != nullptr ? &timeLine->getMarkerList().getPlayback() : nullptr);

    // The notes are let go before the new position is stored, so nothing from the old place is
    // still held when the next block starts elsewhere.
    if (outcome.releaseNotes)
        for (auto& track : tracks)
            track->sendAllNotesOff();

    samplePosition.exchange (outcome.position);

    // A wrap or a jump included.
    givePluginsPosition (getRoot(), (juce::int64) outcome.position);

    // A project rate of 0 would divide by zero, so the time then reads 0.
    positionSeconds = rate > 0.0 ? (double) (float) outcome.position / rate : 0.0;
}

// Turns samples into the seconds the transport keeps. The start is at least 0 and the end is never
// before the start: at 48000 Hz, -100 to 96000 becomes 0 to 2 seconds, while 48000 to 24000
// becomes an empty range at 1 second.
void TrackNavigator::setLoop (bool enabled, int loopStartSample, int loopEndSample)
{
    const double rate = getDeviceRate();
    const int start = juce::jmax (0, loopStartSample);
    setLoopRange (start / rate, juce::jmax (start, loopEndSample) / rate, enabled);
}

// The loop is kept in seconds, so its sample number follows the device: a start at 2 seconds is
// 88200 at 44100 Hz and 96000 at 48000 Hz.
int TrackNavigator::getLoopStart() const noexcept
{
    return (int) TransportStep::toSamples (transport.getLoopStart(), getDeviceRate());
}

int TrackNavigator::getLoopEnd() const noexcept
{
    return (int) TransportStep::toSamples (transport.getLoopEnd(), getDeviceRate());
}

// Writes to the transport's copy only. An edit on the ruler arrives here through onLoopChanged,
// when the ruler already has the range.
void TrackNavigator::setLoopRange (double startSeconds, double endSeconds, bool enabled)
{
    transport.setLoop (startSeconds, endSeconds, enabled);
}

// The ruler and the transport each keep the switch, so both have to be set or they would disagree.
void TrackNavigator::setLoopEnabled (bool enabled)
{
    if (timeLine != nullptr)
        timeLine->setLoopEnabled (enabled);

    transport.setLoopEnabled (enabled);
}

// False when there is no ruler or the ruler turns the marker down.
bool TrackNavigator::addMarker (const TimelineMarker& marker)
{
    return timeLine != nullptr && timeLine->addMarker (marker);
}

// Tries the running device first, from the manager given at construction or else the project's,
// then the project's rate, then 44100. A rate of 0 is passed over at each step, so the result is
// always above 0 and callers divide by it without a check.
double TrackNavigator::getDeviceRate() const
{
    auto* project = Project::getInstance();
    auto* devices = deviceManager != nullptr ? deviceManager : (project != nullptr ? project->deviceManager : nullptr);

    if (devices != nullptr)
        if (auto* device = devices->getCurrentAudioDevice())
            if (device->getCurrentSampleRate() > 0.0)
                return device->getCurrentSampleRate();

    if (project != nullptr && project->sampleRate.load() > 0.0)
        return project->sampleRate.load();

    return 44100.0;
}

// The patch open in the editor comes before the project's. The result may be null, and so may its
// module list; callers test both before walking it.
Module* TrackNavigator::getRoot() const
{
    if (patchEditor != nullptr && patchEditor->root != nullptr)
        return patchEditor->root.get();

    if (auto* project = Project::getInstance())
        return project->root;

    return nullptr;
}

void TrackNavigator::showPosition()
{
    const int position = samplePosition.load();

    if (positionMarker != nullptr)
    {
        // Positions count at the rate that runs now: a device opened or
        // switched after the arrangement was made must not shift the line.
        positionMarker->setSampleRate (getDeviceRate());
        positionMarker->setPlayPosition (juce::jmax (0, position));
    }

    if (transportDisplay != nullptr)
    {
        // The display's position counts samples, so it is only meaningful together with the rate
        // set next to it.
        transportDisplay->position = (double) position;
        transportDisplay->sampleRate = getDeviceRate();

        if (auto* project = Project::getInstance())
            transportDisplay->tempo = (double) project->tempo.load();

        transportDisplay->numerator = 4;
        transportDisplay->denominator = 4;
    }
}

// Unlike setSamplePosition(), this moves only the stored and shown position. Lanes and plug-ins
// are not told; ResetMarkerPosition() does that itself afterwards. The timer runs from here on
// even when the transport is at rest.
void TrackNavigator::setPosition (double seconds)
{
    stopTimer();
    positionSeconds = seconds;

    int size = 0;

    if (auto* project = Project::getInstance())
        size = project->bufferSize.load();

    // The sample position is snapped using the project's block size, or 0 without a project, while
    // positionSeconds keeps the exact time asked for.
    samplePosition.exchange ((int) TransportStep::snapToBlock (TransportStep::toSamples (seconds, getDeviceRate()), size));
    showPosition();
    startTimer (50);
}

// Goes back to the start without stopping: the play and record flags stay as they are, and the
// lanes are told whether the transport is moving.
void TrackNavigator::ResetMarkerPosition()
{
    setPosition (0.0);

    {
        const juce::ScopedLock engine (engineLock());
        const bool moving = playing.load() || recording.load();

        for (auto& track : tracks)
        {
            track->resetDispatch();
            track->setSamplePosition (0, moving);
            track->markerX = 0;
        }
    }

    if (auto* root = getRoot(); root != nullptr && root->modules != nullptr)
    {
        for (auto* module : *root->modules)
        {
            if (auto* plugin = dynamic_cast<PluginModule*> (module))
            {
                plugin->pendingPosition = 0;
                plugin->resetRequest = true;
            }
        }
    }

    sendChangeMessage();
}

void TrackNavigator::allNotesOff()
{
    allNotesOff (getRoot());
}

// Every direct child of the root gets 16 x 128 = 2048 gate-off messages, besides the stop
// messages, so no record of sounding notes is needed. A null root or an empty patch is simply
// nothing to do.
void TrackNavigator::allNotesOff (Module* root)
{
    if (root == nullptr || root->modules == nullptr)
        return;

    // By index: a stop message may reach code that changes the list.
    for (size_t i = 0; i < root->modules->size(); ++i)
    {
        auto* module = (*root->modules)[i];

        if (module == nullptr)
            continue;

        // Gates count their channels from 1: all sixteen are released, the last one too.
        for (int channel = 1; channel <= 16; ++channel)
        {
            MidiProcessor::sendMidiStopMessage (module);

            for (int note = 0; note < 128; ++note)
                MidiProcessor::sendGateMessage (module, channel, 0, note, false);
        }
    }
}

//==============================================================================
Track* TrackNavigator::addTrack (std::unique_ptr<Track> track)
{
    if (track == nullptr)
        return nullptr;

    // Taken before the move below empties the parameter. It stays valid, because the list holds
    // pointers and growing it does not move the track.
    auto* added = track.get();
    added->navigator = this;
    added->dragger = &dragger;
    // Presses on the lane and its regions reach the navigator too (selection, rubber band, position).
    added->addMouseListener (this, true);

    // The new track ends up as the only selected one; each lane that loses its selection tells its
    // listeners and repaints.
    for (auto& other : tracks)
    {
        if (other->selected)
        {
            other->selected = false;
            other->sendChangeMessage();
            other->repaint();
        }
    }

    {
        // The list may move its storage when it grows, which must not happen while the audio
        // thread walks it.
        const juce::ScopedLock engine (engineLock());
        tracks.push_back (std::move (track));
    }

    currentTrack = added;
    added->setTopLeftPosition (LaneLayout::headerWidth, added->getY());
    addAndMakeVisible (added);
    added->addChangeListener (this);

    if (auto* project = Project::getInstance())
        added->tempo = (double) project->tempo.load();

    added->setZoom (zoom);
    // A lane added while the transport runs joins at the current position instead of the start.
    added->setSamplePosition (samplePosition.load(), false);

    if (auto* mixer = Mixer::getInstance())
    {
        mixer->addTrack (added, added);
        mixer->sendChangeMessage();
    }

    added->selected = true;
    added->sendChangeMessage();

    if (auto* project = Project::getInstance(); project != nullptr && project->propertyView != nullptr)
        project->propertyView->selectionChanged (added);

    // Gives the lane its place and size and, through syncTrackControls(), its header.
    restack();
    return added;
}

Track* TrackNavigator::addTrack (Track::Type type, double sampleRate)
{
    return addTrack (std::make_unique<Track> (type, sampleRate, &dragger));
}

// The properties panel keeps the track it shows (its "Show Plugin" button
// and the menu actions reach it there): a track that leaves the arrangement
// must not stay shown.
static void stopShowing (const Track* track)
{
    if (auto* project = Project::getInstance(); project != nullptr && project->propertyView != nullptr
                                                 && project->propertyView->getCurrentTrack() == track)
        project->propertyView->selectionChanged (nullptr);
}

// Takes a track out alive and hands its ownership to the caller; index receives its old place,
// ready for insertTrackAt(). For a track that is not in the list the result is null and index
// stays untouched. The mixer is not told here.
std::unique_ptr<Track> TrackNavigator::detachTrack (Track* track, int& index)
{
    const auto found = indexOfTrack (track);

    if (found < 0)
        return nullptr;

    std::unique_ptr<Track> detached;

    {
        const juce::ScopedLock engine (engineLock());
        detached = std::move (tracks[(size_t) found]);
        tracks.erase (tracks.begin() + found);
    }

    index = found;
    stopShowing (detached.get());
    detached->removeChangeListener (this);
    removeChildComponent (detached.get());

    // currentTrack must never point at a track outside the list, so the first lane takes over, or
    // none if the list is now empty.
    if (currentTrack == track)
        currentTrack = tracks.empty() ? nullptr : tracks.front().get();

    // The header goes here too: syncTrackControls() no longer finds its track in the list and
    // drops it.
    restack();
    sendChangeMessage();
    return detached;
}

// The way back for a track from detachTrack(), which left the dragger and mouse listener of
// addTrack() in place; they are not set again here.
void TrackNavigator::insertTrackAt (std::unique_ptr<Track> track, int index)
{
    if (track == nullptr)
        return;

    auto* inserted = track.get();
    inserted->navigator = this;
    // With three lanes an index of 7 becomes 3, which appends, and -1 becomes 0.
    index = juce::jlimit (0, (int) tracks.size(), index);

    {
        const juce::ScopedLock engine (engineLock());
        tracks.insert (tracks.begin() + index, std::move (track));
    }

    inserted->addChangeListener (this);
    addAndMakeVisible (inserted);
    currentTrack = inserted;
    restack();
    sendChangeMessage();
}

// Compares addresses and never looks into the track asked about, so null or a track that has left
// simply gives -1.
int TrackNavigator::indexOfTrack (const Track* track) const
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].get() == track)
            return (int) i;

    return -1;
}

Track* TrackNavigator::getTrack (int index) const
{
    return juce::isPositiveAndBelow (index, (int) tracks.size()) ? tracks[(size_t) index].get() : nullptr;
}

// A copy of the list, not of the tracks: callers can loop over it while the list itself changes,
// but they own nothing in it.
std::vector<Track*> TrackNavigator::getTracks() const
{
    std::vector<Track*> copy;
    copy.reserve (tracks.size());

    for (const auto& track : tracks)
        copy.push_back (track.get());

    return copy;
}

// The order matters: whatever points at the tracks lets go first (headers, editors, patch modules,
// mixer strips, listeners, properties panel), and only then are the tracks deleted.
void TrackNavigator::clearTracks()
{
    Module* root = patchEditor != nullptr ? patchEditor->root.get() : nullptr;

    if (auto* project = Project::getInstance(); root == nullptr && project != nullptr)
        root = project->root;

    std::vector<std::unique_ptr<Track>> gone;

    // Headers first, last one first: they point at the tracks about to go.
    while (! trackControls.empty())
    {
        removeChildComponent (trackControls.back().get());
        trackControls.pop_back();
    }

    // The MIDI editors show regions of these tracks.
    closeEditorPanels();

    {
        const juce::ScopedLock engine (engineLock());

        for (auto& track : tracks)
        {
            // TrackIn modules in the patch refer to tracks, so each one is told about every track
            // while that track still exists.
            if (root != nullptr && root->modules != nullptr)
                for (auto* module : *root->modules)
                    if (auto* bridge = dynamic_cast<TrackIn*> (module))
                        bridge->trackGone (track.get());

            TrackUtil::releaseStrips (patchEditor, track.get());
            TrackUtil::unregisterFromMixer (track.get());
        }

        // Only moved out here. The tracks are deleted at gone.clear(), after the lock is released,
        // so the audio thread does not wait for their destructors.
        gone = std::move (tracks);
        tracks.clear();
    }

    currentTrack = nullptr;

    for (auto& track : gone)
    {
        stopShowing (track.get());
        track->removeChangeListener (this);
        track->removeMouseListener (this);
        removeChildComponent (track.get());
    }

    gone.clear();

    // Steps that add, delete or edit the deleted tracks can no longer be undone.
    if (auto* project = Project::getInstance())
        if (auto* undo = project->getUndoManager())
            undo->clearUndoHistory();

    restack();
    sendChangeMessage();
}

void TrackNavigator::restack()
{
    int y = headerOffset;

    // JUCE adds a lane's width to its place when it repaints it: a lane right
    // of the headers keeps its right edge inside an int.
    constexpr int widestLane = std::numeric_limits<int>::max() - LaneLayout::headerWidth;

    // Each lane starts where the one above ends: with a headerOffset of 30 and heights of 100 and
    // 80, the lanes sit at 30 and 130 and the stack ends at 210.
    for (auto& track : tracks)
    {
        track->setBounds (LaneLayout::headerWidth, y, juce::jmin (widestLane, LaneLayout::pixelsFor (track->trackLength, zoom)), track->getHeight());
        y += track->getHeight();
    }

    // Has to follow the loop, because headers copy their lane's new y and height.
    syncTrackControls();
    adjustHeight();
    repaint();
}

double TrackNavigator::longestTrackSeconds() const
{
    double longest = 0.0;

    // An infinite or NaN length is left out, as it would spoil the maximum and with it the width
    // of the arrangement. Without lanes the result is 0.
    for (const auto& track : tracks)
        if (std::isfinite (track->trackLength))
            longest = juce::jmax (longest, track->trackLength);

    return longest;
}

void TrackNavigator::syncTrackControls()
{
    // Headers without a living track go first, since the last loop reads the track of every header
    // left. The lookup compares addresses only, so a track already deleted is not touched.
    trackControls.erase (std::remove_if (trackControls.begin(), trackControls.end(), [this] (const std::unique_ptr<TrackControl>& header)
    {
        if (header->getTrack() != nullptr && indexOfTrack (header->getTrack()) >= 0)
            return false;

        removeChildComponent (header.get());
        return true;
    }), trackControls.end());

    for (auto& track : tracks)
    {
        const bool hasHeader = std::any_of (trackControls.begin(), trackControls.end(),
                                            [&track] (const std::unique_ptr<TrackControl>& header) { return header->getTrack() == track.get(); });

        if (! hasHeader)
        {
            trackControls.push_back (std::make_unique<TrackControl> (track.get()));
            addAndMakeVisible (*trackControls.back());
        }
    }

    for (auto& header : trackControls)
    {
        auto* track = header->getTrack();
        // The header's x is worked out from the navigator's own x, which a viewport changes as it
        // scrolls sideways; y and height are simply the lane's.
        header->setBounds (LaneLayout::headerX (getX()), track->getY(), LaneLayout::headerWidth, track->getHeight());
        header->refresh();
    }
}

void TrackNavigator::setAllLaneHeights (int height)
{
    for (auto& track : tracks)
        if (track->getHeight() != height)
            track->setSize (track->getWidth(), height);

    // One pass at the end places all lanes, instead of one for each height that changed.
    restack();
}

// Sets the width as well: room for the longest lane at this zoom and for all lane heights, but
// never less than the minimum LaneLayout gives.
void TrackNavigator::adjustHeight()
{
    std::vector<int> heights;

    for (auto& track : tracks)
        heights.push_back (track->getHeight());

    const auto minimum = LaneLayout::minimumSizeFor (*this);
    setSize (juce::jmax (LaneLayout::contentWidth (longestTrackSeconds(), zoom), minimum.x),
             juce::jmax (LaneLayout::contentHeight (heights, headerOffset), minimum.y));
    repaint();
}

void TrackNavigator::setZoom (float pixelsPerSecond)
{
    zoom = pixelsPerSecond;

    // The snapping grid depends on zoom and tempo, so it is worked out again before the next drag.
    if (auto* project = Project::getInstance())
        dragger.grid = ArrangementZoom::draggerGrid (Region::currentDeviceRate(), project->tempo.load(), zoom);

    for (auto& track : tracks)
        track->setZoom (zoom);

    if (positionMarker != nullptr)
        positionMarker->setPixelsPerSecond (zoom);

    if (timeLine != nullptr)
    {
        double longest = 0.0;

        for (auto& track : tracks)
            longest = juce::jmax (longest, track->trackLength);

        // Pulls the ruler's own loop range inside the arrangement; the transport's copy stays.
        if (! tracks.empty())
            timeLine->setLength (longest);

        timeLine->setPixelsPerSecond (zoom);
    }

    restack();

    if (auto* scroller = findViewport(); zoomDisplay != nullptr && scroller != nullptr)
    {
        const auto view = scroller->getViewArea();
        // Centres the 320 x 100 read-out in the visible part, not in the whole arrangement: a view
        // at x 200 that is 1000 wide puts it at 200 + 340 = 540.
        zoomDisplay->setBounds (view.getX() + (view.getWidth() - 320) / 2, view.getY() + (view.getHeight() - 100) / 2, 320, 100);
        zoomDisplay->showZoom (zoom);
    }
}

//==============================================================================
void TrackNavigator::sendPendingAutomation()
{
    for (auto& track : tracks)
    {
        const auto cache = track->getParamCache();

        if (cache == nullptr)
            continue;

        for (auto& entry : *cache)
        {
            // The flag is cleared before the value is read. A writer that stores its value and
            // then raises the flag again is picked up on the next tick at the latest, so the
            // newest value is not lost.
            if (entry->parameter == nullptr || ! entry->pending.exchange (false, std::memory_order_acq_rel))
                continue;

            const float value = entry->value.load (std::memory_order_relaxed);

            // NaN in lastSent counts as nothing sent yet. After that a repeated value stays quiet:
            // 0.5, 0.5, 0.7 on three ticks reaches the parameter twice.
            if (std::isnan (entry->lastSent) || value != entry->lastSent)
            {
                entry->lastSent = value;
                entry->parameter->setValueNotifyingHost (value);
            }
        }
    }
}

// Comes about twenty times a second on the message thread, which is why the work on components and
// the parameter notifications are done here and not in advance().
void TrackNavigator::timerCallback()
{
    showPosition();
    sendPendingAutomation();

    for (auto& track : tracks)
        track->serviceRecording();

    // At rest the lanes stay as they are: only a running transport changes them.
    if (isPlaying() || isRecording())
        repaint();
}

void TrackNavigator::handleAsyncUpdate()
{
    restack();
    sendChangeMessage();
}

void TrackNavigator::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A lane that changed its height, name, flags or strip values: the lanes
    // below follow its new bottom and every header shows its track again.
    // Several lanes change at once (a zoom resizes all): one answer for all.
    if (std::any_of (tracks.begin(), tracks.end(), [source] (const std::unique_ptr<Track>& track) { return track.get() == source; }))
    {
        // The work is put off to handleAsyncUpdate(); JUCE merges triggers that arrive before it
        // runs into one call.
        triggerAsyncUpdate();
        return;
    }

    auto* project = Project::getInstance();

    if (project == nullptr || source != project)
        return;

    for (auto& track : tracks)
        track->trackLength = (double) project->trackLength;

    const float tempo = project->tempo.load();
    juce::Logger::writeToLog ("TrackNavigator: Project change callback. tempo=" + juce::String (tempo)
                              + " lastKnown=" + juce::String (lastKnownTempo));

    // A nudge below a thousandth of a beat per minute is not worth re-rendering every region.
    if (lastKnownTempo > 0.0f && std::abs (tempo - lastKnownTempo) > 0.001f)
    {
        juce::Logger::writeToLog ("TrackNavigator: tempo change detected, walking regions");
        const double rate = getDeviceRate();
        int visited = 0;

        for (auto& track : tracks)
        {
            // Only audio regions are fitted to a new tempo; MIDI lanes are passed over.
            if (track->getType() != Track::AUDIO)
                continue;

            for (auto& region : track->getRegions())
            {
                if (auto* audioRegion = dynamic_cast<AudioRegion*> (region.get()))
                {
                    audioRegion->applyTempoStretch (tempo, rate);
                    ++visited;
                }
            }
        }

        juce::Logger::writeToLog ("TrackNavigator: visited " + juce::String (visited) + " AudioRegions");
        repaint();
    }

    lastKnownTempo = tempo;
}

//==============================================================================
void TrackNavigator::copySelectedRegions()
{
    // Emptied once, before the loop: clearing it for each track would throw away what the tracks
    // before had copied.
    Session::getInstance()->clearClipboard();

    for (auto* track : getTracks())
        track->copySelectedRegions();
}

void TrackNavigator::cutSelectedRegions()
{
    // The copy has to come first, while the selected regions are still in their lanes.
    copySelectedRegions();

    for (auto* track : getTracks())
        track->removeSelectedRegions();
}

void TrackNavigator::duplicateSelectedRegions()
{
    for (auto* track : getTracks())
        track->duplicateSelectedRegions();
}

void TrackNavigator::splitSelectedRegions()
{
    for (auto* track : getTracks())
        track->splitRegion();
}

void TrackNavigator::pasteRegions()
{
    // Pasting goes to the current lane at the play position; without a current lane nothing is
    // pasted.
    if (currentTrack != nullptr)
        currentTrack->pasteRegions (getSamplePosition());
}

void TrackNavigator::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void TrackNavigator::resized()
{
    // Stays at 0 while the arrangement is narrower than the header column.
    const int laneWidth = juce::jmax (0, getWidth() - LaneLayout::headerWidth);

    if (positionMarker != nullptr)
    {
        positionMarker->setSize (2, getHeight());
        positionMarker->setArea (LaneLayout::headerWidth, headerOffset, laneWidth, getHeight());
        // Sets the position it already has, so that the line is placed again within the new area.
        positionMarker->setPlayPosition (positionMarker->getPlayPosition());
    }

    if (timeLine != nullptr)
        timeLine->setBounds (LaneLayout::headerWidth, 0, laneWidth, headerOffset);

    syncTrackControls();
}
