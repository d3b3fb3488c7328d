/*
 * Plays a bound audio track into the patch, records patch audio into it, and filters MIDI events
 * by channel. Binding a track, directly or by choosing its name in the properties, sets the type
 * on which process() and bounce() depend: both do nothing unless it is 0. process() picks
 * playback, recording or monitoring for each block; playback and bounce() share playBlock(), which
 * applies volume, pan, mute and solo.
 */
#include "engine/TrackIn.h"

#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "project/AudioManager.h"
#include "project/MidiRegion.h"
#include "project/Track.h"
#include "project/ValueCallback.h"
#include "ui/arrangement/TrackNavigator.h"

#include <cmath>

namespace
{
// Finds the samples feeding an input from its first connection only. A buffer shorter than
// numFrames counts as no source, so callers can index numFrames samples after a null check alone.
const float* sourceOf (const Pin* input, int numFrames) noexcept
{
    if (input == nullptr || input->connections.empty() || input->connections.front() == nullptr)
        return nullptr;

    const auto* buffer = input->connections.front()->buffer.get();

    if (buffer == nullptr || buffer->getNumChannels() < 1 || buffer->getNumSamples() < numFrames)
        return nullptr;

    return buffer->getReadPointer (0);
}

// Gives 1 to 16 for channel messages and 0 for system or empty ones: status 0x93 gives 3 + 1 = 4,
// while 0xF8 gives 0.
int channelOf (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() < 1)
        return 0;

    const int status = message.getRawData()[0];
    return status < 0xF0 ? (status & 0x0F) + 1 : 0;
}
} // namespace

TrackIn::TrackIn (int, TrackNavigator* navigatorToUse, double sampleRateToUse, int bufferSizeToUse)
    : navigator (navigatorToUse)
{
    jassert (navigator != nullptr);
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Track In");

    trackListener = std::make_unique<ValueCallback> (trackValue, [this] (const juce::Value& value)
    {
        for (int i = 0; i < navigator->getNumTracks(); ++i)
        {
            // The first track with the chosen name wins; if none matches, the present binding
            // stays.
            if (auto* candidate = navigator->getTrack (i); candidate != nullptr && candidate->name == value.toString())
            {
                bindTrack (candidate);
                return;
            }
        }
    });
}

TrackIn::~TrackIn()
{
    trackListener.reset();

    if (auto* bound = track.load())
        bound->removeEventListener (this);
}

void TrackIn::bindTrack (Track* newTrack)
{
    // The callback reads the binding and the type while it runs the graph.
    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());

    if (auto* previous = track.load(); previous != nullptr && previous != newTrack)
        previous->removeEventListener (this);

    // Binding the same track again must not register this module as a listener twice.
    if (newTrack == track.load())
        return;

    track = newTrack;

    if (newTrack != nullptr)
    {
        type = (int) newTrack->getType();
        newTrack->AddEventListener (this);
    }
}

void TrackIn::trackGone (Track* goingTrack)
{
    // Clears the binding only while it still points at goingTrack, so another track bound in the
    // meantime survives. The pointer is compared, not dereferenced.
    track.compare_exchange_strong (goingTrack, nullptr);
}

void TrackIn::setVolume (float newVolume)
{
    volumeProperty.setVolume (newVolume);
}

//==============================================================================
std::pair<float, float> TrackIn::panGains (float pan) noexcept
{
    // Maps pan -1..1 to an angle of 0..pi/2, so the squares of both gains add up to 1. Centre (0)
    // gives pi/4 and about 0.707 on each side; -1 gives 1 and 0.
    const double theta = ((double) pan + 1.0) * juce::MathConstants<double>::pi / 4.0;
    return { (float) std::cos (theta), (float) std::sin (theta) };
}

float TrackIn::audibility (const Track& boundTrack, bool anyTrackSoloed) noexcept
{
    // Mute is tested first, so a track both muted and soloed stays silent.
    if (boundTrack.mute.load())
        return 0.0f;

    if (anyTrackSoloed)
        return boundTrack.solo.load() ? 1.0f : 0.0f;

    return 1.0f;
}

void TrackIn::playBlock (int numFrames)
{
    auto* boundTrack = track.load();

    if (boundTrack == nullptr || pins.size() < 4 || pins[2]->buffer == nullptr || pins[3]->buffer == nullptr)
        return;

    auto& outLeft = *pins[2]->buffer;
    auto& outRight = *pins[3]->buffer;
    numFrames = juce::jmin (numFrames, outLeft.getNumSamples(), outRight.getNumSamples());

    // The span the engine renders now: the step before the graph stored its start.
    const auto start = juce::jmax ((juce::int64) 0, boundTrack->playPosition.load());
    const auto [c, s] = panGains (boundTrack->pan.load());

    bool anySolo = false;

    for (int i = 0; i < navigator->getNumTracks(); ++i)
        anySolo = anySolo || navigator->getTrack (i)->solo.load();

    const float w = audibility (*boundTrack, anySolo);
    const float trackVolume = boundTrack->volume.load();
    float* left = outLeft.getWritePointer (0);
    float* right = outRight.getWritePointer (0);
    const auto peaks = boundTrack->renderBlock (start, numFrames, left, right);

    // With volume 0.5, centre pan and an audible track the gain is 0.5 * 0.707 * 1, about 0.354.
    juce::FloatVectorOperations::multiply (left, trackVolume * c * w, numFrames);
    juce::FloatVectorOperations::multiply (right, trackVolume * s * w, numFrames);
    outLeft.setNotClear();
    outRight.setNotClear();

    // The peaks were returned before the gains above were applied, so these magnitudes follow pan
    // but not the volume, mute or solo factors.
    boundTrack->magnitudeLeft = (double) (peaks.first * c);
    boundTrack->magnitudeRight = (double) (peaks.second * s);
}

