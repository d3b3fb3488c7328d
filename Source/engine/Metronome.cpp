/*
 * Renders a sine click into a stereo block by testing each sample's arrangement position against
 * the beat length. Tempo changes, whether from the "tempo" topic or from prepare(), go through
 * setTempo(), which stores the samples per beat that generateBlock() loads once per call. Click
 * position, beat and phase outlive the call, so a click that starts near the end of one block
 * carries on in the next.
 */
#include "engine/Metronome.h"

#include "project/Project.h"
#include "scripting/FastBus.h"

#include <cmath>

namespace
{
float projectTempoOr (float fallback)
{
    if (auto* project = Project::getInstance())
        return project->tempo.load();

    return fallback;
}
}

Metronome::Metronome (double sampleRateToUse, int bufferSizeToUse)
    : sampleRate (sampleRateToUse), blockSize (bufferSizeToUse)
{
    updatePhaseIncrements();
    setTempo (projectTempoOr (120.0f));

    // Subscribed after the rate, increments and tempo are set, since the handler may run on
    // another thread from here on.
    tempoSubscription = FastTopic<float>::ScopedSubscription (
        FastBus::getInstance().getTopic<float> ("tempo"),
        [this] (const FastTopic<float>& topic) { setTempo (topic.getValue()); });
}

Metronome::~Metronome() = default;

void Metronome::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    updatePhaseIncrements();
    // The beat length depends on the sample rate, so it is worked out again even when the tempo
    // stays the same.
    setTempo (projectTempoOr (tempo.load()));
}

void Metronome::reset() noexcept
{
    clickPosition = -1;
    currentBeat = 0;
    phase = 0.0f;
}

void Metronome::setTempo (float beatsPerMinute) noexcept
{
    tempo = beatsPerMinute;
    samplesPerBeat = samplesPerBeatFor (beatsPerMinute, sampleRate);
}

int Metronome::samplesPerBeatFor (float beatsPerMinute, double rate) noexcept
{
    // A tempo of zero or below gives no beat at all (no click starts).
    if (! (beatsPerMinute > 0.0f) || rate <= 0.0)
        return 0;

    // At 120 beats per minute and 48000 Hz this is 60 / 120 * 48000 = 24000 samples. A fraction is
    // dropped, and a length too large for an int gives 0, which means no beat.
    const auto samples = 60.0 / (double) beatsPerMinute * rate;
    return samples < (double) std::numeric_limits<int>::max() ? (int) samples : 0;
}

void Metronome::updatePhaseIncrements() noexcept
{
    const auto twoPi = juce::MathConstants<double>::twoPi;
    clickIncrement = sampleRate > 0.0 ? (float) (twoPi * clickFrequency / sampleRate) : 0.0f;
    accentIncrement = sampleRate > 0.0 ? (float) (twoPi * accentFrequency / sampleRate) : 0.0f;
}

void Metronome::generateBlock (juce::AudioBuffer<float>& buffer, long startPosition)
{
    generateBlock (buffer, startPosition, blockSize);
}

void Metronome::generateBlock (juce::AudioBuffer<float>& buffer, long startPosition, int numFrames)
{
    const int frames = juce::jmax (0, numFrames);

    if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != frames)
        buffer.setSize (2, frames, false, false, true);

    if (! buffer.hasBeenCleared())
        buffer.clear();

    if (frames < 1)
        return;

    const auto beatLength = (juce::int64) samplesPerBeat.load();
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int i = 0; i < frames; ++i)
    {
        const auto position = (juce::int64) startPosition + i;

        if (beatLength >= 1 && position >= 0 && position % beatLength == 0)
        {
            // A beat shorter than clickLength cuts off the click still sounding and starts a new
            // one from phase 0.
            clickPosition = 0;
            phase = 0.0f;
            // With 24000 samples per beat, position 120000 is beat 5 counted from 0, and 5 % 4 = 1
            // is the second beat of its bar.
            currentBeat = (int) ((position / beatLength) % beatsPerBar);
        }

        float sample = 0.0f;

        if (clickPosition >= 0 && clickPosition < clickLength)
        {
            const bool accent = currentBeat == 0;
            sample = std::sin (phase) * (accent ? accentLevel : clickLevel);
            phase += accent ? accentIncrement : clickIncrement;
            ++clickPosition;
        }
        else if (clickPosition >= clickLength)
        {
            clickPosition = -1;
        }

        left[i] = sample;
        right[i] = sample;
    }

    buffer.setNotClear();
}
