/*
 * Swaps whole sample contents under a running audio thread without making it wait. A writer builds
 * a new Content under writeLock, and publish() exchanges the pointer, then spins until
 * activeReaders is zero before the old one is freed. A Reader raises that count before it loads
 * the pointer, and this order is what keeps its buffer alive. Pitch changes requested on the audio
 * thread are only noted there; renderRequestedPitch() carries them out through setPitch().
 */
#include "modules/sound/dsp/Sampler.h"

#include "project/AudioManager.h"
#include "project/SmartSample.h"

#include <thread>

/** What the audio thread reads; never changed after it is published. */
struct Sampler::Content
{
    // Shared, so a pitch change can publish a new Content around the same source without copying
    // it.
    std::shared_ptr<const juce::AudioBuffer<float>> source;
    std::shared_ptr<const juce::AudioBuffer<float>> rendered;
    float renderedPitch = 1.0f;

    // Owners read the rendered channels when the pitch is not exactly 1.
    const juce::AudioBuffer<float>& playable() const noexcept
    {
        return rendered != nullptr && renderedPitch != 1.0f ? *rendered : *source;
    }
};

Sampler::Sampler (float sampleRateToUse, int bufferSizeToUse)
    : formatManager (AudioManager::getInstance()->getFormatManager()),
      sampleRate (sampleRateToUse),
      bufferSize (bufferSizeToUse),
      envelope (std::make_unique<WireBank::ADSR>())
{
    // An empty two-channel buffer is published at once, so current is not null and readers need no
    // check for it.
    auto empty = std::make_unique<Content>();
    empty->source = std::make_shared<const juce::AudioBuffer<float>> (2, 0);
    current.store (empty.release());
    prepareEnvelope();
}

Sampler::~Sampler()
{
    if (envelope->stage != WireBank::ADSR::idle)
        envelope->stage = WireBank::ADSR::releaseStage;

    playing = false;
    envelope->reset();

    // A Reader still alive holds pointers into the content, so the delete waits for the count to
    // reach zero.
    while (activeReaders.load() != 0)
        std::this_thread::yield();

    delete current.exchange (nullptr);
}

void Sampler::prepareEnvelope() noexcept
{
    // Times are given in samples: at 44100 Hz the attack is 4410 and the release 13230.
    envelope->setAttack ((float) (0.1 * (double) sampleRate));
    envelope->setRelease ((float) (0.3 * (double) sampleRate));
}

void Sampler::prepare (float newSampleRate, int newBufferSize) noexcept
{
    sampleRate = newSampleRate;
    bufferSize = newBufferSize;
    prepareEnvelope();
}

void Sampler::publish (std::unique_ptr<Content> next)
{
    // previous is destroyed on return, so the old content outlives the wait below.
    std::unique_ptr<Content> previous (current.exchange (next.release()));

    // A Reader that took the old content before the exchange is counted; wait for
    // it to finish (at most one audio block) before the old content goes.
    while (activeReaders.load() != 0)
        std::this_thread::yield();
}

const juce::AudioBuffer<float>& Sampler::getSampleBuffer() const noexcept
{
    return *current.load()->source;
}

const float* Sampler::getRenderedLeft() const noexcept
{
    const auto* content = current.load();
    return content->rendered != nullptr ? content->rendered->getReadPointer (0) : nullptr;
}

const float* Sampler::getRenderedRight() const noexcept
{
    const auto* content = current.load();
    return content->rendered != nullptr ? content->rendered->getReadPointer (1) : nullptr;
}

std::shared_ptr<const juce::AudioBuffer<float>> Sampler::render (const juce::AudioBuffer<float>& source, float p)
{
    const int frames = source.getNumSamples();
    // The output keeps the source's length: ratio 2 uses up the source halfway and pads the rest
    // with zeros, while ratio 0.5 reaches only about the middle of the source.
    const double ratio = juce::jlimit (0.25, 2.0, (double) p);
    auto rendered = std::make_shared<juce::AudioBuffer<float>> (2, frames);

    // The interpolators keep their history from one render to the next; frames
    // past the end of the channel are never read (the interpolator pads with 0).
    leftInterpolator.process (ratio, source.getReadPointer (0), rendered->getWritePointer (0), frames, frames, 0);
    rightInterpolator.process (ratio, source.getReadPointer (1), rendered->getWritePointer (1), frames, frames, 0);
    return rendered;
}

