#include "scripting/FastBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

// The FastBus lives for the whole process, so every test uses names of its own.

TEST (FastBus, OneNameWithTwoTypesGivesTwoSeparateTopics)
{
    auto& bus = FastBus::getInstance();
    auto& asFloat = bus.getTopic<float> ("types.tempo");
    auto& asBool = bus.getTopic<bool> ("types.tempo");
    int floatCalls = 0, boolCalls = 0;

    FastBus::subscribe<float> ("types.tempo", [&] (const FastTopic<float>&) { ++floatCalls; });
    FastBus::subscribe<bool> ("types.tempo", [&] (const FastTopic<bool>&) { ++boolCalls; });

    EXPECT_EQ (asFloat.getValue(), 0.0f);
    EXPECT_FALSE (asBool.getValue());

    asFloat.setValue (140.0f);
    EXPECT_EQ (floatCalls, 1);
    EXPECT_EQ (boolCalls, 0);
    EXPECT_FALSE (asBool.getValue());
    EXPECT_EQ (&bus.getTopic<float> ("types.tempo"), &asFloat);
}

TEST (FastBus, ListenersHearChangesOnlyInSubscriptionOrder)
{
    std::vector<std::pair<int, bool>> heard;
    FastBus::subscribe<bool> ("order.running", [&] (const FastTopic<bool>& t) { heard.push_back ({ 1, t.getValue() }); });
    FastBus::subscribe<bool> ("order.running", [&] (const FastTopic<bool>& t) { heard.push_back ({ 2, t.getValue() }); });

    EXPECT_TRUE (heard.empty()) << "subscribing calls nothing";

    auto& running = FastBus::getInstance().getTopic<bool> ("order.running");
    running.setValue (false);
    EXPECT_TRUE (heard.empty()) << "the same value calls nobody";

    running.setValue (true);
    EXPECT_EQ (heard, (std::vector<std::pair<int, bool>> { { 1, true }, { 2, true } }));
}

TEST (FastBus, NaNAlwaysDiffers)
{
    int calls = 0;
    FastBus::subscribe<float> ("nan.tempo", [&] (const FastTopic<float>&) { ++calls; });

    FastBus::publish ("nan.tempo", std::nanf (""));
    FastBus::publish ("nan.tempo", std::nanf (""));

    EXPECT_EQ (calls, 2);
}

TEST (FastBus, TheEmptyNameIsATopic)
{
    int calls = 0;
    FastBus::subscribe<float> ("", [&] (const FastTopic<float>&) { ++calls; });
    FastBus::publish ("", 1.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (FastBus::getInstance().getTopic<float> ("").name, "");
}

TEST (FastBus, UnsubscribedCallbacksAreNeverCalled)
{
    int kept = 0, removed = 0;
    const auto id = FastBus::subscribe<float> ("unsub.tempo", [&] (const FastTopic<float>&) { ++removed; });
    FastBus::subscribe<float> ("unsub.tempo", [&] (const FastTopic<float>&) { ++kept; });

    EXPECT_TRUE (FastBus::unsubscribe<float> ("unsub.tempo", id));
    EXPECT_FALSE (FastBus::unsubscribe<float> ("unsub.tempo", id));
    FastBus::publish ("unsub.tempo", 90.0f);

    EXPECT_EQ (removed, 0);
    EXPECT_EQ (kept, 1);
}

TEST (FastBus, AnEmptyCallbackIsRefusedAndNeverThrows)
{
    EXPECT_EQ (FastBus::subscribe<bool> ("empty.running", {}), 0u);
    EXPECT_NO_THROW (FastBus::publish ("empty.running", true));
    EXPECT_TRUE (FastBus::getInstance().getTopic<bool> ("empty.running").getValue());
}

TEST (FastBus, SubscribingDuringAPassTakesEffectFromTheNextChange)
{
    auto& topic = FastBus::getInstance().getTopic<float> ("nested.tempo");
    int lateCalls = 0;
    bool subscribed = false;

    topic.subscribe ([&] (const FastTopic<float>& t)
    {
        if (! subscribed)
        {
            subscribed = true;
            const_cast<FastTopic<float>&> (t).subscribe ([&] (const FastTopic<float>&) { ++lateCalls; });
        }
    });

    topic.setValue (1.0f);
    EXPECT_EQ (lateCalls, 0);
    topic.setValue (2.0f);
    EXPECT_EQ (lateCalls, 1);
}

TEST (FastBus, ACallbackRemovedDuringAPassIsNotCalledLaterInIt)
{
    auto& topic = FastBus::getInstance().getTopic<bool> ("remove-in-pass.running");
    int victimCalls = 0;
    FastTopic<bool>::ListenerId victim = 0;

    topic.subscribe ([&] (const FastTopic<bool>&) { topic.unsubscribe (victim); });
    victim = topic.subscribe ([&] (const FastTopic<bool>&) { ++victimCalls; });

    topic.setValue (true);
    topic.setValue (false);

    EXPECT_EQ (victimCalls, 0);
}

// Publishers on two threads while the message thread subscribes callbacks
// that point at short-lived objects and withdraws them before they go.
TEST (FastBus, PublishSubscribeAndUnsubscribeFromThreeThreads)
{
    auto& topic = FastBus::getInstance().getTopic<float> ("threads.tempo");
    std::atomic<bool> stop { false };
    std::atomic<int> lateCalls { 0 };

    auto publisher = [&] (float offset)
    {
        for (int i = 0; ! stop.load(); ++i)
            topic.setValue (offset + (float) (i % 100));
    };

    std::thread audio (publisher, 0.0f);
    std::thread server (publisher, 1000.0f);

    for (int round = 0; round < 1000; ++round)
    {
        struct Owner { std::atomic<bool> withdrawn { false }; std::atomic<int> calls { 0 }; };
        auto owner = std::make_unique<Owner>();
        auto* raw = owner.get();

        const auto id = topic.subscribe ([raw, &lateCalls] (const FastTopic<float>&)
        {
            if (raw->withdrawn.load())
                ++lateCalls;

            raw->calls.fetch_add (1);
        });

        std::this_thread::yield();
        ASSERT_TRUE (topic.unsubscribe (id));
        owner->withdrawn = true;
    }

    stop = true;
    audio.join();
    server.join();

    EXPECT_EQ (lateCalls.load(), 0);
}
