#include "scripting/AssistantRequestQueue.h"

AssistantRequestQueue::AssistantRequestQueue()
    : juce::Thread ("Assistant")
{
}

AssistantRequestQueue::~AssistantRequestQueue()
{
    *alive = false;
    signalThreadShouldExit();
    cancellation.cancel();
    jobAdded.signal();
    stopThread (5000);
}

void AssistantRequestQueue::add (ChatGPTInterface::Request request, Callback onAnswer)
{
    {
        const juce::ScopedLock lock (jobsLock);
        jobs.push_back ({ std::move (request), std::move (onAnswer) });
    }

    ++pending;
    startThread();   // does nothing while it runs
    jobAdded.signal();
}

void AssistantRequestQueue::run()
{
    while (! threadShouldExit())
    {
        std::optional<Job> job;

        {
            const juce::ScopedLock lock (jobsLock);

            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
            }
        }

        if (! job.has_value())
        {
            jobAdded.wait (-1);   // add() and the destructor signal it
            continue;
        }

        auto answer = ChatGPTInterface::send (job->request, &cancellation);
        job->request.apiKey.clear();

        juce::MessageManager::callAsync ([flag = alive, this, onAnswer = std::move (job->onAnswer), answer = std::move (answer)]
        {
            if (! flag->load())
                return;

            --pending;

            if (onAnswer)
                onAnswer (answer);
        });
    }
}
