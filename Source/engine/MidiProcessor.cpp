/*
 * Carries live MIDI from the input devices to the modules of the editor's patch. The device
 * callback just queues a message and triggers an async update, which switches the timer to its
 * quick rate. On the message thread the timer's drain() swaps the queue out, indexes the patch in
 * Targets and gives each message to the recorders, then to route(). The queue is shared between
 * threads under queueLock; the index is rebuilt for each batch. The static sends bypass queue and
 * index and walk the tree of the module they are given.
 */
#include "engine/MidiProcessor.h"

#include "engine/DeviceManagerMidiInputs.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Event.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "modules/control/Knob.h"
#include "modules/control/MidiClock.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiNote.h"
#include "modules/control/MidiRecorderModule.h"
#include "modules/control/PitchBendModule.h"
#include "scripting/FastBus.h"
#include "ui/patch/SynthEditor.h"

namespace
{
    /** Calls action on module, then on each child at every depth, depth first. */
    template <typename Action>
    void forTree (Module* module, Action&& action, int depth = 0)
    {
        // A damaged patch nested without end must not blow the stack.
        if (module == nullptr || depth > 256)
            return;

        // A module acts before its children. The child list is then iterated in place, so an
        // action must not add or remove modules in a list that is being walked.
        action (*module);

        if (module->modules != nullptr)
            for (auto* child : *module->modules)
                forTree (child, action, depth + 1);
    }

    bool isNoteOff (const juce::MidiMessage& m)
    {
        // The mask drops the channel, so 0x93 counts as 0x90. By MIDI convention a note-on with
        // velocity 0 is a note-off: the bytes 0x93, 60, 0 release note 60.
        const int status = m.getRawDataSize() > 0 ? m.getRawData()[0] & 0xf0 : 0;
        return status == 0x80 || (status == 0x90 && m.getRawDataSize() > 2 && m.getRawData()[2] == 0);
    }

    bool isNoteOn (const juce::MidiMessage& m)
    {
        // Requires a velocity above 0, so no message is both a note-on and a note-off.
        const int status = m.getRawDataSize() > 0 ? m.getRawData()[0] & 0xf0 : 0;
        return status == 0x90 && m.getRawDataSize() > 2 && m.getRawData()[2] > 0;
    }

    // One module's share of a live send; the static sends and the drain's
    // index both go through these, so the two cannot drift apart.
    void gateTakesLiveNote (MidiGate& gate, int channel, int velocity, int note, bool on)
    {
        if (gate.getChannel() != channel)
            return;

        // Velocity 0 releases the note even when the caller says "on", the same convention as in
        // isNoteOff().
        if (on && velocity != 0)
            gate.liveNoteOn (note, velocity);
        else
            gate.liveNoteOff (note);
    }

    void pluginTakesLiveController (PluginModule& plugin, int controller, int channel, float value)
    {
        // JUCE numbers channels from 1 to 16, so channel 0 becomes 1. The value loses its fraction
        // and is masked to seven bits: 64.9 is sent as 64, and 130 would wrap to 2.
        plugin.queueMidi (juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel), controller & 127,
                                                             (int) value & 127));
    }

    /** The walk over a patch waits on memory, not on work: each module, and the
        list of its children, sits somewhere else on the heap, and after a
        tick's other work few of them are still in the cache. Asks for all of
        one list's modules first, then for their child lists, in tight loops
        whose loads overlap, so the walk that follows finds them in the cache
        instead of waiting for each in turn. A prefetch never faults. */
    void prefetchChildren (const std::vector<Module*>& children) noexcept
    {
        for (const auto* child : children)
        {
            if (child != nullptr)
            {
                __builtin_prefetch (child);
                // Taking the member's address reads nothing from the module. It is asked for
                // separately because it may lie on another cache line than the start of the
                // object.
                __builtin_prefetch (&child->modules);
            }
        }

        // A second pass, because it has to read each child's modules pointer, which the first pass
        // has just requested.
        for (const auto* child : children)
            if (child != nullptr && child->modules != nullptr)
                __builtin_prefetch (child->modules);
    }

    void trackInTakesLiveController (TrackIn& trackIn, int controller, int channel, float value)
    {
        auto* event = new Event();
        event->name = "controller";
        event->type = Event::CONTROLLER;
        event->message = juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel == 0 ? 1 : channel),
                                                            controller & 127, (int) value & 127);
        trackIn.eventReceived (event);
    }
}

