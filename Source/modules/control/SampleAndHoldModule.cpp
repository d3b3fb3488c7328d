/*
 * Copies the value input into heldValue when a trigger arrives and keeps sending heldValue until
 * the next one. The trigger path also writes the output at once, so the new value does not wait
 * for the next block. heldValue is the only state the event and audio paths share.
 */
#include "modules/control/SampleAndHoldModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

SampleAndHoldModule::SampleAndHoldModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "S&H");
}

void SampleAndHoldModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In", "Eingang. Wert wird auf Trigger gesampelt." },
                               { Terminal::IN, Terminal::EVENT, "T", "Trigger-Event. Jedes Gate-On / CLOCK-Event laesst das Modul den aktuellen In-Wert kapieren.", true },
                               { Terminal::OUT, Terminal::VALUE, "Out", "Zuletzt gesampelter Wert (gehalten)." } });
}

juce::String SampleAndHoldModule::getCategory()   { return "Math"; }

juce::String SampleAndHoldModule::getDescription()
{
    return "Sample & Hold. Sampelt den In-Wert auf jedes Gate-Event am Trigger-Pin und haelt ihn am Out-Pin. "
           "Klassisch: Noise + Clock fuer Random-Melodien.";
}

void SampleAndHoldModule::eventReceived (Event* event)
{
    // Owning the event from the first line frees it on the early return too.
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr || pins.size() < 3 || ! ControlPins::isTrigger (*owned))
        return;

    // If this check fails, the previous value stays held and is sent again.
    if (ControlPins::hasSingleSource (pins[0]))
        heldValue = ControlPins::readSingle (pins[0], 0.0f);

    ControlPins::write (pins[2], heldValue);
}

void SampleAndHoldModule::process()
{
    if (pins.size() >= 3)
        ControlPins::write (pins[2], heldValue);
}
