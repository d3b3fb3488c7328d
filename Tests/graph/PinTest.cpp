/*
 * Checks how a Pin stores values and note data, hands events on and takes over names and types
 * from broadcasters. makeGate builds a heap event, sendEvent takes it over, and the pins at the
 * receiving end pass their listeners separate copies, which KeepingListener then owns. Two of the
 * event tests compare EventPool's slot count before and after, so a leaked event shows up as a
 * changed number. That count is shared beyond a single test, so it is compared with a starting
 * value and not with zero.
 */
#include "GraphTestSupport.h"

#include "graph/Event.h"
#include "graph/EventListener.h"
#include "graph/EventPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    /** Keeps every event it receives (it owns them). */
    struct KeepingListener : public EventListener
    {
        // Stores the event first and runs the hook afterwards, so a hook that changes the pin's
        // listeners finds the event already owned.
        void eventReceived (Event* event) override
        {
            received.emplace_back (event);

            if (onReceive)
                onReceive();
        }

        std::vector<std::unique_ptr<Event>> received;
        // Optional, skipped while empty. A test sets it to act in the middle of a delivery.
        std::function<void()> onReceive;
    };

    // The caller owns the result until it goes to sendEvent. Velocity must be above 0 for the
    // message to count as a note-on, because MIDI treats a note-on with velocity 0 as a note-off.
    Event* makeGate (int velocity, int note)
    {
        auto* event = new Event();
        event->type = Event::GATE;
        event->name = "gate on";
        event->value = velocity;
        event->note = note;
        event->number = 7;
        event->message = juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity));
        return event;
    }
}

TEST (Pin, NewPinHasDefaultsAndItsOwnStereoBuffer)
{
    Pin pin (Terminal::EVENT);

    EXPECT_EQ (pin.getType(), Terminal::EVENT);
    EXPECT_FLOAT_EQ (pin.value.load(), 0.0f);
    EXPECT_FLOAT_EQ (pin.getValue(), 0.0f);
    EXPECT_TRUE (pin.connections.empty());
    EXPECT_TRUE (pin.listeners.empty());
    EXPECT_TRUE (pin.name.isEmpty());
    EXPECT_EQ (pin.terminalLink, nullptr);
    ASSERT_NE (pin.buffer, nullptr);
    EXPECT_EQ (pin.buffer->getNumChannels(), 2);
    EXPECT_EQ (pin.buffer->getNumSamples(), Pin::maxBlockSize);
    EXPECT_EQ (Pin::maxBlockSize, 1024);

    for (int n = 0; n < Pin::numNotes; ++n)
    {
        EXPECT_FLOAT_EQ (pin.data[n], 0.0f);
        EXPECT_FALSE (pin.dataEnabled[n]);
    }
}

TEST (Pin, EveryReceiverGetsItsOwnCopyAndTheOriginalIsFreed)
{
    const int slotsBefore = EventPool::getNumSlotsInUse();

    Pin output (Terminal::EVENT), inputA (Terminal::EVENT), inputB (Terminal::EVENT);
    output.direction = Terminal::OUT;
    // Connected in one direction only: the output lists its receivers, and sending needs no more
    // than that.
    output.connections = { &inputA, &inputB };

    KeepingListener listenerA, listenerB;
    inputA.addEventListener (&listenerA);
    inputB.addEventListener (&listenerB);

    output.sendEvent (makeGate (100, 64));

    ASSERT_EQ (listenerA.received.size(), 1u);
    ASSERT_EQ (listenerB.received.size(), 1u);

    auto& copyA = *listenerA.received.front();
    auto& copyB = *listenerB.received.front();
    EXPECT_NE (&copyA, &copyB);
    // The source names the pin that delivered the copy, not the output where the event was first
    // sent.
    EXPECT_EQ (copyA.source, &inputA);
    EXPECT_EQ (copyB.source, &inputB);

    for (auto* copy : { &copyA, &copyB })
    {
        EXPECT_EQ (copy->type, Event::GATE);
        EXPECT_EQ (copy->name, "gate on");
        EXPECT_EQ (copy->value, 100);
        EXPECT_EQ (copy->note, 64);
        EXPECT_EQ (copy->number, 7);
        EXPECT_TRUE (copy->message.isNoteOn());
        EXPECT_EQ (copy->message.getNoteNumber(), 64);
    }

    EXPECT_NE (output.lastEventTime.load(), 0);
    EXPECT_NE (inputA.lastEventTime.load(), 0);

    // Only the two kept copies are alive: the original and the copies in between went.
    EXPECT_EQ (EventPool::getNumSlotsInUse(), slotsBefore + 2);
    // Clearing destroys the unique_ptrs and the events with them, which gives both slots back.
    listenerA.received.clear();
    listenerB.received.clear();
    EXPECT_EQ (EventPool::getNumSlotsInUse(), slotsBefore);
}