MidiProcessor::MidiProcessor (SynthEditor* editorToUse, juce::AudioDeviceManager* deviceManager)
    : editor (editorToUse)
{
    if (deviceManager != nullptr)
        devices = std::make_unique<DeviceManagerMidiInputs> (*deviceManager);

    subscribeAndRegister();
}

MidiProcessor::MidiProcessor (SynthEditor* editorToUse, std::unique_ptr<MidiInputDevices> devicesToUse)
    : editor (editorToUse), devices (std::move (devicesToUse))
{
    subscribeAndRegister();
}

void MidiProcessor::subscribeAndRegister()
{
    // Both vectors get room because drain() swaps them: whichever one serves as the queue can take
    // 256 messages before the MIDI thread has to allocate.
    queue.reserve (256);
    taken.reserve (256);
    // Starts at the slow rate; the first message to arrive while running brings in the quick one
    // through handleAsyncUpdate().
    startTimer (deviceListIntervalMs);
    lastClockTime = lastDeviceCheck = juce::Time::getMillisecondCounter();

    runningSubscription = FastTopic<bool>::ScopedSubscription (FastBus::getInstance().getTopic<bool> ("running"),
                                                               [this] (const FastTopic<bool>& topic) { runningChanged (topic.getValue()); });

    if (devices == nullptr)
        return;

    for (const auto& device : devices->getAvailableDevices())
    {
        // Noted as known even when disabled. Otherwise checkDeviceList() would take it for a newly
        // plugged device and enable it against the user's setting.
        knownInputs.add (device.identifier);

        if (devices->isEnabled (device.identifier))
            devices->addCallback (device.identifier, this);
    }
}

MidiProcessor::~MidiProcessor()
{
    // Withdrawn first: no "running" change reaches a processor being destroyed.
    runningSubscription.reset();
    stopTimer();
    cancelPendingUpdate();

    if (devices != nullptr)
        for (const auto& device : devices->getAvailableDevices())
            devices->removeCallback (device.identifier, this);
}

Module* MidiProcessor::getRoot() const
{
    return editor != nullptr ? editor->root.get() : nullptr;
}

// Runs on the MIDI input's thread, so it touches neither the modules nor the timer and leaves both
// to the message thread.
void MidiProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.push_back (message);
    }

    // Triggers that come before the message thread responds merge into one callback. That loses
    // nothing, as drain() takes the whole queue at once.
    triggerAsyncUpdate();
}

void MidiProcessor::handleAsyncUpdate()
{
    // A timer already at the quick rate is left alone: startTimer() resets the countdown, so dense
    // input could keep putting off the tick that drains it.
    if (running && getTimerInterval() != timerIntervalMs)
        startTimer (timerIntervalMs);
}

bool MidiProcessor::needsQuickTimer()
{
    if (getNumQueued() > 0)
        return true;

    auto* root = getRoot();

    if (! clockEnabled || root == nullptr || root->modules == nullptr)
        return false;

    // Looks at the root's direct children, the same ones sendOwnClock() ticks. The two must agree,
    // or a clock would be ticked at the slow rate, or the quick timer would run for nothing.
    for (auto* child : *root->modules)
        if (auto* clock = dynamic_cast<MidiClock*> (child); clock != nullptr && ! clock->isInternal())
            return true;

    return false;
}

int MidiProcessor::getNumQueued()
{
    const std::lock_guard<std::mutex> lock (queueLock);
    return (int) queue.size();
}

void MidiProcessor::runningChanged (bool nowRunning)
{
    running = nowRunning;

    if (! nowRunning)
    {
        // Messages still waiting are dropped, so that old notes do not sound when running resumes.
        // Stopping the timer also pauses the device list check.
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.clear();
        stopTimer();
    }
    else if (! isTimerRunning())
    {
        // Begins at the quick rate; the first timerCallback() slows it down if there is nothing to
        // do.
        startTimer (timerIntervalMs);
    }
}

void MidiProcessor::refreshMidiInputs()
{
    if (devices == nullptr)
        return;

    for (const auto& device : devices->getAvailableDevices())
    {
        if (! devices->isEnabled (device.identifier))
            continue;

        // Removed before it is added, so that the processor does not end up registered twice and
        // receive each message twice.
        devices->removeCallback (device.identifier, this);
        devices->addCallback (device.identifier, this);
    }
}

