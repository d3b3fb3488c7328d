#include "ui/arrangement/TrackNavigator.h"

#include "engine/Mixer.h"
#include "engine/TrackIn.h"
#include "graph/Event.h"
#include "graph/Module.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/TrackUtil.h"
#include "ui/arrangement/ArrangementZoom.h"
#include "ui/arrangement/LaneLayout.h"
#include "ui/arrangement/TrackControl.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/PropertyView.h"

namespace
{
juce::CriticalSection& engineLock()
{
    return AudioManager::getInstance()->getEngineLock();
}
} // namespace

TrackNavigator::TrackNavigator()
{
    // A click on a lane or region focuses the arrangement, so its keys arrive here.
    setWantsKeyboardFocus (true);

    if (auto* project = Project::getInstance())
    {
        lastKnownTempo = project->tempo.load();
        project->addChangeListener (this);
    }
}

TrackNavigator::~TrackNavigator()
{
    stopTimer();

    if (watchedViewport != nullptr)
        watchedViewport->removeComponentListener (this);

    trackControls.clear();   // the headers point at the tracks

    if (auto* project = Project::getInstance())
        project->removeChangeListener (this);

    const juce::ScopedLock engine (engineLock());

    for (auto& track : tracks)
        if (auto* mixer = Mixer::getInstance())
            mixer->removeTrack (track.get());

    tracks.clear();
}

void TrackNavigator::eventReceived (Event* event)
{
    delete event;
}

//==============================================================================
void TrackNavigator::setPlaying (bool shouldPlay)
{
    if (playing.exchange (shouldPlay) == shouldPlay)
        return;

    {
        const juce::ScopedLock engine (engineLock());

        for (auto& track : tracks)
        {
            track->resetDispatch();

            if (! shouldPlay)
                track->sendAllNotesOff();
        }
    }

    if (shouldPlay || recording.load())
        startTimer (50);
    else
        stopTimer();
}

void TrackNavigator::setRecording (bool shouldRecord)
{
    if (recording.load() == shouldRecord)
        return;

    const auto position = (juce::int64) samplePosition.load();

    if (shouldRecord)
    {
        recordStartSample = juce::jmax ((juce::int64) 0, position);

        for (auto& track : tracks)
        {
            if (! track->recording.load())
                continue;

            const double rate = track->sampleRate;

            if (track->getType() == Track::AUDIO)
            {
                auto* region = dynamic_cast<AudioRegion*> (track->getRegionAt (position));

                if (region == nullptr)
                    region = track->addRegion (nullptr, rate, position, (juce::int64) (10.0 * rate));

                track->recordingRegion = region;
                track->startRecordingInto (region);
            }
            else
            {
                auto* region = dynamic_cast<MidiRegion*> (track->getRegionAt (position));

                if (region == nullptr)
                    region = track->addMidiRegion (rate, position, (juce::int64) (10.0 * rate));

                track->recordingRegion = region;
                track->currentRegion = region;
                region->startRecording();
            }
        }

        recording = true;
        startTimer (50);
        return;
    }

    recording = false;

    for (auto& track : tracks)
    {
        if (track->getType() == Track::AUDIO)
        {
            // The track stops the take's writer before the take becomes the region's audio.
            auto* region = dynamic_cast<AudioRegion*> (track->recordingRegion);
            const bool hadTake = track->getRecordingTake() != nullptr;
            track->stopRecording();

            if (region != nullptr && hadTake)
                persistTake (*track, *region, recordStartSample);
        }
        else if (auto* region = dynamic_cast<MidiRegion*> (track->recordingRegion))
        {
            region->stopRecording();
            region->sanitize();
            track->recordingRegion = nullptr;
        }
    }

    if (! playing.load())
        stopTimer();
}

void TrackNavigator::setSamplePosition (int position)
{
    int size = 0;

    if (auto* project = Project::getInstance())
        size = project->bufferSize.load();

    position = juce::jmax (0, position);

    if (size > 0)
        position -= position % size;

    if (loopEnabled.load() && loopEnd.load() > loopStart.load() && position >= loopEnd.load())
        position = loopStart.load();

    // The audio thread runs the tracks' step inside this lock; a seek must not run it at the same time.
    const juce::ScopedLock engine (engineLock());
    samplePosition = position;

    for (auto& track : tracks)
    {
        track->resetDispatch();
        track->setSamplePosition (position, false);
    }
}

bool TrackNavigator::anyTrackSoloed() const noexcept
{
    for (const auto& track : tracks)
        if (track->solo.load())
            return true;

    return false;
}

void TrackNavigator::prepareBlock (int numFrames, MixerPanel* mixerPanel)
{
    if (! (playing.load() || recording.load()) || numFrames <= 0)
        return;

    const bool soloed = anyTrackSoloed();
    const auto position = (juce::int64) samplePosition.load();

    for (auto& track : tracks)
        track->setSamplePosition (position, true, numFrames, mixerPanel, soloed);
}

