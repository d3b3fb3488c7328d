/*
 * Sends impulses, tone bursts and noise through a DelayEngine and measures when the echoes arrive,
 * how loud they are and whether they stay finite. Every test starts from plainDelay and changes
 * only the settings it studies. All but the last then go through render, which prepares the
 * engine, settles it and processes the input, and read the result with peakIndex, rms or the
 * samples themselves. The last one calls process directly to look at the values the engine
 * publishes for display.
 */
#include "DelayEngine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

// EK-1's delay network, measured on rendered signals.
namespace
{
    const double sampleRates[] { 44100.0, 48000.0, 96000.0 };

    /** Settings with nothing but the delay: full wet, no feedback, no
        modulation, no drive, filters wide open. */
    DelaySettings plainDelay()
    {
        // Fields not set here keep the DelaySettings defaults. The tests rely on the default
        // times, 350 ms on the left and 525 ms on the right.
        DelaySettings settings;
        settings.feedback = 0.0f;
        settings.modDepth = 0.0f;
        settings.drive = 0.0f;
        settings.highCutHz = 20000.0f;
        settings.lowCutHz = 20.0f;
        settings.mix = 1.0f;
        return settings;
    }

    /** Prepares the engine, lets every ramp settle on silence, then renders
        the input (channels, samples) in 512-frame blocks. */
    juce::AudioBuffer<float> render (DelayEngine& engine, double rate, const DelaySettings& settings,
                                     juce::AudioBuffer<float> input)
    {
        // The input is taken by value and processed in place, so a caller's own buffer stays
        // unchanged and can still be compared with the output.
        engine.prepare (rate);
        juce::AudioBuffer<float> silence (input.getNumChannels(), 512);
        // At 44.1 kHz 0.3 * 44100 / 512 is 25.8, cut to 25, and the extra block makes it 26, so
        // the silence never lasts less than 0.3 s.
        for (int block = 0; block < (int) (0.3 * rate / 512) + 1; ++block)
        {
            // process writes its output into the same buffer, so it has to be cleared again before
            // each round.
            silence.clear();
            engine.process (silence.getArrayOfWritePointers(), silence.getNumChannels(), 512, settings);
        }

        for (int start = 0; start < input.getNumSamples(); start += 512)
        {
            // The last block may be short: 30000 samples make 58 full blocks and one of 304.
            const auto count = juce::jmin (512, input.getNumSamples() - start);
            float* channels[2] = { input.getWritePointer (0, start),
                                   input.getNumChannels() > 1 ? input.getWritePointer (1, start) : nullptr };
            engine.process (channels, input.getNumChannels(), count, settings);
        }
        return input;
    }

    juce::AudioBuffer<float> impulse (int channels, int length, int onChannel = -1)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        // A negative onChannel puts the impulse on every channel.
        for (int channel = 0; channel < channels; ++channel)
            if (onChannel < 0 || onChannel == channel)
                buffer.setSample (channel, 0, 1.0f);
        return buffer;
    }

    int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from = 0, int to = -1)
    {
        // A negative end means the end of the buffer, and the end itself is not searched. Of equal
        // peaks the earliest wins, so a silent channel gives back the start index.
        if (to < 0)
            to = buffer.getNumSamples();
        int best = from;
        for (int i = from; i < to; ++i)
            if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
                best = i;
        return best;
    }

    double rms (const juce::AudioBuffer<float>& buffer, int channel, int from, int length)
    {
        return buffer.getRMSLevel (channel, from, length);
    }

    juce::AudioBuffer<float> toneBurst (int channels, int length, double rate, int burstLength, float amplitude = 0.5f)
    {
        // The tone is 1 kHz, so a burst of whole milliseconds holds whole cycles and its RMS is
        // the amplitude divided by the square root of 2, about 0.354 for the default 0.5. The
        // burst must fit within the length.
        juce::AudioBuffer<float> buffer (channels, length);
        buffer.clear();
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < burstLength; ++i)
                buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
        return buffer;
    }
}

