/*
 * Checks how values, note data, audio and events pass between a container's pin and the terminal
 * inside the container. The terminal's pin points to the container pin through terminalLink:
 * getValue() follows that link on demand, while process() carries values, note data and audio
 * across. Events take another path and arrive because the terminal listens to the container pin.
 * SubPatch wires only the link, so a test that needs names, types or events to cross registers the
 * listener itself.
 */
#include "GraphTestSupport.h"

#include "engine/TerminalModule.h"
#include "graph/Event.h"
#include "graph/EventListener.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** A sub-patch: a container with one pin of the given direction and type,
        and inside it the terminal that stands for that pin. */
    struct SubPatch
    {
        // The type is set after construction because a new terminal starts as VALUE whatever type
        // it is given. configurePins() comes first, so that there is a pin for setType() to change
        // and for pins.front() to return.
        SubPatch (Terminal::TDirection containerPinDirection, Terminal::TType type)
        {
            containerPin = addPinTo (container, containerPinDirection, type);
            terminal = new TerminalModule (containerPinDirection, Terminal::VALUE);
            terminal->configurePins();
            terminal->setType (type);
            terminalPin = terminal->pins.front();
            terminalPin->terminalLink = containerPin;
            container.modules->push_back (terminal);
        }

        Module container { "Sub" };
        Pin* containerPin = nullptr;
        TerminalModule* terminal = nullptr;  // owned by the container
        Pin* terminalPin = nullptr;
    };

    struct RetainingListener : public EventListener
    {
        // Takes ownership, so the event stays readable after sendEvent has returned.
        void eventReceived (Event* event) override { received.emplace_back (event); }
        std::vector<std::unique_ptr<Event>> received;
    };
}

TEST (TerminalLink, ValueIsReadThroughAContainerPinWithExactlyOneSource)
{
    SubPatch sub (Terminal::IN, Terminal::VALUE);
    Pin outside (Terminal::VALUE), secondOutside (Terminal::VALUE);
    outside.value = 0.625f;
    secondOutside.value = 0.125f;
    // No source holds -1, so reading -1 proves that the pin fell back to its own value.
    sub.terminalPin->value = -1.0f;

    EXPECT_FLOAT_EQ (sub.terminalPin->getValue(), -1.0f);  // no source: its own value

    sub.containerPin->connections = { &outside };
    EXPECT_FLOAT_EQ (sub.terminalPin->getValue(), 0.625f);

    // Two sources are neither added up nor chosen between: the link is ignored as if there were
    // none.
    sub.containerPin->connections = { &outside, &secondOutside };
    EXPECT_FLOAT_EQ (sub.terminalPin->getValue(), -1.0f);
}

TEST (TerminalLink, ValueIsReadThroughNestedSubPatches)
{
    // inner terminal -> inner container pin -> outer terminal pin -> outer container pin -> source
    Pin source (Terminal::VALUE), outerContainerPin (Terminal::VALUE), outerTerminalPin (Terminal::VALUE);
    Pin innerContainerPin (Terminal::VALUE), innerTerminalPin (Terminal::VALUE);
    source.value = 3.5f;

    // The walk alternates between a terminalLink and the single connection of the pin it leads to.
    // Only source holds 3.5 and the other four pins stay at 0, so stopping early would give 0.
    outerContainerPin.connections = { &source };
    outerTerminalPin.terminalLink = &outerContainerPin;
    innerContainerPin.connections = { &outerTerminalPin };
    innerTerminalPin.terminalLink = &innerContainerPin;

    EXPECT_FLOAT_EQ (innerTerminalPin.getValue(), 3.5f);
}

TEST (TerminalLink, LinksFormingALoopDoNotHangTheReader)
{
    Pin a (Terminal::VALUE), b (Terminal::VALUE);
    a.terminalLink = &b;
    b.connections = { &a };  // damaged patch: the walk comes back to a
    a.value = 2.0f;

    // The walk goes from a to b and back to a, and has to end by itself with a's own 2.0. Ending
    // on b would give 0.
    EXPECT_FLOAT_EQ (a.getValue(), 2.0f);
}

