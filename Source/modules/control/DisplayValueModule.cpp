/*
 * Displays the latest value at its input. process() and eventReceived() only store atomics, and
 * the timer repaints from them, so neither touches the component from its own thread.
 */
#include "modules/control/DisplayValueModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

#include <memory>

DisplayValueModule::DisplayValueModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 160, "Display value");
    // Ten repaints a second; values that come and go between two ticks are never seen.
    startTimer (100);
}

DisplayValueModule::~DisplayValueModule()
{
    stopTimer();
}

void DisplayValueModule::configurePins()
{
    // Both pins are named "V", so code must tell them apart by position; process() relies on the
    // value input being first.
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" },
                               { Terminal::IN, Terminal::EVENT, "V", "", true } });
}

void DisplayValueModule::process()
{
    auto* input = ControlPins::at (*this, 0);

    // With nothing connected the last value stays on display instead of falling to 0.
    if (input != nullptr && ! input->connections.empty())
        displayedValue.store (ControlPins::readFirst (input), std::memory_order_relaxed);
}

void DisplayValueModule::eventReceived (Event* event)
{
    // Frees the event on return, as the module keeps only two numbers from it.
    const std::unique_ptr<Event> owned (event);

    if (owned == nullptr)
        return;

    lastEventValue = static_cast<float> (owned->value);
    lastEventNote = owned->note;
}

juce::String DisplayValueModule::getShownText() const
{
    return "Value :" + juce::String (static_cast<double> (displayedValue.load()));
}

void DisplayValueModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f));
    g.drawText (getShownText(), getWidth() / 3, getHeight() / 3, (int) ((float) getWidth() * 0.8f), getHeight() / 3,
                juce::Justification::centred, true);
}

void DisplayValueModule::timerCallback()
{
    repaint();
}

juce::String DisplayValueModule::getCategory()   { return "Debug"; }
