/*
 * Feeds events and values into the input pins of control modules and checks what appears on their
 * output pins. Events sent with the rig's helpers can change a module's state between blocks,
 * while levels and audio are taken in when process() runs, so the order of sending, processing and
 * reading matters. Outgoing events are caught by recorders linked to an output pin. Several tests
 * drive one module from more than one thread and check counts or ranges after the threads have
 * joined.
 */
#include "ControlTestRig.h"

#include "modules/control/BinaryCounterModule.h"
#include "modules/control/ClockDividerModule.h"
#include "modules/control/SampleAndHoldModule.h"
#include "modules/control/SequentialSwitchModule.h"
#include "modules/control/TFlipFlopModule.h"
#include "modules/control/ValueToEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <thread>

using namespace controltest;

namespace
{
    // Bit outputs start at pin 3 with the lowest bit, so bit 2 is read from pins[5]. b has to stay
    // below the module's present bit count.
    float bit (Module& counter, int b) { return counter.pins[(size_t) 3 + (size_t) b]->value.load(); }

    // Runs the same sending from several threads at once.
    template <typename Send>
    void fromThreads (int threads, int eventsEach, Send&& send)
    {
        // Holds the senders back until all of them exist; otherwise an early thread could finish
        // its events before a later one starts, and nothing would overlap.
        std::atomic<bool> go { false };
        std::vector<std::thread> senders;

        for (int t = 0; t < threads; ++t)
            senders.emplace_back ([&]
            {
                while (! go.load())
                    std::this_thread::yield();

                for (int i = 0; i < eventsEach; ++i)
                    send();
            });

        go = true;

        for (auto& sender : senders)
            sender.join();
    }
}

TEST (BinaryCounter, CountsTriggersWrapsAndResets)
{
    auto counter = configured<BinaryCounterModule>();

    // Even steps send a gate-on and odd ones a clock, 9 + 8 = 17 triggers. Four bits count from 0
    // to 15, so the 16th trigger wraps to 0 and the 17th leaves 1.
    for (int i = 0; i < 17; ++i)
        (i % 2 == 0 ? gateOn (counter->pins[0]) : clock (counter->pins[0]));

    send (counter->pins[0], Event::GATE, 0);    // a gate-off does not count
    send (counter->pins[0], Event::NOTE, 100);  // nor does a note
    counter->process();
    EXPECT_FLOAT_EQ (counter->pins[2]->value.load(), 1.0f);
    EXPECT_FLOAT_EQ (bit (*counter, 0), 1.0f);
    EXPECT_FLOAT_EQ (bit (*counter, 1) + bit (*counter, 2) + bit (*counter, 3), 0.0f);

    send (counter->pins[1], Event::GATE, 0);
    EXPECT_EQ (counter->getCounter(), 1);
    clock (counter->pins[1]);
    EXPECT_EQ (counter->getCounter(), 0);
}

TEST (BinaryCounter, BitsOnlyGrowAndTheModuleGrowsWithThem)
{
    auto counter = configured<BinaryCounterModule>();
    counter->bitsValue = 6;
    // juce::Value notifies its listeners asynchronously, so the module learns of the new number
    // once the message loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (counter->getNumBits(), 6);
    EXPECT_EQ (counter->pins.back()->name, "B5");
    EXPECT_EQ (counter->pins.back()->description, "Bit 5 (Wertigkeit 32)");
    EXPECT_EQ (counter->getHeight(), 166);

    // Fewer bits than present, text that is no number and a negative number all leave the pins
    // alone: 3 fixed ones plus 6 bits make 9.
    for (const auto* text : { "2", "abc", "-4" })
    {
        counter->bitsValue = text;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (counter->pins.size(), 9u) << text;
    }

    counter->setNumBits (40);
    EXPECT_EQ (counter->getNumBits(), 16);

    auto* list = counter->getProperties();
    ASSERT_EQ (list->size(), 1);
    EXPECT_EQ ((*list)[0]->getName(), "Bits");
    delete (*list)[0];
}

TEST (BinaryCounter, TriggersFromSeveralThreadsAreAllCounted)
{
    auto counter = configured<BinaryCounterModule>();
    // Sixteen bits reach 65535, so 4 x 5000 = 20000 fits. With the default four bits the count
    // would wrap to 20000 mod 16 = 0.
    counter->setNumBits (16);
    fromThreads (4, 5000, [&] { clock (counter->pins[0]); });
    EXPECT_EQ (counter->getCounter(), 20000);
}

