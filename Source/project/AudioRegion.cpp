/*
 * Implements a region that shows and edits audio on a track, keeping its pixel bounds in step with
 * positions counted in samples. Moves and resizes arrive at componentMovedOrResized(), which picks
 * a snap routine; that routine converts pixels to samples, fits them to the grid and the
 * neighbours, and writes rounded bounds back. While boundsGuard is set, bounds changes are not
 * taken for gestures. Edits build a new buffer and swap it in, since the old one may be shared
 * with other regions. The waveform is only marked stale then, and measured when it is next needed.
 */
#include "project/AudioRegion.h"

#include "project/AudioUtils.h"
#include "project/MultiComponentDragger.h"
#include "project/Project.h"
#include "project/ResizeConstrainer.h"
#include "project/ResizeRegionAction.h"
#include "project/Track.h"
#include "project/SmartSample.h"
#include "project/ValueCallback.h"

#include <cmath>
#include <mutex>

namespace
{
double projectTempo()
{
    // A project's tempo is passed on unchecked, so code here that divides by it tests for a value
    // above zero first.
    auto* project = Project::getInstance();
    return project != nullptr ? (double) project->tempo.load() : 120.0;
}

int truncated (double value) { return Region::pixelsTruncated (value); }
int rounded (double value) { return Region::pixelsRounded (value); }

std::shared_ptr<juce::AudioBuffer<float>> twoChannelCopy (const juce::AudioBuffer<float>* source, int offset, int numFrames)
{
    // The result has numFrames frames on two channels, and what source cannot supply stays silent.
    // A mono source fills both channels; channels past the second are ignored. With 1000 source
    // samples, offset 800 and 500 frames, 200 are copied and 300 stay zero.
    auto copy = std::make_shared<juce::AudioBuffer<float>> (2, juce::jmax (0, numFrames));
    copy->clear();

    if (source == nullptr || source->getNumChannels() == 0 || source->hasBeenCleared() || numFrames <= 0)
        return copy;

    const int available = juce::jlimit (0, numFrames, source->getNumSamples() - offset);

    if (offset < 0 || available <= 0)
        return copy;

    for (int channel = 0; channel < 2; ++channel)
        copy->copyFrom (channel, 0, *source, juce::jmin (channel, source->getNumChannels() - 1), offset, available);

    return copy;
}

/** A two-channel buffer that reads length frames of another from offset
    without copying them: it keeps the other alive, and neither is ever
    written (region audio is replaced whole, never changed in place). */
struct SharedFrames
{
    // Needs a source with at least one channel and a range that lies inside it; twoChannelShare()
    // checks both. The member order matters: channels reads from source, and frames is built from
    // channels. The const_cast is there because AudioBuffer takes non-const pointers; writing
    // through frames would change audio that other regions play.
    SharedFrames (AudioRegion::Audio sourceToKeep, int offset, int numFrames)
        : source (std::move (sourceToKeep)),
          channels { const_cast<float*> (source->getReadPointer (0, offset)),
                     const_cast<float*> (source->getReadPointer (juce::jmin (1, source->getNumChannels() - 1), offset)) },
          frames (channels, 2, numFrames)
    {
    }

    AudioRegion::Audio source;
    float* channels[2];
    juce::AudioBuffer<float> frames;
};

/** Length frames of source from offset as two channels, sharing source's
    samples where they cover the whole range; silence and ranges reaching
    beyond the audio get a buffer of their own, as before. */
AudioRegion::Audio twoChannelShare (const AudioRegion::Audio& source, int offset, int numFrames)
{
    if (source != nullptr && offset == 0 && numFrames == source->getNumSamples() && source->getNumChannels() == 2)
        return source;   // the very buffer, its cleared flag included

    // The end is tested by subtraction, so a large offset cannot overflow the int. A buffer
    // flagged as cleared goes the copying way too, as its copy then carries the cleared flag
    // itself.
    if (source == nullptr || source->getNumChannels() == 0 || source->hasBeenCleared() || numFrames <= 0
        || offset < 0 || offset > source->getNumSamples() - numFrames)
        return twoChannelCopy (source.get(), offset, numFrames);

    auto shared = std::make_shared<SharedFrames> (source, offset, numFrames);
    // An aliasing shared_ptr: it points at frames but counts references to the SharedFrames, which
    // holds source. The original samples therefore live until the last region using them lets go.
    return AudioRegion::Audio (shared, &shared->frames);
}

/** One cache for every region's waveform while any region lives. Regions
    only feed their thumbnails blocks of audio, so the cache's thread has
    nothing to do for them: one thread serves them all instead of one each. */
std::shared_ptr<juce::AudioThumbnailCache> sharedThumbnailCache()
{
    // The weak_ptr lets the cache and its thread go with the last region that holds it. Locking
    // and creating happen under one mutex, so two callers cannot each make a cache.
    static std::mutex mutex;
    static std::weak_ptr<juce::AudioThumbnailCache> shared;
    const std::lock_guard<std::mutex> lock (mutex);
    auto cache = shared.lock();

    if (cache == nullptr)
    {
        cache = std::make_shared<juce::AudioThumbnailCache> (1);
        shared = cache;
    }

    return cache;
}
} // namespace


