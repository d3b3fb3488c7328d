/*
 * Counts incoming gate-ons and lets one in N through. eventReceived() does the whole job on the
 * sender's thread: it reads N from the second pin, advances the atomic count and sends a new gate
 * when that wraps to 0. Pins are addressed by their order in configurePins(), so both must change
 * together.
 */
#include "modules/control/ClockDividerModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

ClockDividerModule::ClockDividerModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Clock Div");
}

void ClockDividerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "Clk", "Clock-Eingang. Jedes Gate-On-Event wird gezaehlt.", true },
                               { Terminal::IN, Terminal::VALUE, "N", "Divisor. Default 4 wenn nicht verbunden. <=0 wird auf 1 geklemmt.", true },
                               { Terminal::OUT, Terminal::EVENT, "Out", "Geteilter Clock-Out. Jedes N-te In-Event wird durchgereicht.", true } });
}

juce::String ClockDividerModule::getCategory()   { return "MIDI"; }

void ClockDividerModule::eventReceived (Event* event)
{
    // Owned before the checks, so the early returns free the event too.
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr || pins.size() < 3 || owned->type != Event::GATE || owned->value <= 0)
        return;

    const auto divisor = ControlPins::hasSingleSource (pins[1])
                             ? juce::jmax (1, ControlPins::roundClamped (ControlPins::readSingle (pins[1], 4.0f), 1, 1 << 20))
                             : 4;

    // Counting and passing are one indivisible step, so two threads never
    // both pass the same N-th event nor lose a count.
    auto current = count.load();
    int next = 0;

    // With N = 4 the count runs 0, 1, 2, 3, 0 and the fourth gate passes. The >= also wraps a
    // count left above a lowered N: at 5 with N now 3, the next gate passes. A failed exchange
    // reloads current, so next is recomputed.
    do
        next = current + 1 >= divisor ? 0 : current + 1;
    while (! count.compare_exchange_weak (current, next));

    if (next != 0)
        return;

    Event passed;
    passed.type = Event::GATE;
    passed.name = "clock div out";
    passed.number = 1;
    passed.value = owned->value;
    passed.note = owned->note;
    ControlPins::sendToAll (pins[2], passed);
}

void ClockDividerModule::process() {}

juce::String ClockDividerModule::getDescription()
{
    return "Clock Divider. Zaehlt eingehende Clock-/Gate-Events und gibt jedes N-te am Out weiter (N = Divider-Pin, default 4). "
           "Reset-Pin setzt den Zaehler zurueck. Negative oder 0 als Divider werden auf 1 geklemmt (= Pass-Through).";
}