void TrackIn::process()
{
    if (type != 0 || pins.size() < 4 || pins[2]->buffer == nullptr || pins[3]->buffer == nullptr)
        return;

    const int n = juce::jmin (bufferSize, pins[2]->buffer->getNumSamples());
    const float* sourceLeft = sourceOf (pins[0], n);
    const float* sourceRight = sourceOf (pins[1], n);
    float* outLeft = pins[2]->buffer->getWritePointer (0);
    float* outRight = pins[3]->buffer->getWritePointer (0);
    pins[2]->buffer->setNotClear();
    pins[3]->buffer->setNotClear();

    auto* boundTrack = track.load();
    const bool navigatorRecording = navigator->isRecording();
    enum class Mode { monitor, playback, recording } mode = Mode::monitor;

    if (boundTrack != nullptr)
    {
        // Playing or bouncing wins over recording. While the navigator only records, an armed
        // track records and the others play back.
        if (navigator->isPlaying() || bounceMode.load())
            mode = Mode::playback;
        else if (navigatorRecording)
            mode = boundTrack->recording.load() ? Mode::recording : Mode::playback;
    }

    if (mode == Mode::playback)
    {
        recordingStarted = false;
        playBlock (n);
        return;
    }

    if (mode == Mode::recording)
    {
        // The first block of a take rewinds the index. Both other modes reset the flag, so the
        // next take starts at 0 again.
        if (! recordingStarted)
        {
            recordIndex = 0;
            recordingStarted = true;
        }

        // Volume goes into the take: an input of 0.8 at volume 0.5 is stored, and sent on, as 0.4.
        const float trackVolume = boundTrack->volume.load();

        for (int i = 0; i < n; ++i)
        {
            const float l = sourceLeft != nullptr ? sourceLeft[i] * trackVolume : 0.0f;
            const float r = sourceRight != nullptr ? sourceRight[i] * trackVolume : 0.0f;

            // An unconnected side is not written to the take, though the shared index advances,
            // which keeps both channels aligned.
            if (sourceLeft != nullptr)
                boundTrack->setSample (0, recordIndex, l);

            if (sourceRight != nullptr)
                boundTrack->setSample (1, recordIndex, r);

            outLeft[i] = l;
            outRight[i] = r;
            ++recordIndex;
        }

        return;
    }

    recordingStarted = false;

    // Inputs pass only when the navigator records and no track is bound, since a bound one would
    // be in another mode. Otherwise this writes silence.
    for (int i = 0; i < n; ++i)
    {
        outLeft[i] = navigatorRecording && sourceLeft != nullptr ? sourceLeft[i] : 0.0f;
        outRight[i] = navigatorRecording && sourceRight != nullptr ? sourceRight[i] : 0.0f;
    }
}

void TrackIn::bounce()
{
    if (type != 0)
        return;

    if (track.load() == nullptr)
    {
        juce::Logger::writeToLog ("TrackIn::bounce: skipping AUDIO TrackIn '" + getName()
                                  + "' with no track assigned (orphan or load not rewired)");
        return;
    }

    if (pins.size() >= 4)
        playBlock (bufferSize);
}

//==============================================================================
void TrackIn::eventReceived (Event* event)
{
    if (event == nullptr)
        return;

    // This method owns the event: each path below deletes it or hands it to the output pin.
    auto* boundTrack = track.load();
    const int eventChannel = channelOf (event->message);

    if (boundTrack != nullptr && boundTrack->recording.load() && event->source != nullptr)
    {
        if (eventChannel != boundTrack->midiChannel.load())
        {
            delete event;
            return;
        }

        // Recording edits the region (a component): only events the message
        // thread delivers are recorded, never those of a running audio block.
        if (auto* region = dynamic_cast<MidiRegion*> (boundTrack->recordingRegion != nullptr ? boundTrack->recordingRegion
                                                                                           : boundTrack->currentRegion);
            region != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        {
            const auto position = (juce::int64) navigator->getSamplePosition();
            region->addMessage (event->message, 0.0, position);
        }
    }

    // Without a bound track nothing is filtered. A system message has channel 0, so it passes only
    // if the track's channel is also 0.
    if (boundTrack != nullptr && eventChannel != boundTrack->midiChannel.load())
    {
        delete event;
        return;
    }

    if (pins.size() >= 6 && ! pins[5]->connections.empty())
        pins[5]->sendEvent (event);
    else
        delete event;
}

//==============================================================================
void TrackIn::configurePins()
{
    // The order matters: process() and playBlock() reach the audio pins as 0 to 3, and
    // eventReceived() sends through pin 5.
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "L" },
                               { Terminal::IN, Terminal::AUDIO, "R" },
                               { Terminal::OUT, Terminal::AUDIO, "L" },
                               { Terminal::OUT, Terminal::AUDIO, "R" },
                               { Terminal::IN, Terminal::EVENT, "G", "", true },
                               { Terminal::OUT, Terminal::EVENT, "G" } });
}

juce::String TrackIn::getCategory()   { return "Input / Output"; }

juce::Array<juce::PropertyComponent*>* TrackIn::getProperties()
{
    properties.clear();
    properties.add (volumeProperty.makeSlider());

    juce::StringArray names;
    juce::Array<juce::var> values;

    for (int i = 0; i < navigator->getNumTracks(); ++i)
    {
        names.add (navigator->getTrack (i)->name);
        values.add (navigator->getTrack (i)->name);
    }

    // The choice stores the track's name in trackValue, which the listener made in the constructor
    // turns back into a track.
    properties.add (new juce::ChoicePropertyComponent (trackValue, "Track", names, values));
    return &properties;
}
