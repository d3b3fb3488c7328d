/*
 * Turns incoming events into rows of text in two stages. eventReceived() stamps an event with its
 * arrival time and queues it; collectPending() later drains the queue, formats each event and puts
 * it at the front of the history. The timer and both history getters go through collectPending(),
 * while the list box reads the history directly through the model callbacks. The history has no
 * lock, so it must be touched on the message thread only.
 */
#include "modules/control/EventDisplayModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

#include <memory>

EventDisplayModule::EventDisplayModule (double, int)
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 300, 200);

    listBox.setModel (this);
    listBox.setRowHeight (20);
    listBox.setMultipleSelectionEnabled (false);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    listBox.setColour (juce::ListBox::textColourId, juce::Colours::white);
    addAndMakeVisible (listBox);
    listBox.toFront (false);

    setResizable (true);
    // The module itself lets clicks through, but its children still receive them, so the list can
    // be scrolled and selected.
    setInterceptsMouseClicks (false, true);
    startTimer (16);
    // Places the list box right away rather than leaving it without bounds until the next change
    // of size.
    resized();
}

EventDisplayModule::~EventDisplayModule()
{
    // The list box holds a plain pointer to this object as its model. Stopping the timer and
    // clearing that pointer first ensures that neither calls back into a module being torn down.
    stopTimer();
    listBox.setModel (nullptr);
}

void EventDisplayModule::eventReceived (Event* event)
{
    if (event == nullptr)
        return;

    // Ownership is taken before the push, so the event is deleted even when the queue is full and
    // push() drops its copy.
    const std::unique_ptr<Event> owned (event);
    pending.push (*owned, juce::Time::currentTimeMillis());
}

// The returned text is also the key that colourOf() compares, so a label changed here must be
// changed there too, or its rows turn white.
juce::String EventDisplayModule::kindOf (int type)
{
    switch (type)
    {
        case Event::GATE:       return "GATE";
        case Event::NOTE:       return "NOTE";
        case Event::CONTROLLER: return "CC";
        case Event::PITCH_BEND: return "PITCH";
        case Event::CLOCK:      return "CLK";
        case Event::START:      return "START";
        case Event::STOP:       return "STOP";
        default:                return "UNKNOWN";
    }
}

juce::Colour EventDisplayModule::colourOf (const juce::String& kind)
{
    if (kind == "GATE")  return juce::Colours::green;
    if (kind == "NOTE")  return juce::Colours::cyan;
    if (kind == "CC")    return juce::Colours::yellow;
    if (kind == "PITCH") return juce::Colours::orange;
    if (kind == "CLK")   return juce::Colours::lightblue;
    if (kind == "START") return juce::Colours::lime;
    if (kind == "STOP")  return juce::Colours::red;
    return juce::Colours::white;
}

// A note event named "Keys" with note 60 and value 100 reads "Keys (Note: 60, Vel: 100)". The
// three clock kinds use fixed text and leave out the event's name.
juce::String EventDisplayModule::describe (const Event& e)
{
    switch (e.type)
    {
        case Event::GATE:       return e.name + " (Gate: " + juce::String (e.value) + ")";
        case Event::NOTE:       return e.name + " (Note: " + juce::String (e.note) + ", Vel: " + juce::String (e.value) + ")";
        case Event::CONTROLLER: return e.name + " (CC" + juce::String (e.number) + ": " + juce::String (e.value) + ")";
        case Event::PITCH_BEND: return e.name + " (Pitch: " + juce::String (e.value) + ")";
        case Event::CLOCK:      return "MIDI Clock";
        case Event::START:      return "MIDI Clock Start";
        case Event::STOP:       return "MIDI Clock Stop";
        default:                return e.name;
    }
}

juce::String EventDisplayModule::timestampOf (juce::int64 millisecondsSinceEpoch)
{
    const juce::Time time (millisecondsSinceEpoch);
    return time.formatted ("%H:%M:%S.") + juce::String (time.getMilliseconds());
}

