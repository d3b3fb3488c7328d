#pragma once

#include "graph/Event.h"
#include "graph/Module.h"
#include "modules/control/EventHandOver.h"

#include <deque>
#include <vector>

/** Lists the events arriving at its input, newest first, for debugging a
    patch. Events arrive on the sender's thread (audio, clock timer or message
    thread) and only go into a preallocated hand-over there; the message
    thread's 16 ms timer takes them out, formats the rows and refreshes the
    list once per tick that found something. */
class EventDisplayModule : public Module,
                           public juce::ListBoxModel,
                           private juce::Timer
{
public:
    static constexpr int maxHistory = 1000;

    /** One row of the list. */
    struct EventEntry
    {
        juce::String timestamp;  // local time of arrival, "HH:MM:SS." and the milliseconds
        juce::String kind;
        juce::String name;
        int value = 0;
        int note = 0;
        juce::String description;
        int type = 0;
        int number = 0;
    };

    /** Neither argument is used. */
    EventDisplayModule (double sampleRateToUse, int bufferSizeToUse);
    ~EventDisplayModule() override;

    /** Hands a copy of the event to the message thread and deletes the event.
        Any thread; never blocks or allocates. */
    void eventReceived (Event* event) override;

    /** Takes the events handed over so far into the history; true when there
        were any. The timer calls it; message thread. */
    bool collectPending();

    /** The rows, newest first, after collecting what was handed over. Message thread. */
    const std::deque<EventEntry>& getEntries();

    /** The events kept, oldest first, after collecting what was handed over. Message thread. */
    std::vector<Event> getHistory();

    /** The kind text, colour and description of an event. */
    static juce::String kindOf (int type);
    static juce::Colour colourOf (const juce::String& kind);
    static juce::String describe (const Event& event);
    static juce::String timestampOf (juce::int64 millisecondsSinceEpoch);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

    int getListUpdateCount() const noexcept { return listUpdates; }

    juce::ListBox listBox { "Event List" };

private:
    void timerCallback() override;

    EventHandOver pending;
    std::deque<EventEntry> history;  // message thread only
    int listUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventDisplayModule)
};
