/*
 * Checks how events are copied, what a new one contains, and where its memory comes from. Creating
 * an event with new takes a slot from a fixed pool and falls back to the heap when the pool is
 * full; deleting it gives the slot back. The pool is shared by the whole process, so the tests
 * compare the number of slots in use before and after, and no other code may create or free events
 * meanwhile.
 */
#include "graph/Event.h"
#include "graph/EventPool.h"
#include "graph/Module.h"
#include "graph/Pin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST (Event, CopyCarriesEveryFieldAndAnIndependentSysexMessage)
{
    // Twenty bytes are too many for JUCE to keep inside the message object, so they sit in a block
    // of their own, which a careless copy could share.
    std::vector<juce::uint8> payload (20);

    // Fills in 1 to 20, so the last byte, at position 19, is 20. Sysex data bytes must stay below
    // 128.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<juce::uint8> (i + 1);

    auto original = std::make_unique<Event>();
    original->type = Event::CONTROLLER;
    original->name = "controller";
    original->number = 74;
    original->value = 99;
    original->note = 12;
    original->message = juce::MidiMessage::createSysExMessage (payload.data(), static_cast<int> (payload.size()));

    auto copy = std::make_unique<Event> (original.get());

    EXPECT_EQ (copy->type, Event::CONTROLLER);
    EXPECT_EQ (copy->name, "controller");
    EXPECT_EQ (copy->number, 74);
    EXPECT_EQ (copy->value, 99);
    EXPECT_EQ (copy->note, 12);
    EXPECT_NE (copy->message.getRawData(), original->message.getRawData());

    original.reset();  // the copy must not share the sysex bytes

    ASSERT_TRUE (copy->message.isSysEx());
    ASSERT_EQ (copy->message.getSysExDataSize(), 20);
    EXPECT_EQ (copy->message.getSysExData()[19], 20);
}

TEST (Event, NewEventHasTheDocumentedDefaults)
{
    Event event;

    // The number starts at 1, unlike the other numeric fields, which start at 0.
    EXPECT_EQ (event.number, 1);
    EXPECT_EQ (event.value, 0);
    EXPECT_EQ (event.note, 0);
    EXPECT_EQ (event.source, nullptr);
    EXPECT_TRUE (event.name.isEmpty());
}

TEST (EventPool, HeapEventsComeFromThePoolAndOverflowToTheHeap)
{
    // Events made elsewhere may already hold slots, so the checks are relative to this count.
    const int before = EventPool::getNumSlotsInUse();
    std::vector<std::unique_ptr<Event>> events;

    for (int i = 0; i < EventPool::numSlots + 16; ++i)
        events.emplace_back (new Event());

    EXPECT_EQ (EventPool::getNumSlotsInUse(), EventPool::numSlots);

    int fromPool = 0;

    for (auto& event : events)
        if (EventPool::owns (event.get()))
            ++fromPool;

    // With 3 slots taken beforehand, numSlots - 3 of these events come from the pool and the other
    // 19 from the heap.
    EXPECT_EQ (fromPool, EventPool::numSlots - before);

    events.clear();
    EXPECT_EQ (EventPool::getNumSlotsInUse(), before);
}

TEST (EventPool, ThreadsTakeAndGiveBackSlotsWithoutLosingAny)
{
    const int before = EventPool::getNumSlotsInUse();
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([t, &mismatches]
        {
            std::vector<Event*> held;

            for (int round = 0; round < 2000; ++round)
            {
                auto* event = new Event();
                // The value carries the owner's number: thread 2 in round 1999 stores 201999, and
                // dividing by 100000 gives 2 again. Rounds stay below 100000, so they never spill
                // into the thread's part.
                event->value = t * 100000 + round;
                held.push_back (event);

                // Each thread keeps its last eight events and frees the oldest, so slots keep
                // passing between threads while others are still in use.
                if (held.size() > 8)
                {
                    auto* oldest = held.front();

                    if (oldest->value / 100000 != t)
                        ++mismatches;  // another thread was handed the same slot

                    delete oldest;
                    held.erase (held.begin());
                }
            }

            for (auto* event : held)
                delete event;
        });
    }

    // The counts below are final only once all threads have freed what they held.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mismatches.load(), 0);
    EXPECT_EQ (EventPool::getNumSlotsInUse(), before);
}

TEST (Event, AModuleThatIgnoresEventsStillGivesBackItsCopies)
{
    Module receiver;
    Pin output (Terminal::EVENT);
    output.addEventListener (&receiver);

    // A hundred sends make a slot that is not given back show up as a higher count.
    const auto slotsBefore = EventPool::getNumSlotsInUse();
    for (int i = 0; i < 100; ++i)
        output.sendEvent (new Event());

    EXPECT_EQ (EventPool::getNumSlotsInUse(), slotsBefore);
}
