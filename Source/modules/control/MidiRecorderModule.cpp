/*
 * Records incoming MIDI messages with their millisecond offsets and replays them as events. record
 * stamps a message and queues it in arrivals; the drain timer, getTake and the switch handlers
 * move the queue into the take through takeHandedOver. The module's own timer walks the take
 * during playback. The two switches are values whose callbacks start and stop the work, and
 * turning one on turns the other off. startTime serves both modes on the message thread, while
 * recordingStart is the atomic copy that recording threads read.
 */
#include "modules/control/MidiRecorderModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "NumberText.h"
#include "project/AudioManager.h"

#include <limits>

namespace
{
    constexpr int drainPeriodMs = 10;
}

MidiRecorderModule::MidiRecorderModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);
    createProperties();
    setName ("MIDI Recorder");
    // The manager is only tested for null, when recording or playback is about to start.
    deviceManager = AudioManager::getInstance()->getDeviceManager();
}

MidiRecorderModule::~MidiRecorderModule()
{
    // Both timers and the callbacks reach into this object, so they end before its members are
    // destroyed.
    drain.stopTimer();
    stopTimer();
    tempoListener.reset();
    recordingListener.reset();
    playingListener.reset();
}

void MidiRecorderModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "MIDI IN", "", true },
                               { Terminal::OUT, Terminal::EVENT, "MIDI OUT" } });
}

juce::String MidiRecorderModule::getCategory()   { return "MIDI"; }

void MidiRecorderModule::createProperties()
{
    // The old callbacks go first, so that setting the tempo below does not run them.
    tempoListener.reset();
    recordingListener.reset();
    playingListener.reset();

    tempo = 120.0;
    tempoListener = std::make_unique<ValueCallback> (tempo, [] (juce::Value& v)
    {
        // Rounds to float precision: 120.1 becomes about 120.0999985. Writing it back calls this
        // again, and the comparison ends the loop because the value is then already rounded.
        const auto rounded = static_cast<double> (static_cast<float> (NumberText::toDouble (v.toString())));

        if (static_cast<double> (v.getValue()) != rounded)
            v = rounded;
    });
    recordingListener = std::make_unique<ValueCallback> (recording, [this] (juce::Value&) { recordingSwitched(); });
    playingListener = std::make_unique<ValueCallback> (playing, [this] (juce::Value&) { playingSwitched(); });
}

juce::Array<juce::PropertyComponent*>* MidiRecorderModule::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (tempo, "Tempo", 1.0, 240.0, 0.1));
    properties.add (new juce::BooleanPropertyComponent (recording, "Recording", "Recording"));
    properties.add (new juce::BooleanPropertyComponent (playing, "Playing", "Playing"));
    return &properties;
}

void MidiRecorderModule::stopRecording()
{
    // Arrivals are shut off before the last drain, so that the messages still queued end up in the
    // take.
    recordingActive = false;
    drain.stopTimer();
    takeHandedOver();
    recording = false;
    repaint();
}

void MidiRecorderModule::recordingSwitched()
{
    if (! isOn (recording))
    {
        stopRecording();
        return;
    }

    if (isOn (playing))
        playing = false;

    // Playback must have ended before the take it walks through is cleared.
    stopTimer();

    // Without a device nothing would record: the switch goes back off, so the
    // face never claims a recording that does not happen.
    if (deviceManager == nullptr)
    {
        juce::Logger::writeToLog ("MIDI Recorder: no audio device manager, recording not started");
        recording = false;
        repaint();
        return;
    }

    recordingActive = false;
    takeHandedOver();  // anything still queued belongs to the old take
    take.clear();
    startTime = now();
    // The start is stored before recordingActive turns true, so a thread that sees the recording
    // running computes its offset from the new start.
    recordingStart = startTime;
    recordingActive = true;
    drain.startTimer (drainPeriodMs);
    repaint();
}

void MidiRecorderModule::playingSwitched()
{
    if (! isOn (playing))
    {
        stopTimer();
        repaint();
        return;
    }

    // Either way the queue is emptied first, so playback begins with the complete take.
    if (isOn (recording))
        stopRecording();
    else
        takeHandedOver();

    if (deviceManager == nullptr)
    {
        juce::Logger::writeToLog ("MIDI Recorder: no audio device manager, playback not started");
        playing = false;
        repaint();
        return;
    }

    startTime = now();
    playIndex = 0;
    startTimer (1);
    repaint();
}

void MidiRecorderModule::record (const juce::MidiMessage& message)
{
    if (! recordingActive.load() || message.getRawDataSize() < 1)
        return;

    const auto offset = now() - recordingStart.load();
    Event item;
    item.message = message;
    // The offset is cut to whole milliseconds and is at least 0: a start at 1000 and an arrival at
    // 1250.7 give 250.
    arrivals.push (item, static_cast<juce::int64> (juce::jmax (0.0, offset)));
}

void MidiRecorderModule::eventReceived (Event* event)
{
    const std::unique_ptr<Event> owned (event);

    if (owned != nullptr)
        record (owned->message);
}

void MidiRecorderModule::takeHandedOver()
{
    EventHandOver::Item item;
    auto added = false;

    while (arrivals.pop (item))
    {
        // The buffer's sample position holds milliseconds here. MidiBuffer keeps its events sorted
        // by it, which playback relies on, and larger offsets are limited to the int range.
        take.addEvent (item.event.message, static_cast<int> (juce::jmin<juce::int64> (item.arrivalMs, std::numeric_limits<int>::max())));
        added = true;
    }

    if (added)
        repaint();
}

const juce::MidiBuffer& MidiRecorderModule::getTake()
{
    takeHandedOver();
    return take;
}

// Sends everything that is due at this tick. With messages at 0, 250 and 250 and the first already
// sent, a tick at 251 sends both others, playIndex reaches 3 and playback ends. An empty take ends
// at the first tick.
void MidiRecorderModule::timerCallback()
{
    const auto elapsed = now() - startTime;
    auto* output = ControlPins::at (*this, 1);
    int walked = 0;

    for (const auto metadata : take)
    {
        // The buffer is walked from its start at each tick, so the messages already sent are
        // counted past.
        if (walked++ < playIndex)
            continue;

        if (metadata.samplePosition > elapsed)
            break;

        const auto message = metadata.getMessage();
        auto* event = new Event();
        event->type = Event::GATE;
        event->number = 1;
        // A note-on gives its velocity, anything else 0, which closes the gate; the full message
        // travels along in the event.
        event->value = message.isNoteOn() ? message.getVelocity() : 0;
        event->note = message.getRawDataSize() > 1 ? message.getRawData()[1] : 0;
        event->message = message;
        event->message.setTimeStamp (metadata.samplePosition);

        if (output != nullptr)
            output->sendEvent (event);
        else
            delete event;

        ++playIndex;
    }

    if (playIndex >= take.getNumEvents())
    {
        stopTimer();
        playing = false;
        repaint();
    }
}

juce::String MidiRecorderModule::getStateText() const
{
    if (isOn (recording))
        return "Recording...";

    if (isOn (playing))
        return "Playing...";

    return "Idle";
}

void MidiRecorderModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (getStateText(), getLocalBounds(), juce::Justification::centred, true);

    // Counts what has reached the take; messages still queued show after the next drain, which
    // repaints.
    if (isOn (recording))
        g.drawText (juce::String (take.getNumEvents()) + " events", getLocalBounds(), juce::Justification::centredBottom, true);
}
