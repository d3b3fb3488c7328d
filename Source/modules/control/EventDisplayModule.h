#pragma once

#include "graph/Event.h"
#include "graph/Module.h"

#include <vector>

/** Lists the events arriving at its input, for debugging a patch. Events
    arrive on the sender's thread (audio, clock timer or message thread); the
    history is read on the message thread. */
class EventDisplayModule : public Module
{
public:
    static constexpr int maxHistory = 1000;

    /** Neither argument is used. */
    EventDisplayModule (double sampleRateToUse, int bufferSizeToUse);

    /** Keeps a copy of the event in the history (the oldest goes when it is
        full) and deletes the event. Never blocks: an event that arrives while
        the history is being read is dropped. */
    void eventReceived (Event* event) override;

    /** The events kept, oldest first. Message thread. */
    std::vector<Event> getHistory() const;

    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

private:
    // A ring of preallocated slots, so that keeping an event allocates nothing.
    std::vector<Event> history;
    int firstEntry = 0;
    int numEntries = 0;
    mutable juce::SpinLock historyLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventDisplayModule)
};
