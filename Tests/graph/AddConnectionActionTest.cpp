/*
 * Runs an undoable wiring action against a real editor's root container and checks the two places
 * a wiring lives in: the link stored in one of the two pins, and the cable in the container's
 * list. The fixture marks pins as selected, an undo manager performs the action, and the tests
 * then compare both places after perform, undo and redo. Several tests change the patch between
 * those steps without telling the action, by adding a cable, deleting one or deleting a module.
 * Undo and redo must then go by what the patch holds now, not by what it held when the action ran.
 */
#include "GraphTestSupport.h"

#include "graph/AddConnectionAction.h"
#include "graph/Connection.h"
#include "graph/Event.h"
#include "graph/EventListener.h"
#include "graph/ModuleUtils.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Deletes each event it is given, because a receiver owns the event handed to it. Without the
    // delete, each send would leave one event behind.
    struct CountingListener : public EventListener
    {
        void eventReceived (Event* event) override { delete event; ++count; }
        int count = 0;
    };

    /** The editor's root holds an oscillator (outputs: audio, event, value)
        and a filter (inputs: audio, event, value); a local undo manager
        performs the actions as the editor does. */
    class AddConnectionActionTest : public ::testing::Test
    {
    protected:
        // The root takes over both modules, so a test may delete one only after taking it off the
        // module list. Each pin joins its module through addPin, which also gives it its direction
        // and number.
        AddConnectionActionTest()
        {
            root.modules->push_back (osc);
            root.modules->push_back (filter);
            audioOut = addPinTo (*osc, Terminal::OUT, Terminal::AUDIO);
            eventOut = addPinTo (*osc, Terminal::OUT, Terminal::EVENT);
            valueOut = addPinTo (*osc, Terminal::OUT, Terminal::VALUE);
            audioIn = addPinTo (*filter, Terminal::IN, Terminal::AUDIO);
            eventIn = addPinTo (*filter, Terminal::IN, Terminal::EVENT);
            valueIn = addPinTo (*filter, Terminal::IN, Terminal::VALUE);
        }

        /** Selects exactly the two pins, then performs a wiring dragged from the first. */
        bool wire (Module* from, Pin* fromPin, Pin* toPin)
        {
            // Each pin's flag is written, not just set, so the selection of an earlier call is
            // wiped. A null toPin matches no pin, which leaves only fromPin selected.
            for (auto* module : *root.modules)
                for (auto* pin : module->pins)
                    pin->selected = (pin == fromPin || pin == toPin);

            // Makes each wiring an undo step of its own; without it a later wiring would join the
            // same transaction and one undo would take back both.
            undoManager.beginNewTransaction();
            // The undo manager owns the action from here on. If perform returns false it deletes
            // the action and stores nothing, which is why a refused wiring leaves no undo step.
            return undoManager.perform (new AddConnectionAction (&editor, from, &root));
        }

        // Called before undo and redo, so that a redo which read the selection again, in place of
        // the pins it joined the first time, would find nothing and fail the test.
        void clearPinSelection()
        {
            for (auto* module : *root.modules)
                for (auto* pin : module->pins)
                    pin->selected = false;
        }

        // Counts cables in the root's list only; the links inside the pins are checked separately,
        // since either could change without the other.
        size_t numCables() const { return root.connections->size(); }

        /** What the editor's cable removal does: the cable goes behind the action's back. */
        void removeFirstCable()
        {
            // The pointer is saved before the erase, and the cable leaves the list before it is
            // deleted, so the list never holds a dead cable. The list must not be empty. Deleting
            // the cable also removes the link from its pins.
            auto* cable = root.connections->front();
            root.connections->erase (root.connections->begin());
            delete cable;
        }

        /** What module removal does, once the module's cables are gone. */
        void removeFilter()
        {
            // The filter must still be in the list, since erasing the end position is undefined.
            // Its pins die with it, so audioIn, eventIn and valueIn must not be used afterwards.
            root.modules->erase (std::find (root.modules->begin(), root.modules->end(), filter));
            delete filter;
            filter = nullptr;
        }

        SynthEditor editor { 44100.0, 512 };
        // Refers into editor and so has to be declared after it; members are initialised in the
        // order of their declaration.
        Module& root = *editor.root;
        Module* osc = makeModule (1, "Osc");
        Module* filter = makeModule (2, "Filter");
        Pin* audioOut = nullptr;
        Pin* eventOut = nullptr;
        Pin* valueOut = nullptr;
        Pin* audioIn = nullptr;
        Pin* eventIn = nullptr;
        Pin* valueIn = nullptr;
        juce::UndoManager undoManager;
    };
}

