/*
 * Tests the sampler on its own: loading with rate conversion, pitch rendering, and reading frames
 * while another thread replaces them. Frames are read through a Sampler::Reader, which holds the
 * current sample for as long as it lives and makes a replacing load wait. A pitch is rendered
 * directly with setPitch(), or stored by requestPitch() and rendered by a later
 * renderRequestedPitch().
 */
#include "modules/sound/SoundTestSupport.h"
#include "modules/sound/dsp/Sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace
{
struct SampleFiles : public ::testing::Test
{
    // createTempFile() picks an unused name without creating anything, so the folder has to be
    // made here. The member is already initialised when this body runs.
    SampleFiles() { folder.createDirectory(); }
    ~SampleFiles() override { folder.deleteRecursively(); }

    juce::File tone (const juce::String& name, double rate, int channels, int frames, double frequency)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (soundtest::writeSineWav (file, rate, channels, frames, frequency));
        return file;
    }

    juce::File folder = juce::File::createTempFile ("sampler");
};

// Copies one channel under a single Reader, so all frames come from the same sample even while
// another thread is loading.
std::vector<float> readChannel (const Sampler& sampler, bool left)
{
    std::vector<float> out;
    const Sampler::Reader reader (sampler);
    for (int i = 0; i < reader.getNumFrames(); ++i)
    {
        float l = 0.0f, r = 0.0f;
        reader.readFrame (i, l, r);
        out.push_back (left ? l : r);
    }
    return out;
}
}

TEST_F (SampleFiles, NewSamplerHoldsNoSampleMemory)
{
    Sampler sampler (44100.0f, 512);
    EXPECT_EQ (sampler.getSampleBuffer().getNumSamples(), 0);
    EXPECT_EQ (sampler.length.load(), 0);
    EXPECT_FLOAT_EQ (sampler.volume.load(), 0.5f);
    // Envelope lengths count samples: at 44100 Hz, 4410 are 0.1 s and 13230 are 0.3 s.
    EXPECT_FLOAT_EQ (sampler.envelope->attackLength, 4410.0f);
    EXPECT_FLOAT_EQ (sampler.envelope->releaseLength, 13230.0f);
}

TEST_F (SampleFiles, LengthsAgreeWithTheRateConvertedBuffer)
{
    struct Case { double fileRate; int channels; int frames; int expected; };
    // Each file holds one second, so the converted length is 44100 whatever the file rate, for
    // example 22050 x 44100 / 22050.
    const Case cases[] = { { 44100.0, 2, 44100, 44100 }, { 48000.0, 1, 48000, 44100 }, { 22050.0, 2, 22050, 44100 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileRate);
        Sampler sampler (44100.0f, 512);
        sampler.loadSample (tone ("t.wav", c.fileRate, c.channels, c.frames, 441.0));

        EXPECT_EQ (sampler.length.load(), c.expected);
        EXPECT_EQ (sampler.end.load(), c.expected);
        EXPECT_EQ (sampler.getSampleBuffer().getNumSamples(), c.expected);
        EXPECT_EQ (sampler.getSampleBuffer().getNumChannels(), 2);
        EXPECT_TRUE (sampler.loaded.load());
        EXPECT_EQ (readChannel (sampler, true), readChannel (sampler, false)) << "mono gives two equal channels";
        EXPECT_NEAR (soundtest::frequencyOf (readChannel (sampler, true), 44100.0), 441.0, 1.0);
    }
}

TEST_F (SampleFiles, FailedLoadKeepsThePreviousSample)
{
    Sampler sampler (44100.0f, 512);
    sampler.loadSample (tone ("good.wav", 44100.0, 2, 1000, 441.0));
    const auto missing = folder.getChildFile ("missing.wav");

    // The exception must not leave a half-changed state: length and buffer still agree on 1000
    // frames.
    EXPECT_THROW (sampler.loadSample (missing), std::runtime_error);
    EXPECT_EQ (sampler.length.load(), 1000);
    EXPECT_EQ (sampler.getSampleBuffer().getNumSamples(), 1000);
}

TEST_F (SampleFiles, PitchRenderPlaysFasterOrSlowerWithinItsLimits)
{
    struct Case { float pitch; double expectedFrequency; };
    // The pitch is limited to 0.25...2: 3.0 plays at 2 x 441 = 882 Hz and 0.1 at 0.25 x 441 =
    // 110.25 Hz.
    const Case cases[] = { { 2.0f, 882.0 }, { 3.0f, 882.0 }, { 0.5f, 220.5 }, { 0.1f, 110.25 }, { 1.0f, 441.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pitch);
        Sampler sampler (44100.0f, 512);
        sampler.loadSample (tone ("t.wav", 44100.0, 2, 44100, 441.0));
        sampler.setPitch (c.pitch);

        ASSERT_NE (sampler.getRenderedLeft(), nullptr);
        auto rendered = readChannel (sampler, true);
        // A render keeps the length of the sample at each of these pitches.
        EXPECT_EQ ((int) rendered.size(), 44100);

        // A faster render runs out of input half-way; measure where it still plays.
        rendered.resize (c.pitch > 1.0f ? 20000 : rendered.size());
        // At double speed the 44100 input frames last for 22050 output frames, so the first 20000
        // all carry the tone.
        EXPECT_NEAR (soundtest::frequencyOf (rendered, 44100.0), c.expectedFrequency, c.expectedFrequency * 0.01);
    }
}

