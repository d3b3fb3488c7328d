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

        action (*module);

        if (module->modules != nullptr)
            for (auto* child : *module->modules)
                forTree (child, action, depth + 1);
    }

    bool isNoteOff (const juce::MidiMessage& m)
    {
        const int status = m.getRawDataSize() > 0 ? m.getRawData()[0] & 0xf0 : 0;
        return status == 0x80 || (status == 0x90 && m.getRawDataSize() > 2 && m.getRawData()[2] == 0);
    }

    bool isNoteOn (const juce::MidiMessage& m)
    {
        const int status = m.getRawDataSize() > 0 ? m.getRawData()[0] & 0xf0 : 0;
        return status == 0x90 && m.getRawDataSize() > 2 && m.getRawData()[2] > 0;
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
    queue.reserve (256);
    taken.reserve (256);
    startTimer (timerIntervalMs);
    lastClockTime = lastDeviceCheck = juce::Time::getMillisecondCounter();

    runningSubscription = FastTopic<bool>::ScopedSubscription (FastBus::getInstance().getTopic<bool> ("running"),
                                                               [this] (const FastTopic<bool>& topic) { runningChanged (topic.getValue()); });

    if (devices == nullptr)
        return;

    for (const auto& device : devices->getAvailableDevices())
    {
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

    if (devices != nullptr)
        for (const auto& device : devices->getAvailableDevices())
            devices->removeCallback (device.identifier, this);
}

Module* MidiProcessor::getRoot() const
{
    return editor != nullptr ? editor->root.get() : nullptr;
}

void MidiProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const std::lock_guard<std::mutex> lock (queueLock);
    queue.push_back (message);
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
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.clear();
        stopTimer();
    }
    else if (! isTimerRunning())
    {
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

        devices->setEnabled (device.identifier, true);
        devices->removeCallback (device.identifier, this);
        devices->addCallback (device.identifier, this);
        ++added;
    }

    knownInputs = identifiers;
    return added;
}

void MidiProcessor::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    // JUCE offers no device-list notification on Linux: the list is compared
    // once a second instead.
    if (now - lastDeviceCheck >= (juce::uint32) deviceListIntervalMs)
    {
        lastDeviceCheck = now;
        checkDeviceList();
    }

    drain();
}

void MidiProcessor::drain()
{
    if (! running)
        return;

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        taken.swap (queue);
    }

    if (auto* root = getRoot())
    {
        for (const auto& message : taken)
        {
            feedRecorders (message, *root);
            route (message, *root);
        }

        sendOwnClock (*root, juce::Time::getMillisecondCounter());
    }

    taken.clear();
}

void MidiProcessor::feedRecorders (const juce::MidiMessage& message, Module& root)
{
    if (root.modules == nullptr)
        return;

    for (auto* child : *root.modules)
    {
        auto* recorder = dynamic_cast<MidiRecorderModule*> (child);
        if (recorder == nullptr)
            continue;

        if (isNoteOn (message) || isNoteOff (message))
        {
            if (auto* output = recorder->pins.size() > 1 ? recorder->pins[1] : nullptr)
            {
                auto* event = new Event();
                event->message = message;
                event->value = isNoteOn (message) ? message.getVelocity() : 0;
                event->note = message.getNoteNumber();
                output->sendEvent (event);
            }

            recorder->record (message);
        }

        recorder->repaint();
    }
}

void MidiProcessor::route (const juce::MidiMessage& message, Module& root)
{
    if (root.modules == nullptr || message.getRawDataSize() < 1)
        return;

    const auto* bytes = message.getRawData();
    const int status = bytes[0];
    const int kind = status & 0xf0;
    const int channel = selectedChannel.load();

    for (auto* child : *root.modules)
    {
        if (child == nullptr)
            continue;

        if (isNoteOn (message) && bytes[1] >= lowestRoutedNote)
        {
            sendNoteMessage (child, bytes[1]);
            sendGateMessage (child, channel, bytes[2], bytes[1], true);
        }
        else if (isNoteOff (message) && message.getRawDataSize() > 2 && bytes[1] >= lowestRoutedNote)
        {
            sendGateMessage (child, channel, bytes[2], bytes[1], false);
        }
        else if (kind == 0xb0 && message.getRawDataSize() > 2)
        {
            sendControllerMessage (child, bytes[1], (status & 0x0f) + 1, (float) bytes[2]);
        }
        else if (kind == 0xe0 && message.getRawDataSize() > 2)
        {
            sendPitchBendMessage (child, bytes[2] * 128 + bytes[1]);
        }
        else if (status == 0xfa)
        {
            sendMidiStartMessage (child);
        }
        else if (status == 0xfc)
        {
            sendMidiStopMessage (child);
        }
    }
}

void MidiProcessor::sendOwnClock (Module& root, juce::uint32 now)
{
    if (! clockEnabled || now - lastClockTime < (juce::uint32) clockInterval || root.modules == nullptr)
        return;

    for (auto* child : *root.modules)
        if (auto* clock = dynamic_cast<MidiClock*> (child); clock != nullptr && ! clock->isInternal())
            clock->sendToOutputs (Event::CLOCK);

    lastClockTime = now;
}

//==============================================================================
void MidiProcessor::sendNoteMessage (Module* module, int note, int)
{
    forTree (module, [note] (Module& m)
    {
        if (auto* noteModule = dynamic_cast<MidiNote*> (&m))
            noteModule->liveNote (note);
    });
}

void MidiProcessor::sendGateMessage (Module* module, int channel, int velocity, int note, bool on)
{
    forTree (module, [=] (Module& m)
    {
        auto* gate = dynamic_cast<MidiGate*> (&m);
        if (gate == nullptr || gate->getChannel() != channel)
            return;

        if (on && velocity != 0)
            gate->liveNoteOn (note, velocity);
        else
            gate->liveNoteOff (note);
    });
}

void MidiProcessor::sendControllerMessage (Module* module, int controller, int channel, float value, int)
{
    forTree (module, [=] (Module& m)
    {
        if (auto* knob = dynamic_cast<Knob*> (&m))
        {
            knob->handleController (controller, value);
        }
        else if (auto* plugin = dynamic_cast<PluginModule*> (&m))
        {
            plugin->queueMidi (juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel), controller & 127,
                                                                  (int) value & 127));
        }
        else if (auto* trackIn = dynamic_cast<TrackIn*> (&m))
        {
            auto* event = new Event();
            event->name = "controller";
            event->type = Event::CONTROLLER;
            event->message = juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel == 0 ? 1 : channel),
                                                                controller & 127, (int) value & 127);
            trackIn->eventReceived (event);
        }
    });
}

void MidiProcessor::sendPitchBendMessage (Module* module, int bend, int)
{
    forTree (module, [bend] (Module& m)
    {
        if (auto* pitch = dynamic_cast<PitchBendModule*> (&m))
            pitch->liveBend (bend);
    });
}

void MidiProcessor::sendMidiStartMessage (Module* module, int)
{
    forTree (module, [] (Module& m)
    {
        if (auto* clock = dynamic_cast<MidiClock*> (&m))
            clock->sendToOutputs (Event::START);
    });
}

void MidiProcessor::sendMidiStopMessage (Module* module, int)
{
    forTree (module, [] (Module& m)
    {
        if (auto* clock = dynamic_cast<MidiClock*> (&m))
            clock->sendToOutputs (Event::STOP);
    });
}