TEST_F (AddConnectionActionTest, OutputToInputAudioLinksTheInputAndAddsOneCable)
{
    ASSERT_TRUE (wire (osc, audioOut, audioIn));

    EXPECT_EQ (audioIn->connections, std::vector<Pin*> { audioOut });
    // A link is stored on one side only: the audio input lists its source and the output knows
    // nothing of it.
    EXPECT_TRUE (audioOut->connections.empty());
    ASSERT_EQ (numCables(), 1u);
    auto* cable = root.connections->front();
    EXPECT_EQ (cable->sourceModule, osc);
    EXPECT_EQ (cable->sourcePin, audioOut);
    EXPECT_EQ (cable->targetModule, filter);
    EXPECT_EQ (cable->targetPin, audioIn);
    EXPECT_TRUE (editor.isDirty());
    EXPECT_TRUE (undoManager.canUndo());
}

// The direction of the drag decides which end the cable calls its source, but not which pin holds
// the link: that stays with the audio input.
TEST_F (AddConnectionActionTest, InputToOutputMakesTheSameLinkWithTheCableStartingAtTheInput)
{
    ASSERT_TRUE (wire (filter, audioIn, audioOut));

    EXPECT_EQ (audioIn->connections, std::vector<Pin*> { audioOut });
    EXPECT_TRUE (audioOut->connections.empty());
    ASSERT_EQ (numCables(), 1u);
    EXPECT_EQ (root.connections->front()->sourcePin, audioIn);
    EXPECT_EQ (root.connections->front()->sourceModule, filter);
}

// An event is sent from the output to its receivers, so here the output keeps the list, the
// reverse of audio.
TEST_F (AddConnectionActionTest, EventLinksAreHeldByTheOutput)
{
    ASSERT_TRUE (wire (osc, eventOut, eventIn));

    EXPECT_EQ (eventOut->connections, std::vector<Pin*> { eventIn });
    EXPECT_TRUE (eventIn->connections.empty());
}

TEST_F (AddConnectionActionTest, AWiringThatLinksNothingIsDroppedAndLeavesThePatchClean)
{
    struct Case { const char* what; Pin* from; Pin* to; };
    // Each row breaks a different condition: equal directions, unequal types, and no second pin at
    // all.
    const Case table[] = { { "two outputs", audioOut, valueOut },
                           { "audio to value", audioOut, valueIn },
                           { "nothing selected on the target", audioOut, nullptr } };

    for (auto& row : table)
    {
        EXPECT_FALSE (wire (osc, row.from, row.to)) << row.what;
        EXPECT_EQ (numCables(), 0u) << row.what;
        EXPECT_FALSE (editor.isDirty()) << row.what;
        // The undo manager is new in each test, so a step found here could only come from one of
        // the refused wirings.
        EXPECT_FALSE (undoManager.canUndo()) << row.what;
    }

    for (auto* pin : { audioOut, valueOut, valueIn, audioIn })
        EXPECT_TRUE (pin->connections.empty());
}

TEST_F (AddConnectionActionTest, WiringTheSamePinsTwiceGivesOneLinkAndOneCable)
{
    ASSERT_TRUE (wire (osc, audioOut, audioIn));
    // The first wiring made the patch dirty. Clearing the flag lets the last check show that the
    // two refused repeats did not set it again.
    editor.setDirty (false);

    EXPECT_FALSE (wire (osc, audioOut, audioIn));
    EXPECT_FALSE (wire (filter, audioIn, audioOut));  // the reverse drag too

    EXPECT_EQ (audioIn->connections, std::vector<Pin*> { audioOut });
    EXPECT_EQ (numCables(), 1u);
    EXPECT_FALSE (editor.isDirty());
}

