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
    ControlPins::renameOneLine (*this, newName);
    name = newName;
    showCaption();
}

void PublisherModule::setEditing (bool) {}

void PublisherModule::showCaption()
{
    ControlPins::showCaption (*this, name, topic);
}

void PublisherModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" } });
}

juce::String PublisherModule::getCategory()   { return "Math"; }
