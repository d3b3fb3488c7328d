/*
 * Checks the exact bytes the output module sends for each kind of event, and how it schedules,
 * flushes and limits the note-offs that follow its own notes. CapturingMidiOut overrides the
 * sending step and stores the bytes, so these checks need no device. Events are allocated by the
 * test, handed to eventReceived and not touched again. Delayed note-offs leave while the message
 * loop runs, or earlier when they are flushed.
 */
#include "graph/Event.h"
#include "modules/control/MidiOut.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // Captures what the module would send to its device.
    struct CapturingMidiOut : MidiOut
    {
        // Copies the bytes, since the message is only borrowed for the call.
        void sendMidiMessage (const juce::MidiMessage& message) override
        {
            const auto* data = message.getRawData();
            sent.emplace_back (data, data + message.getRawDataSize());
        }

        std::vector<std::vector<juce::uint8>> sent;
    };

    Event* makeEvent (int type, int value, int note = 0, int number = 1)
    {
        auto* event = new Event();
        event->type = type;
        event->value = value;
        event->note = note;
        event->number = number;
        return event;
    }

    // channel counts from 1 to 16, while the low half of the expected status byte counts from 0: a
    // gate on channel 2 starts with 0x91.
    struct MessageCase
    {
        const char* what;
        int channel;
        int type, value, note, number;
        std::vector<juce::uint8> bytes;
    };

}

TEST (MidiOut, TurnsEachEventTypeIntoItsMessage)
{
    // Velocities are limited but notes and controller bytes are masked to 7 bits: velocity 200
    // becomes 127, note 200 becomes 200 - 128 = 72. Pitch bend sends its low 7 bits first, so 8192
    // gives 0x00, 0x40 and 0x1FFF gives 0x7F, 0x3F. Clock, start and stop are single bytes that
    // carry no channel, whatever the module is set to.
    const std::vector<MessageCase> cases {
        { "gate on", 2, Event::GATE, 80, 60, 1, { 0x91, 0x3C, 0x50 } },
        { "gate off", 2, Event::GATE, 0, 60, 1, { 0x81, 0x3C, 0x00 } },
        { "negative gate is off", 1, Event::GATE, -5, 61, 1, { 0x80, 0x3D, 0x00 } },
        { "velocity limited to 127", 1, Event::GATE, 200, 60, 1, { 0x90, 0x3C, 0x7F } },
        { "note masked to 7 bits", 1, Event::GATE, 100, 200, 1, { 0x90, 72, 100 } },
        { "controller", 16, Event::CONTROLLER, 100, 0, 7, { 0xBF, 0x07, 0x64 } },
        { "controller bytes masked", 1, Event::CONTROLLER, 130, 0, 129, { 0xB0, 0x01, 0x02 } },
        { "pitch bend centre", 1, Event::PITCH_BEND, 8192, 0, 1, { 0xE0, 0x00, 0x40 } },
        { "pitch bend low and high bits", 3, Event::PITCH_BEND, 0x1FFF, 0, 1, { 0xE2, 0x7F, 0x3F } },
        { "clock", 5, Event::CLOCK, 0, 0, 1, { 0xF8 } },
        { "start", 5, Event::START, 0, 0, 1, { 0xFA } },
        { "stop", 5, Event::STOP, 0, 0, 1, { 0xFC } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CapturingMidiOut out;
        out.setMidiChannel (c.channel);
        out.eventReceived (makeEvent (c.type, c.value, c.note, c.number));

        ASSERT_EQ (out.sent.size(), 1u);
        EXPECT_EQ (out.sent[0], c.bytes);
    }
}

TEST (MidiOut, NoteEventPlaysANoteAndEndsItAbout100MillisecondsLater)
{
    CapturingMidiOut out;
    // Only the low 7 bits of the value name the note, so 192 plays 64, or 0x40, at velocity 100.
    out.eventReceived (makeEvent (Event::NOTE, 64 + 128));

    ASSERT_EQ (out.sent.size(), 1u);
    EXPECT_EQ (out.sent[0], (std::vector<juce::uint8> { 0x90, 0x40, 0x64 }));

    // A channel change after the note does not reach its note-off.
    out.setMidiChannel (9);
    // 40 ms is well short of the note's length; the further 200 ms go well past it. The note-off
    // must still start with 0x80, the channel the note began on, and not 0x88.
    wirebank::test::runMessageLoopFor (40);
    EXPECT_EQ (out.sent.size(), 1u);

    wirebank::test::runMessageLoopFor (200);
    ASSERT_EQ (out.sent.size(), 2u);
    EXPECT_EQ (out.sent[1], (std::vector<juce::uint8> { 0x80, 0x40, 0x00 }));
}

// Only the channel is replaced: note, velocity and the on or off status come from the message, so
// 0x95 on a module set to channel 4 leaves as 0x93. JUCE's isNoteOn() by default counts velocity 0
// as a note-off, which is why that case is listed.
TEST (MidiOut, NoteEventCarryingANoteMessageLeavesAsThatMessageOnTheModulesChannel)
{
    const std::vector<std::pair<juce::MidiMessage, std::vector<juce::uint8>>> cases {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 33), { 0x93, 60, 33 } },
        { juce::MidiMessage::noteOff (7, 61), { 0x83, 61, 0 } },
        { juce::MidiMessage (0x95, 62, 0), { 0x93, 62, 0 } },   // a note-on of velocity 0 stays one
    };

    for (const auto& [message, bytes] : cases)
    {
        CapturingMidiOut out;
        out.setMidiChannel (4);
        auto* event = makeEvent (Event::NOTE, message.getVelocity());
        event->message = message;
        out.eventReceived (event);
        wirebank::test::runMessageLoopFor (200);   // no delayed note-off of its own

        ASSERT_EQ (out.sent.size(), 1u);
        EXPECT_EQ (out.sent[0], bytes);
    }
}

