/*
 * Checks the modules that compute values from their inputs, mostly with tables of inputs and
 * expected outputs. A table row builds a fresh module, connects a source to each given input,
 * calls process() once and compares the output pins. The later tests cover what a single call
 * can't show: state kept between blocks, changed or removed connections, captions and typed text,
 * and audio buffers of several sizes. Open inputs, NaN and infinity are covered alongside ordinary
 * numbers.
 */
#include "ControlTestRig.h"

#include "modules/control/AddValueModule.h"
#include "modules/control/AdderModule.h"
#include "modules/control/AndModule.h"
#include "modules/control/AttenuverterModule.h"
#include "modules/control/CompareModule.h"
#include "modules/control/Constant.h"
#include "modules/control/InverterModule.h"
#include "modules/control/MultiplyModule.h"
#include "modules/control/NotModule.h"
#include "modules/control/OrModule.h"
#include "modules/control/PitchToFrequencyModule.h"
#include "modules/control/QuantizerModule.h"
#include "modules/control/SlewLimiterModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace controltest;

namespace
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    struct ValueCase
    {
        const char* what;
        // A factory instead of a finished module, so that the module is built when its row runs
        // and no state passes from one row to another.
        std::function<std::unique_ptr<Module>()> make;
        std::vector<std::optional<float>> inputs;  // nullopt: left unconnected
        std::vector<float> outputs;                // expected, in output order
    };

    template <typename T>
    std::function<std::unique_ptr<Module>()> make() { return [] { return configured<T>(); }; }

    // Sorts the module's pins into inputs and outputs, keeping their order, so that the columns of
    // a row match the pins by position within each direction.
    void runValueCase (const ValueCase& c)
    {
        SCOPED_TRACE (c.what);
        auto module = c.make();
        Rig rig;
        std::vector<Pin*> inputs, outputs;

        for (auto* pin : module->pins)
            (pin->direction == Terminal::IN ? inputs : outputs).push_back (pin);

        // A failed ASSERT returns from this function alone: the row is given up and the caller
        // goes on with the next one.
        ASSERT_EQ (inputs.size(), c.inputs.size());

        // Skipped inputs get no source at all, which is different from a source of 0: the
        // attenuverter's open S acts as 1, since 0.3 alone gives 0.3.
        for (size_t i = 0; i < inputs.size(); ++i)
            if (c.inputs[i].has_value())
                rig.valueInto (inputs[i], *c.inputs[i]);

        module->process();

        ASSERT_EQ (outputs.size(), c.outputs.size());

        for (size_t i = 0; i < outputs.size(); ++i)
        {
            // NaN is unequal even to itself, and infinity minus infinity is NaN, so neither could
            // pass EXPECT_NEAR. Both need a check of their own.
            if (std::isnan (c.outputs[i]))
                EXPECT_TRUE (std::isnan (outputs[i]->value.load())) << "output " << i;
            else if (std::isinf (c.outputs[i]))
                EXPECT_EQ (outputs[i]->value.load(), c.outputs[i]) << "output " << i;
            else
                EXPECT_NEAR (outputs[i]->value.load(), c.outputs[i], 0.01f) << "output " << i;
        }
    }
}

TEST (ValueModules, ComputeTheirOutputsFromTheirInputsAndDefaults)
{
    const auto none = std::nullopt;
    // Pitch 60 gives 440 * 2^((60 - 69) / 12) = 261.63, and 69.9 is cut to 69 before the
    // conversion. The attenuverter computes In * S + O, so 0.3 with O at 2 gives 2.3. A new
    // compare module tests for exact equality: two open inputs give 1, while 0.1 and 0.1000001 are
    // different floats and give 0.
    const std::vector<ValueCase> cases {
        { "add, only B", make<AddValueModule>(), { none, 2.5f }, { 2.5f } },
        { "add", make<AddValueModule>(), { 1.5f, -4.0f }, { -2.5f } },
        { "multiply, one open", make<MultiplyModule>(), { 3.0f, none }, { 0.0f } },
        { "multiply", make<MultiplyModule>(), { 3.0f, -2.0f }, { -6.0f } },
        { "invert, open", make<InverterModule>(), { none }, { 1.0f } },
        { "invert 4", make<InverterModule>(), { 4.0f }, { 0.25f } },
        { "invert 0", make<InverterModule>(), { 0.0f }, { std::numeric_limits<float>::infinity() } },
        { "attenuverter, only In", make<AttenuverterModule>(), { 0.3f, none, none }, { 0.3f } },
        { "attenuverter, S -1", make<AttenuverterModule>(), { 0.3f, -1.0f, none }, { -0.3f } },
        { "attenuverter, O 2", make<AttenuverterModule>(), { 0.3f, none, 2.0f }, { 2.3f } },
        { "p2f 69", make<PitchToFrequencyModule>(), { 69.0f }, { 440.0f } },
        { "p2f 60", make<PitchToFrequencyModule>(), { 60.0f }, { 261.63f } },
        { "p2f truncates 69.9", make<PitchToFrequencyModule>(), { 69.9f }, { 440.0f } },
        { "p2f -0.5 as 0", make<PitchToFrequencyModule>(), { -0.5f }, { 8.18f } },
        { "p2f open keeps 0", make<PitchToFrequencyModule>(), { none }, { 0.0f } },
        { "p2f NaN keeps 0", make<PitchToFrequencyModule>(), { notANumber }, { 0.0f } },
        { "or open", make<OrModule>(), { none, none }, { 0.0f } },
        { "or tiny", make<OrModule>(), { 0.0001f, none }, { 1.0f } },
        { "or NaN", make<OrModule>(), { notANumber, -1.0f }, { 0.0f } },
        { "and open", make<AndModule>(), { none, none }, { 0.0f, 1.0f } },
        { "and 1 -1", make<AndModule>(), { 1.0f, -1.0f }, { 0.0f, 1.0f } },
        { "and 1 1", make<AndModule>(), { 1.0f, 0.5f }, { 1.0f, 0.0f } },
        { "not open", make<NotModule>(), { none }, { 1.0f } },
        { "not 0", make<NotModule>(), { 0.0f }, { 1.0f } },
        { "not 0.5", make<NotModule>(), { 0.5f }, { 0.0f } },
        { "compare new, open", make<CompareModule>(), { none, none }, { 1.0f } },
        { "compare close values", make<CompareModule>(), { 0.1f, 0.1000001f }, { 0.0f } },
        { "compare NaN", make<CompareModule>(), { notANumber, notANumber }, { 0.0f } },
    };

    for (const auto& c : cases)
        runValueCase (c);
}

