#pragma once

#include "graph/Module.h"
#include "modules/control/SwappableText.h"
#include "project/ValueCallback.h"

#include <memory>

/** Publishes the value at its input into a message-bus topic once per block.
    A one-line module whose caption reads "name = topic". setTopic runs on the
    message thread and makes the topic there, so process() on the audio
    thread only looks it up and never allocates. */
class PublisherModule : public Module
{
public:
    PublisherModule();
    ~PublisherModule() override;

    /** Stores the topic (also in its property value), makes it on the bus and
        shows it in the caption. */
    void setTopic (juce::String newTopic);
    juce::String getTopic() const { return topic.get(); }

    /** Sets the component name, keeps it for the caption and shows "name = topic". */
    void setName (const juce::String& newName) override;
    juce::String getName() const { return name; }

    /** Does nothing: the topic is edited in place through the property panel. */
    void setEditing (bool shouldEdit) override;

    void process() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    juce::Value topicValue;

private:
    void showCaption();

    SwappableText topic;
    juce::String name;
    std::unique_ptr<ValueCallback> topicListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PublisherModule)
};