//==============================================================================
AudioRegion::AudioRegion (const juce::File& file, const juce::String& clipRef, juce::AudioFormatManager& formats, double rate)
{
    // Zoom is in pixels per second: three seconds at 40 are 120 pixels. It is set before
    // buildCommon(), which derives the drag grid from it.
    zoom = 40.0f;
    sampleRate = rate;

    SmartSample sample;
    sample.loadFromFile (file, rate);  // throws: no region is made from an unreadable file

    buildCommon (formats);
    auto loaded = std::make_shared<juce::AudioBuffer<float>> (sample.getAudio().getNumChannels(), sample.getLength());
    loaded->makeCopyOf (sample.getAudio(), true);
    audio = std::move (loaded);
    fillThumbnail (rate);

    name = file.getFileNameWithoutExtension();
    clipReference = clipRef;
    referenceTempo = projectTempo();

    const int n = getAudioLength();
    boundsGuard = true;   // the first bounds are no move or resize gesture
    placeAt (0, 0, truncated (zoom * n / rate), 85);
    boundsGuard = false;
    length = n;
    juce::Logger::writeToLog (juce::String (getX()) + " " + juce::String (getY()) + " "
                              + juce::String (getWidth()) + " " + juce::String (getHeight()));
    createProperties();
}

AudioRegion::AudioRegion (AudioRegion* source, juce::AudioFormatManager& formats, double rate,
                          juce::int64 offset, juce::int64 numFrames)
{
    // Here offset and numFrames count samples in source's buffer, not on the time line. Trim and
    // loop settings are not taken over, because offset already selects the first sample and
    // numFrames becomes the length.
    jassert (source != nullptr);
    sampleRate = rate;
    zoom = source->zoom;
    buildCommon (formats);
    audio = twoChannelShare (source->audio, (int) offset, (int) numFrames);
    fillThumbnail (rate);

    name = source->name;
    clipReference = source->clipReference;
    audioEdited = true;
    referenceTempo = source->referenceTempo;
    followTempo = source->followTempo;
    // Assigned directly, not through setPitch(): the shared samples already contain the shift, and
    // going through the setter would apply it a second time.
    pitch = source->pitch;
    gain = source->gain;

    boundsGuard = true;   // the first bounds are no move or resize gesture
    placeAt (0, 0, truncated (zoom * (double) numFrames / rate), 60);
    boundsGuard = false;
    length = numFrames;
    // Comes after the settings are copied, since the juce::Value objects take their starting
    // contents from those fields.
    createProperties();
}

AudioRegion::AudioRegion (const juce::AudioBuffer<float>* buffer, juce::AudioFormatManager& formats, double rate,
                          juce::int64 numFrames)
{
    sampleRate = rate;
    // Makes a beat 7.5 pixels wide at any positive tempo: at 120 BPM the zoom is 15 pixels per
    // second and a beat lasts half a second.
    zoom = (float) (projectTempo() * 0.125);
    buildCommon (formats);
    audio = twoChannelCopy (buffer, 0, (int) numFrames);
    fillThumbnail (rate);

    name = "new";
    referenceTempo = projectTempo();
    length = numFrames;
    boundsGuard = true;   // the first bounds are no move or resize gesture
    placeAt (0, 0, truncated (zoom * (double) numFrames / rate), 85);
    boundsGuard = false;
    createProperties();
}

AudioRegion::~AudioRegion()
{
    // The timer, the value callbacks, the thumbnail and the component listener all call into this
    // object, so they are detached before the members are destroyed.
    stopTimer();
    valueCallbacks.clear();

    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);

    removeComponentListener (this);
}

void AudioRegion::buildCommon (juce::AudioFormatManager& formats)
{
    // Only the address is kept, and getThumbnail() may use it much later, so the format manager
    // has to outlive the region.
    thumbnailFormats = &formats;

    // The constrainer has to exist before the edges that are given its pointer. resized() uses all
    // three without a null check, so buildCommon() must run before the region gets its first
    // bounds.
    constrainer = std::make_unique<ResizeConstrainer> (1000);
    rightEdge = std::make_unique<juce::ResizableEdgeComponent> (this, constrainer.get(), juce::ResizableEdgeComponent::rightEdge);
    leftEdge = std::make_unique<juce::ResizableEdgeComponent> (this, constrainer.get(), juce::ResizableEdgeComponent::leftEdge);

    addComponentListener (this);

    for (auto* edge : { rightEdge.get(), leftEdge.get() })
    {
        addAndMakeVisible (edge);
        // Listening to the edges is what brings their mouse events to mouseDown() and mouseUp(),
        // where eventComponent tells an edge from the region's body.
        edge->addMouseListener (this, false);
    }

    // The grid is one beat in whole pixels: zoom 40 at 120 BPM gives 40 * 60 / 120 = 20.
    if (dragger != nullptr && projectTempo() > 0.0)
        dragger->grid = truncated (zoom * 60.0 / projectTempo());
}

void AudioRegion::fillThumbnail (double rate, int numChannels)
{
    if (audio == nullptr)
        return;

    // The waveform is measured when it is first drawn: regions that never
    // show (copies far along the song) never pay for it.
    thumbnailRate = rate > 0.0 ? rate : 44100.0;
    thumbnailChannels = numChannels > 0 ? numChannels : audio->getNumChannels();
    thumbnailStale = true;
}

