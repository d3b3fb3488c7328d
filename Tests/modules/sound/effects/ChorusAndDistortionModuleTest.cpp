/*
 * Drives the chorus and distortion modules through their pins and compares the rendered samples
 * with worked-out values. Sources are connected to input pins first, then render() fills them,
 * runs the module block by block and collects the outputs. A parameter value is read during
 * process(), and for the distortion type it takes effect one block later. Several tests therefore
 * run an extra block before they look at the result. The chorus tests share the Wired fixture,
 * while the distortion tests build their module directly.
 */
#include "EffectTestSupport.h"

#include "modules/sound/ChorusModule.h"
#include "modules/sound/DistortionModule.h"

#include <gtest/gtest.h>

#include <limits>

using namespace effecttest;

namespace
{
// A chorus with both audio inputs connected and parameters added on demand. The module stores the
// addresses of the source pins, so each ValueSource lives in its own allocation and stays put when
// the vector grows.
struct Wired
{
    explicit Wired (double rate) : module (build<ChorusModule> (rate))
    {
        left.connectTo (*module, ChorusModule::inLeft);
        right.connectTo (*module, ChorusModule::inRight);
    }

    void set (int pin, float value)
    {
        values.push_back (std::make_unique<ValueSource> (value));
        values.back()->connectTo (*module, pin);
    }

    std::unique_ptr<ChorusModule> module;
    AudioSource left, right;
    std::vector<std::unique_ptr<ValueSource>> values;
};
}