TEST (Pin, SendingWithoutReceiversStampsTheTimeAndFreesTheEvent)
{
    const int slotsBefore = EventPool::getNumSlotsInUse();
    Pin pin (Terminal::EVENT);

    const auto before = static_cast<juce::int64> (juce::Time::getMillisecondCounter());
    pin.sendEvent (makeGate (1, 1));

    // Greater or equal, because sending can finish within the millisecond in which before was
    // read.
    EXPECT_GE (pin.lastEventTime.load(), before);
    EXPECT_EQ (EventPool::getNumSlotsInUse(), slotsBefore);

    pin.sendEvent (nullptr);  // ignored
    EXPECT_EQ (EventPool::getNumSlotsInUse(), slotsBefore);
}

TEST (Pin, ReceiverAddedDuringDeliveryIsServedInTheSamePass)
{
    Pin input (Terminal::EVENT);
    KeepingListener first, late;
    first.onReceive = [&]
    {
        // True only on the first call, so late is added once. Delivery must notice a list that
        // grows while it runs: with a count of 1 fixed at the start, late would receive nothing.
        if (input.listeners.size() == 1)
            input.addEventListener (&late);
    };
    input.addEventListener (&first);

    input.sendEvent (makeGate (10, 20));

    EXPECT_EQ (first.received.size(), 1u);
    EXPECT_EQ (late.received.size(), 1u);
}

TEST (Pin, NotesOutsideTheMidiRangeAreIgnored)
{
    Pin pin (Terminal::VALUE);

    for (int note : { -1, -1000, 128, 1000 })
    {
        EXPECT_FALSE (pin.setNoteData (note, 0.5f, true)) << note;
        EXPECT_FLOAT_EQ (pin.getNoteData (note), 0.0f);
        EXPECT_FALSE (pin.isNoteEnabled (note));
    }

    // Reads the array directly to show that no refused note landed in a neighbouring slot, as it
    // would if -1 were clamped to 0 or 128 to 127.
    for (int n = 0; n < Pin::numNotes; ++n)
        EXPECT_FALSE (pin.dataEnabled[n]);

    EXPECT_TRUE (pin.setNoteData (127, 0.25f, true));
    EXPECT_FLOAT_EQ (pin.getNoteData (127), 0.25f);
    EXPECT_TRUE (pin.isNoteEnabled (127));
    // Value and flag are independent: 0.75 is stored although note 0 stays disabled.
    EXPECT_TRUE (pin.setNoteData (0, 0.75f, false));
    EXPECT_FLOAT_EQ (pin.data[0], 0.75f);
    EXPECT_FALSE (pin.isNoteEnabled (0));
}

TEST (Pin, TakesTheNameOfAComponentAndTheTypeOfATerminal)
{
    // One type is a Component but no Terminal, the other a Terminal but no Component, so each
    // message may change one property of the pin and must leave the other alone.
    struct NamedBroadcaster : public juce::Component, public juce::ChangeBroadcaster {};
    struct TypedBroadcaster : public juce::ChangeBroadcaster, public Terminal {};

    Pin pin (Terminal::VALUE);

    NamedBroadcaster named;
    named.setName ("Cutoff");
    named.addChangeListener (&pin);
    // The synchronous call returns after the callback has run, so no message loop is needed before
    // the checks.
    named.sendSynchronousChangeMessage();
    EXPECT_EQ (pin.name, "Cutoff");
    EXPECT_EQ (pin.getType(), Terminal::VALUE);

    TypedBroadcaster typed;
    typed.setType (Terminal::EVENT);
    typed.addChangeListener (&pin);
    typed.sendSynchronousChangeMessage();
    EXPECT_EQ (pin.getType(), Terminal::EVENT);
    EXPECT_EQ (pin.name, "Cutoff");

    pin.changeListenerCallback (nullptr);
    EXPECT_EQ (pin.name, "Cutoff");

    named.removeChangeListener (&pin);
    typed.removeChangeListener (&pin);
}

TEST (Pin, APinWhoseBufferWasReleasedIsDestroyedSafely)
{
    auto pin = std::make_unique<Pin> (Terminal::AUDIO);
    pin->buffer.reset();
    ASSERT_EQ (pin->buffer, nullptr);
    pin.reset();   // crashed by clearing the missing buffer
    EXPECT_EQ (pin, nullptr);
}