juce::AudioThumbnail& AudioRegion::getThumbnail()
{
    // Creates the thumbnail on first use and feeds it the whole buffer as one block when it is
    // marked stale. Otherwise it keeps what it held, so swapped audio shows only after
    // fillThumbnail() has set the flag.
    if (thumbnail == nullptr)
    {
        thumbnailCache = sharedThumbnailCache();
        thumbnail = std::make_unique<juce::AudioThumbnail> (512, *thumbnailFormats, *thumbnailCache);
        thumbnail->addChangeListener (this);
    }

    if (thumbnailStale && audio != nullptr)
    {
        thumbnail->reset (thumbnailChannels, thumbnailRate, audio->getNumSamples());
        thumbnail->addBlock (0, *audio, 0, audio->getNumSamples());
    }

    thumbnailStale = false;
    return *thumbnail;
}

double AudioRegion::getThumbnailSeconds()
{
    // While the waveform is unmeasured the length comes from the buffer, so that asking for a
    // width does not trigger the very measuring that fillThumbnail() put off.
    if (thumbnailStale && audio != nullptr)
        return (double) audio->getNumSamples() / thumbnailRate;

    return getThumbnail().getTotalLength();
}

void AudioRegion::setAudio (Audio newAudio)
{
    audio = std::move (newAudio);
    playbackChanged();
}

//==============================================================================
int AudioRegion::getNumSamples()
{
    // A stored length wins. Without one, a region narrower than its thumbnail bounds is taken as
    // trimmed and its width is converted: 80 pixels at zoom 40 and 44100 Hz are 88200 samples.
    // Failing that, the whole buffer counts.
    if (length > 0)
        return (int) length;

    const int w = getWidth();

    if (thumbnailBounds != nullptr && w > 0 && w < thumbnailBounds->getWidth() && zoom > 0.0f)
        return (int) ((float) w / zoom * (float) sampleRate);

    return getAudioLength();
}

void AudioRegion::setThumbnailBounds (juce::Rectangle<int>* bounds)
{
    // Takes ownership of bounds and deletes the previous rectangle; null removes it.
    thumbnailBounds.reset (bounds);
}

juce::Rectangle<int>* AudioRegion::getThumbnailBounds()
{
    // Hands out a fresh copy that the caller must delete, or null when no bounds are set. Changing
    // the copy does not affect the region.
    return thumbnailBounds != nullptr ? new juce::Rectangle<int> (*thumbnailBounds) : nullptr;
}

void AudioRegion::setLoop (bool shouldLoop)
{
    double seconds = getThumbnailSeconds();

    // loopCount counts the repeats after the first pass, so a value of 3 makes the region four
    // passes wide. Switching the loop off goes back to the width of one pass.
    if (shouldLoop)
        seconds *= (loopCount + 1);

    sizeTo (truncated (zoom * seconds), getHeight());
    loop = shouldLoop;
    thumbDirty = true;
}

void AudioRegion::setGain (float newGain)
{
    newGain = juce::jlimit (0.0f, 4.0f, newGain);

    // Ends the loop between field and property: setValue() below leads to the callback from
    // createProperties(), which calls setGain() again with the same number. The field must
    // therefore be assigned before the property is set.
    if (newGain == gain)
        return;

    gain = newGain;

    if (gainValue != nullptr)
        gainValue->setValue ((double) gain);

    playbackChanged();
    sendChangeMessage();
    repaint();
}

Region::ResizeState AudioRegion::captureResizeState() const
{
    // With no stored length the width stands in for it: 100 pixels at zoom 40 and 48000 Hz give
    // 120000 samples.
    const auto len = length > 0 ? length : (juce::int64) std::llround (getWidth() / zoom * sampleRate);
    return { startPosition, trimOffset, len };
}

void AudioRegion::applyResizeState (const ResizeState& state)
{
    trimOffset = juce::jmax ((juce::int64) 0, state.trim);
    length = juce::jmax ((juce::int64) 0, state.length);
    setSampleOffset (state.start, true, false, false);

    // The samples are the truth here and the bounds are derived from them. Without the guard a
    // snap routine would take the new bounds for a gesture and shift the restored values to the
    // grid.
    boundsGuard = true;
    placeAt (rounded ((double) state.start / sampleRate * zoom), getY(),
             rounded ((double) length / sampleRate * zoom), getHeight());
    boundsGuard = false;

    playbackChanged();
    sendChangeMessage();
    repaint();
}

void AudioRegion::timerCallback()
{
    // The flag gathers change messages between ticks, so however many arrive, one tick updates the
    // region once.
    if (thumbDirty)
        updateThumb();
}

void AudioRegion::startRecording()
{
    thumbnailStale = false;   // the take replaces what the audio showed
    // The stale flag is already down, so getThumbnail() does not measure the old audio just to
    // have it reset here.
    getThumbnail().reset (2, currentDeviceRate());
    startTimer (100);
}

void AudioRegion::stopRecording()
{
    stopTimer();
}

