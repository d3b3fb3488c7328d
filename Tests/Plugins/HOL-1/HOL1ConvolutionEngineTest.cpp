/*
 * Feeds impulses, noise and silence through the reverb and checks gain, pre-delay, decay, width
 * and filter stability on the samples that come out. The impulse response arrives some time after
 * prepareToPlay, so tests that measure the room first work out its length with a library of their
 * own and then run silence until the convolution reports that length. Only after that do they send
 * the impulse. Tests that don't wait check things that have to hold with or without a loaded room.
 */
#include "HOL1AudioProcessor.h"

#include "Support/ImpulseMeasures.h"
#include "Support/PluginParameters.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

// HOL-1's audio path, measured on rendered audio through the processor.
using namespace wirebank::test;

namespace
{
    const double sampleRates[] { 44100.0, 48000.0, 96000.0 };

    /** A wet-only path without modulation or band limits. */
    void plainWet (HOL1AudioProcessor& processor)
    {
        // Size, decay and width keep their defaults. Tests that want a pre-delay or another width
        // have to set it after this call.
        setPlain (processor, "mix", 1.0f);
        setPlain (processor, "modulation", 0.0f);
        setPlain (processor, "lowcut", 20.0f);
        setPlain (processor, "highcut", 20000.0f);
        setPlain (processor, "predelay", 0.0f);
    }

    /** The length of the room the processor has selected (the Concert Hall) at its size and decay. */
    int selectedRoomLength (HOL1AudioProcessor& processor, double rate)
    {
        // A separate library renders the same room at the same rate, size and decay, so the length
        // it gives can be used to recognise the processor's own response.
        IRLibrary library;
        library.sampleRate = rate;
        juce::String description;
        return library.renderIR (library.indexOf (processor.getSelectedIRName()), plainValue (processor, "size"),
                                 plainValue (processor, "decay"), description).getNumSamples();
    }

    /** Runs silent blocks until the convolution has installed an IR of that many
        samples (it takes a new IR over at the next block), then lets its crossfade end
        and clears the history. */
    bool waitForIR (HOL1AudioProcessor& processor, int expectedLength, int blockSize)
    {
        juce::AudioBuffer<float> silence (2, blockSize);
        juce::MidiBuffer midi;
        // Allows about two seconds of waiting, 400 times 5 ms, plus the time for processing.
        for (int attempt = 0; attempt < 400; ++attempt)
        {
            silence.clear();
            processor.processBlock (silence, midi);
            // The length is the only sign of arrival, so a response of another length that is
            // installed earlier is passed over.
            if (processor.engine.convolution.getCurrentIRSize() == expectedLength)
            {
                // At 48 kHz and 512 samples these 40 blocks last about 0.43 s.
                for (int block = 0; block < 40; ++block)
                {
                    silence.clear();
                    processor.processBlock (silence, midi);
                }
                processor.releaseResources();   // clears the lines and the convolution's history, keeps the IR
                return true;
            }
            // The response is prepared outside this loop, so the loop has to give that work time.
            juce::Thread::sleep (5);
        }
        return false;
    }

    /** The left output of an impulse, blockwise. */
    std::vector<float> renderImpulse (HOL1AudioProcessor& processor, double seconds, int blockSize, double rate)
    {
        const auto length = (int) (seconds * rate);
        std::vector<float> out ((size_t) length, 0.0f);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            buffer.clear();
            if (start == 0)
            {
                buffer.setSample (0, 0, 1.0f);
                buffer.setSample (1, 0, 1.0f);
            }
            processor.processBlock (buffer, midi);
            // The last block is processed in full but copied only up to the length. For 0.8 s at
            // 44.1 kHz, 35280 samples, the 69th block adds 464.
            for (int i = 0; i < juce::jmin (blockSize, length - start); ++i)
                out[(size_t) (start + i)] = buffer.getSample (0, i);
        }
        return out;
    }

    class HOL1Engine : public TemporaryHomeTest
    {
    };
}

