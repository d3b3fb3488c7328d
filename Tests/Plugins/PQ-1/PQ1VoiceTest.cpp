#include "PQ1SamplerVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

// A voice renders long stretches several samples at a time and short ones
// sample by sample: the sound must not depend on how the host cuts its blocks.
namespace
{
    struct VoiceCase
    {
        const char* name;
        int channels;
        float pitchSemis;
        bool reverse;
    };

    void PrintTo (const VoiceCase& voiceCase, std::ostream* out) { *out << voiceCase.name; }

    const VoiceCase voiceCases[] {
        { "StereoUp", 2, 7.0f, false },
        { "StereoDown", 2, -5.3f, false },
        { "MonoAtPitch", 1, 0.0f, false },
        { "Reversed", 2, 3.0f, true },
    };

    /** Both sides of the voice, rendered from its start to its end in blocks of the given sizes, in turn. */
    std::vector<float> render (const PQ1::PadSample& sample, const VoiceCase& voiceCase, const std::vector<int>& blockSizes)
    {
        PQ1::Pad pad;
        pad.playable.store (&sample);
        pad.pitchSemis.store (voiceCase.pitchSemis);
        pad.reverse.store (voiceCase.reverse);
        pad.pan.store (0.3f);
        pad.attackMs.store (2.0f);
        pad.releaseMs.store (30.0f);

        PQ1::SamplerVoice voice;
        voice.outputRate = 44100.0;
        voice.start (pad, 0, 0, 0.8f);

        std::vector<float> rendered;
        for (size_t block = 0; voice.active && rendered.size() < 400000; ++block)
        {
            const auto size = blockSizes[block % blockSizes.size()];
            std::vector<float> left ((size_t) size, 0.01f), right ((size_t) size, -0.01f);
            voice.renderAdd (left.data(), right.data(), size);
            for (int i = 0; i < size; ++i)
            {
                rendered.push_back (left[(size_t) i]);
                rendered.push_back (right[(size_t) i]);
            }
        }
        return rendered;
    }
}

class PQ1Voice : public ::testing::TestWithParam<VoiceCase> {};

TEST_P (PQ1Voice, SoundsTheSameInBlocksOfAnySize)
{
    PQ1::PadSample sample;
    sample.sampleRate = 48000.0;
    sample.sample.setSize (GetParam().channels, 9000);
    for (int channel = 0; channel < GetParam().channels; ++channel)
        for (int i = 0; i < sample.sample.getNumSamples(); ++i)
            sample.sample.setSample (channel, i, (float) std::sin (0.031 * i * (channel + 1)) * (float) std::exp (-i / 4000.0));

    const auto whole = render (sample, GetParam(), { 512 });
    ASSERT_GT (whole.size(), 2u * 5000u);
    float loudest = 0.0f;
    for (auto value : whole)
        loudest = std::max (loudest, std::abs (value));
    EXPECT_GT (loudest, 0.2f);

    for (const auto& sizes : { std::vector<int> { 1 }, std::vector<int> { 3, 1, 2 }, std::vector<int> { 5, 64, 7, 1000 } })
    {
        const auto cut = render (sample, GetParam(), sizes);
        // The voice ends at the same sample; only the padding of its last block differs.
        EXPECT_GE (cut.size() + 2 * 512, whole.size());
        const auto compared = std::min (cut.size(), whole.size());
        for (size_t i = 0; i < compared; ++i)
            ASSERT_EQ (cut[i], whole[i]) << "sample " << i / 2 << (i % 2 == 0 ? " left" : " right") << ", first block " << sizes.front();
    }
}

INSTANTIATE_TEST_SUITE_P (Voices, PQ1Voice, ::testing::ValuesIn (voiceCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
