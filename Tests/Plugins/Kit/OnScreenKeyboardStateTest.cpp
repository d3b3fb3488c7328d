/*
 * Drives OnScreenKeyboardState from both ends: notes are pressed on its display state, and MIDI
 * buffers are passed through processNextMidiBuffer as an audio callback would do. Buffers are
 * flattened into Event lists so that content, order and sample position can be compared at once.
 * Host notes take the opposite way and reach the display when showHostNotes is called. Most tests
 * play both roles on one thread; the last one uses a real second thread.
 */
#include "Keyboard/OnScreenKeyboardState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The on-screen keyboard's hand-over between the message thread, where the
// editor's keyboard plays and shows the display state, and the audio thread,
// where the synth reads the block's MIDI.
namespace
{
    struct Event
    {
        int samplePosition;
        bool isNoteOn;
        int channel, note, velocity;

        bool operator== (const Event& other) const
        {
            return samplePosition == other.samplePosition && isNoteOn == other.isNoteOn && channel == other.channel
                   && note == other.note && velocity == other.velocity;
        }
    };

    // Lets GoogleTest print a readable event on failure, such as "on 1/60 v127 @0".
    std::ostream& operator<< (std::ostream& stream, const Event& event)
    {
        return stream << (event.isNoteOn ? "on " : "off ") << event.channel << "/" << event.note << " v" << event.velocity
                      << " @" << event.samplePosition;
    }

    std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<Event> events;
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            // Anything that is not a note-on is listed as "off" with velocity 0, so release
            // velocities do not matter in comparisons. Use this on buffers that hold nothing but
            // notes.
            events.push_back ({ metadata.samplePosition, message.isNoteOn(), message.getChannel(), message.getNoteNumber(),
                                message.isNoteOn() ? (int) message.getVelocity() : 0 });
        }
        return events;
    }
}

TEST (OnScreenKeyboardState, KeysPlayedOnScreenArriveAtTheStartOfTheNextBlockInOrder)
{
    OnScreenKeyboardState keyboard;
    auto& display = keyboard.getDisplayState();
    display.noteOn (1, 60, 1.0f);
    display.noteOn (1, 64, 0.5f);
    display.noteOff (1, 60, 0.0f);
    // The display lights at once, before any block has been processed.
    EXPECT_TRUE (display.isNoteOn (1, 64));

    // The host's own event later in the block stays where it is, after the keys.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 100);
    keyboard.processNextMidiBuffer (midi);
    // Float velocities arrive as MIDI values: 1.0 becomes 127, and 0.5 x 127 = 63.5 rounds to 64.
    const std::vector<Event> expected { { 0, true, 1, 60, 127 }, { 0, true, 1, 64, 64 }, { 0, false, 1, 60, 0 },
                                        { 100, true, 2, 40, 90 } };
    EXPECT_EQ (eventsOf (midi), expected);

    // Each key is played once.
    juce::MidiBuffer next;
    keyboard.processNextMidiBuffer (next);
    EXPECT_TRUE (next.isEmpty());
}

TEST (OnScreenKeyboardState, TheHostsNotesShowOnTheKeyboardWithoutBeingPlayedAgain)
{
    OnScreenKeyboardState keyboard;
    auto& display = keyboard.getDisplayState();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (3, 50, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 20);
    midi.addEvent (juce::MidiMessage::noteOff (1, 52), 30);
    // A clock message carries no note, so it must pass through without disturbing the display.
    midi.addEvent (juce::MidiMessage::midiClock(), 40);
    keyboard.processNextMidiBuffer (midi);
    EXPECT_FALSE (display.isNoteOn (1, 48)) << "the display belongs to the message thread";

    keyboard.showHostNotes();
    EXPECT_TRUE (display.isNoteOn (1, 48));
    EXPECT_TRUE (display.isNoteOn (3, 50));
    // The mask 0xffff covers all sixteen channels.
    EXPECT_FALSE (display.isNoteOnForChannels (0xffff, 52)) << "released within the block";

    // Lighting a key changes the same display state that the user plays on, so an empty block here
    // proves that showHostNotes did not queue its changes as key presses.
    juce::MidiBuffer following;
    keyboard.processNextMidiBuffer (following);
    EXPECT_TRUE (following.isEmpty()) << "lighting the host's keys plays nothing";

    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, 48), 0);
    // Note 50 gets no note-off of its own; all-notes-off on its channel has to darken it.
    release.addEvent (juce::MidiMessage::allNotesOff (3), 1);
    keyboard.processNextMidiBuffer (release);
    keyboard.showHostNotes();
    EXPECT_FALSE (display.isNoteOnForChannels (0xffff, 48));
    EXPECT_FALSE (display.isNoteOnForChannels (0xffff, 50));

    // A key the user holds stays down when the host plays other notes; reset
    // (prepareToPlay) darkens only the host's keys.
    display.noteOn (1, 72, 0.8f);
    juce::MidiBuffer more;
    more.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    keyboard.processNextMidiBuffer (more);
    keyboard.showHostNotes();
    keyboard.reset();
    // The display is read after another showHostNotes, the step that brings host-side changes,
    // including a reset, to the keyboard.
    keyboard.showHostNotes();
    EXPECT_TRUE (display.isNoteOn (1, 72));
    EXPECT_FALSE (display.isNoteOn (1, 36));
}

