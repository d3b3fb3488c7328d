/*
 * Adds a name property, a fixed vertical layout and a controller event to the dial it derives
 * from. The dial reacts only while the module is locked; unlocked, or after a layer change, mouse
 * clicks pass through it. Each reported dial movement becomes one event on the second pin.
 */
#include "modules/control/SliderModule.h"

#include "modules/control/ControlPins.h"

SliderModule::SliderModule()
    : DialModule ("SliderModule", juce::Slider::LinearVertical, 50, 220, 20, 180)
{
    createProperties();
    setCurrentLayer (ALL);
    dial.setEnabled (false);
}

SliderModule::~SliderModule()
{
    nameListener.reset();
}

void SliderModule::createProperties()
{
    DialModule::createProperties();

    // setName() writes the same text back to sliderNameValue. A juce::Value does not report an
    // equal value as a change, so the round trip ends there.
    if (nameListener == nullptr)
        nameListener = std::make_unique<ValueCallback> (sliderNameValue, [this] (juce::Value& v) { setName (v.toString()); });
}

void SliderModule::setName (const juce::String& newName)
{
    Module::setName (newName);
    sliderNameValue = newName;
}

void SliderModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" },
                               { Terminal::OUT, Terminal::EVENT, "E" } });
}

juce::Array<juce::PropertyComponent*>* SliderModule::getProperties()
{
    properties.clear();
    properties.add (new juce::TextPropertyComponent (sliderNameValue, "Name", 16, false));
    appendDialProperties();
    return &properties;
}

void SliderModule::controllerNumberTyped (int number)
{
    controllerNumber = number;
}

void SliderModule::dialMoved()
{
    // Index 1 is the event pin "E", added second in configurePins().
    auto* output = ControlPins::at (*this, 1);

    if (output == nullptr)
        return;

    auto* event = new Event();
    event->type = Event::CONTROLLER;
    event->name = "controller";
    event->number = controllerNumber;
    // The fraction is cut towards zero, so 3.9 gives 3 and -3.9 gives -3. Limiting comes first
    // because converting a float outside int's range is undefined.
    event->value = static_cast<int> (std::trunc (juce::jlimit (-1.0e9f, 1.0e9f, value.load())));  // the dial keeps it in range
    output->sendEvent (event);
}

void SliderModule::setLocked (bool isLocked)
{
    Module::setLocked (isLocked);
    // Locking enables the dial and lets clicks reach it and its children; unlocking withdraws
    // both.
    dial.setEnabled (isLocked);
    setInterceptsMouseClicks (isLocked, isLocked);
}

void SliderModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);
    setSize (60, 220);
    dial.setBounds (2, 2, 20, 180);
    nameLabel->setTopLeftPosition (layer == ALL ? 30 : 2, 2);
    valueLabel.setVisible (layer != ALL);

    // Clicks go to the patch editor until the next lock.
    setInterceptsMouseClicks (false, false);
}