TEST (TerminalLink, ValueAndNoteDataLeaveASubPatchThroughTheOutputTerminal)
{
    SubPatch sub (Terminal::OUT, Terminal::VALUE);
    Pin inside (Terminal::VALUE);
    inside.value = 0.75f;
    inside.note = 61;
    inside.setNoteData (61, 0.5f, true);
    // For an output terminal the source sits inside the sub-patch. process() reads it through this
    // connection and writes the result to the container pin outside.
    sub.terminalPin->connections = { &inside };

    sub.terminal->process();

    // Reads the stored value and not getValue(), so the check sees what process() wrote and not
    // something found by following links.
    EXPECT_FLOAT_EQ (sub.containerPin->value.load(), 0.75f);
    EXPECT_EQ (sub.containerPin->note.load(), 61);
    EXPECT_TRUE (sub.containerPin->isNoteEnabled (61));
    EXPECT_FLOAT_EQ (sub.containerPin->getNoteData (61), 0.5f);
}

TEST (TerminalLink, NoteDataEntersASubPatchThroughTheInputTerminal)
{
    SubPatch sub (Terminal::IN, Terminal::VALUE);
    Pin outside (Terminal::VALUE);
    outside.setNoteData (40, 0.3f, true);
    sub.containerPin->connections = { &outside };
    // The note number is set on the container pin and the note table on its source. After
    // process() both must be found on the terminal's pin.
    sub.containerPin->note = 40;

    sub.terminal->process();

    EXPECT_TRUE (sub.terminalPin->isNoteEnabled (40));
    EXPECT_FLOAT_EQ (sub.terminalPin->getNoteData (40), 0.3f);
    EXPECT_EQ (sub.terminalPin->note.load(), 40);
}

TEST (TerminalModule, NewTerminalIsAValueTerminalNamedT)
{
    // The types passed here have no effect, as the checks below show. A caller that wants another
    // type has to call setType() afterwards.
    TerminalModule input (Terminal::IN, Terminal::AUDIO);
    TerminalModule output (Terminal::OUT, Terminal::EVENT);
    input.configurePins();
    output.configurePins();

    for (auto* terminal : { &input, &output })
    {
        EXPECT_EQ (terminal->getType(), Terminal::VALUE);
        EXPECT_EQ (terminal->getName(), "T");
        EXPECT_EQ (terminal->getCategory(), "Input / Output");
        EXPECT_EQ (terminal->getWidth(), 120);
        EXPECT_EQ (terminal->getHeight(), 30);
        EXPECT_TRUE (terminal->isPrefab);
        EXPECT_FALSE (terminal->isContainer);
        ASSERT_EQ (terminal->pins.size(), 1u);
        EXPECT_EQ (terminal->pins.front()->getType(), Terminal::VALUE);
    }

    EXPECT_EQ (input.pins.front()->name, "In");
    // The pin faces the opposite way to the terminal: an input terminal hands its signal to the
    // modules inside through an OUT pin.
    EXPECT_EQ (input.pins.front()->direction, Terminal::OUT);
    EXPECT_EQ (output.pins.front()->name, "Out");
    EXPECT_EQ (output.pins.front()->direction, Terminal::IN);
}

TEST (TerminalModule, ContainerPinFollowsTheTerminalsNameAndType)
{
    SubPatch sub (Terminal::IN, Terminal::VALUE);
    // The container pin learns of a new name or type only as a change listener of the terminal.
    sub.terminal->addChangeListener (sub.containerPin);

    sub.terminal->setName ("Cutoff");
    sub.terminal->setType (Terminal::EVENT);
    // Change messages are delivered later by the message loop, so it has to run, here for 50 ms,
    // before the container pin can have followed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (sub.containerPin->name, "Cutoff");
    EXPECT_EQ (sub.containerPin->getType(), Terminal::EVENT);
    EXPECT_EQ (sub.terminalPin->getType(), Terminal::EVENT);
    // setType() also writes the property, where 1 stands for EVENT, as in the table of the next
    // test.
    EXPECT_EQ (static_cast<int> (sub.terminal->typeValue->getValue()), 1);

    sub.terminal->removeChangeListener (sub.containerPin);
}

TEST (TerminalModule, TypePropertyPicksAudioEventOrValue)
{
    TerminalModule terminal (Terminal::IN, Terminal::VALUE);
    terminal.configurePins();

    struct Case { juce::var text; Terminal::TType type; };
    // 0 and 1 pick AUDIO and EVENT, while 2 and the out-of-range 4 give VALUE. The text "x"
    // converts to the integer 0 and so ends up as AUDIO.
    const Case table[] = { { 0, Terminal::AUDIO }, { 1, Terminal::EVENT }, { 2, Terminal::VALUE },
                           { 4, Terminal::VALUE }, { "x", Terminal::AUDIO } };

    for (auto& row : table)
    {
        terminal.typeValue->setValue (row.text);
        // Passing true notifies the listeners at once. setValue() alone would notify them through
        // the message loop, after the checks below had already run.
        terminal.typeValue->getValueSource().sendChangeMessage (true);
        EXPECT_EQ (terminal.getType(), row.type) << row.text.toString();
        EXPECT_EQ (terminal.pins.front()->getType(), row.type);
    }
}

