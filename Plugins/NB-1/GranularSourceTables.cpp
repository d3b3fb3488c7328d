/*
 * Synthesises the sound material that the grains read. prepareSources decides whether a build is
 * needed; buildSources then sizes every table, lets one generator fill each, and finishes them all
 * with the same fade and scaling step. The generators can therefore work at whatever level suits
 * them, because the last step sets the peak. They share tableRandom and run in a fixed order, so
 * the same seed and rate give the same tables, and reordering them changes the result. A build
 * allocates and may move the tables, so no block may run during it and no grain may keep an old
 * pointer.
 */
#include "GranularEngine.h"

#include <cmath>

// The six source tables: four seconds each of a synthesised recording,
// faded at both ends and normalised to its own peak.
namespace
{
    // One entry per source, in the order used by the names and by buildSources; all three must
    // change together.
    struct TableShape { float fadeSeconds, targetPeak; };
    constexpr TableShape shapes[GranularEngine::numSources] {
        { 0.04f, 0.8f }, { 0.06f, 0.8f }, { 0.07f, 0.78f }, { 0.02f, 0.85f }, { 0.06f, 0.78f }, { 0.1f, 0.7f },
    };

    // Gives the part after the point for positive input, which keeps the sine arguments small. A
    // negative input would keep its sign: -0.25 stays -0.25.
    float frac (float x) noexcept { return x - std::trunc (x); }

    // The step g for a lowpass of the form y += g * (x - y). A cutoff of 2400 Hz at 48 kHz gives 1
    // - exp(-0.314), about 0.27.
    float onePoleGain (float cutoff, float rate) noexcept { return 1.0f - std::exp (-juce::MathConstants<float>::twoPi * cutoff / rate); }

    void fadeAndNormalise (std::vector<float>& table, double rate, const TableShape& shape)
    {
        const auto length = (int) table.size();
        // A quarter of the table is the limit, so the two fades cannot overlap. At 48 kHz, 0.04 s
        // is 1920 samples.
        const auto fade = std::min ((int) (rate * shape.fadeSeconds), length / 4);
        if (fade >= 1)
            for (int i = 0; i < fade; ++i)
            {
                // Starts at zero, so the first and last samples become silent and a grain that
                // wraps from one end to the other meets no jump.
                const auto gain = (float) i / (float) fade;
                table[(size_t) i] *= gain;
                table[(size_t) (length - 1 - i)] *= gain;
            }

        // The small starting value avoids a division by zero for a silent table. Measuring after
        // the fades makes the loudest sample that remains land on the target: a peak of 2 with
        // target 0.8 scales by 0.4.
        float peak = 0.0001f;
        for (auto sample : table)
            peak = std::max (peak, std::abs (sample));
        const auto scale = shape.targetPeak / peak;
        for (auto& sample : table)
            sample *= scale;
    }
}

juce::String GranularEngine::getSourceName (int index)
{
    static const char* names[numSources] { "Vocal", "Strings", "Choir", "Bell", "Glass", "Air" };
    return names[juce::jlimit (0, numSources - 1, index)];
}

// Answers from the constants without reading a table, so it needs no lock.
float GranularEngine::targetPeakOf (int sourceIndex) noexcept
{
    return shapes[juce::jlimit (0, numSources - 1, sourceIndex)].targetPeak;
}

void GranularEngine::prepareSources (double rate)
{
    // Keeps the tables, and pointers into them, when the rate hardly differs. The constructor
    // builds for 44100 Hz, so preparing at that rate costs nothing more, while 48000 Hz builds
    // again.
    if (sourcesReady && std::abs (rate - sourceSampleRate) < 1.0)
        return;
    buildSources (rate);
}