TEST (EK1DelayEngine, EchoesArriveAfterTheDelayTimeInSamples)
{
    struct Case { const char* name; DelaySettings settings; double leftMs, rightMs; };
    auto free = plainDelay();
    auto linked = plainDelay();
    linked.linkTimes = true;
    auto synced = plainDelay();
    synced.sync = true;
    synced.divisionL = 9;    // 1/4 at 120 BPM
    synced.divisionR = 7;    // 1/8D
    // At 90 BPM a beat lasts 60000 / 90 = 666.67 ms, and the dotted eighth, three quarters of it,
    // 500 ms.
    auto slowSynced = synced;
    slowSynced.bpm = 90.0;
    auto syncedLinked = synced;
    syncedLinked.linkTimes = true;
    auto shortest = plainDelay();   // shorter than the engine's chunks at 44.1 and 48 kHz
    shortest.timeLMs = 1.0f;
    shortest.timeRMs = 1.5f;
    auto clamped = synced;
    clamped.bpm = 60.0;
    clamped.divisionL = 13;  // 1/1 at 60 BPM is 4 s, beyond the 2.5 s the lines read
    clamped.divisionR = 99;  // outside the table: one beat

    const Case cases[] {
        { "free", free, 350.0, 525.0 },
        { "linked", linked, 350.0, 350.0 },
        { "synced", synced, 500.0, 375.0 },
        { "synced at 90 BPM", slowSynced, 666.6667, 500.0 },
        { "synced and linked", syncedLinked, 500.0, 500.0 },
        { "clamped", clamped, 2500.0, 1000.0 },
        { "shortest", shortest, 1.0, 1.5 },
    };

    for (const auto rate : sampleRates)
        for (const auto& testCase : cases)
        {
            DelayEngine engine;
            // 2.7 s leaves room for the longest echo, at 2.5 s.
            const auto output = render (engine, rate, testCase.settings, impulse (2, (int) (2.7 * rate)));
            const auto expectedLeft = testCase.leftMs * 0.001 * rate;
            const auto expectedRight = testCase.rightMs * 0.001 * rate;
            // The impulse sits at sample 0, so the index of the peak is the delay itself. The
            // tolerance allows for times between two samples: 1.5 ms at 44.1 kHz is 66.15 samples.
            EXPECT_NEAR (peakIndex (output, 0), expectedLeft, 1.5) << testCase.name << " at " << rate;
            EXPECT_NEAR (peakIndex (output, 1), expectedRight, 1.5) << testCase.name << " at " << rate;
            EXPECT_NEAR (engine.display.delayMsL.load(), testCase.leftMs, 0.01) << testCase.name;
            EXPECT_NEAR (engine.display.delayMsR.load(), testCase.rightMs, 0.01) << testCase.name;
        }
}

TEST (EK1DelayEngine, EachRepeatIsTheFeedbackGainQuieter)
{
    for (const auto rate : sampleRates)
        for (const auto feedback : { 0.3f, 0.5f, 0.9f })
        {
            auto settings = plainDelay();
            settings.timeLMs = settings.timeRMs = 100.0f;
            settings.feedback = feedback;
            DelayEngine engine;
            // The 20 ms burst is much shorter than the 100 ms period, so the repeats never overlap
            // and each can be measured alone.
            const auto period = (int) (0.1 * rate);
            const auto burst = (int) (0.02 * rate);
            const auto output = render (engine, rate, settings, toneBurst (2, 5 * period, rate, burst));

            // Repeat 1 is the first echo, since at full wet the burst itself is not heard. The
            // last window starts at four periods and ends well inside the five that are rendered.
            for (int repeat = 1; repeat < 4; ++repeat)
            {
                const auto earlier = rms (output, 0, repeat * period, burst);
                const auto later = rms (output, 0, (repeat + 1) * period, burst);
                EXPECT_NEAR (later / earlier, feedback, 0.02 * feedback) << "repeat " << repeat << " at " << rate;
            }
        }
}

TEST (EK1DelayEngine, FullCrossfeedBouncesEchoesBetweenTheChannels)
{
    for (const auto rate : sampleRates)
        for (const auto crossfeed : { 0.0f, 1.0f })
        {
            auto settings = plainDelay();
            settings.timeLMs = 100.0f;
            settings.timeRMs = 150.0f;
            settings.feedback = 0.5f;
            settings.crossfeed = crossfeed;
            DelayEngine engine;
            const auto burst = (int) (0.01 * rate);
            const auto at = [rate] (double ms) { return (int) (ms * 0.001 * rate); };
            auto input = toneBurst (2, at (600.0), rate, burst);
            input.clear (1, 0, input.getNumSamples());   // the left channel only
            const auto output = render (engine, rate, settings, input);

            // First echo on the left at 100 ms either way. Crossfed, it goes on
            // into the right line (echo at 100 + 150 ms) and back (350 ms);
            // kept apart, the left repeats at 200 and 300 ms and the right stays silent.
            EXPECT_GT (rms (output, 0, at (100.0), burst), 0.3) << rate;
            const auto rightAfterBounce = rms (output, 1, at (250.0), burst);
            const auto leftSecondRepeat = rms (output, 0, at (200.0), burst);
            if (crossfeed > 0.5f)
            {
                // The burst of amplitude 0.5 has passed the feedback gain of 0.5 once, which gives
                // an RMS of about 0.177. Back on the left at 350 ms it has passed it twice, about
                // 0.088.
                EXPECT_NEAR (rightAfterBounce, 0.5 * 0.5 / std::sqrt (2.0), 0.01) << rate;
                EXPECT_LT (leftSecondRepeat, 1.0e-3) << rate;
                EXPECT_NEAR (rms (output, 0, at (350.0), burst), 0.25 * 0.5 / std::sqrt (2.0), 0.01) << rate;
            }
            else
            {
                EXPECT_LT (output.getMagnitude (1, 0, output.getNumSamples()), 1.0e-6f) << rate;
                EXPECT_NEAR (leftSecondRepeat, 0.5 * 0.5 / std::sqrt (2.0), 0.01) << rate;
            }
        }
}