TEST_F (AddConnectionActionTest, UndoRedoSequencesKeepExactlyTheCablesTheyStandFor)
{
    // Another cable from the same event output must survive every step.
    auto* otherReceiver = makeModule (3, "Display");
    root.modules->push_back (otherReceiver);
    auto* otherIn = addPinTo (*otherReceiver, Terminal::IN, Terminal::EVENT);
    CountingListener otherListener, filterListener;
    otherIn->addEventListener (&otherListener);
    eventIn->addEventListener (&filterListener);
    // Made directly, outside the undo history, so no undo below may take it away.
    ModuleUtils::addConnection (osc, eventOut, otherReceiver, otherIn, root.connections);

    ASSERT_TRUE (wire (osc, eventOut, eventIn));
    clearPinSelection();
    EXPECT_EQ (numCables(), 2u);

    // Per round the other receiver hears two events and the filter one, as the filter is linked
    // only after the redo. Round 2 thus expects 5 after the undo, then 6 and 3 after the redo.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (undoManager.undo());
        EXPECT_EQ (numCables(), 1u);
        EXPECT_EQ (eventOut->connections, std::vector<Pin*> { otherIn });
        EXPECT_TRUE (eventIn->connections.empty());

        eventOut->sendEvent (new Event());
        EXPECT_EQ (otherListener.count, 2 * round + 1);

        ASSERT_TRUE (undoManager.redo());
        EXPECT_EQ (numCables(), 2u);
        // The redone link goes to the back of the list, behind the one that stayed.
        EXPECT_EQ (eventOut->connections, (std::vector<Pin*> { otherIn, eventIn }));

        eventOut->sendEvent (new Event());
        EXPECT_EQ (otherListener.count, 2 * round + 2);
        EXPECT_EQ (filterListener.count, round + 1);
    }

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (numCables(), 1u);
    EXPECT_TRUE (undoManager.canRedo());
}

TEST_F (AddConnectionActionTest, RedoThatFindsTheCableAlreadyThereLeavesItAlone)
{
    ASSERT_TRUE (wire (osc, audioOut, audioIn));
    clearPinSelection();
    ASSERT_TRUE (undoManager.undo());
    ASSERT_EQ (numCables(), 0u);

    // The same wiring is made by other code before the redo.
    ModuleUtils::addConnection (osc, audioOut, filter, audioIn, root.connections);
    // Kept to compare by address: the redo must add no second cable, and the undo after it must
    // not take this one for its own.
    auto* foreignCable = root.connections->front();

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (numCables(), 1u);

    ASSERT_TRUE (undoManager.undo());
    ASSERT_EQ (numCables(), 1u);
    EXPECT_EQ (root.connections->front(), foreignCable);
    EXPECT_EQ (audioIn->connections, std::vector<Pin*> { audioOut });
}

TEST_F (AddConnectionActionTest, UndoDoesNotTouchACableThatWasRemovedMeanwhile)
{
    ASSERT_TRUE (wire (osc, audioOut, audioIn));
    clearPinSelection();

    removeFirstCable();
    ASSERT_TRUE (audioIn->connections.empty());

    // The undo still reports success with its cable gone; a failure would make the undo manager
    // drop its history, and the redo below could not run.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (numCables(), 0u);

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (numCables(), 1u);
    EXPECT_EQ (audioIn->connections, std::vector<Pin*> { audioOut });

    // Has to remove the cable the redo made, not look for the one deleted earlier.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (numCables(), 0u);
    EXPECT_TRUE (audioIn->connections.empty());
}

TEST_F (AddConnectionActionTest, ActionsOutliveTheModulesTheyJoined)
{
    ASSERT_TRUE (wire (osc, valueOut, valueIn));
    clearPinSelection();
    ASSERT_TRUE (undoManager.undo());

    // The undo above already took the cable away, which removeFilter relies on. The action in the
    // history now refers to a pin that no longer exists.
    removeFilter();

    // The redo cannot wire anything: it fails, and the undo manager forgets the history.
    undoManager.redo();
    EXPECT_EQ (numCables(), 0u);
    EXPECT_FALSE (undoManager.canRedo());
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (AddConnectionActionTest, UndoAfterTheTargetModuleWentLeavesEverythingElse)
{
    ASSERT_TRUE (wire (osc, audioOut, audioIn));
    clearPinSelection();

    removeFirstCable();
    removeFilter();

    // With neither cable nor target pin left, the undo has nothing to do and still counts as done.
    EXPECT_TRUE (undoManager.undo());
    EXPECT_EQ (numCables(), 0u);
    EXPECT_TRUE (audioOut->connections.empty());
}
