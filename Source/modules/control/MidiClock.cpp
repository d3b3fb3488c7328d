/*
 * Generates MIDI clock events at a set tempo. setInternal() prepares the schedule and starts a 1
 * ms timer, whose callback passes the current time to sendDueTicks(); that sends what has fallen
 * due and moves nextTickTime on. Property edits reach the same setters through PropertyListener,
 * and the setters write corrected values back to the properties.
 */
#include "modules/control/MidiClock.h"

#include "graph/Event.h"
#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "NumberText.h"
#include "project/AudioManager.h"

#include <cmath>

namespace
{
    // A tempo far beyond any slider would flood the timer thread otherwise.
    constexpr double minimumIntervalMs = 0.5;
}

/** Applies the three property values when the user edits them. */
class MidiClock::PropertyListener : private juce::Value::Listener
{
public:
    explicit PropertyListener (MidiClock& ownerToUse) : owner (ownerToUse)
    {
        owner.channelValue.addListener (this);
        owner.internalValue.addListener (this);
        owner.tempoValue.addListener (this);
    }

    ~PropertyListener() override
    {
        owner.channelValue.removeListener (this);
        owner.internalValue.removeListener (this);
        owner.tempoValue.removeListener (this);
    }

private:
    void valueChanged (juce::Value& changed) override
    {
        if (changed.refersToSameSourceAs (owner.channelValue))
        {
            // Text that is not a number reads as 0 and becomes 1; there is no upper limit here.
            owner.channel = juce::jmax (1, changed.toString().getIntValue());
            // Writing back only on a difference lets the notification that the write causes end
            // here.
            if ((int) changed.getValue() != owner.channel)
                changed = owner.channel;
        }
        else if (changed.refersToSameSourceAs (owner.tempoValue))
        {
            owner.setTempo (NumberText::toFloat (changed.toString()));
        }
        else if (changed.refersToSameSourceAs (owner.internalValue))
        {
            // A juce bool turns into the text "1" or "0"; the word "true" is accepted as well.
            owner.setInternal (changed.toString().getIntValue() > 0 || changed.toString() == "true");
        }
    }

    MidiClock& owner;
};

MidiClock::MidiClock()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Midi Clock");
    tempoValue = (double) tempo.load();
    listener = std::make_unique<PropertyListener> (*this);
}

MidiClock::~MidiClock()
{
    // Cleared first, so that a callback busy catching up leaves its loop after the current event
    // and stopTimer() need not wait for the rest.
    running = false;
    stopTimer();  // waits for a callback under way
    listener.reset();
}

void MidiClock::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

juce::Array<juce::PropertyComponent*>* MidiClock::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (channelValue, "channel", 1.0, 16.0, 1.0));
    properties.add (new juce::SliderPropertyComponent (tempoValue, "Tempo", 1.0, 240.0, 0.1));
    properties.add (new juce::BooleanPropertyComponent (internalValue, "Internal", "Internal"));
    return &properties;
}

double MidiClock::intervalFor (float bpm) noexcept
{
    const double safe = (std::isfinite (bpm) && bpm > 0.0f) ? (double) bpm : 1.0;
    // At 120 BPM this is 60000 / 2880, about 20.83 ms.
    return 60000.0 / (safe * 24.0);
}

void MidiClock::setTempo (float bpm)
{
    // 0, negative or not a number would stall or flood the timer thread.
    const float safe = (std::isfinite (bpm) && bpm > 0.0f) ? bpm : 1.0f;
    tempo = safe;

    // A typed -5 stores 1 and corrects the property; the change message that follows finds both
    // equal and writes nothing more.
    if ((double) tempoValue.getValue() != (double) safe)
        tempoValue = (double) safe;

    if (running)
        tickInterval = intervalFor (safe);
}

void MidiClock::setInternal (bool shouldRun)
{
    if (shouldRun)
    {
        tickInterval = intervalFor (tempo);
        // The first event is due at once. On a restart this also drops the old schedule.
        nextTickTime = juce::Time::getMillisecondCounterHiRes();

        if (running)
            stopTimer();

        // Set before the timer starts, since sendDueTicks() does nothing while it is false.
        running = true;
        startTimer (1);
    }
    else if (running)
    {
        running = false;
        stopTimer();
    }

    internalClock = shouldRun;

    if ((bool) internalValue.getValue() != shouldRun)
        internalValue = shouldRun;
}

void MidiClock::hiResTimerCallback()
{
    sendDueTicks (juce::Time::getMillisecondCounterHiRes());
}

int MidiClock::sendDueTicks (double now)
{
    if (! running)
        return 0;

    // The links of "E" change on the message thread under the engine lock.
    const juce::ScopedTryLock graphLock (AudioManager::getInstance()->getEngineLock());

    if (! graphLock.isLocked())
        return 0;  // the ticks stay due and go out with the next callback

    int sent = 0;

    // Late events are made up for: at 120 BPM, with one due at 0 ms and a callback at 50 ms, those
    // for 0, 20.83 and 41.67 go out together.
    while (nextTickTime.load() <= now)
    {
        sendToOutputs (Event::CLOCK);
        ++sent;
        // Counted from the previous due time rather than from now, so timer delays do not add up.
        // The lower bound takes effect above 5000 BPM.
        nextTickTime = nextTickTime.load() + juce::jmax (tickInterval.load(), minimumIntervalMs);

        if (! running)
            break;
    }

    return sent;
}

void MidiClock::sendToOutputs (int eventType)
{
    auto* output = ControlPins::at (*this, 1);
    if (output == nullptr)
        return;

    Event event;
    event.name = "clock";
    event.type = eventType;
    event.number = 1;

    if (eventType == Event::CLOCK)
    {
        // The single-byte MIDI timing clock message. Other event types keep the default message
        // and value.
        event.message = juce::MidiMessage (0xf8);
        // Whole BPM only: 120.9 is sent as 120.
        event.value = (int) tempo.load();
    }

    for (size_t i = 0; i < output->connections.size(); ++i)
        output->connections[i]->sendEvent (new Event (event));
}

void MidiClock::eventReceived (Event* event)   { delete event; }

void MidiClock::configurePins()
{
    ControlPins::addGateOutputs (*this);
}

juce::String MidiClock::getCategory()   { return "MIDI"; }
