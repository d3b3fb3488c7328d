/*
 * Checks the delay by where impulses come out and how loud they are, and the reverb by its stored
 * parameters, the onset of its tail and its stability. Positions are given in milliseconds and
 * converted with the rate of each case, so the same expectations hold at different rates.
 * Parameters arrive through value pins and are read by process(). Tests that need them in force
 * from the first measured sample run blocks of silence first and connect or restart the impulse
 * afterwards. Out-of-range and non-finite values are sent in to see that they are bounded or
 * ignored.
 */
#include "EffectTestSupport.h"

#include "modules/sound/DelayModule.h"
#include "modules/sound/ReverbModule.h"

#include <gtest/gtest.h>

#include <limits>

using namespace effecttest;

namespace
{
struct Echo
{
    int channel;        // 0 left, 1 right
    double positionMs;  // where the sample lands
    float level;
};
}

TEST (DelayModule, EchoesLandAtTheirTimesAndLevelsAtEveryRate)
{
    struct Setting { int pin; float value; };
    struct Case
    {
        const char* what;
        double rate;
        std::vector<Setting> settings;
        std::vector<Echo> echoes;
        bool onlyThese;   // true when the echoes listed are all the signal there is
    };

    using D = DelayModule;
    // With feedback each repeat is scaled again: 0.5, 0.2, 0.08. The right echo at 750 ms is
    // listed as 0.1, not 0.2, because 375 ms at 44.1 kHz is 16537.5 samples. Each pass splits the
    // echo over two frames, so the second spreads it as 1/4, 1/2, 1/4, and the middle frame,
    // 33075, holds half of 0.2.
    const Case cases[] = {
        { "defaults at 44.1k: 500 ms left, 375 ms right, half wet, no repeats", 44100, {},
          { { 0, 0, 0.5f }, { 0, 500, 0.5f }, { 0, 1000, 0.0f }, { 1, 0, 0.5f }, { 1, 375, 0.5f } }, true },
        { "defaults at 48k keep their times", 48000, {},
          { { 0, 0, 0.5f }, { 0, 500, 0.5f }, { 0, 1000, 0.0f }, { 1, 0, 0.5f }, { 1, 375, 0.5f } }, true },
        { "TL 250 at 48k", 48000, { { D::timeLeftPin, 250.0f } }, { { 0, 250, 0.5f }, { 0, 500, 0.0f } }, false },
        { "feedback 0.4 repeats at 0.4 of the level", 44100, { { D::feedbackPin, 0.4f } },
          { { 0, 500, 0.5f }, { 0, 1000, 0.2f }, { 0, 1500, 0.08f }, { 1, 750, 0.1f } }, false },
        { "Fb 0.5 as first value equals the initial record and is not applied", 44100, { { D::feedbackPin, 0.5f } },
          { { 0, 500, 0.5f }, { 0, 1000, 0.0f } }, false },
        { "mix 1 is wet only", 96000, { { D::mixPin, 1.0f }, { D::timeRightPin, 100.0f } },
          { { 0, 0, 0.0f }, { 0, 500, 1.0f }, { 1, 0, 0.0f }, { 1, 100, 1.0f } }, true },
        { "times beyond two seconds are held at two", 48000, { { D::timeLeftPin, 7000.0f } },
          { { 0, 2000, 0.5f } }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto module = build<D> (c.rate);

        std::vector<std::unique_ptr<ValueSource>> values;
        for (const auto& s : c.settings)
        {
            values.push_back (std::make_unique<ValueSource> (s.value));
            values.back()->connectTo (*module, s.pin);
        }

        AudioSource silence;
        silence.connectTo (*module, D::inLeft);
        silence.connectTo (*module, D::inRight);
        module->process();   // takes the settings, which sound from the next block on

        AudioSource left (impulse()), right (impulse());
        // Assigned rather than added with connectTo(), which would append the impulse behind the
        // silent source and leave that one connected.
        module->pins[D::inLeft]->connections = { &left.pin };
        module->pins[D::inRight]->connections = { &right.pin };

        // 2.2 s reach past the longest delay of 2 s: at 48 kHz this gives 206 blocks or 105472
        // frames, and the latest echo lands on frame 96000.
        const int blocks = (int) (2.2 * c.rate / 512.0);
        const auto out = render (*module, { &left, &right }, { D::outLeft, D::outRight }, blocks);

        // A time whose sample count has a fraction shares the echo between two frames.
        for (const auto& e : c.echoes)
        {
            const auto& signal = out[(size_t) e.channel];
            const double exact = e.positionMs * c.rate / 1000.0;
            const auto first = (size_t) std::floor (exact);
            // The 375 ms echo at 44.1 kHz falls on 16537.5, so frames 16537 and 16538 are added
            // up. For a whole number the next frame is left out, so a stray sample there cannot
            // count towards the level.
            const float level = signal[first] + (exact > (double) first ? signal[first + 1] : 0.0f);
            EXPECT_NEAR (level, e.level, 1.0e-5f) << "channel " << e.channel << " at " << e.positionMs << " ms";
        }

        if (! c.onlyThese)
            continue;

        double energy = 0.0;
        for (const auto& signal : out)
            for (auto s : signal)
                energy += std::abs (s);

        double expected = 0.0;
        for (const auto& e : c.echoes)
            expected += e.level;
        // The default rows add up to 0.5 four times, so 2.0. An echo split over two frames keeps
        // its sum, whereas an unlisted repeat or click would raise the total.
        EXPECT_NEAR (energy, expected, 1.0e-4) << "energy only at the echoes";
    }
}

TEST (DelayModule, ReadPositionsStayInsideTheLinesForAnyTime)
{
    const float times[] = { -300.0f, 0.0f, 1999.99f, 2000.0f, 2500.0f, 1.0e9f, -1.0e9f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };

    for (double rate : { 44100.0, 48000.0 })
    {
        auto module = build<DelayModule> (rate);
        AudioSource left (sine (300, rate)), right (sine (200, rate));
        left.connectTo (*module, DelayModule::inLeft);
        right.connectTo (*module, DelayModule::inRight);
        ValueSource timeLeft, timeRight;
        timeLeft.connectTo (*module, DelayModule::timeLeftPin);
        timeRight.connectTo (*module, DelayModule::timeRightPin);

        // One module goes through the whole list, so each time is also tested as a jump from the
        // previous one.
        for (float ms : times)
        {
            SCOPED_TRACE (ms);
            timeLeft.set (ms);
            // The right side gets the opposite sign, so both lines see negative as well as
            // positive times.
            timeRight.set (-ms);
            // The first of the three blocks takes the new times in; the others read with them.
            const auto out = render (*module, { &left, &right }, { DelayModule::outLeft, DelayModule::outRight }, 3);

            for (const auto* line : { module->getDelay().leftLine.get(), module->getDelay().rightLine.get() })
            {
                EXPECT_GE (line->getReadIndex(), 0);
                EXPECT_LT (line->getReadIndex(), line->getSize());
                // A delay may equal the full line length, but the read index above has to stay
                // below it.
                EXPECT_LE (line->getDelayInSamples(), (float) line->getSize());
            }

            EXPECT_TRUE (allFinite (out[0]) && allFinite (out[1]));
        }
    }
}

TEST (DelayModule, FeedbackThatIsNotANumberIsIgnored)
{
    auto module = build<DelayModule> (44100);
    AudioSource left (sine (300, 44100)), right (sine (200, 44100));
    left.connectTo (*module, DelayModule::inLeft);
    right.connectTo (*module, DelayModule::inRight);
    ValueSource feedback (std::numeric_limits<float>::quiet_NaN()), mix (std::numeric_limits<float>::infinity());
    feedback.connectTo (*module, DelayModule::feedbackPin);
    mix.connectTo (*module, DelayModule::mixPin);

    // 100 blocks are 51200 frames, more than two passes of the 22050-sample default delay. A NaN
    // that got into the line through the feedback would have come out again by then.
    const auto out = render (*module, { &left, &right }, { DelayModule::outLeft }, 100)[0];
    EXPECT_TRUE (allFinite (out));
    // Both settings must still have their defaults: no feedback and half wet.
    EXPECT_FLOAT_EQ (module->getDelay().leftLine->feedback, 0.0f);
    EXPECT_FLOAT_EQ (module->getDelay().leftLine->mix, 0.5f);
}

TEST (ReverbModule, ParametersAreTakenBoundedAndOnlyOnChange)
{
    struct Case
    {
        const char* what;
        int pin;
        float value;
        // A pointer to member lets each row name the reverb parameter that its pin should change.
        float juce::Reverb::Parameters::* field;
        float stored;
    };

    using R = ReverbModule;
    using P = juce::Reverb::Parameters;
    const Case cases[] = {
        { "dry 0.2", R::dryPin, 0.2f, &P::dryLevel, 0.2f },
        { "wet 0.9", R::wetPin, 0.9f, &P::wetLevel, 0.9f },
        { "size 1.7 held at 1", R::sizePin, 1.7f, &P::roomSize, 1.0f },
        { "freeze -2 held at 0", R::freezePin, -2.0f, &P::freezeMode, 0.0f },
        { "damping 1.7 kept as given", R::dampingPin, 1.7f, &P::damping, 1.7f },
        { "wet NaN becomes 0", R::wetPin, std::numeric_limits<float>::quiet_NaN(), &P::wetLevel, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto module = build<R> (44100);
        ValueSource value (c.value);
        value.connectTo (*module, c.pin);

        // Building the module may already have applied parameters, so only the increase from here
        // on is counted.
        const int before = module->getParameterUpdateCount();
        for (int b = 0; b < 3; ++b)
            module->process();

        EXPECT_FLOAT_EQ (module->getParameters().*(c.field), c.stored);
        // At least one rather than exactly one: a value that is stored differently from how it
        // arrives, such as 1.7 held at 1, may be applied again in later blocks.
        EXPECT_GE (module->getParameterUpdateCount() - before, 1);
    }

    auto module = build<R> (44100);
    ValueSource steady (0.7f);
    steady.connectTo (*module, R::sizePin);
    const int before = module->getParameterUpdateCount();
    for (int b = 0; b < 10; ++b)
        module->process();
    // The first block applies 0.7; the nine after it find nothing new.
    EXPECT_EQ (module->getParameterUpdateCount() - before, 1) << "a steady value within range is applied once";
}

TEST (ReverbModule, AnyDampingKeepsTheTailFinite)
{
    for (float damping : { -5.0f, -1.0f, 0.0f, 1.7f, 2.5f, 10.0f })
    {
        SCOPED_TRACE (damping);
        auto module = build<ReverbModule> (44100);
        // The fixed seed gives the same noise for each damping and on each run.
        juce::Random random (1);
        AudioSource left ([&] (juce::int64) { return random.nextFloat() - 0.5f; }), right (sine (300, 44100));
        left.connectTo (*module, ReverbModule::inLeft);
        right.connectTo (*module, ReverbModule::inRight);
        ValueSource da (damping), size (1.0f);
        da.connectTo (*module, ReverbModule::dampingPin);
        size.connectTo (*module, ReverbModule::sizePin);

        const auto out = render (*module, { &left, &right }, { ReverbModule::outLeft }, 430)[0];   // 5 s
        EXPECT_TRUE (allFinite (out));
        // Finite samples alone would not reveal a tail that is still growing, so the level of the
        // last second is limited as well.
        EXPECT_LT (rmsOf (out, out.size() - 44100, out.size()), 2.0);
    }
}

TEST (ReverbModule, TheTailStartsAtTheSameTimeAtEveryRate)
{
    // Dry 0: the first non-zero output is the shortest comb delay, about 25 ms.
    std::vector<double> onsetsMs;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto module = build<ReverbModule> (rate);
        AudioSource left (impulse()), right (impulse());
        left.connectTo (*module, ReverbModule::inLeft);
        right.connectTo (*module, ReverbModule::inRight);
        ValueSource dry (0.0f);
        dry.connectTo (*module, ReverbModule::dryPin);
        for (int b = 0; b < 4; ++b)
            module->process();   // the reverb glides to dry 0 over 10 ms; the impulse comes next
        // The impulse sounds at position 0 only, so both sources have to start there once the dry
        // level has settled.
        left.position = right.position = 0;

        // About a tenth of a second, rounded down to whole blocks: 8 blocks or 93 ms at 44.1 kHz,
        // well past the expected onset.
        const auto out = render (*module, { &left, &right }, { ReverbModule::outLeft }, (int) (rate * 0.1 / 512))[0];
        size_t onset = 0;
        while (onset < out.size() && std::abs (out[onset]) < 1.0e-7f)
            ++onset;

        // Ends the test if no output was found, so onsetsMs has all three entries when they are
        // compared below.
        ASSERT_LT (onset, out.size());
        onsetsMs.push_back (1000.0 * (double) onset / rate);
    }

    // 25.3 ms are about 1116 samples at 44.1 kHz. The other rates round to their own whole sample,
    // hence the 0.1 ms of tolerance.
    EXPECT_NEAR (onsetsMs[0], 25.3, 0.2);
    EXPECT_NEAR (onsetsMs[1], onsetsMs[0], 0.1);
    EXPECT_NEAR (onsetsMs[2], onsetsMs[0], 0.1);
}

TEST (DelayModule, AnEngineRateChangeKeepsTheTimesInMilliseconds)
{
    auto module = build<DelayModule> (44100);
    // build() has already set 44.1 kHz, so this is a real change. With the old sample counts kept,
    // the left echo would land on frame 22050 instead of 24000.
    module->setSampleRate (48000.0f);

    AudioSource left (impulse()), right (impulse());
    left.connectTo (*module, DelayModule::inLeft);
    right.connectTo (*module, DelayModule::inRight);
    const auto out = render (*module, { &left, &right }, { DelayModule::outLeft, DelayModule::outRight }, 50);

    EXPECT_FLOAT_EQ (out[0][24000], 0.5f);   // 500 ms at 48 kHz
    EXPECT_FLOAT_EQ (out[1][18000], 0.5f);   // 375 ms
    // The line itself has to grow with the rate too: two seconds at 48 kHz.
    EXPECT_EQ (module->getDelay().leftLine->getSize(), 96000);
}
