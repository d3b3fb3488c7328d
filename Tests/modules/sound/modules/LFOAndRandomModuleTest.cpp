/*
 * Checks the LFO and random-value modules block by block. Both helpers build a module at 44100 Hz
 * with 512-frame blocks and configure its pins, which has to happen before a test indexes them.
 * Inputs come from source pins wired to the module, process() or renderBlocks() moves it on, and
 * results are read from output pins or collected events.
 */
#include "modules/sound/LFOModule.h"
#include "modules/sound/ModuleTestSupport.h"
#include "modules/sound/RandomModule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
enum LfoPins { rateIn = 0, shapeIn, triggerIn, bipolarOut, unipolarOut };

std::unique_ptr<LFOModule> makeLfo()
{
    auto module = std::make_unique<LFOModule> (44100.0, 512);
    module->configurePins();
    return module;
}

std::unique_ptr<RandomModule> makeRandom()
{
    auto module = std::make_unique<RandomModule> (44100.0, 512);
    module->configurePins();
    return module;
}
}

TEST (LFOModule, UnconnectedIsAOneHertzSineSampledPerBlock)
{
    auto module = makeLfo();
    // The phase moves on before the output is computed, so block 1 already reads sin (2 pi x
    // 0.01161) = 0.0729 and not 0.
    for (int block = 1; block <= 10; ++block)
    {
        module->process();
        const double phase = block * 512.0 / 44100.0;
        EXPECT_NEAR (module->pins[bipolarOut]->value.load(), std::sin (juce::MathConstants<double>::twoPi * phase), 1.0e-5);
        EXPECT_NEAR (module->pins[unipolarOut]->value.load(), 0.5 * std::sin (juce::MathConstants<double>::twoPi * phase) + 0.5, 1.0e-5);
    }
}

TEST (LFOModule, ShapesAndRatesAreRoundedAndClamped)
{
    struct Case { float shape; float rate; float expected; };
    // After one block at 44100 the phase is rate x 512 / 44100.
    const double phase = 10.0 * 512.0 / 44100.0;
    // At 10 Hz the phase after one block is 0.1161, so saw down gives 1 - 0.2322 = 0.7678 and the
    // triangle 1 - 2 x 0.7678 = -0.5356. A shape of -1 clamps to 0, the sine. 200 Hz covers 2.322
    // cycles per block, of which 0.322 counts: the rising saw stands at -0.356.
    const Case cases[] = {
        { 2.5f, 10.0f, (float) (1.0 - 2.0 * phase) },       // rounds away from zero: saw down
        { 4.49f, 10.0f, 1.0f },                              // square, first half
        { -1.0f, 10.0f, (float) std::sin (juce::MathConstants<double>::twoPi * phase) },
        { 1.0f, 10.0f, (float) (1.0 - 2.0 * std::abs (2.0 * phase - 1.0)) },
        { 2.0f, -3.0f, -1.0f },                                    // negative rate: the phase stands
        { 2.0f, 500.0f, (float) (2.0 * std::fmod (200.0 * 512.0 / 44100.0, 1.0) - 1.0) },  // limited to 200 Hz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shape) + " @ " + juce::String (c.rate));
        auto module = makeLfo();
        soundtest::ValueSource rate, shape;
        rate.connectTo (*module, rateIn);
        shape.connectTo (*module, shapeIn);
        rate.pin.value = c.rate;
        shape.pin.value = c.shape;
        module->process();
        EXPECT_NEAR (module->pins[bipolarOut]->value.load(), c.expected, 1.0e-4f);
    }
}

