/*
 * Turns note events into overlapping short reads from a source table and shapes their sum with
 * effects. handleMidi changes voice state alone, so a note is first heard in the next rendered
 * block. There renderBlock moves the LFO, steps the envelopes, lets audible voices start grains,
 * mixes the pool, runs the effects, publishes the display values and finally applies gain and
 * measures peaks. A grain copies its level, pitch and pan from the voice when it starts, so it
 * plays on unchanged after the voice is released or taken over. It also keeps a raw pointer into
 * its table, so grains must be stopped whenever tables are rebuilt, as prepare does.
 */
#include "GranularEngine.h"

#include "FiniteValues.h"
#include "SineRecurrence.h"

#include <cmath>

GranularEngine::GranularEngine()
{
    random.setSeedRandomly();
    tableRandom.setSeedRandomly();
    // The pool gets its full size once; playing then reuses slots and allocates nothing here.
    grains.resize ((size_t) poolSize);
    prepareSources (44100.0);
}

// Converts decibels to a linear factor: -6 dB gives 10^-0.3, about 0.501. At -100 dB or below the
// result is exactly zero, and a NaN volume also fails the test and gives silence.
float GranularEngine::gainForVolume (float volumeDb) noexcept
{
    return volumeDb > -100.0f ? std::pow (10.0f, 0.05f * volumeDb) : 0.0f;
}

void GranularEngine::prepare (double rate)
{
    sampleRate = rate;
    prepareSources (rate);

    chorus.prepare (rate);
    reverb.setSampleRate (rate);
    reverbParams = startingReverbParameters();
    reverb.setParameters (reverbParams);
    outputGain.reset (rate, 0.04);
    // Sets the value and its target together, so playback starts at the set volume; later changes
    // ramp over the 40 ms given above.
    outputGain.setCurrentAndTargetValue (gainForVolume (volume));

    for (auto& voice : voices)
    {
        voice.state = Voice::idle;
        voice.level = 0.0f;
        voice.grainClock = 0.0;
    }
    // No grain may keep reading a table that the rebuild above replaced.
    for (auto& grain : grains)
        grain.active = false;

    peakLeft = 0.0f;
    peakRight = 0.0f;
    lfoPhase = 0.0;
    publishFeeds();
}

// Works without touching the tables, so their pointers stay valid; the LFO phase runs on from
// where it was.
void GranularEngine::reset()
{
    for (auto& grain : grains)
        grain.active = false;
    for (auto& voice : voices)
    {
        voice.state = Voice::idle;
        voice.level = 0.0f;
    }
    chorus.clear();
    reverb.reset();
    peakLeft = 0.0f;
    peakRight = 0.0f;
    publishFeeds();
}

void GranularEngine::applyEffectSettings()
{
    // Sets just the target, so a volume change glides in renderBlock instead of clicking.
    outputGain.setTargetValue (gainForVolume (volume));

    chorus.rate = 0.18f + 0.67f * lushness;
    chorus.depth = 0.0014f + 0.0071f * lushness;
    chorus.mix = juce::jlimit (0.0f, 1.0f, 0.2f + 0.65f * lushness);
    chorus.spread = juce::jlimit (0.0f, 1.0f, 0.25f + 0.75f * width);

    reverbParams.wetLevel = juce::jlimit (0.0f, 0.85f, space);
    // The dry part falls by half of what the wet part gains: space 0.55 gives wet 0.55 and dry
    // 0.725, and the wet limit of 0.85 leaves dry at 0.575.
    reverbParams.dryLevel = 1.0f - 0.5f * reverbParams.wetLevel;
    reverbParams.roomSize = juce::jlimit (0.0f, 0.99f, 0.55f + 0.37f * space);
    // A brighter tone lowers the damping, so the reverb tail follows the tone control: 0.5 gives
    // 0.525.
    reverbParams.damping = juce::jlimit (0.0f, 1.0f, 0.75f - 0.45f * tone);
    reverb.setParameters (reverbParams);
}

// Searches in three passes. A voice still holding the note comes first, even while releasing, so a
// repeated note does not occupy two voices; next comes the first idle voice, and last the quietest
// one is taken over.
int GranularEngine::chooseVoice (int note) const noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (voices[(size_t) i].state != Voice::idle && voices[(size_t) i].note == note)
            return i;
    for (int i = 0; i < numVoices; ++i)
        if (voices[(size_t) i].state == Voice::idle)
            return i;

    // Comparisons with NaN are false, so a NaN level in voice 0 would win every time. Ranking it
    // as very loud makes such a voice the last choice.
    const auto levelOf = [this] (int i) { const auto level = voices[(size_t) i].level; return std::isnan (level) ? 1.0e9f : level; };
    int quietest = 0;
    for (int i = 1; i < numVoices; ++i)
        if (levelOf (i) < levelOf (quietest))
            quietest = i;
    return quietest;
}