void AudioRegion::updateThumb()
{
    // Marking the waveform stale first makes getThumbnailSeconds() answer from the current buffer
    // instead of the old thumbnail. Width, thumbnail bounds and length then cover the whole
    // buffer, whatever length was stored before.
    fillThumbnail (sampleRate, 2);

    const int width = truncated (zoom * getThumbnailSeconds());
    boundsGuard = true;
    sizeTo (width, getHeight());
    boundsGuard = false;

    if (thumbnailBounds != nullptr)
        thumbnailBounds->setWidth (width);

    length = getAudioLength();
    playbackChanged();
    repaint();
    thumbDirty = false;
}

void AudioRegion::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == thumbnail.get())
        thumbDirty = true;
}

//==============================================================================
void AudioRegion::setZoom (float newZoom)
{
    // Read before zoom changes, because getNumSamples() may have to work the count out from the
    // present width at the old zoom.
    const int n = getNumSamples();
    zoom = newZoom;
    boundsGuard = true;

    double seconds = (double) n / sampleRate;

    if (loop)
        seconds *= (loopCount + 1);

    const int width = rounded (seconds * zoom);
    const double tempo = projectTempo();
    juce::int64 beatStart = startPosition;

    if (tempo > 0.0)
    {
        // The start is rounded to the nearest beat for placement only; startPosition keeps its
        // value. At 120 BPM and 44100 Hz a beat is 22050 samples, so a start of 30000 is drawn at
        // 22050, which is pixel 20 at zoom 40.
        const double beat = 60.0 / tempo * sampleRate;
        beatStart = (juce::int64) ((double) std::llround ((double) startPosition / beat) * beat);
    }

    xPosition = rounded ((double) beatStart / sampleRate * zoom);
    placeAt (xPosition, 0, width, getHeight());
    boundsGuard = false;

    rightEdge->setBounds (width - 8, 0, 8, getHeight());
    leftEdge->setBounds (0, 0, 8, getHeight());

    if (thumbnailBounds != nullptr)
        thumbnailBounds->setSize (rounded ((double) getAudioLength() / sampleRate * zoom), getHeight());

    if (dragger != nullptr && tempo > 0.0)
        dragger->grid = truncated (zoom * 60.0 / tempo);

    constrainer->maximumWidth = truncated ((double) getAudioLength() / sampleRate * zoom);
    thumbDirty = true;
}

void AudioRegion::resized()
{
    if (thumbnailBounds != nullptr)
        thumbnailBounds->setHeight (getHeight());

    // The limit is the full length of the audio in pixels, so it depends on zoom and setZoom() has
    // to work it out again.
    constrainer->maximumWidth = truncated (zoom * (double) getAudioLength() / sampleRate);
    rightEdge->setBounds (getWidth() - 8, 0, 8, getHeight());
    leftEdge->setBounds (0, 0, 8, getHeight());
    thumbDirty = true;
}

void AudioRegion::componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized)
{
    // Bounds written back by the snap routines would otherwise land here again and be snapped a
    // second time.
    if (boundsGuard)
        return;

    // The two flags tell the gestures apart: pulling the left edge changes position and width,
    // dragging the body only the position, pulling the right edge only the width.
    if (wasMoved && wasResized)
        snapLeftEdge();
    else if (wasMoved)
        snapMove();
    else if (wasResized)
        snapRightEdge();

    thumbDirty = true;
}

void AudioRegion::snapLeftEdge()
{
    auto* project = Project::getInstance();
    const double rate = currentDeviceRate();
    const bool snapping = project != nullptr && project->snapToGrid;
    const double step = snapping ? RegionPlacement::gridStep (rate, projectTempo(), zoom,
                                                              juce::ModifierKeys::currentModifiers.isShiftDown()) : 0.0;

    // Both edges are converted to samples. The end e then stays fixed while only the start is
    // snapped, so the region gets longer or shorter at its front.
    const auto s = (juce::int64) std::llround (getX() / zoom * rate);
    const auto e = (juce::int64) std::llround ((getX() + getWidth()) / zoom * rate);
    const auto snapped = juce::jmax ((juce::int64) 0, RegionPlacement::snap (s, step));
    // A grid point at or beyond the right edge is ignored, as it would leave the region with no
    // length.
    auto o = snapped < e ? snapped : s;

    if (isOnTrack() && e - o > 0)
    {
        const auto free = RegionPlacement::findFreeStart (juce::jmax ((juce::int64) 0, o), e - o, otherRegionSpans(), startPosition);

        if (free < e)
            o = free;
    }

    // The first event of a gesture stores start and trim, and later events measure from these, so
    // clamping and rounding do not add up over a drag. With anchorStart 1000 and anchorTrim 200, a
    // start of 1500 gives trim 700, and a start of 500 gives -300, raised to 0. mouseUp() sets the
    // anchor back to -1.
    if (anchorStart < 0)
    {
        anchorStart = startPosition;
        anchorTrim = trimOffset;
    }

    trimOffset = juce::jmax ((juce::int64) 0, anchorTrim + o - anchorStart);

    if (o != startPosition)
        setSampleOffset (o, true, true, false);
    else
        previousStart = o;

    const int x = rounded ((double) o / rate * zoom);
    const int width = rounded ((double) (e - o) / rate * zoom);

    if (x != getX() || width != getWidth())
    {
        boundsGuard = true;
        placeAt (x, getY(), width, getHeight());
        boundsGuard = false;
    }

    // Taken from the snapped samples, not read back from the width, which has been rounded to
    // whole pixels.
    length = e - o;
    playbackChanged();
    sendChangeMessage();
}

