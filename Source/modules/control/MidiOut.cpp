/*
 * Turns module events into MIDI messages and sends them to the chosen output device. eventReceived
 * builds the message from the event's type and passes it to sendMidiMessage, which also lights the
 * lamp. A bare note event also needs a note-off: schedule parks it in a fixed array of slots, and
 * the timer sends it through servePending once it is due. Senders on other threads share these
 * slots, the channel and the lamp state as atomics, while the device itself sits behind
 * outputLock. Pending note-offs must be flushed before the device closes, in the destructor as
 * well as in setSelectedMidiOutput.
 */
#include "modules/control/MidiOut.h"

#include "graph/Event.h"
#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

namespace
{
    // Packs up to three bytes into one integer that a slot can hold atomically, the status byte
    // lowest: 0x90, 0x3C, 0x64 becomes 0x643C90. Missing bytes count as 0.
    juce::uint32 pack (const juce::MidiMessage& m)
    {
        const auto* bytes = m.getRawData();
        const int size = m.getRawDataSize();
        return (juce::uint32) (size > 0 ? bytes[0] : 0) | ((juce::uint32) (size > 1 ? bytes[1] : 0) << 8)
             | ((juce::uint32) (size > 2 ? bytes[2] : 0) << 16);
    }

    juce::MidiMessage unpack (juce::uint32 packed)
    {
        return juce::MidiMessage ((int) (packed & 0xff), (int) ((packed >> 8) & 0xff), (int) ((packed >> 16) & 0xff));
    }

    // Due times and the lamp's off time are both taken from this clock, so they can be compared
    // with it directly.
    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // The audio thread does not log: from any other thread the line is handed
    // to the message thread.
    void logFromAnyThread (const juce::String& line)
    {
        // The lambda keeps its own copy of the line, because it runs after this call has returned.
        if (juce::MessageManager::existsAndIsCurrentThread())
            juce::Logger::writeToLog (line);
        else
            juce::MessageManager::callAsync ([line] { juce::Logger::writeToLog (line); });
    }
}

MidiOut::MidiOut()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);

    // "None" takes index 0, so choice k stands for device k - 1 throughout.
    deviceNames.add ("None");

    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        deviceNames.add (device.name);

    setSelectedMidiOutput (0);
    deviceValue = selectedIndex;
    channelValue = channel.load();

    // A direct call writes its value back into the property, which then
    // comes here once more: that echo must not close and reopen the device.
    deviceEdited = std::make_unique<ValueCallback> (deviceValue, [this] (juce::Value& edited)
    {
        if (const int k = (int) edited.getValue(); k != selectedIndex)
            setSelectedMidiOutput (k);

        if ((int) edited.getValue() != selectedIndex)
            edited = selectedIndex;   // a choice outside the list was ignored
    });
    channelEdited = std::make_unique<ValueCallback> (channelValue, [this] (juce::Value& edited)
    {
        if (const int c = (int) edited.getValue(); c != channel.load())
            setMidiChannel (c);

        if ((int) edited.getValue() != channel.load())
            edited = channel.load();   // outside 1 to 16: ignored
    });
    // One timer serves both the waiting note-offs and the lamp, so either can be up to a tick
    // late.
    startTimer (10);
}

juce::Array<juce::PropertyComponent*>* MidiOut::getProperties()
{
    properties.clear();

    // The property holds the position in deviceNames, not the name, matching what
    // setSelectedMidiOutput expects.
    juce::Array<juce::var> choices;
    for (int k = 0; k < deviceNames.size(); ++k)
        choices.add (k);

    properties.add (new juce::ChoicePropertyComponent (deviceValue, "MIDI Device", deviceNames, choices));
    properties.add (new juce::SliderPropertyComponent (channelValue, "MIDI Channel", 1.0, 16.0, 1.0));
    return &properties;
}

MidiOut::~MidiOut()
{
    stopTimer();
    // Outside gear would hold a note whose note-off was still waiting.
    flushPendingNoteOffs();
    // Waits for a sender that is still inside sendMessageNow, so the device is not deleted under
    // it.
    const juce::SpinLock::ScopedLockType lock (outputLock);
    midiOutput.reset();
}