void GranularEngine::handleMidi (const juce::MidiMessage& message) noexcept
{
    const auto startRelease = [] (Voice& voice)
    {
        // The fall in stepEnvelope is scaled by this level, so a note let go halfway through its
        // attack fades from where it stands and still takes the full release time.
        voice.releaseStart = std::max (voice.level, 0.0001f);
        voice.state = Voice::release;
    };

    if (message.isNoteOn())
    {
        const auto note = message.getNoteNumber();
        auto& voice = voices[(size_t) chooseVoice (note)];
        const auto velocity = (float) message.getVelocity() / 127.0f;
        voice.velocity = velocity;
        // Soft notes keep a base level: velocity 64 is about 0.504 and gives a peak of about
        // 0.678, while 127 gives 1.
        voice.peak = juce::jlimit (0.0f, 1.0f, 0.35f + 0.65f * velocity);
        // The level is left as it is, so a retriggered or taken-over voice rises from its present
        // loudness instead of dropping to zero first.
        voice.state = Voice::attack;
        voice.note = note;
        // Note 60 at octave 0 plays the table at its own speed; note 69 gives 2^(9/12), about
        // 1.68. The ratio is fixed at note on, so a later octave change leaves held notes alone.
        voice.pitchRatio = std::exp2 ((float) (note + 12 * octave - 60) / 12.0f);
    }
    else if (message.isNoteOff())
    {
        for (auto& voice : voices)
            if (voice.state != Voice::idle && voice.note == message.getNoteNumber())
                startRelease (voice);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        for (auto& voice : voices)
            if (voice.state != Voice::idle)
                startRelease (voice);
    }
}

// Advances the envelope linearly, once per block. The attack time is for a rise to 1, so lower
// peaks arrive sooner: 512 samples at 48 kHz with a 0.5 s attack add about 0.0213 per block, and a
// peak of 0.678 is reached in 32 blocks.
void GranularEngine::stepEnvelope (Voice& voice, float blockSeconds) noexcept
{
    // The minimum keeps the divisions below away from zero; NaN needs its own test because
    // std::max would hand it back.
    const auto floorOf = [] (float value, float minimum) { return std::isnan (value) ? minimum : std::max (value, minimum); };
    switch (voice.state)
    {
        case Voice::attack:
            voice.level += blockSeconds / floorOf (attack, 0.005f);
            if (voice.level >= voice.peak)
            {
                voice.level = voice.peak;
                voice.state = Voice::sustain;
            }
            break;
        case Voice::sustain:
            voice.level = voice.peak;
            break;
        case Voice::release:
            voice.level -= blockSeconds * voice.releaseStart / floorOf (release, 0.02f);
            if (voice.level <= 0.0001f)
            {
                voice.level = 0.0f;
                voice.state = Voice::idle;
            }
            break;
        default:
            break;
    }
}

// Fills a free slot with everything renderGrains needs, so later parameter changes do not reach a
// sounding grain.
void GranularEngine::spawnGrain (Grain& grain, int voiceIndex, float lfo, const std::vector<float>& table) noexcept
{
    // All five draws happen whatever the settings, so a seeded generator stays in step from grain
    // to grain.
    const auto r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat(), r4 = random.nextFloat(), r5 = random.nextFloat();
    const auto& voice = voices[(size_t) voiceIndex];

    // Start and ratio become read positions in the table and the length a
    // count of samples: none may be NaN, infinite or out of range.
    using FiniteValues::limited;
    // With position 0.3, movement 0.3, the LFO at 1 and spray 0.2, the start lies between 0.345
    // and 0.525. The upper limit stays below 1 so that the first read position is inside the
    // table.
    const auto start = limited (position + 0.45f * movement * lfo + 0.45f * spray * (2.0f * r1 - 1.0f), 0.0f, 0.999f, 0.0f);
    const auto cents = (2.0f * r2 - 1.0f) * limited (pitchSpray, 0.0f, 1.0f, 0.0f) * 1200.0f;
    const auto ratio = limited (voice.pitchRatio * std::exp2 (pitch / 12.0f) * std::exp2 (cents / 1200.0f), 1.0e-3f, 1.0e3f, 1.0f);

    grain.data = table.data();
    grain.dataLength = (int) table.size();
    grain.readPos = (double) (start * (float) grain.dataLength);
    grain.increment = (double) ratio;
    // The draw is below 1 and never negative, so reverse at 0 never flips a grain and at 1 always
    // does. A flipped grain starts at the same place and reads backwards.
    grain.reversed = r3 < reverse;
    if (grain.reversed)
        grain.increment = -grain.increment;
    // The size is in milliseconds: 120 at 48 kHz makes 5760 samples.
    grain.length = (int) limited (grainSize * 0.001 * sampleRate, 32.0, 10.0 * sampleRate, 32.0);
    grain.age = 0;

    // Equal-power panning around the centre. With no spread the angle is pi/4 and both gains are
    // 1; with full spread a draw of 0 gives 1.414 left and 0 right. The squares add up to 2 at
    // every angle.
    const auto angle = (1.0f + (2.0f * r4 - 1.0f) * panSpread) * juce::MathConstants<float>::pi / 4.0f;
    grain.gainL = std::sqrt (2.0f) * std::cos (angle);
    grain.gainR = std::sqrt (2.0f) * std::sin (angle);
    // The envelope is sampled here once, so a release is heard as ever quieter new grains while
    // older ones finish at their own level.
    grain.amplitude = (0.85f + 0.3f * r5) * voice.velocity * voice.level;
    grain.position = start;
    grain.pitchRatio = ratio;
    grain.voice = voiceIndex;
    grain.active = true;
}

