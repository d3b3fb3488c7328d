/*
 * Supplies impulse responses, either synthesised from a table of room recipes or read from audio
 * files in the user's folder. The constructor lists the factory rooms, rescanUserIRs replaces the
 * user entries behind them, and renderIR turns an index into a stereo buffer. A factory room is
 * built in layers: early reflections, then a noise tail for each side, then fades. A user file is
 * read, brought to the library's sample rate, stretched and shaped. Both paths end at the same
 * peak level, and fixed seeds make equal settings give equal rooms.
 */
#include "IRLibrary.h"

#include "PresetFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>

namespace
{
    /** The 48-bit linear congruential generator the room recipes are tuned to:
        the same seed always gives the same room. */
    class RoomRandom
    {
    public:
        explicit RoomRandom (std::uint64_t seed) noexcept : state (seed & mask) {}

        /** Bits 16-47 of the next state. */
        std::uint32_t nextBits() noexcept
        {
            // The product may wrap at 64 bits, which does no harm: only the low 48 bits are kept.
            state = (state * 25214903917ull + 11ull) & mask;
            return (std::uint32_t) (state >> 16);
        }

        // Returns a value from 0 up to but not including 1. The largest draws would round to 1.0
        // as a float, hence the cap.
        float uniform() noexcept
        {
            const auto value = (float) ((double) nextBits() * (1.0 / 4294967296.0));
            return juce::jmin (value, 0.99999988f);
        }

        // Uses up one draw and decides by bit 46 of the new state.
        float sign() noexcept
        {
            nextBits();
            return (state & (1ull << 46)) != 0 ? 1.0f : -1.0f;
        }

    private:
        static constexpr std::uint64_t mask = (1ull << 48) - 1;
        std::uint64_t state;
    };

    /** The synthesis constants of one kind of room. */
    struct Recipe
    {
        // Number of early reflections, and so of passes through the random sequence in
        // earlyReflections.
        int earlyCount;
        // The two decay scales multiply the middle band's decay time. A higher smoothing value
        // gives a duller tail, and the cutoff pair describes a low-pass that sinks as the tail
        // runs.
        float earlyGain, tailStartMs, tailGain, lowDecayScale, highDecayScale, smoothing, cutoffStartHz, cutoffFallHzPerSec,
            modalAmount;
    };

    const Recipe& recipeFor (int kind) noexcept
    {
        // The row number is the kind given in buildFactoryEntries, so rows must not be reordered
        // or inserted without changing the kinds there.
        static const Recipe recipes[] {
            { 3, 0.55f, 35.0f, 0.95f, 1.2f, 0.55f, 0.55f, 5000.0f, 220.0f, 0.35f },
            { 5, 0.65f, 18.0f, 0.9f, 1.1f, 0.65f, 0.45f, 7000.0f, 260.0f, 0.25f },
            { 4, 0.6f, 14.0f, 0.88f, 1.05f, 0.7f, 0.45f, 7500.0f, 280.0f, 0.2f },
            { 6, 0.72f, 16.0f, 0.85f, 1.08f, 0.7f, 0.5f, 8000.0f, 250.0f, 0.3f },
            { 16, 0.45f, 4.0f, 0.95f, 0.95f, 0.85f, 0.65f, 10000.0f, 200.0f, 0.55f },
            { 19, 0.4f, 2.0f, 0.92f, 0.95f, 0.9f, 0.65f, 12000.0f, 240.0f, 0.45f },
            { 10, 0.55f, 8.0f, 0.85f, 0.95f, 0.8f, 0.45f, 10500.0f, 320.0f, 0.3f },
            { 9, 0.6f, 9.0f, 0.86f, 1.1f, 0.65f, 0.48f, 8500.0f, 380.0f, 0.4f },
            { 14, 0.8f, 3.0f, 0.78f, 1.1f, 0.75f, 0.4f, 11000.0f, 500.0f, 0.2f },
            { 12, 0.55f, 6.0f, 0.8f, 1.0f, 0.75f, 0.5f, 9500.0f, 360.0f, 0.3f },
            { 2, 0.5f, 40.0f, 1.0f, 1.3f, 0.45f, 0.62f, 4500.0f, 180.0f, 0.4f },
            { 2, 0.45f, 55.0f, 1.0f, 1.4f, 0.4f, 0.7f, 4200.0f, 120.0f, 0.3f },
            { 5, 0.6f, 18.0f, 0.9f, 1.1f, 0.7f, 0.5f, 7000.0f, 280.0f, 0.3f },   // any other kind
        };
        return recipes[juce::isPositiveAndBelow (kind, 12) ? kind : 12];
    }