void Sampler::loadSample (const juce::File& file)
{
    // Loading and copying run before writeLock is taken, so a slow file does not hold up
    // setPitch(), and an exception leaves the published content and positions as they were.
    SmartSample sample;
    sample.loadFromFile (file, sampleRate);

    const auto& audio = sample.getAudio();
    const int frames = audio.getNumSamples();
    auto stereo = std::make_shared<juce::AudioBuffer<float>> (2, frames);

    // A mono file supplies channel 0 twice; channels beyond the second are dropped.
    for (int channel = 0; channel < 2; ++channel)
        stereo->copyFrom (channel, 0, audio, juce::jmin (channel, audio.getNumChannels() - 1), 0, frames);

    const juce::ScopedLock lock (writeLock);
    auto next = std::make_unique<Content>();
    next->source = stereo;

    if (const float p = pitch.load(); p != 1.0f)
    {
        next->rendered = render (*stereo, p);
        next->renderedPitch = p;
    }

    publish (std::move (next));
    // The positions change after the content is live. A Reader that still uses an old position in
    // between is stopped by the range check in readFrame().
    length = frames;
    end = frames;
    position = 0;
    start = 0;
    loaded = true;
}

void Sampler::setPitch (float p)
{
    // Stored before the early return, so a later loadSample() renders at this pitch.
    pitch = p;

    if (length.load() <= 0)
        return;

    const juce::ScopedLock lock (writeLock);
    const auto* content = current.load();
    auto next = std::make_unique<Content>();
    next->source = content->source;
    next->rendered = render (*content->source, p);
    // Keeps p as given, not the limited ratio. At exactly 1, playable() uses the source and
    // ignores this render.
    next->renderedPitch = p;
    publish (std::move (next));
}

void Sampler::requestPitch (float p) noexcept
{
    // The pitch is stored before the flag is raised, so a thread that sees the flag also sees the
    // pitch.
    if (requestedPitch.exchange (p) != p)
        renderRequested = true;
}

bool Sampler::renderRequestedPitch()
{
    // A caller that finds the request already taken by the render thread waits
    // here until that render is published, instead of returning before it.
    const std::lock_guard<std::mutex> lock (requestedRenderLock);
    if (! renderRequested.exchange (false))
        return false;

    // Read after the flag was cleared: a request arriving from here on raises the flag again and
    // is rendered by the next call.
    setPitch (requestedPitch.load());
    return true;
}

void Sampler::clearSample()
{
    const juce::ScopedLock lock (writeLock);
    const auto* content = current.load();
    // A fresh buffer is zeroed because a Reader may be reading the current one.
    auto zeroed = std::make_shared<juce::AudioBuffer<float>> (2, content->source->getNumSamples());
    zeroed->clear();

    auto next = std::make_unique<Content>();
    next->source = zeroed;
    next->rendered = content->rendered;
    next->renderedPitch = content->renderedPitch;
    publish (std::move (next));
}

Sampler::Reader::Reader (const Sampler& sampler) noexcept
    : owner (sampler)
{
    // Counted before the pointer is loaded; the other way round, publish() could see zero readers
    // and free the content in between.
    owner.activeReaders.fetch_add (1);
    const auto& buffer = owner.current.load()->playable();
    numFrames = buffer.getNumSamples();

    // With no frames the pointers stay null, and readFrame() rejects every position before using
    // them.
    if (numFrames > 0)
    {
        left = buffer.getReadPointer (0);
        right = buffer.getReadPointer (1);
    }
}

Sampler::Reader::~Reader() noexcept
{
    owner.activeReaders.fetch_sub (1);
}