bool MidiOut::schedule (const juce::MidiMessage& noteOff, double due) noexcept
{
    for (auto& slot : pending)
    {
        // Set anew for each slot, because a failed exchange overwrites it with the state it found.
        int expected = 0;
        if (slot.state.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        {
            slot.message.store (pack (noteOff), std::memory_order_relaxed);
            slot.due.store (due, std::memory_order_relaxed);
            // Publishes the slot last: whoever reads state 2 with acquire also sees the message
            // and due time stored before it.
            slot.state.store (2, std::memory_order_release);
            return true;
        }
    }

    return false;
}

void MidiOut::servePending (bool force)
{
    const double now = nowMs();

    for (auto& slot : pending)
    {
        // Skips free slots and those in state 1, whose contents are still being written.
        if (slot.state.load (std::memory_order_acquire) != 2)
            continue;

        if (! force && slot.due.load (std::memory_order_relaxed) > now)
            continue;

        // The message is copied out before the slot is freed, since a sender may claim and
        // overwrite the slot at once.
        const auto message = unpack (slot.message.load (std::memory_order_relaxed));
        slot.state.store (0, std::memory_order_release);
        sendMidiMessage (message);
    }
}

void MidiOut::flushPendingNoteOffs()
{
    servePending (true);
}

int MidiOut::getNumPendingNoteOffs() const noexcept
{
    int count = 0;
    for (auto& slot : pending)
        if (slot.state.load (std::memory_order_acquire) == 2)
            ++count;
    return count;
}

void MidiOut::timerCallback()
{
    servePending (false);

    if (activity && nowMs() >= lampOffTime.load())
        activity = false;

    // Senders only set the atomic flag; the repaint happens here on the message thread, and only
    // when the lamp changes.
    if (lampShown != activity.load())
    {
        lampShown = activity;
        repaint();
    }
}

void MidiOut::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);

    const juce::Rectangle<float> lamp ((float) getWidth() - 14.0f, (float) getHeight() - 14.0f, 10.0f, 10.0f);
    g.setColour (activity ? juce::Colours::green : juce::Colours::darkgrey);
    g.fillEllipse (lamp);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.drawEllipse (lamp, 1.0f);

    if (juce::isPositiveAndBelow (selectedIndex, deviceNames.size()))
    {
        // A name of 13 or more characters is cut to its first 10 plus dots.
        auto name = deviceNames[selectedIndex];
        if (name.length() > 12)
            name = name.substring (0, 10) + "...";
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (10.0f));
        g.drawText (name, 5, 110, 110, 15, juce::Justification::centred, true);
    }
}

// Puts the channel into the low four bits of the status byte: 0x90 on channel 3 gives 0x92, on
// channel 16 0x9F.
int MidiOut::statusWithChannel (int status) const noexcept
{
    const int c = channel;
    return c <= 0 ? status : status + juce::jmin (c - 1, 15);
}

void MidiOut::eventReceived (Event* event)
{
    if (event == nullptr)
        return;

    const std::unique_ptr<Event> owned (event);
    // Data bytes have seven bits; the mask keeps a larger value from setting the top bit, which
    // marks a status byte.
    const auto data = [] (int v) { return static_cast<juce::uint8> (v & 0x7F); };

    switch (event->type)
    {
        case Event::GATE:
            // The velocity is capped rather than masked to seven bits: a value of 200 gives 127,
            // not 72.
            if (event->value > 0)
                sendMidiMessage (juce::MidiMessage (statusWithChannel (0x90), data (event->note),
                                                    juce::jmin (event->value & 0xFF, 127)));
            else
                sendMidiMessage (juce::MidiMessage (statusWithChannel (0x80), data (event->note), 0));
            break;

        case Event::NOTE:
        {
            // A note event that carries its note message (every track event
            // does) leaves as that message, so velocities and note-offs stay
            // what they are.
            if (const auto& carried = event->message; carried.getRawDataSize() >= 3 && carried.isNoteOnOrOff())
            {
                const auto* bytes = carried.getRawData();
                // Only the kind of message is kept from the status byte; the module's channel
                // replaces the carried one, so 0x93 leaves as 0x90 on channel 1. No note-off is
                // scheduled on this path.
                sendMidiMessage (juce::MidiMessage (statusWithChannel (bytes[0] & 0xF0), data (bytes[1]), data (bytes[2])));
                break;
            }

            sendMidiMessage (juce::MidiMessage (statusWithChannel (0x90), data (event->value), 100));

            // Built now, so that a channel change in the meantime does not
            // touch it; a full queue sends it at once rather than never.
            const juce::MidiMessage noteOff (statusWithChannel (0x80), data (event->value), 0);
            if (! schedule (noteOff, nowMs() + noteOffDelayMs))
                sendMidiMessage (noteOff);
            break;
        }

        case Event::CONTROLLER:
            sendMidiMessage (juce::MidiMessage (statusWithChannel (0xB0), data (event->number), data (event->value)));
            break;

        case Event::PITCH_BEND:
            // Splits the 14-bit bend into low and high seven bits: the centre, 8192, gives 0 and
            // 64.
            sendMidiMessage (juce::MidiMessage (statusWithChannel (0xE0), data (event->value), data (event->value >> 7)));
            break;

        // Real-time messages are a single byte and carry no channel.
        case Event::CLOCK:  sendMidiMessage (juce::MidiMessage (0xF8)); break;
        case Event::START:  sendMidiMessage (juce::MidiMessage (0xFA)); break;
        case Event::STOP:   sendMidiMessage (juce::MidiMessage (0xFC)); break;

        default:
            logFromAnyThread ("MidiOut: Unknown event type received");
            break;
    }
}

