/*
 * Checks a three-band equaliser, a gain stage and a control-rate feedback module by cabling test
 * sources to their input pins, running blocks and reading the output pins. The equaliser is judged
 * in two ways: by the level measured at one frequency, and by the band settings it has stored.
 * Control values are picked up while a block is processed, so a changed source shows its effect
 * after the next block. The feedback module's properties travel through the message loop instead,
 * which has to run before a block can use them.
 */
#include "EffectTestSupport.h"

#include "modules/sound/FeedbackModule.h"
#include "modules/sound/GainModule.h"
#include "modules/sound/ThreeBandEQModule.h"

#include <gtest/gtest.h>

#include <optional>

using namespace effecttest;

// Each row cables just the pins it names and leaves the others at the module's defaults, so an
// empty settings list measures the equaliser as built.
TEST (ThreeBandEQModule, BandGainsLandWhereTheyAreSet)
{
    struct Setting { int pin; float value; };
    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
        double frequency;
        // Decibels follow from the linear gain as 20 log10(gain): 4 gives 12.04, 0.25 gives
        // -12.04, 2 gives 6.02, and the bound of 10 gives 20.
        double expectedDb;
    };

    using EQ = ThreeBandEQModule;
    const Case cases[] = {
        { "flat by default, low", {}, 50, 0.0 },
        { "flat by default, mid", {}, 1000, 0.0 },
        { "flat by default, high", {}, 15000, 0.0 },
        { "low shelf x4 lifts the lows by 12 dB", { { EQ::lgPin, 4.0f }, { EQ::lfPin, 100.0f } }, 10, 12.04 },
        { "low shelf x4 leaves the highs", { { EQ::lgPin, 4.0f }, { EQ::lfPin, 100.0f } }, 10000, 0.0 },
        { "peak x0.25 cuts 12 dB at its centre", { { EQ::mgPin, 0.25f }, { EQ::mfPin, 2000.0f }, { EQ::mqPin, 2.0f } }, 2000, -12.04 },
        { "peak leaves a decade below", { { EQ::mgPin, 0.25f }, { EQ::mfPin, 2000.0f }, { EQ::mqPin, 2.0f } }, 200, 0.0 },
        { "high shelf x2 lifts the highs by 6 dB", { { EQ::hgPin, 2.0f }, { EQ::hfPin, 2000.0f } }, 20000, 6.02 },
        { "gain above 10 is held at 10", { { EQ::mgPin, 50.0f }, { EQ::mfPin, 1000.0f } }, 1000, 20.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto module = build<EQ> (44100);
        AudioSource source;
        source.connectTo (*module, EQ::inPin);

        // The module keeps reading these sources through their cables, so they must outlive the
        // measurement. Holding them by pointer also keeps each one at a fixed address while the
        // vector grows.
        std::vector<std::unique_ptr<ValueSource>> values;
        for (const auto& s : c.settings)
        {
            values.push_back (std::make_unique<ValueSource> (s.value));
            values.back()->connectTo (*module, s.pin);
        }

        // A shelf reaches its full gain only well away from its corner, so the shelf rows probe a
        // decade or more off, such as 10 Hz for a corner at 100 Hz. The 0.3 dB tolerance covers
        // what is left.
        EXPECT_NEAR (gainAt (*module, source, EQ::outPin, c.frequency), c.expectedDb, 0.3);
    }
}

TEST (ThreeBandEQModule, ParametersAreBoundedAndTakenOnlyBeyondTheirThresholds)
{
    auto module = build<ThreeBandEQModule> (44100);
    AudioSource source;
    source.connectTo (*module, ThreeBandEQModule::inPin);

    // All four values lie outside their ranges, and a single block has to store the nearest bound
    // for each: 5 becomes 20, 30000 becomes 20000, Q 0 becomes 0.1 and gain 50 becomes 10.
    ValueSource lf (5.0f), hf (30000.0f), mq (0.0f), mg (50.0f);
    lf.connectTo (*module, ThreeBandEQModule::lfPin);
    hf.connectTo (*module, ThreeBandEQModule::hfPin);
    mq.connectTo (*module, ThreeBandEQModule::mqPin);
    mg.connectTo (*module, ThreeBandEQModule::mgPin);
    module->process();

    EXPECT_FLOAT_EQ (module->getBand (0).frequency, 20.0f);
    EXPECT_FLOAT_EQ (module->getBand (2).frequency, 20000.0f);
    EXPECT_FLOAT_EQ (module->getBand (1).q, 0.1f);
    EXPECT_FLOAT_EQ (module->getBand (1).gain, 10.0f);

    struct Step { float value; float stored; };
    // The order matters, because each step starts from what the one before left stored. 100
    // replaces 20, 100.05 is too close to 100 to be taken, and 100.2 is far enough away.
    const Step steps[] = { { 100.0f, 100.0f }, { 100.05f, 100.0f }, { 100.2f, 100.2f } };
    for (const auto& step : steps)
    {
        lf.set (step.value);
        module->process();
        EXPECT_FLOAT_EQ (module->getBand (0).frequency, step.stored) << step.value;
    }
}