TEST_F (SampleFiles, LoadWithAPitchSetRendersTheNewSample)
{
    Sampler sampler (44100.0f, 512);
    sampler.loadSample (tone ("long.wav", 44100.0, 2, 44100, 441.0));
    sampler.setPitch (0.5f);
    // The pitch is still 0.5 here, so this load has to render again. Frames kept from the long
    // sample would make the reader report 44100.
    sampler.loadSample (tone ("short.wav", 44100.0, 2, 1000, 441.0));

    const Sampler::Reader reader (sampler);
    EXPECT_EQ (reader.getNumFrames(), 1000) << "the rendered frames belong to the new sample";
    float l = 0.0f, r = 0.0f;
    // 1000 is the first index past the end. Both calls must refuse instead of reading outside the
    // buffer.
    EXPECT_FALSE (reader.readFrame (1000, l, r));
    EXPECT_FALSE (reader.readFrame (-1, l, r));
}

TEST_F (SampleFiles, RequestedPitchRendersOnceOffTheCallingThread)
{
    Sampler sampler (44100.0f, 512);
    sampler.loadSample (tone ("t.wav", 44100.0, 2, 4410, 441.0));

    sampler.requestPitch (1.0f);
    EXPECT_FALSE (sampler.renderRequestedPitch()) << "the pitch it already has";

    // Two equal requests merge into one render; the result true reports that it took place.
    sampler.requestPitch (2.0f);
    sampler.requestPitch (2.0f);
    EXPECT_TRUE (sampler.renderRequestedPitch());
    EXPECT_FALSE (sampler.renderRequestedPitch()) << "one render per change";
    EXPECT_FLOAT_EQ (sampler.pitch.load(), 2.0f);
}

TEST_F (SampleFiles, RenderingThePendingPitchWaitsForARenderAnotherThreadTook)
{
    // The module's render thread polls for requests all the time; whoever asks
    // for the pending pitch to be rendered must find it rendered on return,
    // also when the render thread took the request a moment earlier.
    Sampler sampler (44100.0f, 512);
    sampler.loadSample (tone ("t.wav", 44100.0, 2, 4410, 441.0));

    std::atomic<bool> stop { false };
    std::thread renderThread ([&]
    {
        while (! stop.load())
            sampler.renderRequestedPitch();
    });

    for (int i = 0; i < 40; ++i)
    {
        // Alternating makes each request a real change. A call that returned too early would leave
        // the previous frames in place, 441 Hz where 220.5 Hz is expected, far beyond the 2 %
        // tolerance.
        const auto pitch = i % 2 == 0 ? 0.5f : 1.0f;
        sampler.requestPitch (pitch);
        sampler.renderRequestedPitch();

        const auto rendered = readChannel (sampler, true);
        const auto expected = 441.0 * pitch;
        EXPECT_NEAR (soundtest::frequencyOf (rendered, 44100.0), expected, expected * 0.02) << "request " << i;
    }

    stop = true;
    renderThread.join();
}

TEST_F (SampleFiles, ReplacingASampleWaitsForTheReaderThatHoldsTheOldOne)
{
    Sampler sampler (44100.0f, 512);
    sampler.loadSample (tone ("a.wav", 44100.0, 2, 44100, 441.0));
    const auto second = tone ("b.wav", 44100.0, 2, 100, 441.0);

    std::atomic<bool> replaced { false };
    // Declared outside the block because the join has to come after the reader is gone. The load
    // waits for the reader, so a join inside the block would wait forever.
    std::thread loader;
    {
        const Sampler::Reader reader (sampler);
        loader = std::thread ([&] { sampler.loadSample (second); replaced = true; });

        // Gives the loader time to start; its load must still be pending afterwards.
        juce::Thread::sleep (200);
        EXPECT_FALSE (replaced.load()) << "the old frames are not freed while they are read";

        float l = 0.0f, r = 0.0f;
        // 44099 is the last frame of the old sample, readable although its replacement is under
        // way.
        EXPECT_TRUE (reader.readFrame (44099, l, r));
    }

    loader.join();
    EXPECT_TRUE (replaced.load());
    EXPECT_EQ (Sampler::Reader (sampler).getNumFrames(), 100);
}

TEST_F (SampleFiles, ConcurrentPlaybackAndReloadsNeverReadOutside)
{
    Sampler sampler (44100.0f, 512);
    const juce::File files[] = { tone ("a.wav", 44100.0, 2, 30000, 441.0), tone ("b.wav", 48000.0, 1, 700, 441.0) };
    sampler.loadSample (files[0]);

    std::atomic<bool> stop { false };
    std::atomic<float> loudest { 0.0f };
    std::thread audio ([&] {
        juce::int64 position = 0;
        while (! stop)
        {
            // A new reader for each 512 frames lets a waiting load step in between blocks.
            const Sampler::Reader reader (sampler);
            for (int f = 0; f < 512; ++f)
            {
                float l = 0.0f, r = 0.0f;
                // After a change to the shorter sample the position can lie past its end.
                // readFrame() then returns false, and the next line takes the position back to 0.
                if (reader.readFrame (position, l, r))
                    loudest = std::max ({ loudest.load(), std::abs (l), std::abs (r) });
                position = position + 1 < sampler.length.load() ? position + 1 : 0;
            }
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        sampler.loadSample (files[i % 2]);
        // The files repeat every 2 rounds and the pitches every 3, so within six rounds both files
        // meet both pitches.
        sampler.setPitch (i % 3 == 0 ? 1.0f : 1.5f);
    }

    stop = true;
    audio.join();
    // The tone is written at half level and no volume is applied here, so the limit is 0.5 plus a
    // small margin.
    EXPECT_LE (loudest.load(), 0.51f) << "every frame read came from a live sample";
}
