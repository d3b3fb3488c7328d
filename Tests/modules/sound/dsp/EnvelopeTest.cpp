/*
 * Tests the envelope by stepping process() frame by frame and counting how long each stage lasts.
 * Stage lengths are set in frames, so times in seconds are first multiplied by the sample rate.
 * The order of calls matters: gateOn starts the attack, decay and sustain follow by themselves,
 * and gateOff starts the release, which ends in idle. The level is kept apart from the gain given
 * to gateOn, which scales the value that process() returns.
 */
#include "modules/sound/dsp/ADSR.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Frames until predicate holds (the first process() is frame 1); -1 if never.
template <typename Predicate>
int framesUntil (WireBank::ADSR& envelope, Predicate predicate, int limit = 1000000)
{
    for (int frame = 1; frame <= limit; ++frame)
    {
        envelope.process();
        if (predicate (envelope))
            return frame;
    }
    return -1;
}

// The segments aim 0.0001 past their end (decay at sustain - 0.0001, release at
// -0.0001) and would reach that aim after their length; the stage ends when the
// curve passes its end level, that much earlier.
double framesToPass (double length, double from, double to)
{
    // For a release of 4410 frames from 0.8 to 0, the aim is -0.0001 and the result is 4410 *
    // ln(8001) / ln(10001), about 4303 frames. The denominator is the same fraction for a full
    // swing of 1, which takes the whole length.
    const double ratio = 0.0001, aim = to - (to > from ? -ratio : ratio);
    return length * std::log ((from - aim) / (to - aim)) / std::log ((1.0 + ratio) / ratio);
}
}

TEST (Envelope, StagesEndAfterTheirLengthsAtBothRates)
{
    struct Case { double sampleRate; float attack, decay, sustain, release; };
    const Case cases[] = {
        { 44100.0, 0.005f, 0.05f, 0.8f, 0.1f },
        { 48000.0, 0.005f, 0.05f, 0.8f, 0.1f },
        { 48000.0, 0.1f, 0.2f, 0.3f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        WireBank::ADSR envelope;
        envelope.setAttack ((float) (c.attack * c.sampleRate));
        envelope.setDecay ((float) (c.decay * c.sampleRate));
        envelope.setSustain (c.sustain);
        envelope.setRelease ((float) (c.release * c.sampleRate));
        envelope.gateOn (127);

        const int attackFrames = framesUntil (envelope, [] (auto& e) { return e.stage == WireBank::ADSR::decayStage; });
        EXPECT_NEAR (attackFrames, c.attack * c.sampleRate, 2.0);
        EXPECT_FLOAT_EQ (envelope.level, 1.0f);

        const double decayLength = c.decay * c.sampleRate;
        const int decayFrames = framesUntil (envelope, [] (auto& e) { return e.stage == WireBank::ADSR::sustainStage; });
        // A decay of 2205 frames from 1 to 0.8 ends after about 1820. The tolerance grows with the
        // length, and the next check makes sure that the stage never overruns its set time.
        EXPECT_NEAR (decayFrames, framesToPass (decayLength, 1.0, c.sustain), decayLength * 0.01 + 2.0);
        EXPECT_LE (decayFrames, decayLength);
        // gateOn (127) gives a gain of 127 / 128, so a sustain of 0.8 comes out as 0.79375 while
        // the level itself stays at 0.8.
        EXPECT_NEAR (envelope.process(), c.sustain * 127.0f / 128.0f, 1.0e-6f);

        envelope.gateOff();
        const double releaseLength = c.release * c.sampleRate;
        const int releaseFrames = framesUntil (envelope, [] (auto& e) { return e.stage == WireBank::ADSR::idle; });
        EXPECT_NEAR (releaseFrames, framesToPass (releaseLength, c.sustain, 0.0), releaseLength * 0.01 + 2.0);
        EXPECT_LE (releaseFrames, releaseLength);
        EXPECT_FLOAT_EQ (envelope.level, 0.0f);
    }
}

TEST (Envelope, ZeroLengthsAndEdgeValues)
{
    WireBank::ADSR envelope;
    EXPECT_FLOAT_EQ (envelope.attackOffset, 1.3f);
    EXPECT_FLOAT_EQ (envelope.decayOffset, 0.9999f);
    EXPECT_FLOAT_EQ (envelope.releaseOffset, -0.0001f);

    envelope.gateOn (127);
    // With no lengths set, the attack is complete in the first frame: level 1 times 127 / 128 is
    // 0.9921875.
    EXPECT_FLOAT_EQ (envelope.process(), 0.9921875f);
    EXPECT_EQ (envelope.stage, WireBank::ADSR::decayStage);

    envelope.gateOff();
    envelope.process();
    EXPECT_EQ (envelope.stage, WireBank::ADSR::idle);

    envelope.gateOff();
    EXPECT_EQ (envelope.stage, WireBank::ADSR::idle) << "gate-off on an idle envelope leaves it idle";

    envelope.gateOn (0);
    // The output alone can't tell a muted envelope from a stopped one, which is why the level is
    // checked too.
    EXPECT_FLOAT_EQ (envelope.process(), 0.0f) << "gain 0 mutes while the level moves";
    EXPECT_GT (envelope.level, 0.0f);
}

TEST (Envelope, RetriggerDuringReleaseRisesFromTheCurrentLevel)
{
    WireBank::ADSR envelope;
    envelope.setAttack (100.0f);
    envelope.setRelease (1000.0f);
    envelope.gateOn (100);
    // Twice the attack length, so the attack is over before the gate is released.
    for (int i = 0; i < 200; ++i)
        envelope.process();

    envelope.gateOff();
    // 300 of 1000 release frames bring the curve down to about 0.063, still clearly above 0, so a
    // rise from here differs from a restart at 0.
    for (int i = 0; i < 300; ++i)
        envelope.process();

    const float levelBefore = envelope.level;
    ASSERT_GT (levelBefore, 0.0f);
    envelope.gateOn (100);
    envelope.process();
    EXPECT_GT (envelope.level, levelBefore);
    EXPECT_EQ (envelope.stage, WireBank::ADSR::attackStage);
}