TEST (BinaryCounter, GrowingWhileTheAudioThreadProcessesIsSafe)
{
    auto counter = configured<BinaryCounterModule>();
    std::atomic<bool> stop { false };
    std::thread audio ([&] { while (! stop) counter->process(); });

    for (int bits = 5; bits <= 16; ++bits)
        counter->setNumBits (bits);

    stop = true;
    audio.join();
    counter->process();
    EXPECT_EQ (counter->pins.size(), 19u);
}

TEST (TFlipFlop, TogglesOnEventsAndRisingEdges)
{
    auto flipFlop = configured<TFlipFlopModule>();
    Rig rig;
    auto& toggle = rig.valueInto (flipFlop->pins[1], 0.0f);
    auto& reset = rig.valueInto (flipFlop->pins[3], 0.0f);
    // A call of q() runs one block before reading Q, so consecutive calls give the module
    // consecutive samples of the two level inputs.
    const auto q = [&] { flipFlop->process(); return flipFlop->pins[4]->value.load(); };

    EXPECT_FLOAT_EQ (q(), 0.0f);
    EXPECT_FLOAT_EQ (flipFlop->pins[5]->value.load(), 1.0f);
    clock (flipFlop->pins[0]);
    EXPECT_FLOAT_EQ (q(), 1.0f);
    send (flipFlop->pins[0], Event::GATE, 0);  // gate-off: nothing
    EXPECT_FLOAT_EQ (q(), 1.0f);
    gateOn (flipFlop->pins[2]);                // reset event
    EXPECT_FLOAT_EQ (q(), 0.0f);

    // A square wave toggles once per rising edge; a level held high toggles once.
    int toggles = 0;
    float last = q();

    // Starting from low, the level rises at the first, fourth and sixth entries; a repeated 1.0 is
    // no new edge. Q therefore changes three times.
    for (const float level : { 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f })
    {
        toggle.value = level;

        if (const auto now = q(); now != last)
        {
            ++toggles;
            last = now;
        }
    }

    EXPECT_EQ (toggles, 3);

    // Reset and toggle rising in the same block leave Q at 0.
    toggle.value = 0.0f;
    // A block with the toggle level low has to pass first, or the following 1.0 would be a held
    // level and no rising edge.
    q();
    toggle.value = 1.0f;
    reset.value = 1.0f;
    EXPECT_FLOAT_EQ (q(), 0.0f);
}

TEST (TFlipFlop, ChainedStagesHalveTheRate)
{
    auto first = configured<TFlipFlopModule>();
    auto second = configured<TFlipFlopModule>();
    second->pins[1]->connections.push_back (first->pins[4]);
    int secondRises = 0;
    float last = 0.0f;

    for (int i = 0; i < 8; ++i)
    {
        // first has to run before second so that its new Q arrives in the same block. Over eight
        // clocks first's Q rises at clocks 1, 3, 5 and 7; these rises toggle second, whose Q goes
        // 1, 0, 1, 0 and so rises twice.
        clock (first->pins[0]);
        first->process();
        second->process();

        if (second->pins[4]->value.load() > last)
            ++secondRises;

        last = second->pins[4]->value.load();
    }

    EXPECT_EQ (secondRises, 2);
}

TEST (TFlipFlop, TogglesFromTwoThreadsAreNeverLost)
{
    auto flipFlop = configured<TFlipFlopModule>();
    fromThreads (2, 10001, [&] { clock (flipFlop->pins[0]); });  // 20002 toggles: even
    flipFlop->process();
    EXPECT_FLOAT_EQ (flipFlop->pins[4]->value.load(), 0.0f);
}

TEST (ClockDivider, PassesEveryNthGateOn)
{
    struct Case { std::optional<float> divisor; int expectedPasses; };

    // Twelve gate-ons go in, so the passes show the divisor in force. With nothing connected 3
    // passes mean a default of 4; 2.5 rounds to 3 and gives 4 passes, 2.4 rounds to 2 and gives 6.
    // Zero, negative and NaN divisors act as 1, and infinity as one too large to be reached.
    for (const auto& c : { Case { std::nullopt, 3 }, Case { 2.5f, 4 }, Case { 2.4f, 6 }, Case { 0.0f, 12 }, Case { -3.0f, 12 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 12 }, Case { std::numeric_limits<float>::infinity(), 0 } })
    {
        auto divider = configured<ClockDividerModule>();
        Rig rig;
        auto& recorder = rig.recordFrom (divider->pins[2]);

        if (c.divisor)
            rig.valueInto (divider->pins[1], *c.divisor);

        for (int i = 1; i <= 12; ++i)
        {
            // The note numbers the gate, so the recorded note tells which gate-on got through:
            // with the default of 4 the first is 40 + 4 = 44.
            gateOn (divider->pins[0], 90, 40 + i);
            clock (divider->pins[0]);                   // clocks are not counted
            send (divider->pins[0], Event::GATE, 0);    // nor gate-offs
        }

        const auto events = recorder.snapshot();
        ASSERT_EQ ((int) events.size(), c.expectedPasses) << (c.divisor ? *c.divisor : -99.0f);

        if (! c.divisor && ! events.empty())
        {
            EXPECT_EQ (events[0].name, "clock div out");
            EXPECT_EQ (events[0].note, 44);
            EXPECT_EQ (events[0].value, 90);
        }
    }
}

