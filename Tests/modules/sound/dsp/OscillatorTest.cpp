/*
 * Renders oscillators sample by sample and checks pitch, peak level, tuning, sync and edge values.
 * The shape tests run from a table whose maker() entries build each oscillator at the row's rate,
 * after which render() pulls samples through process(). Phase and other state carry on between
 * render() calls, so a first call can serve as warm-up for the measured one. The held random
 * source is tested apart, by counting how often its value changes.
 */
#include "modules/sound/SoundTestSupport.h"
#include "modules/sound/dsp/Pulse.h"
#include "modules/sound/dsp/Random.h"
#include "modules/sound/dsp/Sawtooth.h"
#include "modules/sound/dsp/Sine.h"
#include "modules/sound/dsp/WhiteNoise.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
struct ShapeCase
{
    const char* name;
    std::function<std::unique_ptr<Oszillator> (double)> make;
    double frequency;
    double sampleRate;
    float volume;
    float minPeak, maxPeak;
};

std::vector<float> render (Oszillator& oscillator, int frames)
{
    std::vector<float> out ((size_t) frames);
    for (auto& s : out)
        s = oscillator.process();
    return out;
}

// Hides the concrete type behind a function that returns the base class, so one table can hold
// different oscillators and build each at its own rate.
template <typename T>
std::function<std::unique_ptr<Oszillator> (double)> maker()
{
    return [] (double rate) { return std::make_unique<T> (rate); };
}
}

TEST (Oscillators, EachShapeSoundsAtItsFrequencyAndLevel)
{
    const ShapeCase cases[] = {
        { "sine 440 @ 44.1k",    maker<Sine>(),     440.0,  44100.0, 1.0f,  0.999f, 1.0001f },
        { "sine 1000 @ 48k",     maker<Sine>(),     1000.0, 48000.0, 0.5f,  0.499f, 0.5001f },
        { "pulse 440 @ 44.1k",   maker<Pulse>(),    440.0,  44100.0, 1.0f,  1.0f,   1.0f },
        { "pulse 220 @ 48k",     maker<Pulse>(),    220.0,  48000.0, 0.25f, 0.25f,  0.25f },
        { "sawtooth 440 @ 44.1k", maker<Sawtooth>(), 440.0,  44100.0, 1.0f,  0.4f,   1.0f },
        { "sawtooth 1000 @ 48k", maker<Sawtooth>(), 1000.0, 48000.0, 0.5f,  0.2f,   0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto oscillator = c.make (c.sampleRate);
        oscillator->setFrequency (c.frequency);
        oscillator->setVolume (c.volume);

        render (*oscillator, 4096); // let the sawtooth's leaky sum settle
        const auto signal = render (*oscillator, (int) c.sampleRate);

        // The tolerance is 0.2 percent of the pitch: 0.88 Hz at 440 and 2 Hz at 1000.
        EXPECT_NEAR (soundtest::frequencyOf (signal, c.sampleRate), c.frequency, c.frequency * 0.002);
        EXPECT_GE (soundtest::peakOf (signal), c.minPeak);
        EXPECT_LE (soundtest::peakOf (signal), c.maxPeak);
    }
}

TEST (Oscillators, FineTuneAddsHertzAndSampleRateChangeKeepsPitch)
{
    Sine sine (44100.0);
    sine.setFrequency (440.0);
    sine.setFine (10.0f);
    EXPECT_NEAR (soundtest::frequencyOf (render (sine, 44100), 44100.0), 450.0, 0.5);

    Sawtooth saw (44100.0);
    saw.setFrequency (440.0);
    // Set after the frequency on purpose: the period has to be worked out again. With the 44.1 kHz
    // period kept, the tone would sound at 440 x 96000 / 44100, about 958 Hz.
    saw.setSampleRate (96000.0);
    render (saw, 4096);
    EXPECT_NEAR (soundtest::frequencyOf (render (saw, 96000), 96000.0), 440.0, 1.0);
}

TEST (Oscillators, SineBlockFormMatchesTheSampleForm)
{
    Sine perSample (44100.0), perBlock (44100.0);
    for (auto* s : { &perSample, &perBlock })
    {
        s->setFrequency (1234.5);
        s->setVolume (0.7f);
    }

    std::vector<float> block (512, 0.0f);
    // 200 rounds are 102400 samples, long enough for a small phase error per block to add up and
    // show.
    for (int round = 0; round < 200; ++round)
    {
        // addBlock() adds to what the buffer holds, so the previous round has to be cleared first.
        std::fill (block.begin(), block.end(), 0.0f);
        perBlock.addBlock (block.data(), 512);

        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (block[(size_t) i], perSample.process(), 1.0e-5f) << "round " << round << " frame " << i;
    }

    EXPECT_NEAR (perBlock.getOutput(), perSample.getOutput(), 1.0e-5f);
}

TEST (Oscillators, EdgeValues)
{
    Pulse pulse (44100.0);
    pulse.setFrequency (0.0);
    pulse.setVolume (0.3f);
    EXPECT_FLOAT_EQ (pulse.process(), 0.3f) << "a sine of exactly 0 gives +volume";
    // getOutput() gives the value before volume, here 1, while process() returned it scaled to
    // 0.3.
    EXPECT_FLOAT_EQ (pulse.getOutput(), 1.0f);

    Sine still (44100.0);
    still.setFrequency (0.0);
    EXPECT_FLOAT_EQ (still.process(), 0.0f);
    EXPECT_FLOAT_EQ (still.process(), 0.0f);

    Sawtooth saw (44100.0);
    // No frequency was set, so 440 Hz applies: half a period is 50.11 samples and the first step
    // is -0.498 / 50.11, about -0.0099. The sine term is practically 0.
    EXPECT_NEAR (saw.process(), -0.498f / (float) (0.5 * 44100.0 / 440.0) + std::sin (3.14159265f) / 3.14159265f, 1.0e-5f);

    WhiteNoise noise (44100.0);
    noise.setVolume (2.0f);
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i)
        values.push_back (noise.getOutput());
    EXPECT_LE (soundtest::peakOf (values), 0.25f);
    // Values spread evenly over -0.25 to 0.25 have an RMS of 0.25 / sqrt(3), about 0.144. The
    // volume of 2 does not show in getOutput().
    EXPECT_NEAR (soundtest::rmsOf (values), 0.25 / std::sqrt (3.0), 0.01);
    EXPECT_NE (values[0], values[1]);
}

