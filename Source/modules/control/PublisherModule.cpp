#include "modules/control/PublisherModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

PublisherModule::PublisherModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
    PrefabSetup::labelAtTopLeft (*this);
}

void PublisherModule::setTopic (juce::String newTopic)
{
    topic = newTopic;
    topicValue = newTopic;
    showCaption();
}

void PublisherModule::setName (const juce::String& newName)
{
    juce::Component::setName (newName);
    name = newName;

    if (nameValue != nullptr)
        nameValue->setValue (newName);

    showCaption();
}

void PublisherModule::setEditing (bool) {}

void PublisherModule::showCaption()
{
    nameLabel->setText (name + " = " + topic, juce::dontSendNotification);
}

void PublisherModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" } });
}

juce::String PublisherModule::getCategory()   { return "Math"; }
