/*
 * Exercises a process-wide bus whose topics are found by name and value type and call their
 * subscribers when the value changes. The tests change values through a topic reference or through
 * the static FastBus calls, which must reach the same topic, and count the calls in locals that
 * the callbacks capture by reference. The first tests fix what counts as a change and who hears
 * it. The later ones subscribe and unsubscribe while callbacks are running, first on one thread
 * and then on three.
 */
#include "scripting/FastBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

// The FastBus lives for the whole process: every test uses names of its own,
// starts from a known value and withdraws its callbacks before its locals go.

namespace
{
    template <typename Type>
    FastTopic<Type>& freshTopic (const juce::String& name, Type initial = Type())
    {
        auto& topic = FastBus::getInstance().getTopic<Type> (name);
        // Set before the test subscribes, so this change never shows up in the test's own counts.
        topic.setValue (initial);
        return topic;
    }

    template <typename Type>
    using Subscription = typename FastTopic<Type>::ScopedSubscription;
}

TEST (FastBus, OneNameWithTwoTypesGivesTwoSeparateTopics)
{
    auto& asFloat = freshTopic<float> ("types.tempo");
    auto& asBool = freshTopic<bool> ("types.tempo");
    int floatCalls = 0, boolCalls = 0;

    // Declared after the counters because locals are destroyed in reverse order: the subscription
    // ends while its counter still exists.
    Subscription<float> hearFloat (asFloat, [&] (const FastTopic<float>&) { ++floatCalls; });
    Subscription<bool> hearBool (asBool, [&] (const FastTopic<bool>&) { ++boolCalls; });

    asFloat.setValue (140.0f);

    EXPECT_EQ (floatCalls, 1);
    EXPECT_EQ (boolCalls, 0);
    EXPECT_FALSE (asBool.getValue());
    EXPECT_EQ (&FastBus::getInstance().getTopic<float> ("types.tempo"), &asFloat);
    // Pointers to two different topic types cannot be compared directly, hence the casts to void*.
    EXPECT_NE (static_cast<void*> (&asFloat), static_cast<void*> (&asBool));
}

TEST (FastBus, ListenersHearChangesOnlyInSubscriptionOrder)
{
    auto& running = freshTopic<bool> ("order.running");
    std::vector<std::pair<int, bool>> heard;

    Subscription<bool> first (running, [&] (const FastTopic<bool>& t) { heard.push_back ({ 1, t.getValue() }); });
    Subscription<bool> second (running, [&] (const FastTopic<bool>& t) { heard.push_back ({ 2, t.getValue() }); });
    EXPECT_TRUE (heard.empty()) << "subscribing calls nothing";

    running.setValue (false);
    EXPECT_TRUE (heard.empty()) << "the same value calls nobody";

    running.setValue (true);
    EXPECT_EQ (heard, (std::vector<std::pair<int, bool>> { { 1, true }, { 2, true } }));
}

TEST (FastBus, NaNAlwaysDiffers)
{
    auto& topic = freshTopic<float> ("nan.tempo");
    int calls = 0;
    Subscription<float> hear (topic, [&] (const FastTopic<float>&) { ++calls; });

    // NaN is unequal even to itself, so the second publish counts as a change as well and the
    // total is 2.
    FastBus::publish ("nan.tempo", std::nanf (""));
    FastBus::publish ("nan.tempo", std::nanf (""));

    EXPECT_EQ (calls, 2);
}

TEST (FastBus, TheEmptyNameIsATopic)
{
    auto& topic = freshTopic<float> ("");
    int calls = 0;
    Subscription<float> hear (topic, [&] (const FastTopic<float>&) { ++calls; });

    FastBus::publish ("", 1.0f);

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (topic.name, "");
}