TEST (TerminalModule, AudioInputTerminalCopiesItsSingleSourceOrWritesZeros)
{
    SubPatch sub (Terminal::IN, Terminal::AUDIO);
    sub.terminal->setBuffersize (64);
    auto& inside = *sub.terminalPin->buffer;
    inside.clear();
    // Filling the whole channel with 1 makes both effects visible: the zeros written to the first
    // block and the untouched samples behind it.
    juce::FloatVectorOperations::fill (inside.getWritePointer (0), 1.0f, Pin::maxBlockSize);

    sub.terminal->process();

    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ (inside.getSample (0, i), 0.0f) << i;

    EXPECT_FLOAT_EQ (inside.getSample (0, 64), 1.0f);  // only one block is written
    // JUCE may skip work on a buffer marked as cleared, so the mark must be off while samples from
    // 64 onwards still hold 1.
    EXPECT_FALSE (inside.hasBeenCleared());

    Pin source (Terminal::AUDIO);
    // A ramp gives each sample its own value, so a copy shifted by even one sample would fail.
    for (int i = 0; i < Pin::maxBlockSize; ++i)
        source.buffer->setSample (0, i, static_cast<float> (i));

    sub.containerPin->connections = { &source };
    sub.terminal->process();

    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ (inside.getSample (0, i), static_cast<float> (i));
}

TEST (TerminalModule, AudioOutputTerminalCopiesExactlyOneBlockOfItsSingleSource)
{
    SubPatch sub (Terminal::OUT, Terminal::AUDIO);
    sub.terminal->setBuffersize (5000);  // limited to the pin buffers
    auto& outside = *sub.containerPin->buffer;
    // -1 marks samples that process() has not written.
    juce::FloatVectorOperations::fill (outside.getWritePointer (0), -1.0f, Pin::maxBlockSize);

    Pin first (Terminal::AUDIO), second (Terminal::AUDIO);
    for (int i = 0; i < Pin::maxBlockSize; ++i)
        first.buffer->setSample (0, i, 0.5f);

    sub.terminalPin->connections = { &first, &second };
    sub.terminal->process();
    EXPECT_FLOAT_EQ (outside.getSample (0, 0), -1.0f);  // two sources: nothing written

    sub.terminalPin->connections = { &first };
    sub.terminal->setBuffersize (32);
    sub.terminal->process();

    EXPECT_FLOAT_EQ (outside.getSample (0, 0), 0.5f);
    // A block of 32 fills samples 0 to 31, so 31 is the last one changed and 32 keeps its -1.
    EXPECT_FLOAT_EQ (outside.getSample (0, 31), 0.5f);
    EXPECT_FLOAT_EQ (outside.getSample (0, 32), -1.0f);

    // The block is larger than the 1024 samples of a pin buffer, so the copy has to stop there.
    // Sample 1023 is written and nothing beyond the end is touched.
    sub.terminal->setBuffersize (5000);
    sub.terminal->process();
    EXPECT_FLOAT_EQ (outside.getSample (0, Pin::maxBlockSize - 1), 0.5f);
}

TEST (TerminalModule, EventsCrossIntoTheSubPatch)
{
    SubPatch sub (Terminal::IN, Terminal::EVENT);
    // The terminal is itself the listener: it receives the container pin's event and sends it on
    // from its own pin, which is connected to receiver below.
    sub.containerPin->addEventListener (sub.terminal);

    Pin receiver (Terminal::EVENT);
    RetainingListener listener;
    receiver.addEventListener (&listener);
    sub.terminalPin->connections = { &receiver };

    auto* event = new Event();
    event->type = Event::NOTE;
    event->value = 60;
    // Ownership passes to the pin here, so event must not be used afterwards; the checks look at
    // the copy the listener kept.
    sub.containerPin->sendEvent (event);

    ASSERT_EQ (listener.received.size(), 1u);
    EXPECT_EQ (listener.received.front()->value, 60);
    // The event passed the container pin and the terminal's pin on its way, yet the source names
    // the last pin that delivered it.
    EXPECT_EQ (listener.received.front()->source, &receiver);
    EXPECT_NE (sub.terminalPin->lastEventTime.load(), 0);
}