void GranularEngine::buildSources (double rate)
{
    // Held through filling and scaling, so a display that gets the lock never sees a half-built
    // table.
    const std::scoped_lock rebuilding (sourcesLock);
    sourceSampleRate = rate;
    // 192000 samples at 48 kHz. The assign below may reallocate, which is what makes old grain
    // pointers invalid.
    const auto length = (size_t) (rate * 4.0);
    for (auto& table : sources)
        table.assign (length, 0.0f);

    generateSourceVocal (sources[0], rate);
    generateSourceStrings (sources[1], rate);
    generateSourceChoir (sources[2], rate);
    generateSourceBell (sources[3], rate);
    generateSourceGlass (sources[4], rate);
    generateSourceAir (sources[5], rate);
    for (size_t id = 0; id < sources.size(); ++id)
        fadeAndNormalise (sources[id], rate, shapes[id]);

    sourcesReady = true;
}

// Builds a voice-like tone from a harmonic series passed through three parallel resonators, whose
// peaks stay put while the pitch wavers.
void GranularEngine::generateSourceVocal (std::vector<float>& table, double rate)
{
    const auto sr = (float) rate;
    struct Resonator { float b0, a1, a2, y1 = 0.0f, y2 = 0.0f; };
    // Computes a two-pole resonance normalised by a0, so the loop needs no division. The width is
    // about centre over q: 700 Hz with q 12 is some 58 Hz wide.
    const auto makeResonator = [sr] (float centre, float q)
    {
        const auto omega = juce::MathConstants<float>::twoPi * centre / sr;
        const auto alpha = std::sin (omega) / (2.0f * q);
        const auto a0 = 1.0f + alpha;
        return Resonator { alpha / a0, -2.0f * std::cos (omega) / a0, (1.0f - alpha) / a0 };
    };
    Resonator resonators[3] { makeResonator (700.0f, 12.0f), makeResonator (1220.0f, 14.0f), makeResonator (2600.0f, 18.0f) };
    const float gains[3] { 1.0f, 0.65f, 0.4f };

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto t = (float) i / sr;
        const auto drift = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 0.21f * t) + 0.3f * std::sin (juce::MathConstants<float>::twoPi * 0.07f * t);
        // The depths are in cents: 12 from the 5 Hz vibrato and at most 6.4 from the slow drift,
        // so the pitch stays within about 1.5 Hz of 138 Hz.
        const auto f0 = 138.0f * std::exp2 ((12.0f * std::sin (juce::MathConstants<float>::twoPi * 5.0f * t) + 8.0f * drift) / 1200.0f);

        float harmonics = 0.0f;
        // Stops short of half the sample rate so that no harmonic folds back. The 22nd lies near
        // 3036 Hz, so the limit matters only for rates below about 7 kHz.
        for (int k = 1; k <= 22 && (float) k * f0 <= 0.45f * sr; ++k)
            harmonics += (1.0f / (float) k) * std::sin (juce::MathConstants<float>::twoPi * frac ((float) k * f0 * t));

        const auto x = 0.18f * harmonics;
        float out = 0.0f;
        for (int r = 0; r < 3; ++r)
        {
            auto& resonator = resonators[r];
            const auto y = resonator.b0 * x - resonator.a1 * resonator.y1 - resonator.a2 * resonator.y2;
            // The older output must be moved along before the newer one is overwritten.
            resonator.y2 = resonator.y1;
            resonator.y1 = y;
            out += gains[r] * y;
        }
        table[i] = out + 0.015f * (2.0f * tableRandom.nextFloat() - 1.0f);
    }
}

// Sums ten slightly detuned sawtooth waves, whose slow beating gives the sound of an ensemble,
// then softens them with saturation and a lowpass.
void GranularEngine::generateSourceStrings (std::vector<float>& table, double rate)
{
    const auto sr = (float) rate;
    double phases[10], increments[10];
    for (int k = 0; k < 10; ++k)
    {
        // Spreads the waves evenly from -16 to +16 cents around 110 Hz, from about 109.0 to 111.0
        // Hz.
        const auto frequency = 110.0f * std::exp2 ((-16.0f + 32.0f * (float) k / 9.0f) / 1200.0f);
        increments[k] = frequency / rate;
        // Random starting phases keep the waves from jumping together at the start.
        phases[k] = tableRandom.nextFloat();
    }

    const auto g = onePoleGain (2400.0f, sr);
    float lowpass = 0.0f;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto t = (float) i / sr;
        float sum = 0.0f;
        for (int k = 0; k < 10; ++k)
        {
            sum += (float) (2.0 * phases[k] - 1.0);
            phases[k] += increments[k];
            // One subtraction is enough, since a wave advances by far less than a whole cycle per
            // sample.
            if (phases[k] >= 1.0)
                phases[k] -= 1.0;
        }
        const auto v = 0.7f * std::tanh (1.4f * sum / 10.0f);
        lowpass += g * (v - lowpass);
        // The swell moves between 0.4 and 1 and takes about 7.7 s per cycle, so the table holds
        // roughly half of one.
        table[i] = (0.7f + 0.3f * std::sin (juce::MathConstants<float>::twoPi * 0.13f * t)) * lowpass;
    }
}