int MidiProcessor::checkDeviceList()
{
    if (devices == nullptr)
        return 0;

    const auto present = devices->getAvailableDevices();
    juce::StringArray identifiers;
    int added = 0;

    for (const auto& device : present)
    {
        identifiers.add (device.identifier);

        if (knownInputs.contains (device.identifier))
            continue;

        // Enabled before the callback is added, because JUCE's device manager accepts a callback
        // for a named input only while that input is enabled.
        devices->setEnabled (device.identifier, true);
        devices->removeCallback (device.identifier, this);
        devices->addCallback (device.identifier, this);
        ++added;
    }

    // Replaced rather than extended, so an unplugged device is forgotten. With A and B known,
    // pulling B leaves A; when B returns it counts as new and is enabled and registered again.
    knownInputs = identifiers;
    return added;
}

void MidiProcessor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    // JUCE offers no device-list notification on Linux: the list is compared
    // once a second instead.
    if (getTimerInterval() == deviceListIntervalMs || now - lastDeviceCheck >= (juce::uint32) deviceListIntervalMs)
    {
        lastDeviceCheck = now;
        checkDeviceList();
    }

    // Drained before the interval is chosen, so that messages just handled do not hold the timer
    // at the quick rate.
    drain();

    // At rest (nothing queued, no clock module to tick) the timer only looks
    // at the device list: a 2 ms timer would wake the program 500 times a
    // second for nothing. An arriving message brings the quick timer back.
    const auto interval = running && needsQuickTimer() ? timerIntervalMs : deviceListIntervalMs;

    if (getTimerInterval() != interval)
        startTimer (interval);
}

void MidiProcessor::drain()
{
    if (! running)
        return;

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        // The lock is held just for the exchange, so the MIDI thread never waits for the routing
        // below. The vector called taken must be empty here, or messages already handled would go
        // back into the queue.
        taken.swap (queue);
    }

    if (auto* root = getRoot())
    {
        // The index holds bare module pointers and the patch may change between ticks, so it is
        // built afresh for each batch and not used when there is no message.
        if (! taken.empty())
            targets.rebuild (*root);

        for (const auto& message : taken)
        {
            feedRecorders (message);
            route (message);
        }

        // Called even without messages, when the index may be out of date; it therefore gets the
        // root and looks for clocks itself.
        sendOwnClock (*root, juce::Time::getMillisecondCounter());
    }

    // Keeps the capacity for the next swap. Without a root the batch is discarded here.
    taken.clear();
}

void MidiProcessor::Targets::rebuild (Module& root)
{
    notes.clear();
    gates.clear();
    noteOnOrder.clear();
    controllerTargets.clear();
    pitchBends.clear();
    clocks.clear();
    recorders.clear();

    if (root.modules == nullptr)
        return;

    prefetchChildren (*root.modules);

    for (auto* child : *root.modules)
    {
        if (child == nullptr)
            continue;

        // Recorders are gathered from the root's direct children alone; collect() does not look
        // for them deeper down.
        if ((rolesOf (*child) & recorderRole) != 0)
            recorders.push_back (dynamic_cast<MidiRecorderModule*> (child));

        // The sizes mark where this child's entries begin. If child A holds note a1 and gate a2,
        // and child B note b1 and gate b2, noteOnOrder becomes a1, a2, b1, b2, whereas notes and
        // gates each stay grouped by kind.
        const auto notesBefore = notes.size(), gatesBefore = gates.size();
        collect (child, 0);

        for (auto k = notesBefore; k < notes.size(); ++k)
            noteOnOrder.push_back ({ notes[k], nullptr });

        for (auto k = gatesBefore; k < gates.size(); ++k)
            noteOnOrder.push_back ({ nullptr, gates[k] });
    }
}

void MidiProcessor::Targets::collect (Module* module, int depth)
{
    // The same bound as the static sends: a patch nested without end must not blow the stack.
    if (module == nullptr || depth > 256)
        return;

    // Each kind is asked on its own, as each send asks: one module may serve
    // several. Only the casts that succeed are made.
    if (const auto roles = rolesOf (*module); roles != 0)
    {
        if ((roles & noteRole) != 0)
            notes.push_back (dynamic_cast<MidiNote*> (module));

        if ((roles & gateRole) != 0)
            gates.push_back (dynamic_cast<MidiGate*> (module));

        // A module becomes a controller target once at most, in the order knob, plugin, track
        // input. sendControllerMessage() tests in the same order, and the two should be changed
        // together.
        if ((roles & knobRole) != 0)
            controllerTargets.push_back ({ dynamic_cast<Knob*> (module), nullptr, nullptr });
        else if ((roles & pluginRole) != 0)
            controllerTargets.push_back ({ nullptr, dynamic_cast<PluginModule*> (module), nullptr });
        else if ((roles & trackInRole) != 0)
            controllerTargets.push_back ({ nullptr, nullptr, dynamic_cast<TrackIn*> (module) });

        if ((roles & pitchBendRole) != 0)
            pitchBends.push_back (dynamic_cast<PitchBendModule*> (module));

        if ((roles & clockRole) != 0)
            clocks.push_back (dynamic_cast<MidiClock*> (module));
    }

    if (module->modules != nullptr && ! module->modules->empty())
    {
        prefetchChildren (*module->modules);

        for (auto* child : *module->modules)
            collect (child, depth + 1);
    }
}