TEST (ClockDivider, EventsFromTwoThreadsPassExactlyEveryFourth)
{
    auto divider = configured<ClockDividerModule>();
    Rig rig;
    auto& recorder = rig.recordFrom (divider->pins[2]);
    fromThreads (2, 4000, [&] { gateOn (divider->pins[0]); });
    EXPECT_EQ (recorder.size(), 2000u);
}

TEST (SequentialSwitch, StepsThroughItsOutputsAndCopiesTheBlock)
{
    for (const int blockSize : { 64, 512, 1024 })
    {
        SCOPED_TRACE (blockSize);
        SequentialSwitchModule seqSwitch (48000.0, blockSize);
        seqSwitch.configurePins();
        Rig rig;
        auto& input = rig.audioInto (seqSwitch.pins[0]);

        for (int i = 0; i < Pin::maxBlockSize; ++i)
            input.buffer->setSample (0, i, 0.5f);

        // Outputs are numbered from 1 and begin at pins[4], so level (2) reads pins[5]. The result
        // is the block's peak and never negative, hence a sum of levels is zero only when all of
        // them are silent.
        const auto level = [&] (int output) { return seqSwitch.pins[(size_t) 3 + (size_t) output]->buffer->getMagnitude (0, 0, blockSize); };

        // After the reset the index is 0; five clocks over four outputs give 5 mod 4 = 1, which is
        // output 2. Pin 3 reports this zero-based index.
        gateOn (seqSwitch.pins[2]);
        for (int i = 0; i < 5; ++i)
            clock (seqSwitch.pins[1]);

        seqSwitch.process();
        EXPECT_FLOAT_EQ (seqSwitch.pins[3]->value.load(), 1.0f);
        EXPECT_FLOAT_EQ (level (2), 0.5f);
        EXPECT_FLOAT_EQ (level (1) + level (3) + level (4), 0.0f);
        EXPECT_EQ (seqSwitch.pins[5]->buffer->getSample (0, blockSize - 1), 0.5f);

        // Three more steps go from index 1 through 2 and 3 back to 0; the gate-off after them is
        // no step. The output left behind must be silent again.
        for (int i = 0; i < 3; ++i)
            gateOn (seqSwitch.pins[1]);

        send (seqSwitch.pins[1], Event::GATE, 0);
        seqSwitch.process();
        EXPECT_FLOAT_EQ (seqSwitch.pins[3]->value.load(), 0.0f);
        EXPECT_FLOAT_EQ (level (1), 0.5f);
        EXPECT_FLOAT_EQ (level (2), 0.0f);

        seqSwitch.pins[0]->connections.clear();
        seqSwitch.process();
        EXPECT_FLOAT_EQ (level (1), 0.0f);
    }
}

TEST (SequentialSwitch, GrowsButNeverShrinks)
{
    SequentialSwitchModule seqSwitch (44100.0, 512);
    seqSwitch.configurePins();
    seqSwitch.outputsValue = 8;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (seqSwitch.getNumOutputs(), 8);
    EXPECT_EQ (seqSwitch.pins.back()->name, "O8");
    EXPECT_EQ (seqSwitch.getHeight(), 184);

    seqSwitch.outputsValue = 3;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (seqSwitch.getNumOutputs(), 8);

    for (int i = 0; i < 7; ++i)
        clock (seqSwitch.pins[1]);

    EXPECT_EQ (seqSwitch.activeOutput.load(), 7);
}