void MidiOut::sendMidiMessage (const juce::MidiMessage& message)
{
    {
        // Tries the lock without waiting, since the caller may be the audio thread. A message that
        // meets a device change is dropped, and the lamp stays as it was.
        const juce::SpinLock::ScopedTryLockType lock (outputLock);

        if (! lock.isLocked() || midiOutput == nullptr)
            return;

        midiOutput->sendMessageNow (message);
    }

    // The off time is stored before the flag, so a timer tick that sees the flag newly set does
    // not compare against the previous off time.
    lampOffTime = nowMs() + lampMs;
    activity = true;

    // The audio thread does not log; messages sent from the message thread are logged.
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::Logger::writeToLog ("MIDI Out: " + message.getDescription());
}

void MidiOut::setSelectedMidiOutput (int k)
{
    if (k < 0 || k >= deviceNames.size())
        return;

    selectedIndex = k;
    // Runs while the old device is still open, so the notes sounding there get their note-offs.
    flushPendingNoteOffs();

    std::unique_ptr<juce::MidiOutput> closed, opened;

    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        // Only the pointer swap happens under the lock. Closing and opening can take long, and
        // senders would lose messages for as long as it was held; in between they find no device
        // and return.
        std::swap (midiOutput, closed);
    }

    closed.reset();

    if (k == 0)
    {
        juce::Logger::writeToLog ("MidiOut: No output device selected");
    }
    else
    {
        const auto devices = juce::MidiOutput::getAvailableDevices();

        // The device list is read afresh and may be shorter than the names from construction; k =
        // 2 needs at least two devices and opens the one at index 1.
        if (devices.size() >= k)
        {
            const auto& device = devices.getReference (k - 1);
            opened = juce::MidiOutput::openDevice (device.identifier);
            juce::Logger::writeToLog ((opened != nullptr ? "MidiOut: Opened device: " : "MidiOut: Failed to open device: ")
                                      + device.name);
        }
    }

    // After a failed opening midiOutput stays null, so nothing is sent, though k remains the
    // selected index.
    if (opened != nullptr)
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        std::swap (midiOutput, opened);
    }

    // Brings the property in line after a direct call; deviceEdited then finds k already selected
    // and does nothing more.
    deviceValue = k;
    repaint();
}

void MidiOut::setMidiChannel (int c)
{
    if (c < 1 || c > 16)
        return;

    // Applies to messages built from now on; note-offs already queued keep the channel of their
    // note-on.
    channel = c;
    channelValue = c;
    juce::Logger::writeToLog ("MidiOut: MIDI channel set to " + juce::String (c));
}

void MidiOut::configurePins()
{
    // The pins do not decide the message: eventReceived looks only at the event's type, whichever
    // input it came through.
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "G", "", true },
                               { Terminal::IN, Terminal::EVENT, "N", "", true },
                               { Terminal::IN, Terminal::EVENT, "C", "", true },
                               { Terminal::IN, Terminal::EVENT, "P", "", true } });
}

juce::String MidiOut::getCategory()   { return "MIDI"; }
