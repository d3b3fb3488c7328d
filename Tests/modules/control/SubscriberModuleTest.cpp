/*
 * Checks that a subscriber's output pin follows the bus topic it is set to, and that a topic also
 * reaches the property value and the caption. The delivery tests set a topic, call updateTopic on
 * the process-wide MessageBus and read pins[0] right after it without running a message loop, so a
 * value has to arrive inside that call. Switching topics and deleting a subscriber must both end
 * the old delivery.
 */
#include "graph/Pin.h"
#include "modules/control/PublisherModule.h"
#include "modules/control/SubscriberModule.h"
#include "scripting/MessageBus.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Topic names of their own, so that tests sharing the process bus do not meet.
    juce::String uniqueTopic (const char* stem)
    {
        // The counter keeps its value between calls, so one stem used twice still gives two names,
        // ending in 1 and then 2 for example.
        static int counter = 0;
        return juce::String (stem) + "-subscriber-test-" + juce::String (++counter);
    }

    std::unique_ptr<SubscriberModule> makeSubscriber()
    {
        auto subscriber = std::make_unique<SubscriberModule>();
        // The tests index pins[0], so the pins are configured before the module is handed out.
        subscriber->configurePins();
        return subscriber;
    }
}

TEST (SubscriberModule, FollowsItsTopicOnly)
{
    const auto level = uniqueTopic ("level");
    const auto other = uniqueTopic ("other");
    auto subscriber = makeSubscriber();
    subscriber->setTopic (level);

    EXPECT_EQ (subscriber->getTopic(), level);
    EXPECT_EQ (subscriber->topicValue.toString(), level);
    EXPECT_EQ (subscriber->nameLabel->getText(), " = " + level);

    auto* bus = MessageBus::getInstance();
    bus->updateTopic (level, 0.5f);
    EXPECT_FLOAT_EQ (subscriber->pins[0]->value.load(), 0.5f);

    bus->updateTopic (other, 9.0f);
    EXPECT_FLOAT_EQ (subscriber->pins[0]->value.load(), 0.5f);
}

TEST (SubscriberModule, SwitchedTopicNoLongerFollowsTheFirst)
{
    const auto first = uniqueTopic ("first");
    const auto second = uniqueTopic ("second");
    auto subscriber = makeSubscriber();
    subscriber->setTopic (first);
    subscriber->setTopic (second);

    auto* bus = MessageBus::getInstance();
    bus->updateTopic (first, 3.0f);
    // The pin still holds its initial 0; a 3 here would mean that setTopic added the second
    // subscription without ending the first.
    EXPECT_FLOAT_EQ (subscriber->pins[0]->value.load(), 0.0f);

    bus->updateTopic (second, 4.0f);
    EXPECT_FLOAT_EQ (subscriber->pins[0]->value.load(), 4.0f);
}

TEST (SubscriberModule, ADeletedSubscriberIsNotCalled)
{
    const auto topic = uniqueTopic ("gone");
    auto survivor = makeSubscriber();
    survivor->setTopic (topic);

    {
        auto doomed = makeSubscriber();
        doomed->setTopic (topic);
    }

    // Would touch freed memory (caught by the sanitizer builds) if the bus still held it.
    MessageBus::getInstance()->updateTopic (topic, 2.0f);
    // Removing one subscriber must leave the others on the same topic subscribed.
    EXPECT_FLOAT_EQ (survivor->pins[0]->value.load(), 2.0f);
}

TEST (SubscriberModule, NameAndTopicFormTheCaption)
{
    auto subscriber = makeSubscriber();
    subscriber->setTopic ("tempo");
    subscriber->setName ("Speed");
    // The name goes in front of " = ", which is why the captions of unnamed modules begin with a
    // space.
    EXPECT_EQ (subscriber->nameLabel->getText(), "Speed = tempo");
    EXPECT_EQ (subscriber->getName(), "Speed");
}

TEST (PublisherModule, TopicReachesPropertyAndCaption)
{
    PublisherModule publisher;
    publisher.setTopic ("level");
    EXPECT_EQ (publisher.getTopic(), "level");
    EXPECT_EQ (publisher.topicValue.toString(), "level");
    EXPECT_EQ (publisher.nameLabel->getText(), " = level");
}
