/*
 * Links a message-bus topic to a value output. Setting a topic stores it, updates the caption and
 * registers with the bus, which then reports changes through topicChanged(). The stored topic is
 * shared between threads and is read and written under topicLock.
 */
#include "modules/control/SubscriberModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"
#include "scripting/MessageBus.h"
#include "scripting/Topic.h"

SubscriberModule::SubscriberModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
    nameLabel->setJustificationType (juce::Justification::left);
    nameLabel->setTopLeftPosition (2, 2);
    createProperties();
}

SubscriberModule::~SubscriberModule()
{
    // Asking without creating avoids building a new bus during shutdown just to leave it.
    if (auto* bus = MessageBus::getInstanceWithoutCreating())
        bus->removeListener (this);

    topicListener.reset();
}

void SubscriberModule::createProperties()
{
    if (topicListener != nullptr)
        return;

    topicListener = std::make_unique<ValueCallback> (topicValue, [this] (juce::Value& v) { setTopic (v.toString()); });
}

juce::Array<juce::PropertyComponent*>* SubscriberModule::getProperties()
{
    properties.clear();
    properties.add (new juce::TextPropertyComponent (topicValue, "Topic", 16, false));
    return &properties;
}

void SubscriberModule::setTopic (juce::String newTopic)
{
    {
        // The inner block frees the lock before showCaption(), which takes it again through
        // getTopic(). A juce::SpinLock is not re-entrant, so holding it there would hang.
        const juce::SpinLock::ScopedLockType lock (topicLock);
        topic = newTopic;
    }

    topicValue = newTopic;
    showCaption();
    // Registering comes last, so a notification that follows already finds the new topic stored.
    MessageBus::getInstance()->addListener (newTopic, this);
}

juce::String SubscriberModule::getTopic() const
{
    const juce::SpinLock::ScopedLockType lock (topicLock);
    return topic;
}

void SubscriberModule::topicChanged (Topic* changedTopic)
{
    if (changedTopic == nullptr)
        return;

    // Trying instead of waiting keeps an audio thread from spinning here. The lock must be checked
    // before topic is read.
    const juce::SpinLock::ScopedTryLockType lock (topicLock);

    if (! lock.isLocked() || changedTopic->name != topic)
        return;

    if (auto* output = ControlPins::at (*this, 0))
        SoundPins::writeValue (output, changedTopic->getValue());
}

void SubscriberModule::setName (const juce::String& newName)
{
    ControlPins::renameOneLine (*this, newName);
    // Stored before showCaption(), which builds the caption from this field.
    name = newName;
    showCaption();
}

void SubscriberModule::setEditing (bool) {}

void SubscriberModule::showCaption()
{
    ControlPins::showCaption (*this, name, getTopic());
}

void SubscriberModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "V" } });
}

juce::String SubscriberModule::getCategory()   { return "Math"; }