    // Maps size to a length factor: 0 gives 0.4, 0.5 gives 1.3 and 1 gives 2.2.
    float sizeScaleOf (float size) noexcept { return juce::jlimit (0.4f, 2.2f, size * 1.8f + 0.4f); }
    // Maps decay to a factor: 0 gives 0.5, 0.5 gives 1.25 and 1 gives 2.
    float decayScaleOf (float decay) noexcept { return juce::jlimit (0.5f, 2.0f, decay * 1.5f + 0.5f); }

    juce::String describe (const juce::String& name, float seconds, int channels)
    {
        const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
        return name + separator + juce::String (seconds, 2) + " s" + separator + juce::String (channels) + " ch";
    }

    void normalise (juce::AudioBuffer<float>& buffer)
    {
        // One peak over both sides gives one gain, which keeps the stereo balance. The buffer must
        // have two channels.
        const auto peak = juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()),
                                      buffer.getMagnitude (1, 0, buffer.getNumSamples()));
        // A silent buffer stays as it is, since the division would blow up. A peak of 0.5 gives a
        // gain of 1.7.
        if (peak >= 1.0e-9f)
            buffer.applyGain (0.85f / peak);
    }

    struct TailShape
    {
        // The start is a sample index. The three Rt values are the seconds a band takes to fall by
        // 60 dB, and must be above zero because addTail divides by them.
        int start;
        float fs, lowRt, midRt, highRt, decaySeconds;
    };

    /** One channel's tail: three noise bands decaying at their own rates, a
        low-pass that darkens with time, then a few undamped resonant modes. */
    void addTail (float* channel, int length, const TailShape& shape, const Recipe& recipe, std::uint64_t seed)
    {
        RoomRandom random (seed);
        const auto fs = shape.fs;
        // One-pole low-pass coefficients for corners at 220 Hz and 2200 Hz (2 pi times the corner,
        // over the sample rate). They split the noise into three bands.
        const auto lowCoefficient = 1.0f - std::exp (-1382.3008f / fs);
        const auto midCoefficient = 1.0f - std::exp (-13823.008f / fs);
        // A recipe value of 0 would pass the signal unchanged; 0.55 gives a coefficient of about
        // 0.64.
        const auto smoothing = 1.0f - 0.65f * recipe.smoothing;
        const auto count = length - shape.start;
        auto* tail = channel + shape.start;

        float low = 0.0f, mid = 0.0f, smoothed = 0.0f;
        for (int n = 0; n < count; ++n)
        {
            const auto time = (float) n / fs;
            const auto white = 2.0f * random.uniform() - 1.0f;
            low += lowCoefficient * (white - low);
            mid += midCoefficient * (white - mid);
            // The bands are low, mid minus low, and white minus mid; unweighted they add up to the
            // noise again. Each envelope reaches 0.001, or -60 dB, when time equals the band's
            // decay time.
            const auto x = 2.5f * low * std::exp (-6.9078f * time / shape.lowRt)
                           + 1.1f * (mid - low) * std::exp (-6.9078f * time / shape.midRt)
                           + 0.7f * (white - mid) * std::exp (-6.9078f * time / shape.highRt);
            smoothed += smoothing * (x - smoothed);
            // Adds to what is there, so reflections already written after the start survive and
            // pass through the low-pass below with the noise.
            tail[n] += recipe.tailGain * smoothed * 0.45f;
        }

        float darkened = 0.0f;
        for (int n = 0; n < count; ++n)
        {
            // The corner sinks in a straight line and stops at 700 Hz. With 5000 Hz and a fall of
            // 220 Hz per second it stands at 3900 Hz after 5 seconds.
            const auto cutoff = juce::jmax (recipe.cutoffStartHz - recipe.cutoffFallHzPerSec * ((float) n / fs), 700.0f);
            const auto g = std::exp (-6.2831855f * cutoff / fs);
            darkened += (1.0f - g) * (tail[n] - darkened);
            tail[n] = darkened;
        }

        // Adding 0.5 before the cast rounds to the nearest count: an amount of 0.55 gives 3.25 and
        // so 3 modes.
        const auto modes = juce::jmin ((int) (recipe.modalAmount * 5.0f + 0.5f), 6);
        for (int mode = 0; mode < modes; ++mode)
        {
            // The modes continue the noise's random sequence, so adding, dropping or reordering a
            // draw changes the room from that point on. Frequencies lie from 80 to just under 980
            // Hz.
            const auto frequency = 80.0f + 900.0f * random.uniform();
            const auto modeDecay = shape.decaySeconds * (0.4f + 0.4f * random.uniform());
            // A radius below 1 makes the mode die away, by a factor of e in half of modeDecay
            // seconds.
            const auto radius = std::exp (-1.0f / (modeDecay * fs * 0.5f));
            const auto amplitude = 0.05f + 0.05f * random.uniform();
            const auto startValue = amplitude * std::sin (6.2831855f * random.uniform());
            // Two-term recursion for a decaying sine, which avoids a sine call per sample. Its
            // swing depends on frequency as well as startValue: at 480 Hz and a rate of 48000 it
            // begins near 16 times startValue.
            const auto feedback = 2.0f * radius * std::cos (6.2831855f * frequency / fs);
            const auto damping = radius * radius;

            float previous = 0.0f, current = startValue;
            for (int n = 0; n < count; ++n)
            {
                // Added after the low-pass, so the darkening does not touch the modes.
                tail[n] += current;
                const auto next = feedback * current - damping * previous;
                previous = current;
                current = next;
            }
        }
    }

    /** Linear interpolation to a new length (the "size" stretch of user IRs). */
    juce::AudioBuffer<float> stretched (const juce::AudioBuffer<float>& source, int newLength)
    {
        const auto length = source.getNumSamples();
        juce::AudioBuffer<float> result (source.getNumChannels(), newLength);
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
        {
            const auto* in = source.getReadPointer (channel);
            auto* out = result.getWritePointer (channel);
            for (int i = 0; i < newLength; ++i)
            {
                // Stays below the last source index: from 4 samples to 8, i = 7 gives 2.625, a mix
                // of samples 2 and 3. Reading at another speed also shifts the pitch, lower for a
                // longer result.
                const auto x = ((float) i / (float) newLength) * (float) (length - 1);
                const auto j = (int) x;
                const auto fraction = x - (float) j;
                out[i] = in[j] * (1.0f - fraction) + in[juce::jmin (j + 1, length - 1)] * fraction;
            }
        }
        return result;
    }
}

