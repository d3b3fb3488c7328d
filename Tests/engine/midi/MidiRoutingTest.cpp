/*
 * Drives a MidiProcessor over a small patch and a device list held in memory, and checks which
 * modules each kind of MIDI message reaches. A test puts modules into the root or into nested
 * containers, listens on their pins and calls play(), which queues messages from a second thread
 * and then routes them with drain() on the test's own thread, so the results can be read as soon
 * as it returns. Routing depends on two shared settings: the "running" flag published on FastBus,
 * without which messages stay queued, and the processor's selected channel, which decides the
 * gates that open.
 */
#include "engine/MidiProcessor.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Event.h"
#include "graph/EventListener.h"
#include "graph/Pin.h"
#include "modules/control/Knob.h"
#include "modules/control/MidiClock.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiNote.h"
#include "modules/control/MidiRecorderModule.h"
#include "modules/control/PitchBendModule.h"
#include "scripting/FastBus.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include "Support/EventRecorder.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace
{
    /** A device list the test changes, standing in for the ALSA sequencer. */
    struct FakeInputs : MidiInputDevices
    {
        juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return present; }
        // The count is checked first because indexing the map with an unknown id would insert an
        // entry for it.
        bool isEnabled (const juce::String& id) override { return enabled.count (id) > 0 && enabled[id]; }
        void setEnabled (const juce::String& id, bool on) override { enabled[id] = on; }
        // Counting the registrations, rather than noting that there was one, lets a test notice a
        // device that was hooked up twice.
        void addCallback (const juce::String& id, juce::MidiInputCallback*) override { ++callbacks[id]; }
        void removeCallback (const juce::String& id, juce::MidiInputCallback*) override
        {
            if (callbacks[id] > 0)
                --callbacks[id];
        }

        juce::Array<juce::MidiDeviceInfo> present;
        std::map<juce::String, bool> enabled;
        std::map<juce::String, int> callbacks;
    };

    // Builds a module, sets up its pins and appends it to the container's list. The pins are
    // configured first because the tests index into them as soon as they have the module.
    template <typename ModuleType, typename... Args>
    ModuleType* addTo (Module& container, Args&&... args)
    {
        auto* module = new ModuleType (std::forward<Args> (args)...);
        module->configurePins();
        container.modules->push_back (module);
        return module;
    }

    class MidiRouting : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            auto fake = std::make_unique<FakeInputs>();
            // Taken before the fake is moved into the processor. The pointer is for use only while
            // the processor lives, which TearDown ends.
            inputs = fake.get();
            inputs->present.add ({ "Keys", "seq:20:0" });
            // The device is listed and enabled before the processor is built, so a test finds it
            // already hooked up, with one callback, without asking for a refresh.
            inputs->enabled["seq:20:0"] = true;
            processor = std::make_unique<MidiProcessor> (&editor, std::move (fake));
            FastBus::publish<bool> ("running", true);
        }

        void TearDown() override
        {
            // The processor was given the editor's address, so it goes before the patch is
            // cleared.
            processor.reset();
            editor.clearPatch();
        }

        /** Hands the messages in from a thread of the test, as the MIDI thread does, then routes them. */
        void play (std::initializer_list<juce::MidiMessage> messages)
        {
            std::vector<juce::MidiMessage> copy (messages);
            std::thread midiThread ([this, copy] { for (const auto& m : copy) processor->handleIncomingMidiMessage (nullptr, m); });
            // Joining first means that all messages are queued, in the order given, before drain()
            // routes them on the calling thread.
            midiThread.join();
            processor->drain();
        }

        Module& root() { return *editor.root; }

        TrackNavigator navigator;   // outlives the track bridges the patch holds
        SynthEditor editor { 44100.0, 512 };
        FakeInputs* inputs = nullptr;
        std::unique_ptr<MidiProcessor> processor;
    };
}