void AudioRegion::snapMove()
{
    auto* project = Project::getInstance();
    const double rate = currentDeviceRate();
    auto s = (juce::int64) std::llround (getX() / zoom * rate);

    // A follower is a region carried along while another selected region is dragged. It takes its
    // position as it comes, since snapping each region by itself would change the distances within
    // the selection.
    const bool follower = dragger != nullptr && dragger->dragging && dragger->getSelectedComponents().size() >= 2
                       && dragger->draggedComponent != this && dynamic_cast<Region*> (dragger->draggedComponent) != nullptr;

    if (! follower)
    {
        if (project != nullptr && project->snapToGrid)
            s = RegionPlacement::snap (s, RegionPlacement::gridStep (rate, projectTempo(), zoom,
                                                                     juce::ModifierKeys::currentModifiers.isShiftDown()));

        // Clears the lowest bit, so the start becomes an even sample number: 22051 turns into
        // 22050.
        s &= ~(juce::int64) 1;

        if (isOnTrack() && getNumSamples() > 0)
            s = RegionPlacement::findFreeStart (juce::jmax ((juce::int64) 0, s), getNumSamples(), otherRegionSpans(), startPosition);
    }

    previousStart = s;

    if (s != startPosition)
        setSampleOffset (s, true, true, false);

    // A start at or past the end of the track is pulled back by the audio's length from that end,
    // then to the nearest beat. With 60 seconds at 44100 Hz, 80000 samples of audio and 120 BPM,
    // 2566000 becomes beat 116, sample 2557800. Without a tempo the beat counts as one sample.
    if (project != nullptr && rate > 0.0 && (double) startPosition >= (double) project->trackLength * rate)
    {
        const double tempo = projectTempo();
        const auto m = (juce::int64) ((double) project->trackLength * rate - getAudioLength());
        const double beat = tempo > 0.0 ? 60.0 / tempo * sampleRate : 1.0;
        setSampleOffset ((juce::int64) ((double) std::llround ((double) m / beat) * beat), false, false, true);
    }

    // Uses startPosition instead of s, because the step for the track's end may have moved the
    // region since.
    const int x = rounded ((double) startPosition / rate * zoom);

    if (x != getX())
    {
        boundsGuard = true;
        setTopLeftPosition (x, getY());
        boundsGuard = false;
    }

    playbackChanged();
    juce::Logger::writeToLog ("AudioRegion snapped to quarter note at sample " + juce::String (startPosition));
}

void AudioRegion::snapRightEdge()
{
    auto* project = Project::getInstance();
    auto l = (juce::int64) (getWidth() / zoom * sampleRate);

    if (project != nullptr && project->snapToGrid)
    {
        // The end goes to the grid, not the length, so a region with an off-grid start can still
        // end on a grid line. From start 5000, an end snapped to 44100 makes l 39100. An end that
        // snaps to the start or before it leaves l as dragged.
        const auto end = RegionPlacement::snap (startPosition + l, RegionPlacement::gridStep (currentDeviceRate(), projectTempo(), zoom,
                                                                                             juce::ModifierKeys::currentModifiers.isShiftDown()));
        if (end - startPosition > 0)
            l = end - startPosition;
    }

    if (isOnTrack())
    {
        // A negative room sets no limit; zero or more caps the length so that the region does not
        // run into its neighbour.
        const auto room = RegionPlacement::roomBeforeNext (startPosition, otherRegionSpans());

        if (room >= 0)
            l = juce::jmin (l, room);
    }

    const int width = rounded ((double) l / sampleRate * zoom);

    if (width != getWidth())
    {
        boundsGuard = true;
        sizeTo (width, getHeight());
        boundsGuard = false;
    }

    length = l;
    playbackChanged();
    sendChangeMessage();
}

void AudioRegion::setLengthSamples (juce::int64 n)
{
    if (n <= 0 || audio == nullptr)
        return;

    // The request is capped first by the audio left after the trim, then by the room before the
    // next region. With 100000 samples, a trim of 20000 and n at 90000, 80000 remain.
    const auto available = getAudioLength() - trimOffset;

    if (available > 0 && available < n)
        n = available;

    if (isOnTrack())
        if (const auto room = RegionPlacement::roomBeforeNext (startPosition, otherRegionSpans()); room > 0)
            n = juce::jmin (n, room);

    length = n;
    boundsGuard = true;
    sizeTo (rounded ((double) n / sampleRate * zoom), getHeight());
    boundsGuard = false;

    if (thumbnailBounds != nullptr)
        thumbnailBounds->setSize (juce::jmax (thumbnailBounds->getWidth(), rounded ((double) getAudioLength() / sampleRate * zoom)),
                                  getHeight());

    playbackChanged();
    sendChangeMessage();
    repaint();
}