TEST_F (HOL1Engine, MixZeroIsTheInputTimesTheOutputGain)
{
    // No test step waits for the room here: at mix 0 the output must match whether or not a
    // response has arrived.
    for (const auto rate : sampleRates)
        for (const auto outputDb : { 0.0f, -24.0f, 6.0f })
        {
            HOL1AudioProcessor processor;
            setPlain (processor, "mix", 0.0f);
            // Set before preparing, because the very first sample is already compared with the
            // final gain, leaving no room for a ramp.
            setPlain (processor, "output", outputDb);
            processor.prepareToPlay (rate, 256);

            juce::AudioBuffer<float> buffer (2, 256), input (2, 256);
            // The fixed seed repeats the same noise in every run, so a failure can be reproduced.
            std::mt19937 random (3);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            juce::MidiBuffer midi;
            const auto gain = std::pow (10.0f, outputDb / 20.0f);
            for (int block = 0; block < 8; ++block)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 256; ++i)
                        input.setSample (channel, i, noise (random));
                // processBlock overwrites its buffer, so the input is kept apart for the
                // comparison.
                buffer.makeCopyOf (input);
                processor.processBlock (buffer, midi);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 256; ++i)
                        ASSERT_NEAR (buffer.getSample (channel, i), gain * input.getSample (channel, i), 1.0e-6f)
                            << rate << " Hz, " << outputDb << " dB";
            }
        }
}

TEST_F (HOL1Engine, PredelayHoldsBackTheRoomBySamples)
{
    struct Case { double rate; float predelayMs; int samples; };
    // The sample counts are rate times delay: 44100 * 0.5 = 22050, 48000 * 0.02 = 960 and 96000 *
    // 0.25 = 24000.
    const Case cases[] { { 44100.0, 500.0f, 22050 }, { 48000.0, 20.0f, 960 }, { 96000.0, 250.0f, 24000 } };
    for (const auto& testCase : cases)
    {
        // The room is rendered without and with pre-delay. Taking the difference of the onsets
        // cancels whatever both share, such as the room's own first reflection time.
        int onsets[2] {};
        for (const auto withDelay : { false, true })
        {
            HOL1AudioProcessor processor;
            plainWet (processor);
            setPlain (processor, "predelay", withDelay ? testCase.predelayMs : 0.0f);
            processor.prepareToPlay (testCase.rate, 512);
            ASSERT_TRUE (waitForIR (processor, selectedRoomLength (processor, testCase.rate), 512));
            if (withDelay)
            {
                EXPECT_EQ (processor.engine.getPredelaySamples(), testCase.samples);
            }
            // The 0.8 s have to hold the longest delay, 500 ms, and the start of the room after
            // it.
            onsets[withDelay ? 1 : 0] = firstSoundAt (renderImpulse (processor, 0.8, 512, testCase.rate), 1.0e-4f);
        }
        ASSERT_GT (onsets[0], 0);
        EXPECT_EQ (onsets[1] - onsets[0], testCase.samples) << testCase.rate;
    }
}

TEST_F (HOL1Engine, TheRoomRingsAsLongAsItsImpulseResponse)
{
    // Concert Hall at size and decay 0.5: the IR's own decay, through the convolution.
    for (const auto rate : sampleRates)
    {
        HOL1AudioProcessor processor;
        plainWet (processor);
        processor.prepareToPlay (rate, 512);

        juce::String description;
        IRLibrary library;
        library.sampleRate = rate;
        // Name, size and decay are written out here, while the processor uses its defaults. If
        // those defaults change, the lengths differ and the wait below fails.
        const auto ir = library.renderIR (library.indexOf ("Concert Hall"), 0.5f, 0.5f, description);
        ASSERT_TRUE (waitForIR (processor, ir.getNumSamples(), 512)) << rate;

        const auto expected = measuredRt60 ({ ir.getReadPointer (0), ir.getReadPointer (0) + ir.getNumSamples() }, rate);
        const auto response = renderImpulse (processor, 5.0, 512, rate);
        // The tolerance is relative: a decay of 2 s may be off by 0.16 s.
        EXPECT_NEAR (measuredRt60 (response, rate), expected, 0.08 * expected) << rate;
    }
}

