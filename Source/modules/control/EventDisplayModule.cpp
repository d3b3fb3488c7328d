#include "modules/control/EventDisplayModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

#include <memory>

EventDisplayModule::EventDisplayModule (double, int)
    : history (static_cast<size_t> (maxHistory))
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 300, 200);
    setInterceptsMouseClicks (false, true);
}

void EventDisplayModule::eventReceived (Event* event)
{
    if (event == nullptr)
        return;

    const std::unique_ptr<Event> owned (event);
    const juce::SpinLock::ScopedTryLockType lock (historyLock);

    if (! lock.isLocked())
        return;

    if (numEntries < maxHistory)
    {
        history[static_cast<size_t> ((firstEntry + numEntries) % maxHistory)] = *event;
        ++numEntries;
    }
    else
    {
        history[static_cast<size_t> (firstEntry)] = *event;
        firstEntry = (firstEntry + 1) % maxHistory;
    }
}

std::vector<Event> EventDisplayModule::getHistory() const
{
    const juce::SpinLock::ScopedLockType lock (historyLock);
    std::vector<Event> events;
    events.reserve (static_cast<size_t> (numEntries));

    for (int i = 0; i < numEntries; ++i)
        events.push_back (history[static_cast<size_t> ((firstEntry + i) % maxHistory)]);

    return events;
}

void EventDisplayModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "Events", "", true } });
}

juce::String EventDisplayModule::getCategory()      { return "Display"; }
juce::String EventDisplayModule::getDescription()   { return "Zeigt empfangene Events in einer scrollbaren Liste an"; }