void TrackNavigator::advance (int numFrames)
{
    if (! (playing.load() || recording.load()))
        return;

    int next = samplePosition.load() + numFrames;

    if (loopEnabled.load() && loopEnd.load() > loopStart.load() && next >= loopEnd.load())
    {
        next = loopStart.load() + (next - loopEnd.load()) % (loopEnd.load() - loopStart.load());

        for (auto& track : tracks)
            track->sendAllNotesOff();
    }

    samplePosition = next;
}

void TrackNavigator::setLoop (bool enabled, int loopStartSample, int loopEndSample)
{
    loopStart = juce::jmax (0, loopStartSample);
    loopEnd = juce::jmax (loopStart.load(), loopEndSample);
    loopEnabled = enabled;
}

//==============================================================================
Track* TrackNavigator::addTrack (std::unique_ptr<Track> track)
{
    if (track == nullptr)
        return nullptr;

    auto* added = track.get();
    added->navigator = this;
    added->dragger = &dragger;
    // Presses on the lane and its regions reach the navigator too (selection, rubber band, position).
    added->addMouseListener (this, true);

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

    restack();
    return added;
}

Track* TrackNavigator::addTrack (Track::Type type, double sampleRate)
{
    return addTrack (std::make_unique<Track> (type, sampleRate, &dragger));
}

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
    detached->removeChangeListener (this);
    removeChildComponent (detached.get());

    if (currentTrack == track)
        currentTrack = tracks.empty() ? nullptr : tracks.front().get();

    restack();
    sendChangeMessage();
    return detached;
}

void TrackNavigator::insertTrackAt (std::unique_ptr<Track> track, int index)
{
    if (track == nullptr)
        return;

    auto* inserted = track.get();
    inserted->navigator = this;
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

std::vector<Track*> TrackNavigator::getTracks() const
{
    std::vector<Track*> copy;
    copy.reserve (tracks.size());

    for (const auto& track : tracks)
        copy.push_back (track.get());

    return copy;
}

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
            if (root != nullptr && root->modules != nullptr)
                for (auto* module : *root->modules)
                    if (auto* bridge = dynamic_cast<TrackIn*> (module))
                        bridge->trackGone (track.get());

            TrackUtil::releaseStrips (patchEditor, track.get());
            TrackUtil::unregisterFromMixer (track.get());
        }

        gone = std::move (tracks);
        tracks.clear();
    }

    currentTrack = nullptr;

    for (auto& track : gone)
    {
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

    for (auto& track : tracks)
    {
        track->setBounds (LaneLayout::headerWidth, y, LaneLayout::pixelsFor (track->trackLength, zoom), track->getHeight());
        y += track->getHeight();
    }

    syncTrackControls();
    adjustHeight();
    repaint();
}

double TrackNavigator::longestTrackSeconds() const
{
    double longest = 0.0;

    for (const auto& track : tracks)
        if (std::isfinite (track->trackLength))
            longest = juce::jmax (longest, track->trackLength);

    return longest;
}

void TrackNavigator::syncTrackControls()
{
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
        header->setBounds (LaneLayout::headerX (getX()), track->getY(), LaneLayout::headerWidth, track->getHeight());
        header->refresh();
    }
}

void TrackNavigator::setAllLaneHeights (int height)
{
    for (auto& track : tracks)
        if (track->getHeight() != height)
            track->setSize (track->getWidth(), height);

    restack();
}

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

    if (auto* project = Project::getInstance())
        dragger.grid = ArrangementZoom::draggerGrid (Region::currentDeviceRate(), project->tempo.load(), zoom);

    for (auto& track : tracks)
        track->setZoom (zoom);

    restack();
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
            if (entry->parameter == nullptr || ! entry->pending.exchange (false, std::memory_order_acq_rel))
                continue;

            const float value = entry->value.load (std::memory_order_relaxed);

            if (std::isnan (entry->lastSent) || value != entry->lastSent)
            {
                entry->lastSent = value;
                entry->parameter->setValueNotifyingHost (value);
            }
        }
    }
}

void TrackNavigator::timerCallback()
{
    sendPendingAutomation();

    for (auto& track : tracks)
        track->serviceRecording();
}

void TrackNavigator::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* project = Project::getInstance();

    if (project == nullptr || source != project || project->tempo.load() == lastKnownTempo)
        return;

    lastKnownTempo = project->tempo.load();
    juce::Logger::writeToLog ("TrackNavigator: tempo change detected, walking regions");

    double rate = project->sampleRate.load();

    if (project->deviceManager != nullptr)
        if (auto* device = project->deviceManager->getCurrentAudioDevice())
            rate = device->getCurrentSampleRate();

    for (auto& track : tracks)
        for (auto& region : track->getRegions())
            if (auto* audioRegion = dynamic_cast<AudioRegion*> (region.get()))
                audioRegion->applyTempoStretch (lastKnownTempo, rate);
}

//==============================================================================
void TrackNavigator::copySelectedRegions()
{
    Session::getInstance()->clearClipboard();

    for (auto* track : getTracks())
        track->copySelectedRegions();
}

void TrackNavigator::cutSelectedRegions()
{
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
    if (currentTrack != nullptr)
        currentTrack->pasteRegions (getSamplePosition());
}

void TrackNavigator::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void TrackNavigator::resized()
{
    syncTrackControls();
}