TEST (Oscillators, SawtoothHardSyncRestartsTheSlaveAtTheMastersPeriod)
{
    Sawtooth master (44100.0), slave (44100.0);
    master.setFrequency (100.0);
    slave.setFrequency (330.0);
    master.setSlave (&slave);
    master.setSync (true);

    // With sync the slave's position returns to 0 once per master period, so its
    // waveform repeats every 441 samples.
    std::vector<float> slaveOut;
    for (int i = 0; i < 44100; ++i)
    {
        // The master runs first, so a restart it triggers reaches the slave within the same frame.
        master.process();
        slaveOut.push_back (slave.process());
    }

    // Unsynced, the slave would run through 3.3 of its cycles in 441 samples and the two stretches
    // would not match. The comparison starts after half a second, when the start-up has faded.
    for (size_t i = 22050; i < 22050 + 441; ++i)
        EXPECT_NEAR (slaveOut[i], slaveOut[i + 441], 0.02f) << i;
}

TEST (HeldRandom, ChangesPerRenderedSampleCountNotWallClock)
{
    struct Case { double frequency; int expectedChanges; };
    // At 100 Hz a value is held for 441 samples, which makes 100 changes in 44100. Frequency 0
    // holds the first value for good.
    const Case cases[] = { { 100.0, 100 }, { 441.0, 441 }, { 0.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        Wirebank::Random random (44100.0, 512);
        random.setFrequency (c.frequency);
        random.setVolume (1.0f);

        int changes = 0;
        float previous = random.process();
        for (int i = 1; i < 44100; ++i)
        {
            const float v = random.process();
            changes += v != previous ? 1 : 0;
            previous = v;
        }

        EXPECT_NEAR (changes, c.expectedChanges, 1);
        EXPECT_FLOAT_EQ (random.getOutput(), 0.0f);
    }

    Wirebank::Random everySample (44100.0, 512);
    // A negative frequency draws a new value for every sample. The limit of 990 out of 1000 leaves
    // room for equal neighbours.
    everySample.setFrequency (-1.0);
    everySample.setVolume (0.5f);
    int changes = 0;
    float previous = everySample.process();
    for (int i = 0; i < 1000; ++i)
    {
        const float v = everySample.process();
        EXPECT_LT (v, 0.5f);
        EXPECT_GE (v, 0.0f);
        changes += v != previous ? 1 : 0;
        previous = v;
    }
    EXPECT_GT (changes, 990);
}