TEST (ValueModules, CompareModesReadTheStoredModeNotTheBox)
{
    struct Case { int mode; float a, b, expected; };

    // Mode 2 is true for 2 against 1 and mode 3 for 1 against 2, and both give 0 for equal inputs.
    // Mode 7 gives 0 for equal inputs as well, where a new module would give 1, so an unknown mode
    // does not fall back to equality.
    for (const auto& c : { Case { 2, 1.0f, 1.0f, 0.0f }, Case { 3, 1.0f, 1.0f, 0.0f }, Case { 2, 2.0f, 1.0f, 1.0f },
                           Case { 3, 1.0f, 2.0f, 1.0f }, Case { 7, 1.0f, 1.0f, 0.0f } })
    {
        auto compare = configured<CompareModule>();
        Rig rig;
        rig.valueInto (compare->pins[0], c.a);
        rig.valueInto (compare->pins[1], c.b);
        compare->setMode (c.mode);
        compare->process();
        EXPECT_FLOAT_EQ (compare->pins[2]->value.load(), c.expected) << "mode " << c.mode;
    }
}

TEST (ValueModules, PitchToFrequencyKeepsItsLastFrequencyWhenDisconnected)
{
    auto p2f = configured<PitchToFrequencyModule>();
    Rig rig;
    rig.valueInto (p2f->pins[0], 81.0f);
    p2f->process();
    // Clearing the connections is how these tests pull a cable. Pitch 81 is one octave above 69,
    // so the held output is 2 * 440 = 880.
    p2f->pins[0]->connections.clear();
    p2f->process();
    EXPECT_NEAR (p2f->pins[1]->value.load(), 880.0f, 0.01f);
}

TEST (ValueModules, ConstantShowsItsValueAndNameAndTakesTypedText)
{
    Constant constant;
    constant.configurePins();
    constant.setValue (1.5f);
    EXPECT_EQ (constant.nameLabel->getText(), " = 1.5");
    EXPECT_FLOAT_EQ (constant.pins[0]->value.load(), 1.5f);

    constant.setName ("Gain");
    EXPECT_EQ (constant.nameLabel->getText(), "Gain = 1.5");

    // Text without a number converts to 0. The change reaches the pin through the value's
    // listener, which needs the message loop to run first.
    constant.valueValue = "abc";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FLOAT_EQ (constant.pins[0]->value.load(), 0.0f);

    auto* list = constant.getProperties();
    ASSERT_EQ (list->size(), 1);
    EXPECT_EQ ((*list)[0]->getName(), "Value");
    delete (*list)[0];
}

TEST (ValueModules, AdderAddsChannelZeroAndOutputsSilenceWithAnInputOpen)
{
    // 441 is not a power of two, and the sizes differ from each other so that the module has to
    // follow setBuffersize instead of a fixed length.
    for (const int blockSize : { 64, 441, 512, 1024 })
    {
        SCOPED_TRACE (blockSize);
        auto adder = configured<AdderModule>();
        adder->setBuffersize (blockSize);
        Rig rig;
        auto& a = rig.audioInto (adder->pins[0]);
        auto& b = rig.audioInto (adder->pins[1]);

        // The ramp makes each sample distinct, so a wrong index shows. For 441 samples the last
        // sum is 0.25 + 440 / 1024 = 0.6796875.
        for (int i = 0; i < Pin::maxBlockSize; ++i)
        {
            a.buffer->setSample (0, i, 0.25f);
            b.buffer->setSample (0, i, static_cast<float> (i) / 1024.0f);
        }

        adder->process();
        auto& out = *adder->pins[2]->buffer;
        EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.25f);
        EXPECT_FLOAT_EQ (out.getSample (0, blockSize - 1), 0.25f + static_cast<float> (blockSize - 1) / 1024.0f);

        adder->pins[1]->connections.clear();
        adder->process();
        // The buffer still held the sums of the previous block, so the module must write zeros and
        // not merely skip the addition.
        EXPECT_FLOAT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
    }
}