TEST (EK1DelayEngine, MixBalancesDryAndWetOnAnEqualPowerLaw)
{
    struct Case { float mix, outGainDb; double dryGain; };
    // On the equal-power law the dry gain at half mix is cos (45 degrees) = 0.7071. The second
    // case shows that the output gain reaches the dry signal too: -6 dB is 10^(-6 / 20) =
    // 0.501187.
    const Case cases[] { { 0.0f, 0.0f, 1.0 }, { 0.0f, -6.0f, 0.501187 }, { 0.5f, 0.0f, 0.707107 }, { 1.0f, 0.0f, 0.0 } };

    for (const auto rate : sampleRates)
        for (const auto& testCase : cases)
        {
            auto settings = plainDelay();
            settings.mix = testCase.mix;
            settings.outGainDb = testCase.outGainDb;
            settings.timeLMs = settings.timeRMs = 100.0f;
            settings.feedback = 0.5f;
            DelayEngine engine;
            const auto length = (int) (0.35 * rate);
            juce::AudioBuffer<float> input (2, length);
            // Seeded anew for each case, so every mix and gain setting at one rate gets the same
            // noise.
            std::mt19937 random (3);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    input.setSample (channel, i, i < (int) (0.05 * rate) ? noise (random) : 0.0f);
            const auto output = render (engine, rate, settings, input);

            // Before the first echo the output is the dry input alone.
            for (int i = 0; i < (int) (0.05 * rate); i += 7)
                ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i) * testCase.dryGain, 1.0e-5)
                    << "mix " << testCase.mix << " at " << rate;

            // From 100 to 150 ms the input is already silent and the first echo of the 50 ms noise
            // plays, so this window holds the wet signal alone.
            const auto wet = rms (output, 0, (int) (0.1 * rate), (int) (0.05 * rate));
            if (testCase.mix == 0.0f)
                EXPECT_LT (wet, 1.0e-7) << rate;
            else
                EXPECT_GT (wet, 0.05) << "mix " << testCase.mix << " at " << rate;
        }
}

TEST (EK1DelayEngine, DuckingLowersTheEchoesWhileTheInputIsLoud)
{
    for (const auto rate : sampleRates)
    {
        double wetLevel[2] {};
        for (int ducked = 0; ducked < 2; ++ducked)
        {
            auto settings = plainDelay();
            settings.timeLMs = settings.timeRMs = 100.0f;
            settings.feedback = 0.5f;
            settings.ducking = ducked != 0 ? 1.0f : 0.0f;
            DelayEngine engine;
            const auto length = (int) rate;
            // The input never pauses, so the ducking has no gap in which to let the echoes back
            // up. At full wet the loud input itself is not in the output that is measured.
            auto input = toneBurst (2, length, rate, length, 0.5f);   // loud all the time
            const auto output = render (engine, rate, settings, input);
            // Measured from 0.5 to 0.75 s, when several repeats have built up. The 100 ms delay
            // holds 100 whole cycles of the tone, so they add up and do not cancel.
            wetLevel[ducked] = rms (output, 0, length / 2, length / 4);
        }
        EXPECT_GT (wetLevel[0], 0.3) << rate;
        EXPECT_LT (wetLevel[1], 1.0e-4) << rate;
    }
}

TEST (EK1DelayEngine, WidthZeroMakesTheWetSignalMono)
{
    auto settings = plainDelay();
    settings.width = 0.0f;
    DelayEngine engine;
    // 30000 samples are 625 ms at 48 kHz, enough for the echoes at 350 and 525 ms. Their different
    // times would make the two channels differ at any sample where only one of them sounds.
    const auto output = render (engine, 48000.0, settings, impulse (2, 30000));
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
    // Two silent channels would be equal as well, so some echo has to be there.
    EXPECT_GT (output.getMagnitude (0, 0, output.getNumSamples()), 0.2f);
}