void GranularEngine::scheduleGrains (int voiceIndex, int n, float lfo, const std::vector<float>& table) noexcept
{
    auto& voice = voices[(size_t) voiceIndex];
    // Counts grains due, keeping the fraction between blocks: density 30 with 512 samples at 48
    // kHz adds 0.32, so a grain falls due about every third block.
    voice.grainClock += FiniteValues::limited (density, 1.0f, 200.0f, 30.0f) * n / sampleRate;
    while (voice.grainClock >= 1.0)
    {
        // A full pool drops the grain that is due.
        for (auto& grain : grains)
            if (! grain.active)
            {
                spawnGrain (grain, voiceIndex, lfo, table);
                break;
            }
        // Paid even if no slot was free, so the loop ends and missed grains do not pile up for
        // later blocks.
        voice.grainClock -= 1.0;
    }
}

// Adds to the channels rather than overwriting them, so they must be cleared before the block.
void GranularEngine::renderGrains (float* left, float* right, int n) noexcept
{
    for (auto& grain : grains)
    {
        if (! grain.active)
            continue;
        if (grain.data == nullptr || grain.dataLength <= 0)
        {
            grain.active = false;
            continue;
        }

        // The last block of a grain may be partial: length 5760 at age 5632 leaves 128 samples.
        const auto count = std::min (grain.length - grain.age, n);
        const auto* data = grain.data;
        const auto size = grain.dataLength;
        const auto sizeAsDouble = (double) size;
        const auto increment = grain.increment;
        const auto amplitude = grain.amplitude, gainL = grain.gainL, gainR = grain.gainR;
        auto readPos = grain.readPos;

        // The Hann window 0.5 - 0.5 cos (2 pi (age + j) / length), the cosine
        // restarted exactly at each block: a few calls per grain and block
        // instead of one per sample.
        const auto step = 2.0 * juce::MathConstants<double>::pi / (double) grain.length;
        auto windowCosine = SineRecurrence::cosine (step * grain.age, step);

        for (int j = 0; j < count; ++j)
        {
            const auto window = (float) (0.5 - 0.5 * windowCosine.next());

            // readPos stays inside the table, so neighbours need no division.
            const auto i0 = (int) readPos;
            // The last sample blends with the first. The tables are faded to zero at both ends, so
            // this seam is silent.
            const auto i1 = i0 + 1 < size ? i0 + 1 : 0;
            const auto f = (float) (readPos - i0);
            const auto sample = data[i0] * (1.0f - f) + data[i1] * f;

            const auto g = window * sample * amplitude * 0.55f;
            left[j] += g * gainL;
            right[j] += g * gainR;

            readPos += increment;
            while (readPos >= sizeAsDouble)
                readPos -= sizeAsDouble;
            while (readPos < 0.0)
                readPos += sizeAsDouble;
        }

        grain.readPos = readPos;
        grain.age += count;
        if (grain.age >= grain.length)
            grain.active = false;
    }
}

void GranularEngine::publishFeeds() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    int active = 0;
    for (size_t i = 0; i < grains.size() && i < grainFeeds.size(); ++i)
    {
        const auto& grain = grains[i];
        auto& feed = grainFeeds[i];
        // Feed i belongs to pool slot i. A free slot publishes just its flag, so its other values
        // are left over from an earlier grain.
        feed.active.store (grain.active, relaxed);
        if (! grain.active)
            continue;
        ++active;
        feed.position.store (grain.position, relaxed);
        feed.pitchRatio.store (grain.pitchRatio, relaxed);
        feed.length.store (grain.length, relaxed);
        feed.age.store (grain.age, relaxed);
        feed.voice.store (grain.voice, relaxed);
    }
    for (size_t v = 0; v < voices.size(); ++v)
        voiceStateFeeds[v].store (voices[v].state, relaxed);
    sourceFeed.store (source, relaxed);
    positionFeed.store (position, relaxed);
    sprayFeed.store (spray, relaxed);
    lfoPhaseFeed.store (lfoPhase, relaxed);
    // Must stay the last store: a reader that loads this count with acquire order sees feed values
    // at least as new as it.
    activeGrainCount.store (active, std::memory_order_release);
}