void AudioRegion::consolidate()
{
    if (audio == nullptr)
        return;

    const int n = getAudioLength();

    if (loop && loopCount > 0)
    {
        // Writes every pass into one buffer and then drops the loop settings: 1000 samples with
        // loopCount 2 become 3000.
        auto repeated = std::make_shared<juce::AudioBuffer<float>> (audio->getNumChannels(), n * (loopCount + 1));
        repeated->clear();

        // A cleared source is silence, which the new buffer already holds, so the copying is
        // skipped.
        if (! audio->hasBeenCleared())
            for (int k = 0; k <= loopCount; ++k)
                for (int c = 0; c < audio->getNumChannels(); ++c)
                    repeated->copyFrom (c, k * n, *audio, c, 0, n);

        length = (juce::int64) n * (loopCount + 1);
        loopCount = 0;
        loop = false;
        // Has to precede updateThumb(), which takes width and length from the buffer in place.
        audio = std::move (repeated);
        audioEdited = true;
        updateThumb();
        consolidated = true;
        repaint();
        return;
    }

    const auto visible = length > 0 ? length : (juce::int64) std::llround (getWidth() / zoom * sampleRate);
    const auto available = (juce::int64) n - trimOffset;

    if (visible <= 0 || available <= 0)
        return;

    // Copies what the audio still has after the trim and leaves the rest silent. With 1000
    // samples, a trim of 200 and 900 visible, 800 are copied and 100 stay zero.
    const int kept = (int) juce::jmin (available, visible);
    auto trimmed = std::make_shared<juce::AudioBuffer<float>> (audio->getNumChannels(), (int) visible);
    trimmed->clear();

    for (int c = 0; c < audio->getNumChannels(); ++c)
        trimmed->copyFrom (c, 0, *audio, c, (int) trimOffset, kept);

    audio = std::move (trimmed);
    // The new buffer begins at the old trim point, so keeping the offset would trim the same
    // samples twice.
    trimOffset = 0;
    length = kept;
    fillThumbnail (sampleRate);

    if (thumbnailBounds != nullptr)
        thumbnailBounds->setWidth (getWidth());

    thumbDirty = true;
    audioEdited = true;
    consolidated = true;
    playbackChanged();
    repaint();
}

//==============================================================================
void AudioRegion::setReferenceTempo (double tempo)
{
    referenceTempo = tempo > 0.0 ? tempo : 120.0;

    // The field is set first, so the property's callback finds the tempo unchanged and does not
    // come back here.
    if (referenceTempoValue != nullptr)
        referenceTempoValue->setValue (referenceTempo);

    // A following region is stretched to the project's tempo at once, after which referenceTempo
    // holds that tempo instead of the one passed in.
    if (followTempo && std::abs (referenceTempo - projectTempo()) > 0.0001)
        applyTempoStretch (projectTempo(), currentDeviceRate());
}

bool AudioRegion::applyTempoStretch (double target, double rateToUse)
{
    // Returns true only after the audio has been replaced. Each early return logs its reason and
    // leaves the region as it was.
    const auto log = [] (const juce::String& line) { juce::Logger::writeToLog (line); };

    log ("AudioRegion::applyTempoStretch enter name=" + name + " followTempo=" + juce::String (followTempo ? 1 : 0)
         + " ref=" + juce::String (referenceTempo, 2) + " target=" + juce::String (target, 2));

    if (! followTempo)                      { log ("  -> skip: followTempo=false"); return false; }
    if (target <= 0.0 || referenceTempo <= 0.0) { log ("  -> skip: tempo <= 0"); return false; }
    if (audio == nullptr || getAudioLength() <= 0) { log ("  -> skip: buffer empty"); return false; }

    const double rate = rateToUse > 0.0 ? rateToUse : sampleRate;

    if (rate <= 0.0) { log ("  -> skip: sample rate <= 0"); return false; }

    // Output length over input length: audio at 90 BPM brought to 120 gives 0.75, so four seconds
    // become three.
    const double ratio = referenceTempo / target;

    if (std::abs (ratio - 1.0) < 0.0001)
    {
        log ("  -> skip: ratio ~ 1.0 (" + juce::String (ratio, 4) + ")");
        return false;
    }

    log ("  -> stretching ratio=" + juce::String (ratio, 4) + " inSamples=" + juce::String (getAudioLength()));
    auto result = AudioUtils::rubberbandProcess (*audio, ratio, 1.0, rate);

    if (result == nullptr)
    {
        log ("  -> stretchBufferRubberband returned nullptr");
        return false;
    }

    log ("  -> stretched outSamples=" + juce::String (result->getNumSamples()));
    const int resultLength = result->getNumSamples();
    audio = std::shared_ptr<const juce::AudioBuffer<float>> (std::move (result));
    // The trim scales with the audio, so the region still begins at the same musical spot: 40000
    // at ratio 0.75 becomes 30000. Stopping at resultLength - 1 leaves at least one sample of a
    // non-empty result, which the length limit below relies on.
    trimOffset = juce::jlimit ((juce::int64) 0, (juce::int64) resultLength - 1, (juce::int64) std::llround ((double) trimOffset * ratio));

    // The region keeps covering the same part of its audio: its length is
    // the stretched audio's from the trim on (in proportion when trimmed).
    const auto heard = (juce::int64) resultLength - trimOffset;
    length = length > 0 ? juce::jlimit ((juce::int64) 1, heard, (juce::int64) std::llround ((double) length * ratio)) : heard;

    int width = juce::jmax (1, rounded (getWidth() * ratio));

    // A longer region still ends where the next one on its lane starts, so
    // the two never play over each other.
    if (isOnTrack())
    {
        if (const auto room = RegionPlacement::roomBeforeNext (startPosition, otherRegionSpans()); room > 0 && room < length)
        {
            length = room;
            width = juce::jmax (1, rounded ((double) length / sampleRate * zoom));
        }
    }

    if (thumbnailBounds != nullptr)
        thumbnailBounds->setWidth (juce::jmax (1, rounded ((double) resultLength / rate * zoom)));

    fillThumbnail (rate);
    // Records the tempo the samples now have. A second call with the same target then finds a
    // ratio of 1 and skips, where the old value would stretch the audio again.
    referenceTempo = target;
    audioEdited = true;
    thumbDirty = true;
    playbackChanged();

    // Not a resize gesture: snapping the new right edge to the grid (at
    // either tempo) would cut the stretched audio short or pad it with silence.
    boundsGuard = true;
    sizeTo (width, getHeight());
    boundsGuard = false;

    sendChangeMessage();
    repaint();
    return true;
}