TEST (SequentialSwitch, ClocksFromThreadsWhileGrowingAndProcessingStayInRange)
{
    SequentialSwitchModule seqSwitch (44100.0, 256);
    seqSwitch.configurePins();
    Rig rig;
    rig.audioInto (seqSwitch.pins[0]);
    std::atomic<bool> stop { false };
    std::thread audio ([&] { while (! stop) seqSwitch.process(); });
    std::thread clocks ([&] { for (int i = 0; i < 20000; ++i) clock (seqSwitch.pins[1]); });

    for (int n = 5; n <= 16; ++n)
        seqSwitch.setNumOutputs (n);

    // The clocks are joined first so that blocks keep running until the last clock has been sent.
    // Where the index ends depends on how clocks and growth interleave, so just its range is
    // checked.
    clocks.join();
    stop = true;
    audio.join();
    EXPECT_LT (seqSwitch.activeOutput.load(), 16);
    EXPECT_GE (seqSwitch.activeOutput.load(), 0);
}

TEST (SampleAndHold, SamplesOnTriggersAndHolds)
{
    auto hold = configured<SampleAndHoldModule>();

    clock (hold->pins[1]);  // nothing connected: the held value stays
    EXPECT_FLOAT_EQ (hold->pins[2]->value.load(), 0.0f);

    Rig rig;
    auto& in = rig.valueInto (hold->pins[0], 0.25f);
    // The sample is taken when the event arrives: the output is read here with no process() in
    // between.
    gateOn (hold->pins[1], 64);
    EXPECT_FLOAT_EQ (hold->pins[2]->value.load(), 0.25f);

    in.value = 0.75f;
    send (hold->pins[1], Event::GATE, 0);
    hold->process();
    EXPECT_FLOAT_EQ (hold->pins[2]->value.load(), 0.25f);

    clock (hold->pins[1]);
    EXPECT_FLOAT_EQ (hold->pins[2]->value.load(), 0.75f);
}

TEST (ValueToEvent, SendsAControllerEventOnEveryChange)
{
    ValueToEvent module;
    module.configurePins();
    module.createProperties();
    Rig rig;
    auto& in = rig.valueInto (module.pins[0], 5.0f);
    auto& first = rig.recordFrom (module.pins[1]);
    auto& second = rig.recordFrom (module.pins[1]);

    module.process();
    // The second block sees an unchanged input and sends nothing; the first sent the 5 once to
    // each of the two recorders.
    module.process();
    EXPECT_EQ (first.size(), 1u);
    EXPECT_EQ (second.size(), 1u);

    // The raw input is compared, so 10.2 -> 10.3 sends twice with value 10.
    for (const float x : { 10.2f, 10.3f, 0.49f, 0.5f, -7.0f, 300.0f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN() })
    {
        in.value = x;
        module.process();
    }

    const auto events = first.snapshot();
    ASSERT_EQ (events.size(), 9u);

    // The 5.0 from before the loop comes first, then the eight changes. Values are rounded and
    // limited to 0 to 127: 0.49 gives 0, 0.5 gives 1, -7 gives 0, 300 and infinity give 127, and
    // NaN gives 0.
    const int expected[] { 5, 10, 10, 0, 1, 0, 127, 127, 0 };

    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ (events[i].value, expected[i]) << i;
        EXPECT_EQ (events[i].type, Event::CONTROLLER);
        EXPECT_EQ (events[i].name, "controller");
    }
}

TEST (ValueToEvent, PropertiesAreBoundedAndShapeTheMessage)
{
    struct Case { int channelIn, controllerIn, channel, controller; };

    for (const auto& c : { Case { 0, -5, 1, 0 }, Case { 17, 200, 16, 127 }, Case { 10, 7, 10, 7 } })
    {
        ValueToEvent module;
        module.configurePins();
        module.createProperties();
        module.channelValue = c.channelIn;
        module.controllerValue = c.controllerIn;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (module.channel.load(), c.channel);
        EXPECT_EQ ((int) module.channelValue.getValue(), c.channel);
        EXPECT_EQ (module.controller.load(), c.controller);

        Rig rig;
        rig.valueInto (module.pins[0], 99.6f);
        auto& recorder = rig.recordFrom (module.pins[1]);
        module.process();
        const auto events = recorder.snapshot();
        ASSERT_EQ (events.size(), 1u);
        const auto* raw = events[0].message.getRawData();
        // The status byte of a MIDI control change is 0xB0 plus the zero-based channel, so channel
        // 16 gives 0xBF. The third byte is the rounded input, 99.6 to 100.
        EXPECT_EQ (raw[0], 0xB0 + c.channel - 1);
        EXPECT_EQ (raw[1], c.controller);
        EXPECT_EQ (raw[2], 100);
    }
}
