#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"
#include "scripting/BusListener.h"

#include <memory>

/** Puts each new value of a message-bus topic on its value output. A
    one-line module whose caption reads "name = topic". setTopic runs on the
    message thread; topicChanged on whichever thread updated the topic (audio,
    HTTP server or message thread). */
class SubscriberModule : public Module,
                         public BusListener
{
public:
    SubscriberModule();

    /** Withdraws the module from the bus before anything of it is taken apart. */
    ~SubscriberModule() override;

    /** Stores the topic (also in its property value), shows it in the caption
        and registers the module with the bus for it. */
    void setTopic (juce::String newTopic);
    juce::String getTopic() const;

    /** Writes the topic's value to the output, only for the stored topic. */
    void topicChanged (Topic* changedTopic) override;

    /** Sets the component name, keeps it for the caption and shows "name = topic". */
    void setName (const juce::String& newName) override;
    juce::String getName() const { return name; }

    /** Does nothing: the topic is edited in place through the property panel. */
    void setEditing (bool shouldEdit) override;

    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;
    void configurePins() override;
    juce::String getCategory() override;

    juce::Value topicValue;

private:
    void showCaption();

    juce::String topic;
    juce::String name;

    // Guards topic against a change while another thread compares it. Held
    // only for an assignment or a comparison; the notifying thread tries it
    // and skips an update that races with a change of topic.
    mutable juce::SpinLock topicLock;
    std::unique_ptr<ValueCallback> topicListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubscriberModule)
};