TEST (ThreeBandEQModule, UnpluggedOutputIsClearedOnceAndParametersWait)
{
    auto module = build<ThreeBandEQModule> (44100);
    AudioSource source (sine (440, 44100));
    source.connectTo (*module, ThreeBandEQModule::inPin);
    ValueSource lg (4.0f);
    lg.connectTo (*module, ThreeBandEQModule::lgPin);
    // These blocks let the module store the gain of 4 and fill its output with signal, so that the
    // silence and the unread gain below mean something.
    render (*module, { &source }, { ThreeBandEQModule::outPin }, 2);

    module->pins[ThreeBandEQModule::inPin]->connections.clear();
    lg.set (8.0f);
    const auto out = render (*module, {}, { ThreeBandEQModule::outPin }, 2)[0];

    EXPECT_TRUE (allZero (out));
    // JUCE drops this flag as soon as a write pointer is taken, so it shows that the buffer was
    // cleared and not filled with zero samples.
    EXPECT_TRUE (module->pins[ThreeBandEQModule::outPin]->buffer->hasBeenCleared());
    EXPECT_FLOAT_EQ (module->getBand (0).gain, 4.0f);   // not read while unplugged
}

TEST (GainModule, ScalesTheInputByTheGainValue)
{
    // An empty gain stands for no cable at all, which differs from a cable carrying 0: the first
    // gives factor 1, the second silence.
    struct Case { const char* what; std::optional<float> gain; float expectedFactor; };
    const Case cases[] = {
        { "no gain cable: unity", std::nullopt, 1.0f },
        { "half", 0.5f, 0.5f },
        { "inverted", -1.0f, -1.0f },
        { "muted", 0.0f, 0.0f },
        { "boost", 3.0f, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto module = build<GainModule> (44100);
        AudioSource source (sine (440, 44100));
        source.connectTo (*module, 0);

        // The fallback of 0 never reaches the module, since neither source is cabled when the gain
        // is empty. The 7 would show up clearly if the second cable were used or added in.
        ValueSource gain (c.gain.value_or (0.0f)), ignored (7.0f);
        if (c.gain.has_value())
        {
            gain.connectTo (*module, 1);
            ignored.connectTo (*module, 1);   // a second cable: the first one counts
        }

        const auto out = render (*module, { &source }, { 2 }, 2)[0];
        // The source buffer holds just the latest block, while the rendered output joins both, so
        // input sample i lines up with output sample 512 + i.
        const auto* in = source.pin.buffer->getReadPointer (0);
        // Exact comparison works because the output has to be the plain float product, with no
        // ramp or smoothing in between.
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (out[(size_t) (512 + i)], in[i] * c.expectedFactor) << i;
    }
}

TEST (GainModule, StartsSilentAndGivesZerosWithoutInput)
{
    auto module = build<GainModule> (44100);
    EXPECT_TRUE (module->pins[2]->buffer->hasBeenCleared());

    const auto out = render (*module, {}, { 2 }, 2)[0];
    EXPECT_TRUE (allZero (out));
}

namespace
{
std::unique_ptr<FeedbackModule> makeFeedback()
{
    auto module = std::make_unique<FeedbackModule>();
    module->index = 3;
    module->configurePins();
    return module;
}

// Property changes arrive through JUCE's message loop, so it is run for 20 ms after setting them.
// Without this, the next block could still use the old values.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
}

// The feedback starts at 0 and moves by damping x (input - feedback) each block. With input 1 and
// damping 0.5 that gives 0.5, then 0.5 + 0.5 x 0.5 = 0.75, then 0.875. The output pin carries the
// input undamped all the while. The text "abc" converts to 0, so the feedback never moves.
TEST (FeedbackModule, FeedbackSmoothsTowardTheInputByTheDamping)
{
    struct Case { const char* what; juce::var damping; std::vector<float> expectedFeedback; };
    const Case cases[] = {
        { "damping 1: follows at once", 1.0, { 1.0f, 1.0f, 1.0f } },
        { "damping 0.5: halves the distance each block", 0.5, { 0.5f, 0.75f, 0.875f } },
        { "damping 2 is held at 1", 2.0, { 1.0f, 1.0f, 1.0f } },
        { "text that is no number: 0, frozen", "abc", { 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto module = makeFeedback();
        ValueSource in (1.0f);
        in.connectTo (*module, FeedbackModule::inPin);

        module->dampingProperty->setValue (c.damping);
        settle();

        for (float expected : c.expectedFeedback)
        {
            module->process();
            EXPECT_FLOAT_EQ (module->pins[FeedbackModule::fbPin]->value.load(), expected);
            EXPECT_FLOAT_EQ (module->pins[FeedbackModule::outPin]->value.load(), 1.0f);
        }
    }
}

// The initial value 3 stands in for the input, so the feedback goes to 0.5 x 3 = 1.5 and then to
// 1.5 + 0.5 x (3 - 1.5) = 2.25. The second block has two cables, and neither 10, 20 nor their sum
// may appear.
TEST (FeedbackModule, UnpluggedOrDoublyCabledInputUsesTheInitialValue)
{
    auto module = makeFeedback();
    module->initialValueProperty->setValue (3.0);
    module->dampingProperty->setValue (0.5);
    settle();

    module->process();
    EXPECT_FLOAT_EQ (module->pins[FeedbackModule::outPin]->value.load(), 3.0f);
    EXPECT_FLOAT_EQ (module->pins[FeedbackModule::fbPin]->value.load(), 1.5f);

    ValueSource a (10.0f), b (20.0f);
    a.connectTo (*module, FeedbackModule::inPin);
    b.connectTo (*module, FeedbackModule::inPin);
    module->process();
    EXPECT_FLOAT_EQ (module->pins[FeedbackModule::outPin]->value.load(), 3.0f);
    EXPECT_FLOAT_EQ (module->pins[FeedbackModule::fbPin]->value.load(), 2.25f);

    auto* list = module->getProperties();
    ASSERT_EQ (list->size(), 2);
    EXPECT_EQ ((*list)[0]->getName(), "Initial Value");
    EXPECT_EQ ((*list)[1]->getName(), "Damping (0-1)");
    // The list holds plain pointers, so the components have to be deleted by hand.
    for (auto* component : *list)
        delete component;
}
