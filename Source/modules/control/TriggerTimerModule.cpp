/*
 * Answers a trigger with a fixed number of evenly spaced gates. eventReceived() arms one atomic
 * word with the current time and a count of 0; advance(), called by the timer, raises the count
 * with each gate and clears the word at the end. Both use compare-exchange, so a trigger and a
 * tick that coincide cannot mix one series' start with another's count.
 */
#include "modules/control/TriggerTimerModule.h"

#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

namespace
{
    // The armed bit tells a series that started at 0 ms with no gates sent from the idle word 0.
    // Start 1000 with two gates sent is 1000 | 1 << 32 | 2 << 40.
    constexpr juce::uint64 armedBit = juce::uint64 (1) << 32;
    constexpr int countShift = 40;

    juce::uint64 pack (juce::uint32 startMs, int count) noexcept
    {
        return armedBit | startMs | (static_cast<juce::uint64> (count) << countShift);
    }

    juce::uint32 startOf (juce::uint64 word) noexcept   { return static_cast<juce::uint32> (word & 0xffffffffu); }
    int countOf (juce::uint64 word) noexcept            { return static_cast<int> (word >> countShift); }
}

TriggerTimerModule::TriggerTimerModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);
    createProperties();
    startTimer (pollMs);
}

TriggerTimerModule::~TriggerTimerModule()
{
    stopTimer();
    channelListener.reset();
}

void TriggerTimerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "G", "Gate event in (use ADSR or Gate module for triggering.", true } });
    ControlPins::addGateOutputs (*this);
}

void TriggerTimerModule::createProperties()
{
    if (channelListener != nullptr)
        return;

    channelListener = std::make_unique<ValueCallback> (channelValue, [this] (juce::Value& v)
    {
        channel = juce::jmax (1, v.toString().getIntValue());

        // Writes back only when the text differs: "abc" becomes 1 and 3.0 becomes 3, after which
        // the handler leaves the value alone.
        if (v.toString() != juce::String (channel))
            v = channel;
    });
}

juce::Array<juce::PropertyComponent*>* TriggerTimerModule::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (channelValue, "channel", 1.0, 16.0, 1.0));
    return &properties;
}

void TriggerTimerModule::eventReceived (Event* event)
{
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    auto current = series.load();

    // Any event triggers; a running series (gates already sent) ignores it.
    do
    {
        // Tested again after a failed exchange, which reloads current, as a tick may have sent the
        // first gate in the meantime.
        if ((current & armedBit) != 0 && countOf (current) > 0)
            return;
    }
    while (! series.compare_exchange_weak (current, pack (now, 0)));
}

int TriggerTimerModule::getCount() const noexcept
{
    const auto current = series.load();
    return (current & armedBit) != 0 ? countOf (current) : 0;
}

void TriggerTimerModule::advance (juce::uint32 nowMs)
{
    auto current = series.load();

    if ((current & armedBit) == 0)
        return;

    const auto count = countOf (current);
    // Measured from the start, so late ticks do not add up. With start 1000 the gates are due at
    // 1250, 1500, 1750, 2000 and 2250.
    const auto due = startOf (current) + static_cast<juce::uint32> (intervalMs * (count + 1));

    // The signed difference survives the wrap of the 32-bit counter: with due at 5 and nowMs at
    // 0xfffffff0 it is -21, so the gate still waits.
    if (static_cast<juce::int32> (nowMs - due) < 0)
        return;

    // The series stays armed for one more interval after its last gate, and triggers are ignored
    // until then.
    if (count >= repeatCount)
    {
        series.compare_exchange_strong (current, 0);
        return;
    }

    // A trigger that restarted the wait in the meantime wins; the next tick looks again.
    if (! series.compare_exchange_strong (current, pack (startOf (current), count + 1)))
        return;

    juce::Random random;
    random.setSeedRandomly();

    Event gate;
    gate.type = Event::GATE;
    gate.name = "gate on";
    gate.number = 1;
    gate.value = 64;
    gate.note = random.nextInt (127);
    ControlPins::sendToAll (ControlPins::at (*this, 2), gate);
}

void TriggerTimerModule::timerCallback()
{
    advance (juce::Time::getMillisecondCounter());
}

void TriggerTimerModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

juce::String TriggerTimerModule::getCategory()   { return "MIDI"; }