// Sums fourteen voices on five pitches, each with its own phase, vibrato and drift, so that they
// do not move as one.
void GranularEngine::generateSourceChoir (std::vector<float>& table, double rate)
{
    const auto sr = (float) rate;
    constexpr float ratios[5] { 1.0f, 1.122f, 1.498f, 1.682f, 2.0f };
    struct ChoirVoice { double phase; float base, vibratoRate, driftRate; };
    ChoirVoice choir[14];
    for (int i = 0; i < 14; ++i)
    {
        // Cycling through the ratios gives three voices to each of the first four pitches and two
        // to the octave.
        choir[i].base = 138.0f * ratios[i % 5];
        choir[i].phase = tableRandom.nextFloat();
        choir[i].vibratoRate = 4.5f + 1.5f * tableRandom.nextFloat();
        choir[i].driftRate = 0.05f + 0.12f * tableRandom.nextFloat();
    }

    const auto g = onePoleGain (2200.0f, sr);
    float lowpass = 0.0f;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto t = (float) i / sr;
        float sum = 0.0f;
        for (auto& voice : choir)
        {
            const auto ratio = std::exp2 ((8.0f * std::sin (juce::MathConstants<float>::twoPi * voice.vibratoRate * t) + 14.0f * std::sin (juce::MathConstants<float>::twoPi * voice.driftRate * t)) / 1200.0f);
            // Adding up the phase lets the changing ratio bend the pitch, by at most 22 cents,
            // without a jump in the wave.
            voice.phase += voice.base * ratio / rate;
            if (voice.phase >= 1.0)
                voice.phase -= 1.0;
            const auto p = (float) voice.phase;
            sum += std::sin (juce::MathConstants<float>::twoPi * p) + 0.45f * std::sin (juce::MathConstants<float>::twoPi * 2.0f * p) + 0.2f * std::sin (juce::MathConstants<float>::twoPi * 3.0f * p);
        }
        // The breath noise is added before the lowpass, so it is softened along with the voices.
        const auto x = (sum / 14.0f) * (0.7f + 0.3f * std::sin (juce::MathConstants<float>::twoPi * 0.1f * t)) + 0.012f * (2.0f * tableRandom.nextFloat() - 1.0f);
        lowpass += g * (x - lowpass);
        table[i] = lowpass;
    }
}

// Lays three strikes of the same ten decaying partials over one another, so earlier ones still
// ring when the next begins.
void GranularEngine::generateSourceBell (std::vector<float>& table, double rate)
{
    const auto sr = (float) rate;
    // The first strike comes after the 0.02 s fade-in has ended, so its onset keeps its full
    // force.
    constexpr float strikes[3] { 0.05f, 1.4f, 2.85f };
    struct Partial { float ratio, amplitude, decay; };
    constexpr Partial partials[10] {
        { 0.5f, 0.4f, 1.6f }, { 1.0f, 1.0f, 2.2f }, { 2.0f, 0.55f, 1.8f }, { 2.76f, 0.45f, 1.2f }, { 3.49f, 0.35f, 1.0f },
        { 4.2f, 0.3f, 0.9f }, { 5.43f, 0.25f, 0.8f }, { 6.79f, 0.2f, 0.7f }, { 8.21f, 0.18f, 0.6f }, { 10.5f, 0.12f, 0.5f },
    };

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto t = (float) i / sr;
        float sum = 0.0f;
        for (auto strike : strikes)
        {
            const auto d = t - strike;
            // A strike still to come must be skipped: with a negative d the exponential would grow
            // instead of decay. At d = 0 the sines start from zero, so the strike begins without a
            // step.
            if (d < 0.0f)
                continue;
            for (const auto& partial : partials)
                sum += partial.amplitude * std::exp (-d / partial.decay) * std::sin (juce::MathConstants<float>::twoPi * 220.0f * partial.ratio * d);
        }
        table[i] = 0.2f * sum;
    }
}

