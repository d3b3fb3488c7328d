#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/control/MidiClock.h"
#include "modules/control/MidiGate.h"
#include "modules/control/PitchBendModule.h"
#include "project/AudioManager.h"

#include "Support/EventRecorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

TEST (MidiGate, ForwardsOnlyEventsOfItsChannelAndCountsChannellessOnesAsChannelOne)
{
    const struct { juce::MidiMessage message; int gateChannel; bool passes; } cases[] {
        { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 90), 3, true },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 3, false },
        { juce::MidiMessage::controllerEvent (3, 7, 100), 3, true },
        { juce::MidiMessage::pitchWheel (2, 8192), 3, false },
        { juce::MidiMessage(), 1, true },
        { juce::MidiMessage(), 2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.getDescription() + " to a gate on channel " + juce::String (c.gateChannel));
        MidiGate gate;
        gate.configurePins();
        gate.setChannel (c.gateChannel);
        EventTap out (gate, 1);

        auto* event = new Event();
        event->message = c.message;
        event->value = 42;
        gate.eventReceived (event);

        ASSERT_EQ (out.recorder.events.size(), c.passes ? 1u : 0u);
        if (c.passes)
        {
            EXPECT_EQ (out.recorder.events[0].value, 42);
        }
        EXPECT_FALSE (gate.isOpen());
    }
}

TEST (MidiGate, StaysOpenAtTheLastVelocityUntilTheLastHeldNoteIsReleased)
{
    MidiGate gate;
    gate.configurePins();
    EventTap out (gate, 1);

    gate.liveNoteOn (60, 100);
    gate.liveNoteOn (64, 40);
    gate.liveNoteOn (64, 40);   // held once
    EXPECT_TRUE (gate.isOpen());
    EXPECT_FLOAT_EQ (gate.pins[0]->value.load(), 40.0f);

    gate.liveNoteOff (60);
    EXPECT_TRUE (gate.isOpen());
    EXPECT_FLOAT_EQ (gate.pins[0]->value.load(), 40.0f);

    gate.liveNoteOff (64);
    EXPECT_FALSE (gate.isOpen());
    EXPECT_FLOAT_EQ (gate.pins[0]->value.load(), 0.0f);

    // A note never held still sends its "gate off" and leaves the gate closed.
    gate.liveNoteOff (70);
    EXPECT_FALSE (gate.isOpen());

    ASSERT_EQ (out.recorder.events.size(), 6u);
    EXPECT_EQ (out.recorder.events[0].name, "gate on");
    EXPECT_TRUE (out.recorder.events[0].message.isNoteOn());
    EXPECT_EQ (out.recorder.events[0].message.getChannel(), 1);
    EXPECT_EQ (out.recorder.events[5].name, "gate off");
    EXPECT_EQ (out.recorder.events[5].note, 70);
    EXPECT_TRUE (out.recorder.events[5].message.isNoteOff());
}

TEST (MidiGate, HoldsNotesAtMidisEdgesAndBeyondItUntilEachIsReleased)
{
    // The transport and scripts hand in their own note numbers, not only MIDI's 0 to 127.
    MidiGate gate;
    gate.configurePins();
    const int notes[] { 0, 127, 128, -1, 300 };

    for (const int note : notes)
        gate.liveNoteOn (note, 90);

    gate.liveNoteOn (128, 90);   // held once
    EXPECT_EQ (gate.getHeldNotes().size(), 5u);

    for (const int note : notes)
    {
        SCOPED_TRACE (note);
        EXPECT_TRUE (gate.isOpen());
        EXPECT_TRUE (gate.getHeldNotes().contains (note));
        gate.liveNoteOff (note);
        EXPECT_FALSE (gate.getHeldNotes().contains (note));
    }

    EXPECT_FALSE (gate.isOpen());
    EXPECT_TRUE (gate.getHeldNotes().empty());
    EXPECT_FLOAT_EQ (gate.pins[0]->value.load(), 0.0f);
}

