/*
 * Keeps one bit that triggers invert or clear, and writes it and its complement to two outputs.
 * Events change the bit at once on the sender's thread, while process() compares the value inputs
 * with the previous block's and then publishes the bit, so an event shows at the outputs with the
 * next process() call. The two paths meet in the atomic q.
 */
#include "modules/control/TFlipFlopModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

TFlipFlopModule::TFlipFlopModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 100, "T-FF");
}

void TFlipFlopModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "T", "Toggle-Event. Bei jedem Gate-On wird Q invertiert.", true },
                               { Terminal::IN, Terminal::VALUE, "Tv", "Toggle-Value. Rising-Edge (0->1) invertiert Q. Zum Chainen: Q[n] -> Tv[n+1] = halbierter Takt.", true },
                               { Terminal::IN, Terminal::EVENT, "Rst", "Reset-Event. Setzt Q auf 0.", true },
                               { Terminal::IN, Terminal::VALUE, "Rv", "Reset-Value. Rising-Edge (0->1) setzt Q auf 0.", true },
                               { Terminal::OUT, Terminal::VALUE, "Q", "Aktueller Zustand 0 oder 1.", true },
                               { Terminal::OUT, Terminal::VALUE, "/Q", "Komplement von Q.", true } });
}

juce::String TFlipFlopModule::getCategory()   { return "Logic"; }

void TFlipFlopModule::eventReceived (Event* event)
{
    // Takes ownership first, so the early return below frees the event as well.
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr || pins.size() < 6 || ! ControlPins::isTrigger (*owned))
        return;

    // Indices follow the order in configurePins(). An event without a source counts as a toggle;
    // one from any other pin is ignored.
    if (owned->source != nullptr && owned->source == pins[2])
        q.store (false);
    else if (owned->source == nullptr || owned->source == pins[0])
        toggle();
}

void TFlipFlopModule::toggle() noexcept
{
    // One indivisible step, so toggles from several threads are never lost.
    auto current = q.load();

    // A failed exchange reloads current, so the next try inverts the newest state.
    while (! q.compare_exchange_weak (current, ! current))
    {
    }
}

void TFlipFlopModule::process()
{
    if (pins.size() < 6)
        return;

    const auto toggleInput = ControlPins::readFirst (pins[1]);
    const auto reset = ControlPins::readFirst (pins[3]);
    // Going from 0.2 to 0.7 is a rise, from 0.7 to 0.9 is not. The negated test lets a NaN before
    // count as low.
    const auto rises = [] (float now, float before) { return now >= 0.5f && ! (before >= 0.5f); };

    // Reset wins when both inputs rise in one block; that toggle edge is then used up, because
    // both levels are stored below either way.
    if (! pins[3]->connections.empty() && rises (reset, lastResetValue))
        q.store (false);
    else if (rises (toggleInput, lastToggleValue))
        toggle();

    lastToggleValue = toggleInput;
    lastResetValue = reset;

    // One load feeds both outputs, so they stay complementary even if an event flips q in between.
    const auto state = q.load() ? 1.0f : 0.0f;
    ControlPins::write (pins[4], state);
    ControlPins::write (pins[5], 1.0f - state);
}

juce::String TFlipFlopModule::getDescription()
{
    return "T-Flip-Flop. Toggelt Q bei jedem Gate-On am T-Input. Rst setzt Q=0. /Q ist das Komplement. "
           "Mit T = Clock liefert Q einen halbierten Takt.";
}