TEST (MidiOut, UnknownEventTypeSendsNothing)
{
    CapturingMidiOut out;
    out.eventReceived (makeEvent (9, 1));
    out.eventReceived (makeEvent (-1, 1));
    wirebank::test::runMessageLoopFor (10);
    EXPECT_TRUE (out.sent.empty());
}

TEST (MidiOut, ChannelOutsideOneToSixteenIsIgnored)
{
    MidiOut out;
    EXPECT_EQ (out.getMidiChannel(), 1);

    out.setMidiChannel (0);
    out.setMidiChannel (17);
    EXPECT_EQ (out.getMidiChannel(), 1);
    // Read without running the message loop, so the Value has to be right as soon as the setter
    // returns.
    EXPECT_EQ (static_cast<int> (out.channelValue.getValue()), 1);

    out.setMidiChannel (16);
    EXPECT_EQ (out.getMidiChannel(), 16);
    EXPECT_EQ (static_cast<int> (out.channelValue.getValue()), 16);
}

TEST (MidiOut, DeviceChoiceOutsideTheListIsIgnored)
{
    MidiOut out;
    ASSERT_GE (out.getDeviceNames().size(), 1);
    EXPECT_EQ (out.getDeviceNames()[0], "None");

    out.setSelectedMidiOutput (-1);
    // The size of the list is the first index past its end.
    out.setSelectedMidiOutput (out.getDeviceNames().size());
    EXPECT_EQ (out.getSelectedMidiOutput(), 0);

    out.setSelectedMidiOutput (0);
    EXPECT_EQ (out.getSelectedMidiOutput(), 0);
}

TEST (MidiOut, PendingNoteOffsLeaveBeforeTheDeviceChanges)
{
    CapturingMidiOut out;
    auto* note = new Event();
    note->type = Event::NOTE;
    note->value = 64;

    // From a thread that is not the message thread, as the audio thread sends.
    std::thread sender ([&out, note] { out.eventReceived (note); });
    // Joined before the captured bytes are read, so the two threads never use the vector at once.
    sender.join();

    ASSERT_EQ (out.sent.size(), 1u);
    EXPECT_EQ (out.getNumPendingNoteOffs(), 1);

    // Entry 0 is already the selected one, yet choosing it again must still send the waiting
    // note-off.
    out.setSelectedMidiOutput (0);
    EXPECT_EQ (out.getNumPendingNoteOffs(), 0);
    ASSERT_EQ (out.sent.size(), 2u);
    EXPECT_EQ (out.sent[1], (std::vector<juce::uint8> { 0x80, 0x40, 0x00 }));

    // Nothing is sent twice when its time comes.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (out.sent.size(), 2u);
}

TEST (MidiOut, AFullQueueSendsTheNoteOffAtOnceRatherThanNever)
{
    CapturingMidiOut out;

    // Three notes more than the queue holds. With a limit of 4, the 7 notes would send 7 note-ons
    // and 3 immediate note-offs, 10 messages in all; flushing the 4 waiting ones brings that to
    // 14, two for each note.
    for (int k = 0; k < MidiOut::maxPendingNoteOffs + 3; ++k)
    {
        auto* note = new Event();
        note->type = Event::NOTE;
        note->value = k % 128;
        out.eventReceived (note);
    }

    EXPECT_EQ (out.getNumPendingNoteOffs(), MidiOut::maxPendingNoteOffs);
    EXPECT_EQ (out.sent.size(), (size_t) (MidiOut::maxPendingNoteOffs + 3 + 3));

    out.flushPendingNoteOffs();
    EXPECT_EQ (out.sent.size(), (size_t) (2 * (MidiOut::maxPendingNoteOffs + 3)));
}