TEST_F (HOL1Engine, WithoutAnImpulseResponseTheWetPathIsTheDelayedInput)
{
    HOL1AudioProcessor processor;
    plainWet (processor);
    setPlain (processor, "predelay", 10.0f);
    // The engine is prepared directly instead of through prepareToPlay, and the assertion below
    // confirms that no response is loaded. The parameters are then passed on by hand.
    processor.engine.prepare (48000.0, 512);
    processor.updateEngineParameters();
    ASSERT_FALSE (processor.engine.irLoaded.load());

    std::vector<float> left (4800, 0.0f), right (4800, 0.0f);
    left[0] = right[0] = 1.0f;
    // 4800 samples exceed the 512 the engine was prepared for, so this also covers the splitting
    // of an oversized block.
    processor.engine.process (left.data(), right.data(), 4800);   // one long block, taken in pieces
    EXPECT_EQ (firstSoundAt (left, 1.0e-3f), 480 + 4) << "480 samples of pre-delay and the modulation line's 4";
    const auto peak = std::max_element (left.begin(), left.end()) - left.begin();
    // The onset is exact, but the peak may lie two samples to either side of 484.
    EXPECT_NEAR ((double) peak, 484.0, 2.0);
}

TEST_F (HOL1Engine, WidthZeroMakesTheRoomMono)
{
    HOL1AudioProcessor processor;
    plainWet (processor);
    setPlain (processor, "width", 0.0f);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int block = 0; block < 20; ++block)
    {
        // One generator fills the channels in turn, so left and right differ and equal outputs
        // can't come from equal inputs.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, noise (random));
        processor.processBlock (buffer, midi);
        // Checked from the first block on without waiting, so the channels also have to agree
        // while the room is still loading or being faded in.
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (0, i), buffer.getSample (1, i), 1.0e-6f);
    }
}

TEST_F (HOL1Engine, FiltersStayStableAtLowRatesAndTailsHoldNoSubnormals)
{
    // Half of these rates is 16000 and 11025 Hz, both below the requested 20 kHz cut. The limit of
    // 0.45 times the rate gives 14400 and 9922.5 Hz.
    for (const auto rate : { 32000.0, 22050.0 })
    {
        HOL1AudioProcessor processor;
        setPlain (processor, "mix", 1.0f);
        setPlain (processor, "highcut", 20000.0f);   // above half the rate
        setPlain (processor, "size", 0.0f);
        processor.prepareToPlay (rate, 512);
        EXPECT_LE (processor.engine.getEffectiveHighCutHz(), 0.45f * (float) rate);
        ASSERT_TRUE (waitForIR (processor, selectedRoomLength (processor, rate), 512));

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::mt19937 random (9);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        float largest = 0.0f;
        int subnormals = 0;
        // All 1200 blocks make 614400 samples, 19.2 s at 32 kHz, so the tail has long to fade
        // towards the tiny values looked for here.
        for (int block = 0; block < 1200; ++block)   // 0.6 s of noise, then silence
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (channel, i, block < 40 ? noise (random) : 0.0f);
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    // Has to come before the maximum: a NaN loses every comparison and would slip
                    // past jmax unseen.
                    ASSERT_TRUE (std::isfinite (sample)) << rate;
                    largest = juce::jmax (largest, std::abs (sample));
                    // FLT_MIN is the smallest normal float. Anything nearer to zero, except zero
                    // itself, is subnormal and can slow processing down a lot.
                    if (sample != 0.0f && std::abs (sample) < FLT_MIN)
                        ++subnormals;
                }
        }
        // The noise stays within 1.0, so this bound leaves room for the reverb's build-up but
        // catches a filter that runs away while still finite.
        EXPECT_LT (largest, 8.0f) << rate;
        EXPECT_EQ (subnormals, 0) << rate;
    }
}