// Sends one message per case and compares the number of events at four taps with the row's four
// counts. The taps are emptied before each case, so a count belongs to that message alone.
TEST_F (MidiRouting, RoutesEachKindToItsModules)
{
    auto* note = addTo<MidiNote> (root());
    auto* gate = addTo<MidiGate> (root());
    auto* bend = addTo<PitchBendModule> (root());
    auto* clock = addTo<MidiClock> (root());
    // The gate's channel equals the selected channel, 3, while the notes below arrive on channel 1
    // and still reach it.
    gate->setChannel (3);
    processor->selectedChannel = 3;
    // With the processor's own clock on, drain() could send ticks that would add to the counts at
    // the clock's tap.
    processor->clockEnabled = false;

    EventTap notes (*note, 0), gates (*gate, 1), bends (*bend, 1), clocks (*clock, 1);

    const struct { const char* what; juce::MidiMessage message; int notes, gates, bends, clocks; } cases[] {
        { "note-on", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1, 1, 0, 0 },
        { "note-on of velocity 0 is a note-off", juce::MidiMessage (0x90, 60, 0), 0, 1, 0, 0 },
        { "note-off", juce::MidiMessage::noteOff (1, 61), 0, 1, 0, 0 },
        { "notes below 8 are not routed", juce::MidiMessage::noteOn (1, 7, (juce::uint8) 100), 0, 0, 0, 0 },
        { "pitch wheel", juce::MidiMessage::pitchWheel (1, 16383), 0, 0, 1, 0 },
        { "start", juce::MidiMessage::midiStart(), 0, 0, 0, 1 },
        { "stop", juce::MidiMessage::midiStop(), 0, 0, 0, 1 },
        { "incoming clock is not routed", juce::MidiMessage::midiClock(), 0, 0, 0, 0 },
        { "program change is not routed", juce::MidiMessage::programChange (1, 5), 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto* tap : { &notes, &gates, &bends, &clocks })
            tap->recorder.events.clear();

        play ({ c.message });
        EXPECT_EQ ((int) notes.recorder.events.size(), c.notes);
        EXPECT_EQ ((int) gates.recorder.events.size(), c.gates);
        EXPECT_EQ ((int) bends.recorder.events.size(), c.bends);
        EXPECT_EQ ((int) clocks.recorder.events.size(), c.clocks);
    }

    // Still 60 after the later cases: neither the note-off for 61 nor the unrouted note 7 changed
    // it. Slot 60 of the pin's data holds that note's frequency, 440 * 2^((60 - 69) / 12) =
    // 261.6256 Hz.
    EXPECT_FLOAT_EQ (note->pins[1]->value.load(), 60.0f);
    EXPECT_NEAR (note->pins[1]->data[60], 261.6256f, 1.0e-3f);
    // The wheel at its top value, 16383, gives a ratio of about 2^(4/12) = 1.2599, a bend of four
    // semitones.
    EXPECT_NEAR (bend->pins[0]->value.load(), 1.2599f, 1.0e-4f);
}

TEST_F (MidiRouting, GatesFollowTheSelectedTrackChannelNotTheNotesOwn)
{
    auto* gate = addTo<MidiGate> (root());
    gate->setChannel (3);
    EventTap gates (*gate, 1);

    // No track selected yet: channel 0 opens no gate.
    play ({ juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100) });
    // The gate listens on channel 3 and the note came on channel 3, yet it stays shut: the note's
    // own channel does not count.
    EXPECT_FALSE (gate->isOpen());

    processor->selectedChannel = 3;
    play ({ juce::MidiMessage::noteOn (9, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (9, 60, (juce::uint8) 90) });
    EXPECT_TRUE (gate->isOpen());
    // The second note-on for 60 sends another "gate on" but adds no second held entry, so a single
    // note-off is enough to close the gate.
    EXPECT_EQ (gate->getHeldNotes().size(), 1u);

    // The note-off comes on channel 1 although the notes came on 9; it still releases note 60.
    play ({ juce::MidiMessage::noteOff (1, 60) });
    EXPECT_FALSE (gate->isOpen());
    ASSERT_EQ (gates.recorder.events.size(), 3u);
    EXPECT_EQ (gates.recorder.events[0].name, "gate on");
    EXPECT_EQ (gates.recorder.events[1].name, "gate on");
    EXPECT_EQ (gates.recorder.events[2].name, "gate off");
}

