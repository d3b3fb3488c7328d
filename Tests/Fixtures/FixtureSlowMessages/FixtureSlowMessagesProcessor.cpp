// A plug-in whose message thread spends nearly all its time in timer
// callbacks of 20 ms, each started a millisecond after the last, as a slow
// message thread on a loaded machine would. A host that makes, saves,
// restores or destroys it while such a callback runs is counted: the
// callback could be touching what the host call changes or frees.
// The count is read by the test through the exported function below.
#include "../FixturePassiveProcessor.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    // For the whole library, so that no callback touches an instance after
    // it might have been destroyed.
    std::atomic<int> callbacksRunning { 0 };
    std::atomic<int> hostCallsDuringCallbacks { 0 };

    void countIfACallbackRuns()
    {
        if (callbacksRunning.load() > 0)
            ++hostCallsDuringCallbacks;
    }

    struct FixtureSlowMessagesProcessor final : public FixturePassiveProcessor,
                                                private juce::Timer
    {
        FixtureSlowMessagesProcessor()
        {
            startTimer (1);
            // Long enough for a callback to start, were the message thread free.
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            countIfACallbackRuns();
        }

        ~FixtureSlowMessagesProcessor() override
        {
            stopTimer();
            countIfACallbackRuns();
        }

        void getStateInformation (juce::MemoryBlock& destination) override
        {
            countIfACallbackRuns();
            destination.append ("slow", 4);
        }

        void setStateInformation (const void*, int) override { countIfACallbackRuns(); }

    private:
        void timerCallback() override
        {
            ++callbacksRunning;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            --callbacksRunning;
        }
    };
}

extern "C" __attribute__ ((visibility ("default"))) int wirebankFixtureHostCallsDuringMessages()
{
    return hostCallsDuringCallbacks.load();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FixtureSlowMessagesProcessor();
}