unsigned MidiProcessor::Targets::rolesOf (Module& module)
{
    // typeid on the reference gives the object's actual class. The roles depend on that class
    // alone, so they are worked out with eight casts at its first module and looked up for later
    // ones.
    const auto* type = &typeid (module);

    if (const auto known = rolesByClass.find (type); known != rolesByClass.end())
        return known->second;

    unsigned roles = 0;
    // Roles are bits joined with "or", so a class that serves several kinds keeps them all. A new
    // role needs its own bit, a line here and a use in collect() or rebuild().
    const auto addRole = [&roles] (bool has, Role role) { roles |= has ? (unsigned) role : 0u; };
    addRole (dynamic_cast<MidiNote*> (&module) != nullptr, noteRole);
    addRole (dynamic_cast<MidiGate*> (&module) != nullptr, gateRole);
    addRole (dynamic_cast<Knob*> (&module) != nullptr, knobRole);
    addRole (dynamic_cast<PluginModule*> (&module) != nullptr, pluginRole);
    addRole (dynamic_cast<TrackIn*> (&module) != nullptr, trackInRole);
    addRole (dynamic_cast<PitchBendModule*> (&module) != nullptr, pitchBendRole);
    addRole (dynamic_cast<MidiClock*> (&module) != nullptr, clockRole);
    addRole (dynamic_cast<MidiRecorderModule*> (&module) != nullptr, recorderRole);

    rolesByClass.emplace (type, roles);
    return roles;
}

void MidiProcessor::feedRecorders (const juce::MidiMessage& message)
{
    for (auto* recorder : targets.recorders)
    {
        if (isNoteOn (message) || isNoteOff (message))
        {
            // A recorder without a second pin sends no event but still records the note.
            if (auto* output = recorder->pins.size() > 1 ? recorder->pins[1] : nullptr)
            {
                auto* event = new Event();
                event->message = message;
                // A note-off may carry a release velocity of its own; the event reports 0 for it
                // in any case.
                event->value = isNoteOn (message) ? message.getVelocity() : 0;
                event->note = message.getNoteNumber();
                output->sendEvent (event);
            }

            recorder->record (message);
        }

        recorder->repaint();
    }
}

void MidiProcessor::route (const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 1)
        return;

    const auto* bytes = message.getRawData();
    const int status = bytes[0];
    const int kind = status & 0xf0;
    // Gates are matched against this selected channel, not against the channel in the message's
    // status byte.
    const int channel = selectedChannel.load();

    // isNoteOn() has already made sure of three bytes, so bytes[1] and bytes[2] can be read.
    // isNoteOff() accepts shorter 0x80 messages, which is why its branch checks the size again.
    if (isNoteOn (message) && bytes[1] >= lowestRoutedNote)
    {
        // Per root child: its notes first, then its gates.
        for (const auto& target : targets.noteOnOrder)
        {
            if (target.note != nullptr)
                target.note->liveNote (bytes[1]);
            else
                gateTakesLiveNote (*target.gate, channel, bytes[2], bytes[1], true);
        }
    }
    else if (isNoteOff (message) && message.getRawDataSize() > 2 && bytes[1] >= lowestRoutedNote)
    {
        // Only gates hear a release; the note modules are called for note-ons alone.
        for (auto* gate : targets.gates)
            gateTakesLiveNote (*gate, channel, bytes[2], bytes[1], false);
    }
    else if (kind == 0xb0 && message.getRawDataSize() > 2)
    {
        // The low four bits count channels from 0, so status 0xb2 is channel 3.
        const int controllerChannel = (status & 0x0f) + 1;
        const auto value = (float) bytes[2];

        for (const auto& target : targets.controllerTargets)
        {
            if (target.knob != nullptr)
                target.knob->handleController (bytes[1], value);
            else if (target.plugin != nullptr)
                pluginTakesLiveController (*target.plugin, bytes[1], controllerChannel, value);
            else
                trackInTakesLiveController (*target.trackIn, bytes[1], controllerChannel, value);
        }
    }
    else if (kind == 0xe0 && message.getRawDataSize() > 2)
    {
        // Joins two seven-bit halves, the low one first in the message, into 0 to 16383. The
        // centre position, bytes 0 and 64, gives 64 * 128 + 0 = 8192.
        for (auto* pitch : targets.pitchBends)
            pitch->liveBend (bytes[2] * 128 + bytes[1]);
    }
    else if (status == 0xfa || status == 0xfc)
    {
        // Start (0xfa) and stop (0xfc) carry no channel, so the whole status byte is compared.
        // Incoming clock ticks (0xf8) match no branch; the ticks come from sendOwnClock().
        for (auto* clock : targets.clocks)
            clock->sendToOutputs (status == 0xfa ? Event::START : Event::STOP);
    }
}