TEST (EK1DelayEngine, AMonoBufferRunsTheRightChannel)
{
    auto settings = plainDelay();
    DelayEngine engine;
    const auto output = render (engine, 44100.0, settings, impulse (1, 30000));
    // 525 ms is the right channel's default time and lands at sample 23152.5. The left one's 350
    // ms would land at 15435.
    EXPECT_NEAR (peakIndex (output, 0), 525.0 * 44.1, 1.5);
}

TEST (EK1DelayEngine, FeedbackAboveOneWithoutDriveStaysFinite)
{
    auto settings = plainDelay();
    settings.timeLMs = settings.timeRMs = 50.0f;
    settings.feedback = 1.1f;
    DelayEngine engine;
    const auto rate = 44100.0;
    // 20 s hold 400 round trips of 50 ms. A gain of 1.1 each time would come to more than 10^16 if
    // nothing held the loop back.
    auto input = toneBurst (2, (int) (20.0 * rate), rate, (int) (0.05 * rate), 1.0f);
    const auto output = render (engine, rate, settings, input);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << i;
    // 4096 samples are about 93 ms, longer than one 50 ms repeat, so the loudest part of the loop
    // is always inside the window.
    const auto peak = output.getMagnitude (0, output.getNumSamples() - 4096, 4096);
    EXPECT_GT (peak, 4.0f) << "the echoes grow";
    EXPECT_LE (peak, 2.0f * DelayEngine::loopLimit);
}

TEST (EK1DelayEngine, HighCutStaysStableWhereTwentyKilohertzPassesHalfTheRate)
{
    // Half of these rates is 16000 and 11025 Hz, both below the 20 kHz cutoff asked for. At 20 ms
    // a trip, 2 s give an unstable filter 100 passes in which to grow.
    for (const auto rate : { 32000.0, 22050.0 })
    {
        auto settings = plainDelay();
        settings.highCutHz = 20000.0f;
        settings.feedback = 0.5f;
        settings.timeLMs = settings.timeRMs = 20.0f;
        DelayEngine engine;
        const auto output = render (engine, rate, settings, impulse (2, (int) (2.0 * rate)));
        const auto peak = output.getMagnitude (0, 0, output.getNumSamples());
        EXPECT_TRUE (std::isfinite (peak)) << rate;
        EXPECT_LT (peak, 2.0f) << rate;
    }
}

TEST (EK1DelayEngine, ALongTailHoldsNoSubnormalSamples)
{
    auto settings = plainDelay();
    settings.feedback = 0.9f;
    settings.highCutHz = 2000.0f;
    settings.timeLMs = settings.timeRMs = 30.0f;
    DelayEngine engine;
    // Each 30 ms trip multiplies the echo by 0.9 at most, so after about 830 trips, or 25 s, it
    // falls below FLT_MIN, near 1.2e-38. The 40 s render goes well past that point.
    const auto output = render (engine, 44100.0, settings, impulse (2, 44100 * 40));
    int subnormals = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto value = std::abs (output.getSample (channel, i));
            // FLT_MIN is the smallest normal float, so anything between it and zero is subnormal.
            // Exact zero is allowed.
            if (value != 0.0f && value < FLT_MIN)
                ++subnormals;
        }
    EXPECT_EQ (subnormals, 0);
    // Without this check a tail that never decayed far enough would pass with a count of zero.
    EXPECT_LT (output.getMagnitude (0, output.getNumSamples() - 4096, 4096), 1.0e-30f) << "the tail reached the smallest levels";
}

TEST (EK1DelayEngine, ABlockWithoutSamplesPublishesTimesAndLetsTheLevelsFall)
{
    DelayEngine engine;
    engine.prepare (48000.0);
    auto settings = plainDelay();
    auto loud = toneBurst (2, 512, 48000.0, 512, 0.8f);
    engine.process (loud.getArrayOfWritePointers(), 2, 512, settings);
    const auto level = engine.display.inputLevelL.load();
    const auto phase = engine.display.lfoPhase.load();
    ASSERT_GT (level, 0.0f);

    settings.timeLMs = 800.0f;
    // The sample count is 0 here, although the buffer still holds samples. The input level falls
    // to 0.6 of its last value, the new delay time shows up at once and in full, and the LFO phase
    // stays put because no time has passed.
    engine.process (loud.getArrayOfWritePointers(), 2, 0, settings);
    EXPECT_FLOAT_EQ (engine.display.inputLevelL.load(), 0.6f * level);
    EXPECT_FLOAT_EQ (engine.display.delayMsL.load(), 800.0f);
    EXPECT_FLOAT_EQ (engine.display.lfoPhase.load(), phase);
}
