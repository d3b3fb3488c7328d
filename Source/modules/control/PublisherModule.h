#pragma once

#include "graph/Module.h"

/** Publishes the value at its input into a message-bus topic. A one-line
    module whose caption reads "name = topic". Message thread. */
class PublisherModule : public Module
{
public:
    PublisherModule();

    /** Stores the topic (also in its property value) and shows it in the caption. */
    void setTopic (juce::String newTopic);
    juce::String getTopic() const { return topic; }

    /** Sets the component name, keeps it for the caption and shows "name = topic". */
    void setName (const juce::String& newName) override;
    juce::String getName() const { return name; }

    /** Does nothing: the topic is edited in place through the property panel. */
    void setEditing (bool shouldEdit) override;

    void configurePins() override;
    juce::String getCategory() override;

    juce::Value topicValue;

private:
    void showCaption();

    juce::String topic;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PublisherModule)
};