IRLibrary::IRLibrary()
{
    // Lists factory rooms only; user files appear once rescanUserIRs has run.
    buildFactoryEntries();
}

void IRLibrary::buildFactoryEntries()
{
    const auto add = [this] (const char* name, int kind, float lengthSeconds)
    {
        // The length is in seconds before the size factor is applied.
        entries.push_back ({ name, true, kind, {}, lengthSeconds });
    };
    // The first entry is also what renderIR falls back to for an index out of range.
    add ("Grand Cathedral", 0, 8.5f);
    add ("Symphony Hall", 1, 4.5f);
    add ("Concert Hall", 2, 3.2f);
    add ("Opera House", 3, 3.8f);
    add ("Vintage Plate", 4, 2.6f);
    add ("Studio Plate", 5, 1.8f);
    add ("Bright Chamber", 6, 1.6f);
    add ("Wood Chamber", 7, 2.0f);
    add ("Drum Room", 8, 0.9f);
    add ("Vocal Room", 9, 1.2f);
    add ("Ambient Cavern", 10, 6.5f);
    add ("Infinite Bloom", 11, 12.0f);
}

juce::File IRLibrary::getUserIRFolder() const
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("HOL-1").getChildFile ("IRs");
    // Creates the folder on demand; the path is returned even if that fails.
    if (! folder.exists())
        folder.createDirectory();
    return folder;
}

void IRLibrary::rescanUserIRs()
{
    // Dropping the old user entries first prevents duplicates on a repeated scan. Factory entries
    // keep their indices, while those of user entries may shift.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& entry) { return ! entry.isFactory; }),
                   entries.end());

    // The same path as in getUserIRFolder, but a scan does not create the folder. Both places must
    // change together.
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("HOL-1").getChildFile ("IRs");
    if (! folder.isDirectory())
        return;

    // Linux names are case-sensitive, JUCE's wildcards there too: the extensions
    // and the order ignore case explicitly.
    juce::Array<juce::File> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (juce::StringArray { ".wav", ".aif", ".aiff", ".flac" }.contains (file.getFileExtension(), true))
            files.add (file);
    PresetFiles::sortByPathIgnoringCase (files);

    for (const auto& file : files)
        entries.push_back ({ "[User] " + file.getFileNameWithoutExtension(), false, 0, file, 3.0f });
}

// Matches the whole name, case included, and returns the first hit or -1. Files that differ only
// in extension share a name, so the later one is not found this way.
int IRLibrary::indexOf (const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i;
    return -1;
}