TEST (FastBus, UnsubscribedCallbacksAreNeverCalled)
{
    auto& topic = freshTopic<float> ("unsub.tempo");
    int kept = 0, removed = 0;
    const auto id = FastBus::subscribe<float> ("unsub.tempo", [&] (const FastTopic<float>&) { ++removed; });
    Subscription<float> keptSubscription (topic, [&] (const FastTopic<float>&) { ++kept; });

    {
        // The subscription ends with this block, before anything is published, so it must add
        // nothing to removed.
        Subscription<float> scoped (topic, [&] (const FastTopic<float>&) { ++removed; });
    }

    EXPECT_TRUE (FastBus::unsubscribe<float> ("unsub.tempo", id));
    EXPECT_FALSE (FastBus::unsubscribe<float> ("unsub.tempo", id));
    FastBus::publish ("unsub.tempo", 90.0f);

    EXPECT_EQ (removed, 0);
    EXPECT_EQ (kept, 1);
}

TEST (FastBus, AnEmptyCallbackIsRefusedAndNeverThrows)
{
    freshTopic<bool> ("empty.running");

    // An id of 0 reports the refusal. The publish that follows must still store the value.
    EXPECT_EQ (FastBus::subscribe<bool> ("empty.running", {}), 0u);
    EXPECT_NO_THROW (FastBus::publish ("empty.running", true));
    EXPECT_TRUE (FastBus::getInstance().getTopic<bool> ("empty.running").getValue());
}

TEST (FastBus, SubscribingDuringAPassTakesEffectFromTheNextChange)
{
    auto& topic = freshTopic<float> ("nested.tempo");
    int lateCalls = 0;
    Subscription<float> late;

    Subscription<float> subscriber (topic, [&] (const FastTopic<float>&)
    {
        // The callback runs again on the second change; without this check it would replace the
        // late subscription during that pass.
        if (! late.isActive())
            late = Subscription<float> (topic, [&] (const FastTopic<float>&) { ++lateCalls; });
    });

    // The change from 0 to 1 creates the late subscription but must not call it; the change from 1
    // to 2 calls it once.
    topic.setValue (1.0f);
    EXPECT_EQ (lateCalls, 0);
    topic.setValue (2.0f);
    EXPECT_EQ (lateCalls, 1);
}

TEST (FastBus, ACallbackRemovedDuringAPassIsNotCalledLaterInIt)
{
    auto& topic = freshTopic<bool> ("remove-in-pass.running");
    int victimCalls = 0;
    Subscription<bool> victim;

    Subscription<bool> remover (topic, [&] (const FastTopic<bool>&) { victim.reset(); });
    // Subscribed after the remover, so its turn comes second and it is already withdrawn by then.
    // It is declared before the remover because the remover's callback refers to it.
    victim = Subscription<bool> (topic, [&] (const FastTopic<bool>&) { ++victimCalls; });

    topic.setValue (true);
    topic.setValue (false);

    EXPECT_EQ (victimCalls, 0);
}

// Publishers on two threads while the message thread subscribes callbacks
// and withdraws them; a callback counts every call that arrives after its
// withdrawal returned.
TEST (FastBus, PublishSubscribeAndUnsubscribeFromThreeThreads)
{
    auto& topic = freshTopic<float> ("threads.tempo");
    std::atomic<bool> stop { false };
    std::atomic<int> lateCalls { 0 };

    auto publisher = [&] (float offset)
    {
        // Successive values differ, and the threads use separate ranges (0 to 99 and 1000 to
        // 1099), so neither repeats what the other has just set and the callbacks keep running.
        for (int i = 0; ! stop.load(); ++i)
            topic.setValue (offset + (float) (i % 100));
    };

    std::thread audio (publisher, 0.0f);
    std::thread server (publisher, 1000.0f);

    for (int round = 0; round < 1000; ++round)
    {
        // Lives for one round only, so unsubscribe() must not return while a callback that reads
        // it is still running.
        std::atomic<bool> withdrawn { false };

        const auto id = topic.subscribe ([&withdrawn, &lateCalls] (const FastTopic<float>&)
        {
            if (withdrawn.load())
                ++lateCalls;
        });

        std::this_thread::yield();
        EXPECT_TRUE (topic.unsubscribe (id));
        // Raised only after unsubscribe() has returned, so a callback that sees true is running
        // too late.
        withdrawn = true;
    }

    stop = true;
    audio.join();
    server.join();

    EXPECT_EQ (lateCalls.load(), 0);
}
