/*
 * Decodes a sample file into a stereo PadSample, builds its 256-bucket display overview, and holds
 * the fixed table of the sixteen pad slots. PadSample::load refuses a bad file before spending
 * memory on it, limits the length, decodes, and finishes by calling buildOverview. Every refusal
 * comes back as an empty pointer, so a caller needs only a null check.
 */
#include "PQ1Pad.h"

#include "PresetFiles.h"

namespace PQ1
{
    namespace
    {
        // The order is the pad index: 0 is KICK, 4 and 5 are the hats. Those two share choke group
        // 1, the rest have 0.
        constexpr PadSlot slots[16] {
            { "KICK", "KICK", 36, 0, 0xffff8a3a },       { "SNARE", "SNARE", 38, 0, 0xffff5a5a },
            { "CLAP", "CLAP", 39, 0, 0xfff48fb1 },       { "RIM", "RIM SHOT", 37, 0, 0xfff8b878 },
            { "CH", "CLOSED HAT", 42, 1, 0xff8be9fd },   { "OH", "OPEN HAT", 46, 1, 0xff64d2ff },
            { "RIDE", "RIDE", 51, 0, 0xffe9c46a },       { "CRASH", "CRASH", 49, 0, 0xfff4c95f },
            { "TOM L", "LOW TOM", 43, 0, 0xff7ee787 },   { "TOM M", "MID TOM", 47, 0, 0xff9be19a },
            { "TOM H", "HIGH TOM", 50, 0, 0xffb6e3b1 },  { "COWBL", "COWBELL", 56, 0, 0xfffabd50 },
            { "SHKR", "SHAKER", 70, 0, 0xffd0a878 },     { "TAMB", "TAMBOURINE", 54, 0, 0xffc78a8f },
            { "PERC", "PERC", 75, 0, 0xffa78bfa },       { "FX", "FX", 76, 0, 0xff7c9bff },
        };

        // A header may claim any rate; the ten-second cap is counted at no more than this.
        constexpr double highestCountedRate = 384000.0;
    }

    const PadSlot& getDefaultSlot (int index)
    {
        return slots[juce::jlimit (0, 15, index)];
    }

    std::unique_ptr<PadSample> PadSample::load (const juce::File& file, juce::AudioFormatManager& formats)
    {
        // Only this check keeps special files away from the reader below, so it must stay first.
        if (! juce::File::isAbsolutePath (file.getFullPathName()) || ! PresetFiles::isReadableRegularFile (file, maxFileBytes))
            return {};

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        // Written as a negated comparison so that a NaN rate is refused as well as zero and
        // negative ones.
        if (reader == nullptr || ! (reader->sampleRate > 0.0))
            return {};

        // A 44100 Hz file gives at most 441000 frames. A claimed rate above the cap still stops at
        // 3840000 frames, which keeps the later cast to int in range.
        const auto capRate = juce::jmin (reader->sampleRate, highestCountedRate);
        auto frames = juce::jmin (reader->lengthInSamples, (juce::int64) capRate * 10);

        // Uncompressed files hold no more frames than their bytes allow, whatever
        // their header claims, so a lying header costs no memory or time.
        if (reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file")
            frames = juce::jmin (frames, file.getSize() / juce::jmax (1, (int) (reader->bitsPerSample / 8 * reader->numChannels)));
        const auto length = (int) frames;
        const auto channels = (int) juce::jmin (reader->numChannels, 2u);
        if (length < 1 || channels < 1)
            return {};

        juce::AudioBuffer<float> decoded (channels, length);
        if (! reader->read (&decoded, 0, length, 0, true, channels > 1))
            return {};

        auto result = std::make_unique<PadSample>();
        result->sample.setSize (2, length);
        result->sample.copyFrom (0, 0, decoded, 0, 0, length);
        // Mono is doubled into the right channel, so readers of the sample can count on two
        // channels.
        result->sample.copyFrom (1, 0, decoded, channels > 1 ? 1 : 0, 0, length);
        result->sampleRate = reader->sampleRate;
        result->buildOverview();
        return result;
    }

    void PadSample::buildOverview()
    {
        overviewMin.fill (0.0f);
        overviewMax.fill (0.0f);
        const auto length = sample.getNumSamples();
        if (length < 1)
            return;

        // With 1000 frames the step is 3.90625, so bucket 1 covers frames 3 to 6. With fewer than
        // 256 frames some buckets would be empty; they take one frame instead, and neighbours
        // repeat it.
        const auto step = (float) length / 256.0f;
        for (int bucket = 0; bucket < 256; ++bucket)
        {
            const auto first = juce::jlimit (0, length - 1, (int) (step * (float) bucket));
            auto end = (int) (step * (float) (bucket + 1));
            end = first < end ? juce::jmin (end, length) : first + 1;

            // The bucket's own lowest and highest values: a bucket of only positive
            // samples has a positive minimum.
            for (int channel = 0; channel < sample.getNumChannels(); ++channel)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (sample.getReadPointer (channel, first), end - first);
                overviewMin[(size_t) bucket] = channel == 0 ? range.getStart() : juce::jmin (overviewMin[(size_t) bucket], range.getStart());
                overviewMax[(size_t) bucket] = channel == 0 ? range.getEnd() : juce::jmax (overviewMax[(size_t) bucket], range.getEnd());
            }
        }
    }

    // The -1 means no note of its own, so the slot's note applies. Path, name and generation stay
    // as they are too.
    void Pad::resetSettings() noexcept
    {
        gainDb = 0.0f;
        pan = 0.0f;
        pitchSemis = 0.0f;
        fineCents = 0.0f;
        attackMs = 1.0f;
        releaseMs = 200.0f;
        startPos = 0.0f;
        reverse = false;
        chokeGroup = 0;
        midiNote = -1;
    }
}