// The outer and inner knobs keep the controller number they were built with, and both answer to
// controller 1 although the message comes on channel 5. The inner one sits in a container, so the
// message has to travel below the root.
TEST_F (MidiRouting, ControllersReachKnobsAtAnyDepthAndLearnTakesTheFirstNumber)
{
    auto* outer = addTo<Knob> (root());
    auto* container = new Module();
    root().modules->push_back (container);
    auto* inner = addTo<Knob> (*container);
    auto* learner = addTo<Knob> (*container);
    learner->midiLearn = true;

    play ({ juce::MidiMessage::controllerEvent (5, 1, 64) });
    EXPECT_FLOAT_EQ (outer->value.load(), 64.0f);
    EXPECT_FLOAT_EQ (inner->value.load(), 64.0f);

    // The learning knob became controller 1 and took this very value, mapped onto 0..127.
    EXPECT_FALSE (learner->midiLearn);
    EXPECT_TRUE (learner->isController.load());
    EXPECT_EQ (learner->controllerNumber, 1);
    EXPECT_FLOAT_EQ (learner->value.load(), 64.0f);

    // Controller 7 is not the outer knob's number, so its value stays at 64 instead of becoming
    // 10.
    play ({ juce::MidiMessage::controllerEvent (1, 7, 10) });
    EXPECT_FLOAT_EQ (outer->value.load(), 64.0f);
}

TEST_F (MidiRouting, ControllersGoIntoPluginQueuesAndTrackBridges)
{
    auto* plugin = addTo<PluginModule> (root(), 44100.0, 512);
    auto* bridge = addTo<TrackIn> (root(), 1, &navigator, 44100.0, 512);
    EventTap bridged (*bridge, 5);

    play ({ juce::MidiMessage::controllerEvent (4, 74, 99) });

    {
        // The queue may only be read under its lock. The braces release it before the bridge is
        // checked.
        const juce::ScopedLock lock (plugin->midiQueueLock);
        ASSERT_EQ (plugin->midiQueue.getNumEvents(), 1);
        const auto queued = (*plugin->midiQueue.begin()).getMessage();
        EXPECT_TRUE (queued.isControllerOfType (74));
        // The message is queued unchanged: it keeps its own channel 4, whatever channel is
        // selected.
        EXPECT_EQ (queued.getChannel(), 4);
        EXPECT_EQ (queued.getControllerValue(), 99);
    }

    ASSERT_EQ (bridged.recorder.events.size(), 1u);
    EXPECT_EQ (bridged.recorder.events[0].name, "controller");
    EXPECT_TRUE (bridged.recorder.events[0].message.isControllerOfType (74));
}

TEST_F (MidiRouting, OwnClockTicksOnlyRootClocksThatFollowOutside)
{
    auto* following = addTo<MidiClock> (root());
    auto* internal = addTo<MidiClock> (root());
    auto* container = new Module();
    root().modules->push_back (container);
    auto* nested = addTo<MidiClock> (*container);

    // Linked before the clock's timer runs: links change only where no tick is sent.
    EventTap outer (*following, 1), inside (*nested, 1), own (*internal, 1);
    // At 24 ticks a beat, a tempo of 1 beat a minute puts 60 s / 24 = 2.5 s between ticks, far
    // longer than the 300 ms measured below.
    internal->setTempo (1.0f);
    internal->setInternal (true);   // its own first tick goes out now, the next in 2.5 s

    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < 300)
    {
        // The processor's own clock is advanced from within drain(), so the loop has to keep
        // calling it for ticks to go out.
        processor->drain();
        juce::Thread::sleep (2);
    }
    internal->setInternal (false);

    // One tick per 20 ms at the most, on the drain grid.
    EXPECT_GE (outer.recorder.events.size(), 8u);
    // 300 ms at one tick per 20 ms makes 15, plus one for the edge. The lower bound of 8 leaves
    // room for a machine that sleeps longer than asked.
    EXPECT_LE (outer.recorder.events.size(), 16u);
    ASSERT_FALSE (outer.recorder.events.empty());
    EXPECT_EQ (outer.recorder.events[0].value, 120);   // the clock module's tempo
    EXPECT_TRUE (inside.recorder.events.empty());
    // At most its own first tick: the ticks sent by drain() pass by a clock that is set to
    // internal.
    EXPECT_LE (own.recorder.events.size(), 1u);

    // Start and stop reach clocks at any depth.
    play ({ juce::MidiMessage::midiStart() });
    // The nested clock had received nothing up to here, so whatever it holds now came from the
    // start message.
    ASSERT_FALSE (inside.recorder.events.empty());
    EXPECT_EQ (inside.recorder.events.back().type, (int) Event::START);
}

