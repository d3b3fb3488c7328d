/*
 * Exercises a process-wide message bus on which named topics hold a float and listeners hear when
 * it changes. The single-threaded tests record what listeners receive and pin down the order of
 * calls, duplicates, and adding or removing listeners in the middle of a pass. Two further tests
 * use several threads: one publishes, reads and unsubscribes at once, the other races to create
 * the same topic. Each test gets a fresh bus, because the fixture deletes the singleton after
 * every test and the next access creates it again.
 */
#include "scripting/MessageBus.h"

#include "project/ConcurrentCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace
{
    // Keeps the name and value of every call in arrival order and can then run an extra action,
    // which lets a test change the listener list from inside a pass. The vector has no lock, so it
    // suits tests that publish from one thread.
    struct RecordingListener : BusListener
    {
        void topicChanged (Topic* topic) override
        {
            // The call is recorded before onChange runs, so a listener that removes itself in the
            // callback still shows that it was called.
            heard.push_back ({ topic->name, topic->getValue() });

            if (onChange)
                onChange (topic);
        }

        std::vector<std::pair<juce::String, float>> heard;
        std::function<void (Topic*)> onChange;
    };

    class MessageBusTest : public ::testing::Test
    {
    protected:
        // Runs after the test body has ended, so listeners that are local to a test are destroyed
        // while the bus still exists.
        void TearDown() override { MessageBus::deleteInstance(); }
        static MessageBus& bus() { return *MessageBus::getInstance(); }
    };
}

TEST_F (MessageBusTest, AnUnusedNameReadsZeroAndBecomesATopic)
{
    EXPECT_TRUE (bus().getTopicNames().isEmpty());

    auto* topic = bus().getTopic ("level");
    ASSERT_NE (topic, nullptr);
    EXPECT_EQ (topic->getValue(), 0.0f);
    EXPECT_EQ (topic->name, "level");
    EXPECT_EQ (bus().getTopic ("level"), topic);
    EXPECT_EQ (bus().getTopicNames(), juce::StringArray ({ "level" }));
}

TEST_F (MessageBusTest, TopicNamesAreListedInCodePointOrderAndAddingAListenerCreatesNone)
{
    RecordingListener listener;
    // Subscribing to a name must not make it a topic, so "only-listened" is missing from the
    // expected list below.
    bus().addListener ("only-listened", &listener);
    bus().updateTopic ("b", 1.0f);
    bus().getTopic ("B");
    bus().getTopic ("");
    bus().updateTopic ("a", 1.0f);

    // Code point order puts the empty name first and "B" (66) before "a" (97); a sort that ignores
    // case would put "a" before "B".
    EXPECT_EQ (bus().getTopicNames(), juce::StringArray ({ "", "B", "a", "b" }));
}

TEST_F (MessageBusTest, ListenersHearOnlyTheirTopicAndOnlyChanges)
{
    RecordingListener tempo, level;
    bus().addListener ("tempo", &tempo);
    bus().addListener ("level", &level);

    // A new topic reads 0, so the first 0.5 is a change and the second is not. The value for
    // "other" is stored although nobody listens to it.
    bus().updateTopic ("tempo", 0.5f);
    bus().updateTopic ("tempo", 0.5f);
    bus().updateTopic ("level", 1.0f);
    bus().updateTopic ("other", 3.0f);

    using Heard = std::vector<std::pair<juce::String, float>>;
    EXPECT_EQ (tempo.heard, (Heard { { "tempo", 0.5f } }));
    EXPECT_EQ (level.heard, (Heard { { "level", 1.0f } }));
    EXPECT_EQ (bus().getTopic ("other")->getValue(), 3.0f);
}

TEST_F (MessageBusTest, NaNAlwaysCountsAsAChange)
{
    RecordingListener listener;
    bus().addListener ("x", &listener);

    // NaN compares unequal even to itself, so a repeated NaN passes a plain inequality test and is
    // announced both times.
    bus().updateTopic ("x", std::nanf (""));
    bus().updateTopic ("x", std::nanf (""));

    EXPECT_EQ (listener.heard.size(), 2u);
}

TEST_F (MessageBusTest, AListenerAddedTwiceHearsEveryChangeTwiceInOrder)
{
    std::vector<int> order;
    RecordingListener first, second;
    first.onChange = [&order] (Topic*) { order.push_back (1); };
    second.onChange = [&order] (Topic*) { order.push_back (2); };

    bus().addListener ("x", &first);
    bus().addListener ("x", &second);
    // A second registration is a further entry at the end of the list, not a replacement, which
    // gives the order 1, 2, 1.
    bus().addListener ("x", &first);
    bus().updateTopic ("x", 1.0f);

    EXPECT_EQ (order, (std::vector<int> { 1, 2, 1 }));
}

TEST_F (MessageBusTest, AListenerAddedDuringAPassIsCalledInThatPass)
{
    RecordingListener late, adder;
    adder.onChange = [&late] (Topic*) { MessageBus::getInstance()->addListener ("x", &late); };
    bus().addListener ("x", &adder);

    // The new entry lands behind the running one and has to be reached in this same pass; walking
    // a copy of the list made at the start would leave late with no call.
    bus().updateTopic ("x", 1.0f);

    EXPECT_EQ (late.heard.size(), 1u);
}

TEST_F (MessageBusTest, RemovedListenersAreNeverCalledAgain)
{
    RecordingListener kept, removed;
    bus().addListener ("x", &removed);
    bus().addListener ("x", &kept);
    bus().addListener ("y", &removed);

    // One call has to withdraw the listener from every topic, here from both "x" and "y".
    bus().removeListener (&removed);
    bus().updateTopic ("x", 1.0f);
    bus().updateTopic ("y", 1.0f);

    EXPECT_TRUE (removed.heard.empty());
    EXPECT_EQ (kept.heard.size(), 1u);
}