// Sums twelve high, slowly wavering partials and a little noise with its lows thinned out.
void GranularEngine::generateSourceGlass (std::vector<float>& table, double rate)
{
    const auto sr = (float) rate;
    struct Partial { float frequency, amplitude, vibratoRate, vibratoDepth; double phase; };
    std::array<Partial, 12> partials;
    for (int j = 0; j < 12; ++j)
    {
        auto& partial = partials[(size_t) j];
        // The random offset is smaller than the 350 Hz spacing, so the partials keep their order,
        // from 1200 Hz up to at most 5110 Hz.
        partial.frequency = 1200.0f + 350.0f * (float) j + 60.0f * tableRandom.nextFloat();
        partial.vibratoRate = 0.1f + 0.3f * tableRandom.nextFloat();
        partial.vibratoDepth = 8.0f + 14.0f * tableRandom.nextFloat();
        partial.phase = tableRandom.nextFloat();
        partial.amplitude = 1.0f / (1.0f + 0.18f * (float) j);
    }

    const auto c = std::exp (-juce::MathConstants<float>::twoPi * 1400.0f / sr);
    float highpass = 0.0f, previousNoise = 0.0f;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto t = (float) i / sr;
        float sum = 0.0f;
        for (auto& partial : partials)
        {
            const auto ratio = std::exp2 (partial.vibratoDepth * std::sin (juce::MathConstants<float>::twoPi * partial.vibratoRate * t) / 1200.0f);
            partial.phase += partial.frequency * ratio / rate;
            if (partial.phase >= 1.0)
                partial.phase -= 1.0;
            sum += partial.amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) partial.phase);
        }
        const auto noise = 2.0f * tableRandom.nextFloat() - 1.0f;
        // Differences between neighbouring noise samples cancel slow movement, which leaves mostly
        // hiss.
        highpass = (noise - previousNoise) - (1.0f - c) * highpass;
        previousNoise = noise;
        // A cycle lasts over 14 s, so within the table the level climbs from 0.55 to its full
        // value at about 3.6 s and stays near it.
        table[i] = (sum / 12.0f + 0.1f * highpass) * (0.55f + 0.45f * std::sin (juce::MathConstants<float>::twoPi * 0.07f * t));
    }
}

// Shapes noise into a breathing band and adds a faint moving whistle.
void GranularEngine::generateSourceAir (std::vector<float>& table, double rate)
{
    const auto sr = (float) rate;
    const auto g2 = 0.3f * onePoleGain (1800.0f, sr);
    float lp1 = 0.0f, lp2 = 0.0f;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto t = (float) i / sr;
        // Recomputed for each sample because the cutoff sweeps between 900 and 2700 Hz.
        const auto g1 = onePoleGain (1800.0f * (1.0f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * 0.3f * t)), sr);
        lp1 += g1 * ((2.0f * tableRandom.nextFloat() - 1.0f) - lp1);
        lp2 += g2 * (lp1 - lp2);
        // The second lowpass follows the first more slowly, so subtracting it removes the lows and
        // leaves a band.
        const auto band = lp1 - lp2;
        const auto whistle = 0.1f * std::sin (juce::MathConstants<float>::twoPi * t * (1800.0f + 600.0f * std::sin (juce::MathConstants<float>::twoPi * 0.12f * t)));
        // The swell starts at half level, is full at about 1.6 s and has sunk to near 0.1 at the
        // end.
        table[i] = (0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * 0.16f * t)) * (1.4f * band + whistle);
    }
}
