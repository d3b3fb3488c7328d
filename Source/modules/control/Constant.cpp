/*
 * Holds one number and offers it on an output pin. Property edits reach setValue() through the
 * listener, and setValue() brings the member, the property, the pin and the caption into line.
 */
#include "modules/control/Constant.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"
#include "NumberText.h"

Constant::Constant()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
    nameLabel->setJustificationType (juce::Justification::left);
    nameLabel->setTopLeftPosition (2, 2);
    createProperties();
}

Constant::~Constant()
{
    valueListener.reset();
}

void Constant::createProperties()
{
    // A repeated call keeps the existing listener.
    if (valueListener != nullptr)
        return;

    // Text that is not a number sets 0.
    valueListener = std::make_unique<ValueCallback> (valueValue, [this] (juce::Value& v)
    {
        setValue (static_cast<float> (NumberText::toDouble (v.toString())));
    });
}

juce::Array<juce::PropertyComponent*>* Constant::getProperties()
{
    // clear() drops the old pointers without deleting the components; the returned array is the
    // module's own and is refilled on the next call.
    properties.clear();
    properties.add (new juce::SliderPropertyComponent (valueValue, "Value", -65535.0, 65535.0, 0.1));
    return &properties;
}

void Constant::setValue (float newValue)
{
    // The property's range is not applied here, so 70000 is kept as it is. Without an output pin
    // the number is still stored and shown.
    value = newValue;
    valueValue = static_cast<double> (newValue);

    if (auto* output = ControlPins::at (*this, 0))
        SoundPins::writeValue (output, newValue);

    showCaption();
}

void Constant::setName (const juce::String& newName)
{
    ControlPins::renameOneLine (*this, newName);
    // renameOneLine() does not touch this member, which showCaption() reads: "gain" holding 0.5
    // shows "gain = 0.5".
    name = newName;
    showCaption();
}

void Constant::setEditing (bool) {}

void Constant::showCaption()
{
    ControlPins::showCaption (*this, name, juce::String (static_cast<double> (value)));
}

void Constant::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" } });
}

juce::String Constant::getCategory()   { return "Math"; }