juce::AudioBuffer<float> IRLibrary::renderIR (int index, float size, float decay, juce::String& description) const
{
    // An empty library gives an empty buffer and leaves the description untouched.
    if (entries.empty())
        return {};

    const auto& entry = entries[juce::isPositiveAndBelow (index, (int) entries.size()) ? (size_t) index : 0];
    auto ir = entry.isFactory ? renderFactory (entry, sizeScaleOf (size), decayScaleOf (decay), description)
                              : renderUserFile (entry, sizeScaleOf (size), decayScaleOf (decay), description);
    normalise (ir);
    return ir;
}

std::vector<IRLibrary::Reflection> IRLibrary::earlyReflections (int kind, double sampleRate, int length)
{
    const auto& recipe = recipeFor (kind);
    // Reflections fall within the first 180 ms, or within the buffer if that is shorter.
    const auto window = juce::jmin ((int) (sampleRate * 0.18), length - 1);
    RoomRandom random ((std::uint64_t) (kind * 4271 + 1009));

    std::vector<Reflection> reflections;
    for (int i = 0; i < recipe.earlyCount; ++i)
    {
        // Gain falls with the loop index, not with the position: for 3 reflections and a gain of
        // 0.55 the second gets about 0.31.
        const auto amplitude = recipe.earlyGain * std::pow (1.0f - (float) i / (float) recipe.earlyCount, 1.4f);
        // The power below 1 pushes reflections later: a draw of 0.25 lands at about 0.44 of the
        // window. The lower limit keeps sample 0 free.
        const auto position = juce::jlimit (1, window, (int) (std::pow (random.uniform(), 0.6f) * (float) window));
        // Scales 32 random bits to 0 to 39; less 20, the right side is shifted by -20 to +19
        // samples against the left.
        const auto offset = (int) (((std::uint64_t) random.nextBits() * 5u) >> 29);
        const auto signLeft = random.sign();
        const auto magnitudeLeft = 0.6f + 0.4f * random.uniform();
        const auto signRight = random.sign();
        const auto magnitudeRight = 0.6f + 0.4f * random.uniform();

        Reflection reflection;
        reflection.leftPosition = position;
        reflection.leftGain = signLeft * amplitude * magnitudeLeft;
        // Compares before subtracting so that the position is at least 1: position 10 with offset
        // 5 gives 1, position 100 with offset 39 gives 119.
        reflection.rightPosition = position + offset <= 20 ? 1 : juce::jmin (position + offset - 20, window);
        reflection.rightGain = signRight * amplitude * magnitudeRight;
        reflections.push_back (reflection);
    }
    return reflections;
}

juce::AudioBuffer<float> IRLibrary::renderFactory (const Entry& entry, float sizeScale, float decayScale,
                                                   juce::String& description) const
{
    const auto seconds = juce::jlimit (0.2f, (float) maximumSeconds, sizeScale * entry.lengthSeconds);
    // The minimum of 1024 samples leaves room for the tail start and both fades in the shortest
    // room.
    const auto length = juce::jmax ((int) (sampleRate * (double) seconds), 1024);
    juce::AudioBuffer<float> ir (2, length);
    ir.clear();

    const auto& recipe = recipeFor (entry.kind);
    for (const auto& reflection : earlyReflections (entry.kind, sampleRate, length))
    {
        ir.getWritePointer (0)[reflection.leftPosition] += reflection.leftGain;
        ir.getWritePointer (1)[reflection.rightPosition] += reflection.rightGain;
    }

    const auto fs = (float) sampleRate;
    const auto tailStart = (int) (recipe.tailStartMs * 0.001f * fs);
    // The decay time follows the stretched length: 4.16 seconds with a decay factor of 1.25 gives
    // 4.94 seconds. That outlasts the buffer, so the closing fade has to bring the end down.
    const auto decaySeconds = decayScale * 0.95f * seconds;
    const TailShape shape { tailStart < 8 ? 8 : juce::jmin (tailStart, length - 16), fs,
                            juce::jmax (decaySeconds * recipe.lowDecayScale, 0.05f), juce::jmax (decaySeconds, 0.05f),
                            juce::jmax (decaySeconds * recipe.highDecayScale, 0.05f), decaySeconds };
    // Different seeds give each side its own noise and modes, which makes the tail wide. The
    // reflections must already be in the buffer, because addTail filters them too.
    addTail (ir.getWritePointer (0), length, shape, recipe, (std::uint64_t) (entry.kind * 13 + 7));
    addTail (ir.getWritePointer (1), length, shape, recipe, (std::uint64_t) (entry.kind * 13 + 9938));

    // Fade the tail in over 5 ms (at most 256 samples) and out over the last twentieth.
    const auto fadeIn = juce::jmin ((int) (sampleRate * 0.005), 256);
    const auto fadeOut = juce::jmax (length / 20, 64);
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* samples = ir.getWritePointer (channel);
        // The ramp starts at zero and also scales any reflection in its span.
        for (int j = 0; j < juce::jmin (fadeIn, length - shape.start); ++j)
            samples[shape.start + j] *= (float) j / (float) fadeIn;
        for (int k = 0; k < fadeOut; ++k)
        {
            // Squared, so the halfway point is already at a quarter of the level.
            const auto gain = 1.0f - (float) k / (float) fadeOut;
            samples[length - fadeOut + k] *= gain * gain;
        }
    }

    description = describe (entry.name, seconds, 2);
    return ir;
}

