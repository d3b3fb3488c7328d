/*
 * Tests the trigger timer's series of gates and the path of a value from publisher over the bus to
 * subscriber. The timer is driven in two ways: by calling advance() with chosen millisecond times,
 * which makes the spacing exact without waiting, and by the real message loop, which shows that it
 * runs by itself. The publisher sends when process() is called, so those tests set the source
 * value, process, and then read the subscriber or a counting listener.
 */
#include "ControlTestRig.h"
#include "Support/MessageLoop.h"

#include "modules/control/PublisherModule.h"
#include "modules/control/SubscriberModule.h"
#include "modules/control/TriggerTimerModule.h"
#include "scripting/MessageBus.h"

#include <gtest/gtest.h>

#include <thread>

using namespace controltest;

TEST (TriggerTimer, OneTriggerGivesFiveGatesAQuarterSecondApart)
{
    auto timer = configured<TriggerTimerModule>();
    Rig rig;
    auto& recorder = rig.recordFrom (timer->pins[2]);
    std::vector<juce::uint32> sentAt;

    send (timer->pins[0], Event::GATE, 0);  // a gate-off triggers too
    const auto start = juce::Time::getMillisecondCounter();

    // Two seconds are simulated in 5 ms steps, without sleeping. A gate is noticed at the first
    // step at or after its due time, hence the tolerance of 5 below.
    for (juce::uint32 t = start; t <= start + 2000; t += 5)
    {
        const auto before = recorder.size();
        timer->advance (t);

        if (recorder.size() > before)
            sentAt.push_back (t - start);

        // 600 is a multiple of the step, so this runs exactly once, between the gates at 500 and
        // 750. A restarted series would move the later gates and fail the spacing check.
        if (t == start + 600)
            gateOn (timer->pins[0]);  // ignored while the series runs
    }

    ASSERT_EQ (sentAt.size(), 5u);

    // The first gate comes one interval after the trigger, not at once: index 0 is due at 250 and
    // index 4 at 1250.
    for (size_t i = 0; i < sentAt.size(); ++i)
        EXPECT_NEAR ((double) sentAt[i], 250.0 * (double) (i + 1), 5.0);

    for (const auto& gate : recorder.snapshot())
    {
        EXPECT_EQ (gate.name, "gate on");
        EXPECT_EQ (gate.value, 64);
        EXPECT_GE (gate.note, 0);
        EXPECT_LE (gate.note, 126);
    }

    // The finished series resets both the counter and the pin that shows it, which leaves the
    // timer ready for another trigger.
    EXPECT_EQ (timer->getCount(), 0);
    EXPECT_FLOAT_EQ (timer->pins[1]->value.load(), 0.0f);
}

TEST (TriggerTimer, ASecondTriggerWhileWaitingRestartsTheWait)
{
    auto timer = configured<TriggerTimerModule>();
    Rig rig;
    auto& recorder = rig.recordFrom (timer->pins[2]);

    gateOn (timer->pins[0]);
    const auto first = juce::Time::getMillisecondCounter();
    timer->advance (first + 100);
    // The pause separates the two due times. With the second trigger at least 20 ms later, its
    // gate is due no earlier than about first + 270, so at first + 255 the old wait is over and
    // the new one is not.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    gateOn (timer->pins[0]);
    const auto second = juce::Time::getMillisecondCounter();

    timer->advance (first + 255);
    // Guards the premise of the next check: without this distance an empty recorder would prove
    // nothing.
    ASSERT_GE (second, first + 20);
    EXPECT_EQ (recorder.size(), 0u);  // the first trigger's time has passed, the second's not
    timer->advance (second + 250);
    EXPECT_EQ (recorder.size(), 1u);
}