void MidiProcessor::sendOwnClock (Module& root, juce::uint32 now)
{
    // The unsigned difference survives the wrap of the millisecond counter: from 0xfffffffe to 3
    // it is 5.
    if (! clockEnabled || now - lastClockTime < (juce::uint32) clockInterval || root.modules == nullptr)
        return;

    for (auto* child : *root.modules)
        if (auto* clock = dynamic_cast<MidiClock*> (child); clock != nullptr && ! clock->isInternal())
            clock->sendToOutputs (Event::CLOCK);

    // Counts from the actual time of this tick, so a late tick shifts the following ones and
    // missed ticks are not made up in a burst.
    lastClockTime = now;
}

//==============================================================================
void MidiProcessor::sendNoteMessage (Module* module, int note, int)
{
    // Reaches the note modules at every depth down to forTree()'s bound, the given module
    // included; the last parameter has no effect.
    forTree (module, [note] (Module& m)
    {
        if (auto* noteModule = dynamic_cast<MidiNote*> (&m))
            noteModule->liveNote (note);
    });
}

void MidiProcessor::sendGateMessage (Module* module, int channel, int velocity, int note, bool on)
{
    // Each gate compares its own channel with the one passed in, and a velocity of 0 releases the
    // note whatever "on" says.
    forTree (module, [=] (Module& m)
    {
        if (auto* gate = dynamic_cast<MidiGate*> (&m))
            gateTakesLiveNote (*gate, channel, velocity, note, on);
    });
}

void MidiProcessor::sendControllerMessage (Module* module, int controller, int channel, float value, int)
{
    forTree (module, [=] (Module& m)
    {
        // The first match wins, so a module that is a knob gets the controller as a knob and in no
        // other way.
        if (auto* knob = dynamic_cast<Knob*> (&m))
        {
            knob->handleController (controller, value);
        }
        else if (auto* plugin = dynamic_cast<PluginModule*> (&m))
        {
            pluginTakesLiveController (*plugin, controller, channel, value);
        }
        else if (auto* trackIn = dynamic_cast<TrackIn*> (&m))
        {
            trackInTakesLiveController (*trackIn, controller, channel, value);
        }
    });
}

void MidiProcessor::sendPitchBendMessage (Module* module, int bend, int)
{
    // The bend is passed on unchanged, so callers supply the joined value that route() computes,
    // not the two separate bytes.
    forTree (module, [bend] (Module& m)
    {
        if (auto* pitch = dynamic_cast<PitchBendModule*> (&m))
            pitch->liveBend (bend);
    });
}

void MidiProcessor::sendMidiStartMessage (Module* module, int)
{
    // Reaches clocks at any depth within the bound, internal ones too, unlike the timed ticks of
    // sendOwnClock().
    forTree (module, [] (Module& m)
    {
        if (auto* clock = dynamic_cast<MidiClock*> (&m))
            clock->sendToOutputs (Event::START);
    });
}

void MidiProcessor::sendMidiStopMessage (Module* module, int)
{
    // Walks the tree just as the start message does, so the clocks that were started are also the
    // ones stopped, provided the patch has not changed in between.
    forTree (module, [] (Module& m)
    {
        if (auto* clock = dynamic_cast<MidiClock*> (&m))
            clock->sendToOutputs (Event::STOP);
    });
}
