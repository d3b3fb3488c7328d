/*
 * Turns typed text into a number on the output pin and shows the text in the caption. An edit
 * reaches the listener made in createProperties(), which keeps the text, writes the parsed number
 * and refreshes the caption; a new name refreshes the caption alone.
 */
#include "modules/control/TextInputModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "NumberText.h"

TextInputModule::TextInputModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
    nameLabel->setJustificationType (juce::Justification::left);
    nameLabel->setTopLeftPosition (2, 2);
    createProperties();
}

TextInputModule::~TextInputModule()
{
    // The handler captures this, so it is withdrawn before the members it uses go.
    valueListener.reset();
}

void TextInputModule::createProperties()
{
    if (valueListener != nullptr)
        return;

    // Text that does not start with a number gives 0.
    valueListener = std::make_unique<ValueCallback> (value, [this] (juce::Value& v)
    {
        valueText = v.toString();
        // Stores the value back as text, so a property set to the number 5 becomes "5".
        v = valueText;
        ControlPins::write (ControlPins::at (*this, 0), static_cast<float> (NumberText::toDouble (valueText)));
        showCaption();
    });
}

juce::Array<juce::PropertyComponent*>* TextInputModule::getProperties()
{
    properties.clear();
    properties.add (new juce::TextPropertyComponent (value, "Value", 16, false));
    return &properties;
}

void TextInputModule::setName (const juce::String& newName)
{
    juce::Component::setName (newName);
    inputName = newName;
    showCaption();
}

void TextInputModule::showCaption()
{
    nameLabel->setText (inputName + " = " + valueText, juce::dontSendNotification);
}

void TextInputModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" } });
}

juce::String TextInputModule::getCategory()   { return "Math"; }
void TextInputModule::setEditing (bool)   {}
