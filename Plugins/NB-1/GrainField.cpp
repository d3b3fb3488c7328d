/*
 * Samples the granular engine's feeds and turns them into smoothed values, fading trails and
 * waveform columns for a painter to read. Each tick eases the levels, adds trails for young
 * grains, ages and prunes them, moves the specks and refreshes the envelope if the table or the
 * width has changed. The feeds are loaded one by one, so a snapshot may mix values from
 * neighbouring moments. The waveform tables are read only under the engine's lock.
 */
#include "GrainField.h"

#include <cmath>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;
}

GrainField::GrainField (const GranularEngine& engineToShow, juce::Random& specks)
    : engine (engineToShow)
{
    for (auto& particle : particles)
    {
        particle.x = specks.nextFloat();
        particle.y = specks.nextFloat();
        particle.size = 0.1f + 0.7f * specks.nextFloat();
        particle.speed = 0.4f + 1.5f * specks.nextFloat();
        particle.phase = 6.28f * specks.nextFloat();
    }
    // Room for the cap plus one tick of new grains: the ticks never allocate.
    trails.reserve (maximumTrails + GranularEngine::poolSize);
}

void GrainField::takeSnapshot (Snapshot& snapshot) const noexcept
{
    for (size_t i = 0; i < snapshot.size(); ++i)
    {
        auto& view = snapshot[i];
        const auto& feed = engine.grainFeeds[i];
        // An idle slot keeps these defaults, so readers test active before using the rest.
        view = {};
        view.active = feed.active.load (relaxed);
        if (! view.active)
            continue;
        view.position = feed.position.load (relaxed);
        const auto length = feed.length.load (relaxed);
        // Guards the division while a slot has no length; an age of 100 in a length of 400 gives
        // 0.25.
        view.progress = length > 0 ? (float) feed.age.load (relaxed) / (float) length : 0.0f;
        view.rate = feed.pitchRatio.load (relaxed);
        view.voice = feed.voice.load (relaxed);
    }
}

float GrainField::lifeOf (const GrainView& grain) noexcept
{
    return 1.0f - juce::jlimit (0.0f, 1.0f, grain.progress);
}

float GrainField::pitchHeightOf (float rate) noexcept
{
    // Each octave is a quarter of the height, so a rate of 2 gives 0.75. The floor of 0.25 keeps
    // zero and negative rates away from the logarithm.
    return juce::jlimit (0.0f, 1.0f, std::log2 (std::max (rate, 0.25f) * 4.0f) / 4.0f);
}

juce::Colour GrainField::voiceColour (int voice)
{
    // The double remainder keeps negative voices in range: -1 becomes 7, hue 0.875. Voices eight
    // apart share a colour.
    const auto hue = juce::jlimit (0.0f, 1.0f, (float) (((voice % 8) + 8) % 8) / 8.0f);
    return juce::Colour::fromHSV (hue, 0.55f, 1.0f, 1.0f);
}

int GrainField::countSoundingVoices() const noexcept
{
    int sounding = 0;
    for (const auto& state : engine.voiceStateFeeds)
        if (state.load (relaxed) != GranularEngine::Voice::idle)
            ++sounding;
    return sounding;
}

juce::String GrainField::getCountsText() const
{
    return juce::String (countSoundingVoices()) + " voices  -  " + juce::String (engine.activeGrainCount.load (std::memory_order_acquire))
           + " grains";
}

juce::String GrainField::getSourceLabel() const
{
    return "SOURCE - " + GranularEngine::getSourceName (engine.sourceFeed.load (relaxed));
}

void GrainField::tick (int width)
{
    const auto level = [] (float peak) { return juce::jlimit (0.0f, 1.0f, 1.2f * peak); };
    // Each tick moves 15 % of the way: a jump from 0 to 1 shows 0.15, then 0.2775. The factor 1.2
    // reaches full level at a peak of about 0.83.
    smoothPeakLeft = 0.85f * smoothPeakLeft + 0.15f * level (engine.peakLeft.load (relaxed));
    smoothPeakRight = 0.85f * smoothPeakRight + 0.15f * level (engine.peakRight.load (relaxed));
    smoothPosition = 0.8f * smoothPosition + 0.2f * juce::jlimit (0.0f, 1.0f, engine.positionFeed.load (relaxed));
    smoothSpray = 0.8f * smoothSpray + 0.2f * juce::jlimit (0.0f, 1.0f, engine.sprayFeed.load (relaxed));

    // A grain leaves a trail while it is in the first 5 % of its life.
    Snapshot snapshot;
    takeSnapshot (snapshot);
    // A slow grain can stay under 5 % for several ticks and leaves a trail on each. The height is
    // inverted here because y grows downwards.
    for (const auto& grain : snapshot)
        if (grain.active && grain.progress < 0.05f)
            trails.push_back ({ juce::jlimit (0.0f, 1.0f, grain.position), 1.0f - pitchHeightOf (grain.rate), 1.0f, grain.voice });

    // New trails age on their first tick too and last about 40 ticks, just under a second.
    for (auto& trail : trails)
        trail.life -= 0.025f;
    // The order is kept, so the oldest trails stay in front and are the first to go when the cap
    // is exceeded.
    trails.erase (std::remove_if (trails.begin(), trails.end(), [] (const Trail& trail) { return trail.life <= 0.0f; }), trails.end());
    if (trails.size() > maximumTrails)
        trails.erase (trails.begin(), trails.begin() + (std::ptrdiff_t) (trails.size() - maximumTrails));

    for (auto& particle : particles)
        particle.phase += particle.speed / 45.0f;

    updateEnvelope (width);
}

void GrainField::updateEnvelope (int width)
{
    // The tables are rebuilt when the engine is prepared for a new rate; the
    // envelope waits for a later tick rather than for the rebuild.
    const std::unique_lock reading (engine.sourcesLock, std::try_to_lock);
    if (! reading.owns_lock())
        return;

    const auto index = engine.sourceFeed.load (relaxed);
    // The lock is held until return, since table refers to the engine's own data.
    const auto& table = engine.sources[(size_t) juce::jlimit (0, GranularEngine::numSources - 1, index)];
    const auto length = (int) table.size();
    // At least one column remains however narrow the display, so step never divides by zero.
    const auto columns = std::max (width, 33) - 32;

    // The length is compared too, because a rebuild can change it under the same index.
    if (index == envelopeSourceIndex && length == envelopeSourceLength && envelopeColumns != 0 && envelopeColumns == columns)
        return;

    if (length == 0)
    {
        envelopeMin.clear();
        envelopeMax.clear();
        envelopeSourceLength = 0;
        envelopeSourceIndex = index;
        envelopeColumns = 0;
        return;
    }

    envelopeMin.resize ((size_t) columns);
    envelopeMax.resize ((size_t) columns);
    const auto step = (float) length / (float) columns;
    for (int column = 0; column < columns; ++column)
    {
        // With 1000 samples in 368 columns, step is 2.717 and column 1 covers samples 2 to 4. Both
        // extremes start at 0, so every column touches the centre line, and one without samples
        // stays flat.
        const auto from = (int) (step * (float) column);
        const auto to = std::min ((int) (step * (float) (column + 1)), length);
        float smallest = 0.0f, largest = 0.0f;
        for (int i = from; i < to; ++i)
        {
            smallest = std::min (smallest, table[(size_t) i]);
            largest = std::max (largest, table[(size_t) i]);
        }
        envelopeMin[(size_t) column] = smallest;
        envelopeMax[(size_t) column] = largest;
    }
    envelopeSourceIndex = index;
    envelopeSourceLength = length;
    envelopeColumns = columns;
}