TEST (OnScreenKeyboardState, AFullQueueDropsKeysInsteadOfWaiting)
{
    OnScreenKeyboardState keyboard;
    auto& display = keyboard.getDisplayState();
    // Each press makes two events, so four times queueSize are offered. With a size of 8, that
    // would be 32 events, 7 kept and 25 dropped.
    constexpr int presses = OnScreenKeyboardState::queueSize * 2;
    for (int i = 0; i < presses; ++i)
    {
        display.noteOn (1, i % 128, 1.0f);
        display.noteOff (1, i % 128, 0.0f);
    }

    const auto queued = OnScreenKeyboardState::queueSize - 1;   // the FIFO keeps one slot free
    EXPECT_EQ (keyboard.getDroppedKeyEvents(), 2 * presses - queued);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    keyboard.processNextMidiBuffer (midi);
    const auto events = eventsOf (midi);
    // Stops here on a wrong count, because front() and events[1] below need those elements to
    // exist.
    ASSERT_EQ ((int) events.size(), queued);
    EXPECT_EQ (events.front(), (Event { 0, true, 1, 0, 127 })) << "the oldest keys are kept";
    EXPECT_EQ (events[1], (Event { 0, false, 1, 0, 0 }));

    // Once the audio thread has taken them, the queue takes keys again.
    display.noteOn (1, 60, 1.0f);
    juce::MidiBuffer next;
    keyboard.processNextMidiBuffer (next);
    EXPECT_EQ (eventsOf (next), (std::vector<Event> { { 0, true, 1, 60, 127 } }));
}

TEST (OnScreenKeyboardState, KeysPlayedWhileTheAudioThreadRunsArriveInOrderAndNoneUncounted)
{
    OnScreenKeyboardState keyboard;
    constexpr int presses = 5000;
    std::atomic<bool> pressing { true };
    // Written by the audio thread alone and read here after join(), so it needs no lock.
    std::vector<Event> received;
    received.reserve (2 * presses);

    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        for (auto last = false; ! last;)
        {
            // The flag is read before the queue is drained. Once it is seen false, this pass still
            // collects all keys queued earlier; reading it afterwards could leave the last ones
            // behind.
            last = ! pressing.load();
            // The buffer is reused, so without clearing it the previous block's events would be
            // counted again.
            midi.clear();
            keyboard.processNextMidiBuffer (midi);
            for (const auto& event : eventsOf (midi))
                received.push_back (event);
            std::this_thread::yield();
        }
    });

    std::vector<Event> played;
    auto& display = keyboard.getDisplayState();
    for (int i = 0; i < presses; ++i)
    {
        display.noteOn (1, i % 128, 1.0f);
        display.noteOff (1, i % 128, 0.0f);
        // Records every press, whether or not the queue had room. Position 0 matches keys being
        // placed at the start of a block.
        played.push_back ({ 0, true, 1, i % 128, 127 });
        played.push_back ({ 0, false, 1, i % 128, 0 });
    }
    pressing = false;
    audio.join();

    // Every key arrived once, in the order played, except those counted as dropped.
    EXPECT_EQ ((int) received.size(), (int) played.size() - keyboard.getDroppedKeyEvents());
    size_t next = 0;
    for (const auto& event : received)
    {
        // Checks that the received events form a subsequence of those played. Dropped events are
        // skipped: for played A B C D and received A D, the search passes B and C. An event out of
        // order runs the index to the end.
        while (next < played.size() && ! (played[next] == event))
            ++next;
        ASSERT_LT (next, played.size()) << event << " arrived out of order";
        ++next;
    }
}