void AudioRegion::setPitch (float semitones)
{
    const float target = juce::jlimit (-12.0f, 12.0f, semitones);
    // The buffer already contains the present pitch, so only the difference is applied, as a
    // factor of 2^(delta/12). Going from 2 to 7 semitones is a delta of 5 and a factor of about
    // 1.335.
    const float delta = target - pitch;

    const auto store = [this, target]
    {
        pitch = target;

        if (pitchValue != nullptr)
            pitchValue->setValue ((double) target);
    };

    // Without enough change, or without audio, only the value is stored. This also ends the loop
    // through pitchValue: its callback calls setPitch() again with the stored value, and the delta
    // is then zero.
    if (std::abs (delta) < 0.5f || audio == nullptr || getAudioLength() <= 0)
    {
        store();
        return;
    }

    juce::Logger::writeToLog ("AudioRegion::setPitch name=" + name + " old=" + juce::String (pitch, 2)
                              + " new=" + juce::String (target, 2) + " delta=" + juce::String (delta, 2));

    auto result = AudioUtils::rubberbandProcess (*audio, 1.0, std::pow (2.0, delta / 12.0), sampleRate);

    // Leaves before store(), so pitch goes on describing the unchanged samples.
    if (result == nullptr)
    {
        juce::Logger::writeToLog ("  -> pitchShiftBufferRubberband returned nullptr");
        return;
    }

    audio = std::shared_ptr<const juce::AudioBuffer<float>> (std::move (result));
    fillThumbnail (sampleRate);
    store();
    audioEdited = true;
    thumbDirty = true;
    playbackChanged();
    repaint();
}

//==============================================================================
void AudioRegion::createProperties()
{
    // The old callbacks go before the Value objects they were made with are replaced.
    valueCallbacks.clear();
    pitchValue = std::make_unique<juce::Value> ((double) pitch);
    referenceTempoValue = std::make_unique<juce::Value> (referenceTempo);
    followTempoValue = std::make_unique<juce::Value> (followTempo);
    gainValue = std::make_unique<juce::Value> ((double) gain);

    valueCallbacks.push_back (std::make_unique<ValueCallback> (*pitchValue, [this] (const juce::Value& v)
    {
        setPitch ((float) (double) v.getValue());
    }));

    valueCallbacks.push_back (std::make_unique<ValueCallback> (*referenceTempoValue, [this] (const juce::Value& v)
    {
        const double tempo = (double) v.getValue();

        if (tempo != referenceTempo)
            setReferenceTempo (tempo);
    }));

    valueCallbacks.push_back (std::make_unique<ValueCallback> (*followTempoValue, [this] (const juce::Value& v)
    {
        const bool on = v.toString().getIntValue() > 0 || v.toString() == "true";
        juce::Logger::writeToLog ("AudioRegion FollowTempoListener fired -> nowOn=" + juce::String (on ? 1 : 0) + " name=" + name);

        // Switching on takes the audio to be at the project's tempo of that moment, so later
        // stretches start from there. Repeated "on" messages are ignored and do not overwrite the
        // recorded tempo.
        if (on && ! followTempo)
        {
            setReferenceTempo (projectTempo());  // follow tempo still off: only records the tempo
            followTempo = true;
            followTempoValue->setValue (true);
        }
        else if (! on)
        {
            followTempo = false;
        }
    }));

    valueCallbacks.push_back (std::make_unique<ValueCallback> (*gainValue, [this] (const juce::Value& v)
    {
        setGain ((float) (double) v.getValue());
    }));
}

