/*
 * Sends a controller event when the connected input differs from the value last sent. The
 * listeners made in createProperties() clamp edits to channel and controller number and store them
 * in atomics, which process() reads for each event it builds. An edit alone sends nothing; it
 * takes effect with the next change of the input.
 */
#include "modules/control/ValueToEvent.h"

#include "modules/control/ControlPins.h"

ValueToEvent::~ValueToEvent()
{
    channelListener.reset();
    controllerListener.reset();
}

void ValueToEvent::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" },
                               { Terminal::OUT, Terminal::EVENT, "E" } });
}

void ValueToEvent::createProperties()
{
    // A second call must not go on, as it would reset both properties to 1.
    if (channelListener != nullptr)
        return;

    channelValue = 1;
    controllerValue = 1;

    channelListener = std::make_unique<ValueCallback> (channelValue, [this] (juce::Value& v)
    {
        // The clamped number goes back into the property, so 20 shows as 16.
        channel = juce::jlimit (1, 16, static_cast<int> (v.getValue()));
        v = channel.load();
        repaint();
    });

    controllerListener = std::make_unique<ValueCallback> (controllerValue, [this] (juce::Value& v)
    {
        controller = juce::jlimit (0, 127, static_cast<int> (v.getValue()));
        v = controller.load();
        repaint();
    });
}

juce::Array<juce::PropertyComponent*>* ValueToEvent::getProperties()
{
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (channelValue, "MIDI Channel", 1.0, 16.0, 1.0));
    properties.add (new juce::SliderPropertyComponent (controllerValue, "CC Number", 0.0, 127.0, 1.0));
    return &properties;
}

void ValueToEvent::process()
{
    if (pins.size() < 2 || pins[0]->connections.empty())
        return;

    const auto x = ControlPins::readFirst (pins[0]);

    // Compares the raw input, before it is brought to a controller value, so a small change can
    // send the same number again. As lastValue starts at -1, a first input of 0 is sent.
    if (x == lastValue)
        return;

    lastValue = x;

    const auto controllerValueNow = ControlPins::roundClamped (x, 0, 127);
    // Clamped again here because the atomics are public and could be set without the listeners.
    const auto number = juce::jlimit (0, 127, controller.load());

    Event event;
    event.type = Event::CONTROLLER;
    event.name = "controller";
    event.number = number;
    event.value = controllerValueNow;
    event.note = 0;
    event.message = juce::MidiMessage::controllerEvent (juce::jlimit (1, 16, channel.load()), number, controllerValueNow);
    event.message.setTimeStamp (0.0);
    ControlPins::sendToAll (pins[1], event);
}

void ValueToEvent::paint (juce::Graphics& g)
{
    Module::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // escape before it.
    g.drawText (juce::String::fromUTF8 ("V\xe2\x86\x92" "E"), juce::Rectangle<int> (10, 40, getWidth() - 20, 20), juce::Justification::centred, true);
    g.setFont (juce::Font (9.0f));
    g.drawText ("CC" + juce::String (controller.load()), juce::Rectangle<int> (10, 60, getWidth() - 20, 15), juce::Justification::centred, true);
}

juce::String ValueToEvent::getCategory()   { return "MIDI"; }