TEST_F (MidiRouting, PausingDiscardsWhatIsQueuedAndQueuesWhatComesLater)
{
    auto* note = addTo<MidiNote> (root());
    EventTap notes (*note, 0);

    // Queued but not drained, so note 50 is still waiting when the pause comes.
    processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100));
    FastBus::publish<bool> ("running", false);
    EXPECT_FALSE (processor->isRunning());
    // The queue is emptied by publishing the flag itself; no drain() has run in between.
    EXPECT_EQ (processor->getNumQueued(), 0);

    processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 51, (juce::uint8) 100));
    processor->drain();
    // Draining while paused neither routes note 51 nor drops it; it stays queued for the resume
    // below.
    EXPECT_TRUE (notes.recorder.events.empty());

    FastBus::publish<bool> ("running", true);
    processor->drain();
    // Only 51 arrives. Note 50 was discarded at the pause and does not come back.
    ASSERT_EQ (notes.recorder.events.size(), 1u);
    EXPECT_EQ (notes.recorder.events[0].value, 51);
}

TEST_F (MidiRouting, RecordersAtTheRootGetEveryNoteEvenTheLowOnes)
{
    juce::AudioDeviceManager devices;  // recording needs one; it is never opened
    auto* recorder = addTo<MidiRecorderModule> (root());
    EventTap taken (*recorder, 1);
    recorder->setDeviceManager (&devices);
    recorder->recording = true;
    // The message loop gets 30 ms to act on the recording flag; the assertion below makes sure the
    // recorder has started before any note is played.
    wirebank::test::runMessageLoopFor (30);
    ASSERT_TRUE (recorder->isRecording());

    play ({ juce::MidiMessage::noteOn (1, 3, (juce::uint8) 80), juce::MidiMessage::noteOff (1, 3),
            juce::MidiMessage::controllerEvent (1, 1, 1) });

    // Both messages for note 3 are taken, although the note modules get nothing below 8. The
    // controller message is not recorded, hence 2 and not 3.
    ASSERT_EQ (taken.recorder.events.size(), 2u);
    // Here the event's value is the velocity and the number has its own field, whereas a
    // MidiNote's event carries the note number as its value.
    EXPECT_EQ (taken.recorder.events[0].value, 80);
    EXPECT_EQ (taken.recorder.events[0].note, 3);
    EXPECT_EQ (recorder->getTake().getNumEvents(), 2);
}

TEST_F (MidiRouting, NewInputsAreEnabledOnceAndAReturningOneAgain)
{
    EXPECT_EQ (inputs->callbacks["seq:20:0"], 1);
    // A refresh with an unchanged list must not register a second callback on a device that is
    // already hooked up.
    processor->refreshMidiInputs();
    EXPECT_EQ (inputs->callbacks["seq:20:0"], 1);

    inputs->present.add ({ "Pads", "seq:24:0" });
    // The result is the number of inputs newly enabled by this check: 1 for the pads, then 0 when
    // nothing has changed since.
    EXPECT_EQ (processor->checkDeviceList(), 1);
    EXPECT_TRUE (inputs->isEnabled ("seq:24:0"));
    EXPECT_EQ (inputs->callbacks["seq:24:0"], 1);
    EXPECT_EQ (processor->checkDeviceList(), 0);

    // Unplugged, disabled by the user, plugged in again: enabled again.
    inputs->present.remove (1);
    inputs->enabled["seq:24:0"] = false;
    // This check sees the list without the pads. A device that has gone is not counted, and when
    // it returns it is treated as new, even though its enabled flag was cleared.
    EXPECT_EQ (processor->checkDeviceList(), 0);
    inputs->present.add ({ "Pads", "seq:24:0" });
    EXPECT_EQ (processor->checkDeviceList(), 1);
    EXPECT_TRUE (inputs->isEnabled ("seq:24:0"));
}