juce::Array<juce::PropertyComponent*>* AudioRegion::getProperties()
{
    auto* list = Region::getProperties();
    // The controls refer to the region's own Value objects, so moving a slider runs the callbacks
    // set up in createProperties().
    list->add (new juce::SliderPropertyComponent (*pitchValue, "Pitch (semitones)", -12.0, 12.0, 1.0));
    list->add (new juce::SliderPropertyComponent (*referenceTempoValue, "Reference Tempo (BPM)", 30.0, 300.0, 0.1));
    list->add (new juce::BooleanPropertyComponent (*followTempoValue, "Follow Tempo", "Follow Tempo"));
    list->add (new juce::SliderPropertyComponent (*gainValue, "Gain", 0.0, 4.0, 0.01));
    return list;
}

//==============================================================================
void AudioRegion::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == leftEdge.get() || e.eventComponent == rightEdge.get())
    {
        // Has to be captured before the first drag event changes start, trim or length;
        // recordResize() compares the end state with it.
        resizeBefore = captureResizeState();
        edgeResizing = true;
        return;
    }

    Region::mouseDown (e);
}

void AudioRegion::mouseDrag (const juce::MouseEvent& e)
{
    // An edge component does its own resizing, and the result arrives through
    // componentMovedOrResized(), so the event is not handed on as a drag of the region.
    if (e.eventComponent == leftEdge.get() || e.eventComponent == rightEdge.get())
        return;

    Region::mouseDrag (e);
}

void AudioRegion::mouseUp (const juce::MouseEvent& e)
{
    // Ends the left-edge gesture, so that snapLeftEdge() takes a fresh anchor next time.
    anchorStart = -1;

    if (e.eventComponent == leftEdge.get() || e.eventComponent == rightEdge.get())
    {
        if (edgeResizing)
            recordResize();

        edgeResizing = false;
        return;
    }

    Region::mouseUp (e);
}

void AudioRegion::recordResize()
{
    const auto after = captureResizeState();
    auto* project = Project::getInstance();
    auto* undo = project != nullptr ? project->getUndoManager() : nullptr;

    // A click on an edge that changes nothing adds no undo step.
    if (undo == nullptr || after == resizeBefore)
        return;

    undo->beginNewTransaction();
    // The undo manager owns the action and also performs it straight away, on a region that
    // already has the after state.
    undo->perform (new ResizeRegionAction (this, resizeBefore, after));
}

void AudioRegion::paint (juce::Graphics& g)
{
    auto area = juce::Rectangle<int> (0, 0, getWidth(), getHeight());

    if (thumbnailBounds != nullptr)
        area = withinIntRange (thumbnailBounds->getX(), thumbnailBounds->getY(), getWidth(), thumbnailBounds->getHeight());

    const auto* track = dynamic_cast<const Track*> (getParentComponent());
    const auto base = track != nullptr ? track->getTrackColour() : juce::Colour (0xff4682b4);
    const auto fill = dragger != nullptr && dragger->isSelected (this) ? base.brighter (0.25f) : base;
    g.setColour (fill);
    g.fillRoundedRectangle (shownPart (area, g), 10.0f);

    // Only the part that shows is drawn: the thumbnail's work and memory
    // follow the visible pixels, not the region's length.
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // The part played, in seconds of the buffer: from the trim to the trim plus the region's
    // length.
    const double from = (double) trimOffset / rate, to = (double) (trimOffset + getNumSamples()) / rate;
    const auto visible = area.getIntersection (g.getClipBounds());

    if (! visible.isEmpty() && area.getWidth() > 0)
    {
        // Maps the visible pixels to time. For an area 400 pixels wide showing 10 seconds without
        // trim, a pixel is 0.025 seconds, so pixels 100 to 200 draw the span from 2.5 to 5
        // seconds.
        const double secondsPerPixel = (to - from) / area.getWidth();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        getThumbnail().drawChannels (g, visible, from + (visible.getX() - area.getX()) * secondsPerPixel,
                                 from + (visible.getRight() - area.getX()) * secondsPerPixel, gain);
    }

    g.setColour (base.darker (0.5f));
    g.drawRoundedRectangle (shownPart (area, g), 10.0f, 1.0f);

    const auto label = name.isNotEmpty() ? name : clipReference;

    if (label.isNotEmpty())
    {
        const juce::Font font (14.0f);
        // The label's backing is the text width plus 12, capped at the region's width less 12 and
        // not below zero. A 60-pixel text in a 50-pixel region gets a backing of 38 and 28 pixels
        // for the text, which is shortened with dots.
        const int pill = juce::jmax (0, juce::jmin (font.getStringWidth (label) + 12, juce::jmax (getWidth(), 12) - 12));
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillRoundedRectangle ((float) area.getX() + 6.0f, (float) area.getY() + 6.0f, (float) pill, 18.0f, 4.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (label, area.getX() + 11, area.getY() + 6, juce::jmax (pill, 10) - 10, 18,
                    juce::Justification::centredLeft, true);
    }

    // The red corner marks a region whose audio consolidate() has rewritten.
    if (consolidated)
    {
        juce::Path corner;
        corner.addTriangle ((float) area.getX(), (float) area.getY(), (float) area.getX() + 10.0f, (float) area.getY(),
                            (float) area.getX(), (float) area.getY() + 10.0f);
        g.setColour (juce::Colours::red);
        g.fillPath (corner);
    }

    // Drawing has just used the current waveform, so the next timer tick has nothing to do unless
    // another change arrives.
    thumbDirty = false;
}