TEST (ValueModules, QuantizerSnapsToTheNearestScaleNote)
{
    struct Case { float in, scale, root, expected; };

    // Halves round away from zero: 60.5 gives 61 and -2.5 gives -3. With scale 1, 61 goes down to
    // 60 and 66 to 65, while 71 stays. Root 14 acts like root 2, and scale -3 leaves 61 as it is,
    // like scale 0. An infinite input ends at 1 << 20, a bound that still fits an int.
    for (const auto& c : { Case { 60.4f, 0, 0, 60 }, Case { 60.5f, 0, 0, 61 }, Case { 59.5f, 0, 0, 60 }, Case { -2.5f, 0, 0, -3 },
                           Case { 61, 1, 0, 60 }, Case { 66, 1, 0, 65 }, Case { 71, 1, 0, 71 }, Case { 71.6f, 1, 0, 72 },
                           Case { 71, 2, 0, 72 }, Case { 61, 9, 0, 60 }, Case { 63, 4, 0, 62 }, Case { 62, 5, 0, 63 },
                           Case { 63, 1, 2, 62 }, Case { 63, 1, -1, 63 }, Case { 61, 12, 0, 60 }, Case { 61, -3, 0, 61 },
                           Case { 63, 1, 14, 62 }, Case { -1, 1, 0, -1 },
                           // non-finite inputs give defined notes, never an undefined conversion
                           Case { notANumber, 1, 0, 0 }, Case { 60, notANumber, notANumber, 60 }, Case { 63, 1, notANumber, 62 },
                           Case { std::numeric_limits<float>::infinity(), 0, 0, 1 << 20 } })
        EXPECT_FLOAT_EQ (QuantizerModule::quantize (c.in, c.scale, c.root), c.expected)
            << c.in << " scale " << c.scale << " root " << c.root;

    auto quantizer = configured<QuantizerModule>();
    Rig rig;
    // Pin 2 stays open and counts as root 0, so the module must agree with the table's result for
    // 66 in scale 1.
    rig.valueInto (quantizer->pins[0], 66.0f);
    rig.valueInto (quantizer->pins[1], 1.0f);
    quantizer->process();
    EXPECT_FLOAT_EQ (quantizer->pins[3]->value.load(), 65.0f);
}

TEST (ValueModules, SlewLimiterMovesOneUnitPerRiseOrFallTime)
{
    // 441 samples at 44100 Hz last 0.01 s. With the default rise time of 0.1 s per unit, each
    // block may move the output by 0.01 / 0.1 = 0.1.
    SlewLimiterModule slew (44100.0, 441);  // 10 ms blocks
    slew.configurePins();
    Rig rig;
    auto& in = rig.valueInto (slew.pins[0], 1.0f);

    for (int block = 1; block <= 10; ++block)
    {
        slew.process();
        EXPECT_NEAR (slew.pins[3]->value.load(), 0.1f * static_cast<float> (block), 1.0e-4f);
    }

    // One block more than the rise needs: the output must stop at its target and not step on to
    // 1.1.
    slew.process();
    EXPECT_FLOAT_EQ (slew.pins[3]->value.load(), 1.0f);

    // Rise 0.5 s: 1 unit takes 50 blocks; the fall keeps its 0.1 s default.
    rig.valueInto (slew.pins[1], 0.5f);
    in.value = 0.0f;

    for (int block = 0; block < 10; ++block)
        slew.process();

    EXPECT_NEAR (slew.pins[3]->value.load(), 0.0f, 1.0e-4f);
    in.value = 1.0f;

    // 25 blocks are 0.25 s, half of the new rise time, so the output is halfway up at 0.5.
    for (int block = 0; block < 25; ++block)
        slew.process();

    EXPECT_NEAR (slew.pins[3]->value.load(), 0.5f, 1.0e-4f);

    // With "In" disconnected the output holds; a NaN input does not poison it.
    slew.pins[0]->connections.clear();
    // The output was on its way to 1, so this block would have added 0.02 if the module had gone
    // on moving.
    slew.process();
    EXPECT_NEAR (slew.pins[3]->value.load(), 0.5f, 1.0e-4f);
    rig.valueInto (slew.pins[0], notANumber);
    slew.process();
    EXPECT_NEAR (slew.pins[3]->value.load(), 0.5f, 1.0e-4f);
}