TEST_F (MessageBusTest, ADestroyedListenerLeavesTheBus)
{
    auto listener = std::make_unique<RecordingListener>();
    bus().addListener ("x", listener.get());
    // No explicit removal comes first, so destroying the listener has to take it off the bus.
    listener.reset();

    bus().updateTopic ("x", 1.0f);  // would call into freed memory if it were still listed
    SUCCEED();
}

TEST_F (MessageBusTest, AListenerRemovedDuringAPassIsNotCalledLaterInIt)
{
    RecordingListener remover, victim;
    remover.onChange = [&victim] (Topic*) { MessageBus::getInstance()->removeListener (&victim); };
    // The remover is registered first, so the victim is still waiting for its turn when it is
    // taken out.
    bus().addListener ("x", &remover);
    bus().addListener ("x", &victim);

    bus().updateTopic ("x", 1.0f);
    bus().updateTopic ("x", 2.0f);

    EXPECT_EQ (remover.heard.size(), 2u);
    EXPECT_TRUE (victim.heard.empty());
}

TEST_F (MessageBusTest, AListenerCanRemoveItselfWhileBeingCalled)
{
    RecordingListener self, after;
    self.onChange = [&self] (Topic*) { MessageBus::getInstance()->removeListener (&self); };
    bus().addListener ("x", &self);
    bus().addListener ("x", &after);

    bus().updateTopic ("x", 1.0f);
    bus().updateTopic ("x", 2.0f);

    EXPECT_EQ (self.heard.size(), 1u);
    // Taking out the running entry moves the next one up; after must still be called in the first
    // pass, hence two calls rather than one.
    EXPECT_EQ (after.heard.size(), 2u);
}

// The audio thread publishes, the server thread creates, reads and updates
// topics, and the message thread adds listeners and withdraws them again. A
// listener counts every call that arrives after its withdrawal returned; the
// withdrawn listeners are kept alive until the end so that a late call is
// counted rather than crashing.
TEST_F (MessageBusTest, PublishSubscribeAndUnsubscribeFromThreeThreads)
{
    struct GuardedListener : BusListener
    {
        explicit GuardedListener (std::atomic<int>& lateCalls) : late (lateCalls) {}

        void topicChanged (Topic*) override
        {
            // The flag is set only once removeListener has returned, so seeing it here means the
            // bus made a call after the withdrawal was complete.
            if (withdrawn.load())
                ++late;

            calls.fetch_add (1);
        }

        std::atomic<int>& late;
        std::atomic<bool> withdrawn { false };
        std::atomic<int> calls { 0 };
    };

    auto* messageBus = MessageBus::getInstance();
    std::atomic<bool> stop { false };
    std::atomic<int> lateCalls { 0 };
    long totalCalls = 0;

    std::thread audio ([&]
    {
        // The value runs through 0 to 6, so successive blocks differ and keep causing calls. The
        // server thread writes -1, which differs from all seven.
        for (int block = 0; ! stop.load(); ++block)
            for (int t = 0; t < 4; ++t)
                messageBus->updateTopic ("audio" + juce::String (t), (float) (block % 7));
    });

    std::thread server ([&]
    {
        for (int request = 0; ! stop.load(); ++request)
        {
            messageBus->updateTopic ("audio" + juce::String (request % 4), -1.0f);
            // The first 500 requests each create a topic while the other threads use the bus;
            // later ones look up names that exist.
            messageBus->getTopic ("server" + juce::String (request % 500));
            (void) messageBus->getTopicNames();
        }
    });

    std::vector<std::unique_ptr<GuardedListener>> withdrawnListeners;

    for (int round = 0; round < 1000; ++round)
    {
        std::vector<std::unique_ptr<GuardedListener>> listeners;

        for (int i = 0; i < 4; ++i)
        {
            listeners.push_back (std::make_unique<GuardedListener> (lateCalls));
            messageBus->addListener ("audio" + juce::String (i), listeners.back().get());
        }

        // Gives the publishing threads a chance to call the listeners before they are withdrawn
        // again.
        std::this_thread::yield();

        for (auto& listener : listeners)
        {
            messageBus->removeListener (listener.get());
            // Must come after removeListener: if it were set earlier, a call still allowed during
            // the removal would be counted as late.
            listener->withdrawn = true;
            totalCalls += listener->calls.load();
            withdrawnListeners.push_back (std::move (listener));
        }
    }

    stop = true;
    audio.join();
    server.join();

    EXPECT_EQ (lateCalls.load(), 0);
    // Guards against a run in which no listener was ever called, where a late count of zero would
    // prove nothing.
    EXPECT_GT (totalCalls, 0);
    EXPECT_GE (messageBus->getTopicNames().size(), 4);
}

TEST_F (MessageBusTest, ConcurrentCreationOfOneNameMakesOneTopic)
{
    // Many rounds, since a lost race shows only now and then.
    juce::StringArray expected;

    for (int round = 0; round < 200; ++round)
    {
        // Each round needs a new name, because only the first request for a name can race to
        // create its topic.
        const auto name = "shared-" + juce::String (round);
        expected.add (name);

        const auto seen = callFromThreads (8, [name] { return MessageBus::getInstance()->getTopic (name); });

        for (auto* topic : seen)
            ASSERT_EQ (topic, seen.front()) << name;
    }

    // Sorts with case respected, to match the bus's own order; as text "shared-10" comes before
    // "shared-2".
    expected.sort (false);
    EXPECT_EQ (bus().getTopicNames(), expected);
}