TEST (LFOModule, SampleAndHoldChangesOnWrapsAndTriggersAndRepeatsAcrossModules)
{
    auto first = makeLfo();
    auto second = makeLfo();
    std::vector<float> firstValues, secondValues;

    for (auto* module : { first.get(), second.get() })
    {
        soundtest::ValueSource rate, shape;
        rate.connectTo (*module, rateIn);
        shape.connectTo (*module, shapeIn);
        rate.pin.value = 20.0f;
        shape.pin.value = 7.0f;  // clamped to sample-and-hold

        auto& values = module == first.get() ? firstValues : secondValues;
        // 2 lies outside the output range, so the first block counts as a change. 86 blocks last
        // 0.998 s, in which a 20 Hz phase wraps 19 times: 1 + 19 = 20.
        float previous = 2.0f;
        int changes = 0;
        for (int block = 0; block < 86; ++block)  // about one second
        {
            module->process();
            const float v = module->pins[bipolarOut]->value;
            EXPECT_GE (v, -1.0f);
            EXPECT_LE (v, 1.0f);
            changes += v != previous ? 1 : 0;
            previous = v;
            values.push_back (v);
        }
        EXPECT_NEAR (changes, 20, 1);
        // The modules outlive this loop body but rate and shape do not, so the connections have to
        // go before the sources are destroyed.
        module->pins[rateIn]->connections.clear();
        module->pins[shapeIn]->connections.clear();
    }

    // Exact equality: two new modules have to draw the same random sequence.
    EXPECT_EQ (firstValues, secondValues);

    const float held = first->getHeldValue();
    // The gate acts at once, without a process() call: the phase returns to 0 and a new value is
    // drawn.
    soundtest::sendGate (*first, 60, 100);
    EXPECT_EQ (first->getPhase(), 0.0);
    EXPECT_NE (first->getHeldValue(), held);
}

TEST (RandomModule, GateOffNamesTheNoteItsGateOnNamed)
{
    auto module = makeRandom();
    Pin receiver (Terminal::EVENT);
    soundtest::EventCollector collector;
    receiver.addEventListener (&collector);
    module->notesOut->connections.push_back (&receiver);

    // Note 60 is released while 62 is still held, so the module has to remember a random note per
    // incoming note, not just the latest one.
    soundtest::sendGate (*module, 60, 100);
    soundtest::sendGate (*module, 62, 100);
    soundtest::sendGate (*module, 60, 0);
    soundtest::sendGate (*module, 62, 0);
    soundtest::sendGate (*module, 62, 0);   // no note left to release
    soundtest::sendGate (*module, 200, 100); // not a note

    // Two gates on and two off. The check is fatal because the lines below index the list.
    ASSERT_EQ (collector.events.size(), 4u);
    const auto& on60 = *collector.events[0];
    const auto& on62 = *collector.events[1];
    EXPECT_EQ (on60.name, "gate on");
    EXPECT_EQ (on60.value, 64);
    EXPECT_GE (on60.note, 0);
    EXPECT_LE (on60.note, 126);

    EXPECT_EQ (collector.events[2]->name, "gate off");
    EXPECT_EQ (collector.events[2]->value, 0);
    EXPECT_EQ (collector.events[2]->note, on60.note);
    EXPECT_EQ (collector.events[3]->note, on62.note);
}

TEST (RandomModule, HeldValuesAdvanceWithRenderedSamples)
{
    auto module = makeRandom();
    soundtest::ValueSource frequency, amplitude;
    frequency.connectTo (*module, 1);
    amplitude.connectTo (*module, 2);
    frequency.pin.value = 100.0f;
    amplitude.pin.value = -0.8f;

    // Rendered as fast as the machine goes: the value still changes 100 times per
    // second of audio, as it would in playback.
    const auto signal = soundtest::renderBlocks (*module, 3, 861);  // 10 s
    // 861 x 512 = 440832 frames are 9.996 s, hence about 1000 changes at 100 Hz.
    int changes = 0;
    for (size_t i = 1; i < signal.size(); ++i)
        changes += signal[i] != signal[i - 1] ? 1 : 0;

    EXPECT_NEAR (changes, 1000, 2);
    for (auto v : signal)
    {
        // The amplitude of -0.8 counts by its size, with 0.8 itself excluded.
        ASSERT_GE (v, 0.0f);
        ASSERT_LT (v, 0.8f);
    }
    // The value pin follows the last rendered sample as |sample + 1|.
    EXPECT_FLOAT_EQ (module->valueOut->value.load(), std::abs (signal.back() + 1.0f));
}