bool EventDisplayModule::collectPending()
{
    EventHandOver::Item item;
    bool any = false;

    while (pending.pop (item))
    {
        EventEntry entry;
        // The sender's time is shown, not the time of collection, so waiting for the next tick
        // does not shift it.
        entry.timestamp = timestampOf (item.arrivalMs);
        entry.kind = kindOf (item.event.type);
        entry.name = item.event.name;
        entry.value = item.event.value;
        entry.note = item.event.note;
        entry.description = describe (item.event);
        entry.type = item.event.type;
        entry.number = item.event.number;
        // Adding at the front makes row 0 the newest. Once 1000 rows are held, each further event
        // pushes the oldest off the back.
        history.push_front (std::move (entry));

        while ((int) history.size() > maxHistory)
            history.pop_back();

        any = true;
    }

    return any;
}

const std::deque<EventDisplayModule::EventEntry>& EventDisplayModule::getEntries()
{
    // The caller gets a reference to the live history, so a later collection changes what it sees
    // and can invalidate iterators into it.
    collectPending();
    return history;
}

std::vector<Event> EventDisplayModule::getHistory()
{
    collectPending();
    std::vector<Event> events;
    events.reserve (history.size());

    // Walking backwards restores the order of arrival. Rows keep only these five fields of an
    // event, so the message of a rebuilt event stays at its default.
    for (auto it = history.rbegin(); it != history.rend(); ++it)
    {
        Event event;
        event.type = it->type;
        event.name = it->name;
        event.value = it->value;
        event.note = it->note;
        event.number = it->number;
        events.push_back (event);
    }

    return events;
}

void EventDisplayModule::timerCallback()
{
    // However many events arrived, the list is refreshed once per tick.
    if (! collectPending())
        return;

    ++listUpdates;
    // With a full history the row count stays at 1000 while every row's content moves down, so a
    // repaint is needed as well; it also redraws the event total in paint().
    listBox.updateContent();
    repaint();
}

int EventDisplayModule::getNumRows()
{
    // Does not collect, so asking for the row count never changes the rows while the list is being
    // laid out or painted.
    return (int) history.size();
}

void EventDisplayModule::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The background comes before the range check because a list box may also ask for rows past
    // the last one, to fill its empty space.
    if (rowIsSelected)
        g.fillAll (juce::Colours::darkblue.withAlpha (0.3f));
    else if (row % 2 == 0)
        g.fillAll (juce::Colours::black.withAlpha (0.1f));

    if (! juce::isPositiveAndBelow (row, (int) history.size()))
        return;

    const auto& entry = history[(size_t) row];
    g.setFont (juce::Font (11.0f));
    g.setColour (juce::Colours::white);
    g.drawText (entry.timestamp, 2, 0, 60, height, juce::Justification::centredLeft, true);
    g.setColour (colourOf (entry.kind));
    g.drawText (entry.kind, 65, 0, 60, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::lightgrey);
    // The columns start at 2, 65 and 130; a width of width - 135 ends the description 5 pixels
    // before the right edge.
    g.drawText (entry.description, 130, 0, width - 135, height, juce::Justification::centredLeft, true);
}

juce::Component* EventDisplayModule::refreshComponentForRow (int, bool, juce::Component* existing)
{
    // The list box hands over ownership of the existing component, so it must be deleted when it
    // is not returned. Returning none leaves the row to paintListBoxItem().
    delete existing;
    return nullptr;
}

void EventDisplayModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f));
    g.drawText ("Event Display", 5, 5, getWidth() - 10, 15, juce::Justification::centred, true);
    g.setColour (juce::Colours::lightgrey);
    g.setFont (juce::Font (10.0f));
    g.drawText (juce::String ((int) history.size()) + " events", 5, getHeight() - 15, getWidth() - 10, 12, juce::Justification::right, true);
}

void EventDisplayModule::resized()
{
    Module::resized();
    // Leaves 25 pixels above for the title and 20 below for the event total. At 300 x 200 the list
    // is 290 x 155 and ends at y = 180, above the total at y = 185.
    listBox.setBounds (5, 25, getWidth() - 10, getHeight() - 45);
}

void EventDisplayModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::EVENT, "Events", "", true } });
}

juce::String EventDisplayModule::getCategory()      { return "Display"; }
juce::String EventDisplayModule::getDescription()   { return "Zeigt empfangene Events in einer scrollbaren Liste an"; }