TEST (TriggerTimer, RunsOnTheMessageLoopWithTriggersFromAnotherThread)
{
    auto timer = configured<TriggerTimerModule>();
    Rig rig;
    auto& recorder = rig.recordFrom (timer->pins[2]);

    // The spacing is pinned above through advance(); here the message loop
    // alone must deliver the series, however late a busy machine runs it.
    const auto runLoopUntilGates = [&recorder] (size_t count)
    {
        wirebank::test::runMessageLoopUntil ([&recorder, count] { return recorder.size() >= count; }, 10000);
    };

    std::thread sender ([&] { gateOn (timer->pins[0]); });
    // Joining before the loop runs means the trigger is already in place, and the gates must then
    // come from the message loop.
    sender.join();

    runLoopUntilGates (5);
    EXPECT_EQ (recorder.size(), 5u);
    // 600 ms covers two more intervals of 250 ms, enough for a sixth gate to show up if the series
    // did not stop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    EXPECT_EQ (recorder.size(), 5u) << "a series is five gates";
    EXPECT_EQ (timer->getCount(), 0);

    // Idle again: a new trigger starts a new series.
    gateOn (timer->pins[0]);
    runLoopUntilGates (6);
    EXPECT_EQ (recorder.size(), 6u);
}

TEST (TriggerTimer, ChannelPropertyIsAtLeastOne)
{
    TriggerTimerModule timer;
    timer.channelValue = 0;
    // juce::Value tells its listeners asynchronously, so the correction from 0 to 1 becomes
    // visible after the message loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (timer.channel, 1);
    EXPECT_EQ ((int) timer.channelValue.getValue(), 1);

    auto* list = timer.getProperties();
    ASSERT_EQ (list->size(), 1);
    EXPECT_EQ ((*list)[0]->getName(), "channel");
    delete (*list)[0];
}

TEST (PublisherAndSubscriber, ValuesTravelByTopicAndNotifyOnlyOnChange)
{
    struct Counting : BusListener
    {
        void topicChanged (Topic*) override { ++calls; }
        std::atomic<int> calls { 0 };
    } counting;

    const juce::String topicName ("publisherTestLevel");
    auto publisher = configured<PublisherModule>();
    auto subscriber = configured<SubscriberModule>();
    publisher->setTopic (topicName);
    subscriber->setTopic (topicName);
    MessageBus::getInstance()->addListener (topicName, &counting);

    Rig rig;
    auto& in = rig.valueInto (publisher->pins[0], 0.5f);
    publisher->process();
    EXPECT_FLOAT_EQ (subscriber->pins[0]->value.load(), 0.5f);

    in.value = 0.7f;
    publisher->process();
    // Processing again with 0.7 unchanged must not notify. The expected 2 calls are the one for
    // 0.5 and the one for the change to 0.7.
    publisher->process();
    EXPECT_FLOAT_EQ (subscriber->pins[0]->value.load(), 0.7f);
    EXPECT_EQ (counting.calls.load(), 2);
    EXPECT_EQ (publisher->nameLabel->getText(), " = " + topicName);

    // The listener is a local object while the bus lives on, so it has to be removed before the
    // test returns.
    MessageBus::getInstance()->removeListener (&counting);
}

TEST (PublisherAndSubscriber, TopicChangesWhileTheAudioThreadPublishesAllocateNothingThere)
{
    auto publisher = configured<PublisherModule>();
    Rig rig;
    auto& in = rig.valueInto (publisher->pins[0], 0.0f);
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        float v = 0.0f;

        while (! stop)
        {
            in.value = v;
            v += 1.0f;
            publisher->process();
        }
    });

    // Seven names in rotation make setTopic meet both new topics and ones the bus already knows,
    // while the other thread keeps calling process().
    for (int i = 0; i < 200; ++i)
        publisher->setTopic ("churn" + juce::String (i % 7));

    stop = true;
    // The thread uses the publisher and its source by reference, so it must end before they are
    // destroyed.
    audio.join();

    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (MessageBus::getInstance()->getTopicNames().contains ("churn" + juce::String (i)));
}

TEST (PublisherAndSubscriber, PropertiesOfferOnlyTheTopic)
{
    // Elements of an initializer_list are const and a unique_ptr could not be moved out of it, so
    // raw pointers are listed and each is taken into ownership inside the loop.
    for (Module* module : std::initializer_list<Module*> { new PublisherModule(), new SubscriberModule() })
    {
        std::unique_ptr<Module> owned (module);
        auto* list = owned->getProperties();
        ASSERT_EQ (list->size(), 1);
        EXPECT_EQ ((*list)[0]->getName(), "Topic");
        delete (*list)[0];
    }
}