TEST (ChorusModule, EchoPositionsFollowTheBaseDelayAndStayInsideTheBuffer)
{
    struct Case { const char* what; double rate; float baseDelay; size_t expectedEcho; };

    // Depth 0 stops the sweep: the left delay is base delay x 200 samples (plus a
    // hair), read without interpolation. Delays longer than the buffer are held
    // at its last slot.
    const Case cases[] = {
        { "0.1 -> 20 samples, read one behind", 44100, 0.1f, 21 },
        { "25 asks for 5000 of 4410 samples", 44100, 25.0f, 4409 },
        { "25 asks for 5000 of 4800 samples at 48k", 48000, 25.0f, 4799 },
        { "a huge delay", 44100, 1.0e30f, 4409 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Wired chorus (c.rate);
        chorus.set (ChorusModule::depthPin, 0.0f);
        chorus.set (ChorusModule::feedbackPin, 0.0f);
        chorus.set (ChorusModule::mixPin, 1.0f);
        chorus.set (ChorusModule::delayPin, c.baseDelay);
        chorus.module->process();   // parameters in; silence through

        chorus.left.generator = impulse();
        chorus.left.position = 0;
        // 12 blocks are 6144 frames, more than the longest buffer of 4800, so a second or
        // misplaced echo would be seen too. With mix 1 and feedback 0 the impulse itself must not
        // appear at frame 0.
        const auto out = render (*chorus.module, { &chorus.left, &chorus.right }, { ChorusModule::outLeft }, 12)[0];

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ (out[i], i == c.expectedEcho ? 1.0f : 0.0f) << i;
    }
}

TEST (ChorusModule, NegativeAndHugeDepthsKeepTheOutputFinite)
{
    for (float depth : { -1.0e6f, -5.0f, 1000.0f, 1.0e30f })
    {
        SCOPED_TRACE (depth);
        Wired chorus (44100);
        chorus.left.generator = sine (300, 44100);
        chorus.right.generator = sine (500, 44100);
        chorus.set (ChorusModule::depthPin, depth);
        // High feedback sends a bad sample round again, so an invalid read would not go unnoticed
        // in the 200 blocks.
        chorus.set (ChorusModule::feedbackPin, 0.9f);

        const auto out = render (*chorus.module, { &chorus.left, &chorus.right }, { ChorusModule::outLeft, ChorusModule::outRight }, 200);
        EXPECT_TRUE (allFinite (out[0]) && allFinite (out[1]));
    }
}

TEST (ChorusModule, MixZeroPassesThroughAndFeedbackCrossesChannels)
{
    Wired dry (44100);
    dry.left.generator = sine (300, 44100);
    dry.right.generator = sine (500, 44100);
    dry.set (ChorusModule::mixPin, 0.0f);
    const auto out = render (*dry.module, { &dry.left, &dry.right }, { ChorusModule::outLeft, ChorusModule::outRight }, 3);
    for (int i = 0; i < 512; ++i)
    {
        // The source pin holds just the block filled last, the third, which begins at frame 1024
        // of the output. Mix 0 must copy it exactly, hence no tolerance.
        ASSERT_EQ (out[0][(size_t) (1024 + i)], dry.left.pin.buffer->getSample (0, i));
        ASSERT_EQ (out[1][(size_t) (1024 + i)], dry.right.pin.buffer->getSample (0, i));
    }

    // Only the left input carries signal; feedback writes it into the right buffer.
    Wired crossed (44100);
    crossed.left.generator = sine (300, 44100);
    crossed.set (ChorusModule::feedbackPin, 0.5f);
    const auto right = render (*crossed.module, { &crossed.left, &crossed.right }, { ChorusModule::outRight }, 20)[0];
    // The right input is silent, so a level here can come only from the left channel. The measured
    // half starts at frame 5120, later than the longest delay the 4410-sample buffer allows.
    EXPECT_GT (rmsOf (right, right.size() / 2, right.size()), 0.01);
}

TEST (ChorusModule, TheTwoSweepsDriftApart)
{
    Wired chorus (44100);
    chorus.left.generator = sine (440, 44100);
    chorus.right.generator = sine (440, 44100);
    chorus.set (ChorusModule::mixPin, 1.0f);
    chorus.set (ChorusModule::feedbackPin, 0.0f);

    // Both inputs carry the same tone, so a difference between the outputs comes from the delays
    // alone. 260 blocks last about 3 s and the final second is measured.
    const auto out = render (*chorus.module, { &chorus.left, &chorus.right }, { ChorusModule::outLeft, ChorusModule::outRight }, 260);
    double difference = 0.0;
    for (size_t i = out[0].size() - 44100; i < out[0].size(); ++i)
        difference += std::abs (out[0][i] - out[1][i]);
    EXPECT_GT (difference / 44100.0, 0.01);
}

TEST (DistortionModule, CurvesShapeInputsAsDrawn)
{
    struct Case { int type; float drive; float mix; float input; float expected; };
    // In the formulas below x is the input and b is x times drive. For type 5 with drive 2 and x =
    // 0.5, b is 1 and the result 1 x 0.5 + 0.5 = 1. For type 7 with b = 0.5, c is 0.0375 and the
    // result 0.5 - 0.0375 - 0.01875 = 0.44375.
    const Case cases[] = {
        { 1, 1.0f, 1.0f, 0.5f, 0.4583333f },   // soft clip b - b^3/3
        { 1, 1.0f, 1.0f, 2.0f, 2.0f / 3.0f },  // beyond the knee: the clip level
        { 1, 1.0f, 1.0f, -2.0f, -2.0f / 3.0f },
        { 2, 1.0f, 1.0f, 1.5f, 1.0f },         // hard clip
        { 2, 3.0f, 1.0f, -0.5f, -1.0f },
        { 2, 1.0f, 1.0f, 0.25f, 0.25f },
        { 3, 1.0f, 1.0f, 0.5f, 0.6875f },      // 1.5 b - 0.5 b^3
        { 4, 1.0f, 1.0f, 1.0f, 0.5f },         // atan(1) x 2/pi
        { 5, 1.0f, 1.0f, -1.0f, 0.0f },        // b x + x
        { 5, 2.0f, 1.0f, 0.5f, 1.0f },
        { 6, 1.0f, 1.0f, 0.5f, 0.5f },         // fold at 1: inside, unchanged
        { 6, 1.0f, 1.0f, 1.5f, 0.5f },         // folded back under 1
        { 6, 1.0f, 1.0f, 3.5f, -0.5f },
        { 6, 1.0f, 1.0f, -1.5f, -0.5f },
        { 7, 1.0f, 1.0f, 0.5f, 0.44375f },     // b - c - c b, c = 0.15 b^2
        { 8, 1.0f, 1.0f, 0.0f, 0.0f },
        { 2, 4.0f, 0.5f, 0.5f, 0.75f },        // half dry 0.5, half clipped 1
        { 0, 5.0f, 1.0f, 0.3f, 0.3f },         // types outside 1 ... 8 pass through
        { 9, 5.0f, 1.0f, 0.3f, 0.3f },
        { -1, 5.0f, 1.0f, 0.3f, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " at " + juce::String (c.input));
        auto module = build<DistortionModule> (44100);
        AudioSource source ([&] (juce::int64) { return c.input; });
        source.connectTo (*module, DistortionModule::inPin);
        ValueSource type ((float) c.type), drive (c.drive), mix (c.mix);
        type.connectTo (*module, DistortionModule::typePin);
        drive.connectTo (*module, DistortionModule::drivePin);
        mix.connectTo (*module, DistortionModule::mixPin);

        // Two blocks, because the type is not yet in use in the block that reads it; the last
        // sample comes from the second.
        const auto out = render (*module, { &source }, { DistortionModule::outPin }, 2)[0];
        EXPECT_NEAR (out.back(), c.expected, 1.0e-5f);
    }
}

TEST (DistortionModule, NewModuleClipsHardAndTypeChangesWaitForTheNextBlock)
{
    auto module = build<DistortionModule> (44100);
    AudioSource source ([] (juce::int64) { return 1.8f; });
    source.connectTo (*module, DistortionModule::inPin);

    // Not connected until the first render is done, so that one shows the module's initial
    // settings. The fraction is dropped later: 4.7 selects type 4.
    ValueSource type (4.7f);
    const auto first = render (*module, { &source }, { DistortionModule::outPin }, 1)[0];
    EXPECT_FLOAT_EQ (first.back(), 1.0f);   // type 2, drive 1, mix 1

    type.connectTo (*module, DistortionModule::typePin);
    const auto second = render (*module, { &source }, { DistortionModule::outPin }, 2)[0];
    EXPECT_FLOAT_EQ (second[0], 1.0f);       // still type 2 in the block the value arrives
    EXPECT_NEAR (second.back(), (float) (std::atan (1.8) * 2.0 / juce::MathConstants<double>::pi), 1.0e-6f);
    EXPECT_EQ (module->getShaper().type, 4);

    // 0.9 is cut to type 0, while NaN and 1.0e12 have no usable integer value. All three must end
    // up outside 1 to 8 and leave the input of 1.8 as it is.
    for (float odd : { 0.9f, std::numeric_limits<float>::quiet_NaN(), 1.0e12f })
    {
        type.set (odd);
        const auto out = render (*module, { &source }, { DistortionModule::outPin }, 2)[0];
        EXPECT_FLOAT_EQ (out.back(), 1.8f) << odd;   // passes through
    }
}
