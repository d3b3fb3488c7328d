/*
 * Copies the value at one input to a named topic on the message bus in each block, as long as
 * something is connected. The topic name lives in a text that process() reads and in a property
 * value for the editor; setTopic() keeps both in step and refreshes the caption.
 */
#include "modules/control/PublisherModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "scripting/MessageBus.h"

PublisherModule::PublisherModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
    PrefabSetup::labelAtTopLeft (*this);
    createProperties();

    // A new publisher publishes into the topic with the empty name.
    MessageBus::getInstance()->getTopic ({});
}

PublisherModule::~PublisherModule()
{
    topicListener.reset();
}

void PublisherModule::setTopic (juce::String newTopic)
{
    MessageBus::getInstance()->getTopic (newTopic);  // exists before process() needs it
    topic.set (newTopic);
    // With the listener attached, this write leads to a second setTopic() call. That one assigns
    // an equal string, which juce::Value does not report, so the cycle ends.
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
    ControlPins::showCaption (*this, name, topic.get());
}

void PublisherModule::createProperties()
{
    if (topicListener != nullptr)
        return;

    topicListener = std::make_unique<ValueCallback> (topicValue, [this] (juce::Value& v) { setTopic (v.toString()); });
}

juce::Array<juce::PropertyComponent*>* PublisherModule::getProperties()
{
    properties.clear();
    properties.add (new juce::TextPropertyComponent (topicValue, "Topic", 16, false));
    return &properties;
}

void PublisherModule::process()
{
    auto* input = ControlPins::at (*this, 0);

    // An unconnected input publishes nothing, so this module does not overwrite the topic with 0.
    if (input == nullptr || input->connections.empty())
        return;

    MessageBus::getInstance()->updateTopic (topic.get(), ControlPins::readFirst (input));
}

void PublisherModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "V" } });
}

juce::String PublisherModule::getCategory()   { return "Math"; }