TEST (PitchBendModule, SpansFourSemitonesEachWayAndSendsTheWheelValue)
{
    const struct { int bend; float factor; } cases[] { { 0, 0.7937f }, { 8192, 1.0000141f }, { 16383, 1.2599f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bend);
        PitchBendModule module;
        module.configurePins();
        EXPECT_FLOAT_EQ (module.pins[0]->value.load(), 1.0f);
        EventTap out (module, 1);

        module.liveBend (c.bend);
        EXPECT_NEAR (module.pins[0]->value.load(), c.factor, 1.0e-4f);
        EXPECT_NEAR (module.pins[0]->data[0], c.factor, 1.0e-4f);
        EXPECT_NEAR (module.pins[0]->data[127], c.factor, 1.0e-4f);
        ASSERT_EQ (out.recorder.events.size(), 1u);
        EXPECT_EQ (out.recorder.events[0].name, "pitch");
        EXPECT_EQ (out.recorder.events[0].type, (int) Event::PITCH_BEND);
        EXPECT_EQ (out.recorder.events[0].value, c.bend);
    }

    EXPECT_NEAR (PitchBendModule::factorFor (8192), 1.0000141f, 1.0e-6f);
}

TEST (MidiClock, SendsTwentyFourTicksPerBeatOnItsOwnThread)
{
    const struct { float tempo; int perSecond; } cases[] { { 120.0f, 48 }, { 60.0f, 24 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tempo);
        MidiClock clock;
        clock.configurePins();
        EventTap out (clock, 1);
        clock.setTempo (c.tempo);

        // The first tick is due at once, so the time it ran holds one more than
        // its share. A loaded machine can start the timer thread late; the
        // clock then sends every tick that fell due at its next callback. So
        // the ticks due up to a moment are sent here first (under the engine
        // lock, as the timer does), and the count is checked against the time
        // the clock ran up to that moment and up to its stop.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        clock.setInternal (true);
        juce::Thread::sleep (1000);
        const auto flushed = juce::Time::getMillisecondCounterHiRes();
        {
            const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
            clock.sendDueTicks (flushed);
        }
        clock.setInternal (false);   // waits for a callback under way
        const auto secondsToFlush = (flushed - started) / 1000.0;
        const auto secondsToStop = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        const auto ticks = (double) out.recorder.events.size();
        EXPECT_GE (ticks, 1.0 + c.perSecond * secondsToFlush - 2.0) << secondsToFlush << " s";
        EXPECT_LE (ticks, 1.0 + c.perSecond * secondsToStop + 2.0) << secondsToStop << " s";
        ASSERT_FALSE (out.recorder.events.empty());
        EXPECT_EQ (out.recorder.events[0].name, "clock");
        EXPECT_EQ (out.recorder.events[0].type, (int) Event::CLOCK);
        EXPECT_EQ (out.recorder.events[0].value, (int) c.tempo);
        EXPECT_EQ (out.recorder.events[0].message.getRawData()[0], 0xf8);
    }
}

TEST (MidiClock, CatchesUpAfterABusyEngineLockWithoutLosingTicks)
{
    MidiClock clock;
    clock.configurePins();
    EventTap out (clock, 1);
    clock.setTempo (120.0f);

    {
        // The timer walks the graph only under the engine lock, which it only tries.
        const juce::ScopedLock busy (AudioManager::getInstance()->getEngineLock());
        clock.setInternal (true);
        juce::Thread::sleep (200);
        EXPECT_TRUE (out.recorder.events.empty());
    }

    juce::Thread::sleep (800);
    clock.setInternal (false);
    EXPECT_NEAR ((double) out.recorder.events.size(), 49.0, 2.0);
}

TEST (MidiClock, TempoOfZeroNegativeOrNotANumberIsOneBeatPerMinute)
{
    for (float tempo : { 0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (tempo);
        MidiClock clock;
        clock.configurePins();
        EventTap out (clock, 1);
        clock.setTempo (tempo);
        EXPECT_FLOAT_EQ (clock.getTempo(), 1.0f);
        EXPECT_DOUBLE_EQ (MidiClock::intervalFor (tempo), 2500.0);

        clock.setInternal (true);
        juce::Thread::sleep (300);
        clock.setInternal (false);
        EXPECT_EQ (out.recorder.events.size(), 1u);   // the first, then 2.5 s to the next
    }
}
