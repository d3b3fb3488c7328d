#pragma once

#include "scripting/ChatGPTInterface.h"

#include <deque>
#include <optional>
#include <functional>
#include <memory>

/** The assistant client's worker: runs queued requests one after the other
    and hands each answer to the message thread. Destroying it cancels the
    request in flight and drops the rest; an answer posted before that is
    not delivered once the queue is gone. */
class AssistantRequestQueue : private juce::Thread
{
public:
    using Callback = std::function<void (const juce::String&)>;

    AssistantRequestQueue();
    ~AssistantRequestQueue() override;

    /** Message thread. */
    void add (ChatGPTInterface::Request request, Callback onAnswer);

    /** Requests queued, running or with an answer not yet delivered. */
    bool isBusy() const noexcept { return pending.load() > 0; }

private:
    struct Job
    {
        ChatGPTInterface::Request request;
        Callback onAnswer;
    };

    void run() override;

    juce::CriticalSection jobsLock;
    std::deque<Job> jobs;
    juce::WaitableEvent jobAdded;
    ChatGPTInterface::Cancellation cancellation;
    std::atomic<int> pending { 0 };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