TEST_F (MidiRouting, ANoteReachesEachRootChildsNotesThenItsGatesInPatchOrder)
{
    // Root: [container: gate, note], [container: note], gate. Each root child
    // takes the note with its whole sub-patch, notes before gates.
    auto* first = new Module();
    root().modules->push_back (first);
    auto* firstGate = addTo<MidiGate> (*first);
    auto* firstNote = addTo<MidiNote> (*first);
    auto* second = new Module();
    root().modules->push_back (second);
    auto* secondNote = addTo<MidiNote> (*second);
    auto* lastGate = addTo<MidiGate> (root());
    for (auto* gate : { firstGate, lastGate })
        gate->setChannel (2);
    processor->selectedChannel = 2;

    // One recorder listens on all four outputs, so their events land in a single list and the
    // order between modules can be compared.
    EventRecorder heard;
    for (auto* output : { firstGate->pins[1], firstNote->pins[0], secondNote->pins[0], lastGate->pins[1] })
        output->addEventListener (&heard);

    play ({ juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), juce::MidiMessage::noteOff (1, 64) });

    // The note-on makes the first four events and the note-off the last two, since a MidiNote
    // sends nothing on a note-off. In the first container the gate was added before the note, yet
    // the note's event comes first.
    const std::vector<Pin*> expected { firstNote->pins[0], firstGate->pins[1], secondNote->pins[0], lastGate->pins[1],
                                       firstGate->pins[1], lastGate->pins[1] };
    ASSERT_EQ (heard.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (heard.events[i].source, expected[i]) << "event " << i;

    // Index 4 is the first event after the four of the note-on, so it belongs to the note-off.
    EXPECT_EQ (heard.events[4].name, "gate off");
}

TEST_F (MidiRouting, AnEventOutputWithoutCablesStillGlowsWhenItSends)
{
    auto* note = addTo<MidiNote> (root());
    auto* gate = addTo<MidiGate> (root());
    gate->setChannel (1);
    processor->selectedChannel = 1;

    // No tap or cable is attached in this test, so the send times checked below do not depend on
    // anyone listening.
    play ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

    // The note's event output is drawn as an audio pin; the send time is what it keeps.
    EXPECT_GT (note->pins[0]->lastEventTime.load(), 0);
    EXPECT_GT (Module::getPinActivity (*gate->pins[1], juce::Time::getMillisecondCounter()), 0.0f);
    // The gate's first pin holds the velocity of the note that opened it, 100.
    EXPECT_FLOAT_EQ (gate->pins[0]->value.load(), 100.0f);
}

// Three values are routed in one drain(). The knob's value has to end at the last of them, and its
// dial and label have to show that same value once the message loop has run.
TEST_F (MidiRouting, AKnobsDialShowsTheLastOfManyControllerValues)
{
    auto* knob = addTo<Knob> (root());

    play ({ juce::MidiMessage::controllerEvent (1, 1, 10), juce::MidiMessage::controllerEvent (1, 1, 20),
            juce::MidiMessage::controllerEvent (1, 1, 30) });
    // The dial and its label are checked only after the message loop has had 50 ms to bring them
    // up to date with the routed value.
    wirebank::test::runMessageLoopFor (50);

    EXPECT_FLOAT_EQ (knob->value.load(), 30.0f);
    EXPECT_DOUBLE_EQ (knob->dial.getValue(), 30.0);
    EXPECT_EQ (knob->valueLabel.getText(), DialModule::valueText (30.0));
}