// Returns an empty buffer for a file it can't use, otherwise two channels at the library's rate.
juce::AudioBuffer<float> IRLibrary::readUserFile (const juce::File& file) const
{
    // A FIFO or a device behind an audio name would block or never end; only a
    // bounded part of a long file is read, so a larger one is no impulse response.
    constexpr juce::int64 maximumFileBytes = 512 * 1024 * 1024;
    if (! PresetFiles::isReadableRegularFile (file, maximumFileBytes))
        return {};

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0.0)
        return {};

    // No more than the longest factory room, however long the file says it is.
    const auto fileRate = reader->sampleRate;
    // The limit is applied in 64 bits before the cast, so a huge stated length can't overflow the
    // int.
    const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (fileRate * maximumSeconds));
    if (length <= 0)
        return {};

    juce::AudioBuffer<float> read (2, length);
    read.clear();
    // A mono file is copied to the right side below; from a file with more than two channels only
    // the first two are used.
    reader->read (&read, 0, length, 0, true, reader->numChannels > 1);
    if (reader->numChannels == 1)
        read.copyFrom (1, 0, read, 0, 0, length);

    if (std::abs (fileRate - sampleRate) < 0.5)
        return read;

    // Lagrange needs a few samples past the end: they are silence.
    const auto ratio = fileRate / sampleRate;
    // For a 96000 Hz file and a library rate of 48000 the ratio is 2: 96000 samples become 48000,
    // and 96008 are needed as input.
    const auto resampledLength = juce::jmax ((int) ((sampleRate / fileRate) * (double) length), 16);
    const auto needed = (int) std::ceil ((double) resampledLength * ratio) + 8;
    juce::AudioBuffer<float> padded (2, juce::jmax (needed, length));
    padded.clear();
    for (int channel = 0; channel < 2; ++channel)
        padded.copyFrom (channel, 0, read, channel, 0, length);

    juce::AudioBuffer<float> resampled (2, resampledLength);
    for (int channel = 0; channel < 2; ++channel)
    {
        // The interpolator remembers past samples, so each channel needs a new one.
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, padded.getReadPointer (channel), resampled.getWritePointer (channel), resampledLength);
    }
    return resampled;
}

juce::AudioBuffer<float> IRLibrary::renderUserFile (const Entry& entry, float sizeScale, float decayScale,
                                                    juce::String& description) const
{
    auto ir = readUserFile (entry.file);

    if (ir.getNumSamples() <= 15)   // missing, unreadable or empty: a plain impulse
    {
        ir.setSize (2, 64);
        ir.clear();
        ir.setSample (0, 0, 1.0f);
        ir.setSample (1, 0, 1.0f);
    }

    // A factor within about 1 percent of 1 leaves the file unstretched. A size of 0.5 makes 1
    // second into 1.3 seconds.
    if (std::abs (sizeScale - 1.0f) > 0.01f)
        ir = stretched (ir, juce::jlimit (16, 2112000, (int) (sizeScale * (float) ir.getNumSamples())));

    if (std::abs (decayScale - 1.0f) >= 0.01f)
    {
        // Lowers the end by 60 x exponent dB.
        const auto exponent = decayScale < 1.0f ? decayScale : 1.0f / decayScale;
        const auto base = std::pow (0.001f, exponent);
        const auto length = ir.getNumSamples();
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* samples = ir.getWritePointer (channel);
            for (int n = 0; n < length; ++n)
                samples[n] *= std::pow (base, (float) n / (float) length);
        }
    }

    // Taken after the stretch, so the text shows the length that is actually returned.
    description = describe (entry.name, (float) ir.getNumSamples() / (float) sampleRate, ir.getNumChannels());
    return ir;
}