int GranularEngine::countActiveGrains() const noexcept
{
    int active = 0;
    for (const auto& grain : grains)
        if (grain.active)
            ++active;
    return active;
}

void GranularEngine::renderBlock (float* left, float* right, int n) noexcept
{
    // Changing the source affects new grains; sounding ones keep the table they started on.
    const auto& table = sources[(size_t) juce::jlimit (0, numSources - 1, source)];

    lfoPhase += FiniteValues::limited (lfoRate, 0.0f, 20.0f, 0.3f) / sampleRate * n;
    // Keeps the phase from 0 up to 1, so precision does not fade over a long session. The
    // resulting LFO value holds for the whole block.
    lfoPhase -= std::floor (lfoPhase);
    const auto lfo = std::sin ((float) (2.0 * juce::MathConstants<double>::pi * lfoPhase));
    const auto blockSeconds = (float) n / (float) sampleRate;

    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[(size_t) v];
        stepEnvelope (voice, blockSeconds);
        // Below this level, about -60 dB, a voice starts no more grains and its grain clock stands
        // still.
        if (voice.state != Voice::idle && voice.level > 0.001f)
            scheduleGrains (v, n, lfo, table);
    }

    renderGrains (left, right, n);
    runEffects (left, right, n);
    publishFeeds();

    auto peakL = peakLeft.load (std::memory_order_relaxed), peakR = peakRight.load (std::memory_order_relaxed);
    for (int j = 0; j < n; ++j)
    {
        // Drawn once per sample pair, so both channels share one gain and the ramp keeps its set
        // length.
        const auto gain = outputGain.getNextValue();
        left[j] *= gain;
        right[j] *= gain;
        // Jumps to a louder sample at once and otherwise decays, halving in about 462 samples.
        peakL = std::max (std::abs (left[j]), 0.9985f * peakL);
        peakR = std::max (std::abs (right[j]), 0.9985f * peakR);
    }
    peakLeft.store (peakL, std::memory_order_relaxed);
    peakRight.store (peakR, std::memory_order_relaxed);
}

void GranularEngine::runEffects (float* left, float* right, int n) noexcept
{
    if (drive > 0.001f)
    {
        const auto k = 1.0f + 1.6f * drive;
        // Makes an input of 1 come out as 1 at any drive. Quiet signals are lifted instead: drive
        // 0.15 gives k 1.24 and a small-signal gain of about 1.47.
        const auto normaliser = 1.0f / std::tanh (k);
        for (auto* channel : { left, right })
            for (int j = 0; j < n; ++j)
                channel[j] = std::tanh (k * channel[j]) * normaliser;
    }

    const auto c = std::exp (-juce::MathConstants<float>::twoPi * 1100.0f / (float) sampleRate);
    const auto g = 1.0f - c;
    const auto tilt = 2.0f * (tone - 0.5f);
    // The three weights add up to 1. Tone 0.5 leaves the signal unchanged, 0.25 mixes half
    // lowpassed with half plain, and values above 0.5 bring in a version with its highs raised by
    // 1.4.
    const auto dark = std::max (-tilt, 0.0f), bright = std::max (tilt, 0.0f), mid = 1.0f - dark - bright;
    for (auto [channel, state] : { std::pair { left, &toneStateL }, std::pair { right, &toneStateR } })
        for (int j = 0; j < n; ++j)
        {
            const auto x = channel[j];
            *state += g * (x - *state);
            channel[j] = mid * x + dark * *state + bright * (*state + 1.4f * (x - *state));
        }

    if (n >= 1)
        chorus.process (left, right, n);
    reverb.processStereo (left, right, n);

    // Scales the difference between the channels after the reverb, so the tail narrows too. Width
    // 0 is mono and 1 changes nothing; left 1 and right 0 at 0.85 become 0.925 and 0.075.
    const auto w = juce::jlimit (0.0f, 1.0f, width);
    for (int j = 0; j < n; ++j)
    {
        const auto middle = 0.5f * (left[j] + right[j]);
        const auto side = 0.5f * (left[j] - right[j]) * w;
        left[j] = middle + side;
        right[j] = middle - side;
    }
}
