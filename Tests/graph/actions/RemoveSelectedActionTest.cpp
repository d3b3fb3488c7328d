/*
 * Checks that removing the selected modules and cables detaches them from everything that refers
 * to them, and that undo attaches them again. The fixture wires one source pin to an aux output
 * and to a plain module, so a test can remove one cable's end and watch the other cable. Removed
 * objects are kept by the action; clearing the history while they are out deletes them. The tests
 * therefore also look at the mixer, interface pins and message bus after that point, where a
 * forgotten registration would still refer to a deleted object.
 */
#include "ActionTestSupport.h"

#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/TerminalModule.h"
#include "graph/Connection.h"
#include "graph/ModuleUtils.h"
#include "graph/RemoveSelectedAction.h"
#include "modules/control/SubscriberModule.h"
#include "scripting/MessageBus.h"

namespace
{
    // Looks at one side only. A cable's link is listed by the input pin it enters, so the tests
    // pass the input pin as holder and the output pin as linked.
    bool lists (const Pin* holder, const Pin* linked)
    {
        return std::find (holder->connections.begin(), holder->connections.end(), linked) != holder->connections.end();
    }

    class RemoveSelected : public ActionTest
    {
    protected:
        // Builds source (1) feeding both aux (2) and other (3). The pins have to exist before the
        // cables are made; addLoaded() configures those of aux and also gives it the single strip
        // the tests start from.
        RemoveSelected()
        {
            source = addModule (1, 10, 10);
            sourceOut = new Pin (Terminal::AUDIO);
            source->addPin (Terminal::OUT, sourceOut);
            aux = addLoaded<AuxOut> (2);
            other = addModule (3, 300, 10);
            otherIn = new Pin (Terminal::AUDIO);
            other->addPin (Terminal::IN, otherIn);
            ModuleUtils::addConnection (source, sourceOut, aux, aux->pins[0], root.connections);
            ModuleUtils::addConnection (source, sourceOut, other, otherIn, root.connections);
        }

        // Returns the first cable that leads into the module, or null; the fixture makes one cable
        // per target, so there is no doubt which one is meant.
        Connection* cableTo (const Module* target) const
        {
            for (auto* cable : *root.connections)
                if (cable->targetModule == target)
                    return cable;

            return nullptr;
        }

        // These pointers own nothing. A removed module stays valid through them only as long as
        // the action in the undo history holds it.
        Module* source = nullptr;
        Pin* sourceOut = nullptr;
        AuxOut* aux = nullptr;
        Module* other = nullptr;
        Pin* otherIn = nullptr;
    };
}

TEST_F (RemoveSelected, DeletedMixerModuleLeavesTheMixerAndComesBackWithItsCableOnUndo)
{
    // Read before the removal, to check that this strip is gone; after the undo the strip is
    // looked up by the current channelId, which may differ.
    const int firstStrip = aux->channelId;
    ASSERT_TRUE (stripExists (firstStrip));
    ASSERT_TRUE (lists (aux->pins[0], sourceOut));
    select ({ aux });

    ASSERT_TRUE (perform (new RemoveSelectedAction (&editor)));
    EXPECT_FALSE (rootHolds (aux));
    EXPECT_FALSE (editorShows (aux));
    EXPECT_TRUE (editor.mixerPanel->auxOutputs.empty());
    EXPECT_FALSE (stripExists (firstStrip));
    EXPECT_EQ (cableTo (aux), nullptr);
    EXPECT_NE (cableTo (other), nullptr);  // a cable not touching it stays
    // Taking the cable out of the root's list is not enough: the input pin's own link has to go as
    // well.
    EXPECT_FALSE (lists (aux->pins[0], sourceOut));
    EXPECT_TRUE (editor.selection.selectedModules.empty());
    EXPECT_TRUE (editor.running);
    EXPECT_TRUE (editor.dirty);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (rootHolds (aux));
    // The module comes back at the end of the list, not in its old place: source, aux, other
    // becomes source, other, aux.
    EXPECT_EQ (root.modules->back(), aux);
    EXPECT_TRUE (editorShows (aux));
    ASSERT_EQ (editor.mixerPanel->auxOutputs.size(), 1u);
    EXPECT_TRUE (stripExists (aux->channelId));
    EXPECT_EQ (numStrips(), 1u);
    EXPECT_NE (cableTo (aux), nullptr);
    EXPECT_TRUE (lists (aux->pins[0], sourceOut));
    EXPECT_FALSE (aux->selected);
    EXPECT_TRUE (editor.selection.selectedModules.empty());

    // Redo takes out the same module, whatever is selected now.
    select ({ other });
    ASSERT_TRUE (undoManager.redo());
    EXPECT_FALSE (rootHolds (aux));
    EXPECT_TRUE (rootHolds (other));
    EXPECT_EQ (numStrips(), 0u);
    EXPECT_TRUE (editor.mixerPanel->auxOutputs.empty());
    EXPECT_EQ (cableTo (aux), nullptr);

    // A second undo shows that the redo recorded enough to restore the strip and the cable's link
    // once more.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (rootHolds (aux));
    EXPECT_EQ (numStrips(), 1u);
    EXPECT_TRUE (lists (aux->pins[0], sourceOut));
}

TEST_F (RemoveSelected, SelectedCableGoesAloneAndUndoRestoresItsLink)
{
    auto* cable = cableTo (other);
    // A cable carries its own selected flag and is not part of the module selection, which stays
    // empty here.
    cable->selected = true;
    select ({});

    ASSERT_TRUE (perform (new RemoveSelectedAction (&editor)));
    EXPECT_EQ (cableTo (other), nullptr);
    EXPECT_FALSE (lists (otherIn, sourceOut));
    EXPECT_TRUE (rootHolds (other));
    EXPECT_NE (cableTo (aux), nullptr);

    ASSERT_TRUE (undoManager.undo());
    // The same cable object returns, so pointers to it remain good across the undo.
    EXPECT_EQ (cableTo (other), cable);
    EXPECT_TRUE (lists (otherIn, sourceOut));
}

TEST_F (RemoveSelected, NothingSelectedIsRefusedAndTheEngineRuns)
{
    select ({});
    EXPECT_FALSE (perform (new RemoveSelectedAction (&editor)));
    EXPECT_FALSE (undoManager.canUndo());
    // A refused removal must not leave the engine stopped either.
    EXPECT_TRUE (editor.running);
    EXPECT_EQ (root.modules->size(), 3u);
}

TEST_F (RemoveSelected, TerminalInterfacePinsLeaveAndReturnToTheirPlaces)
{
    std::vector<TerminalModule*> terminals;

    for (int k = 0; k < 6; ++k)
        root.addPin (Terminal::IN, new Pin (Terminal::VALUE));

    const auto pinsBefore = root.pins;

    for (int place : { 2, 5 })
    {
        auto* terminal = new TerminalModule (Terminal::IN, Terminal::VALUE);
        // A terminal belongs to an interface pin through the shared index and through
        // terminalLink, so both are set by hand here.
        terminal->index = root.pins[(size_t) place]->index;
        terminal->configurePins();
        terminal->pins[0]->terminalLink = root.pins[(size_t) place];
        root.modules->push_back (terminal);
        editor.addAndMakeVisible (terminal);
        terminals.push_back (terminal);
    }

    select ({ terminals[0], terminals[1] });
    ASSERT_TRUE (perform (new RemoveSelectedAction (&editor)));
    EXPECT_EQ (root.pins.size(), 4u);
    // The size alone would not tell which pins went, so the two linked ones are looked for by
    // pointer.
    EXPECT_EQ (std::count (root.pins.begin(), root.pins.end(), pinsBefore[2]), 0);
    EXPECT_EQ (std::count (root.pins.begin(), root.pins.end(), pinsBefore[5]), 0);

    ASSERT_TRUE (undoManager.undo());
    // The order has to match too. Four pins remain after the removal, so place 5 exists again only
    // once the pin of place 2 is back: pins have to return from the lowest place up.
    EXPECT_EQ (root.pins, pinsBefore);
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (root.pins.size(), 4u);

    // The action owns the terminals and their pins now and deletes them.
    undoManager.clearUndoHistory();
    EXPECT_EQ (root.pins.size(), 4u);
}

TEST_F (RemoveSelected, ContainerTakesItsInnerMixerModulesWithIt)
{
    auto* container = addModule (10, 50, 300);
    auto* innerOut = new AudioOut();
    innerOut->index = 11;
    innerOut->configurePins();
    auto* innerAux = new AuxOut();
    innerAux->index = 12;
    innerAux->configurePins();
    container->modules->push_back (innerOut);
    container->modules->push_back (innerAux);
    // The inner modules are registered one by one, although only the container is a child of the
    // root. With the fixture's aux that makes three strips.
    editor.configureAudioModule (innerOut, &editor);
    editor.configureAudioModule (innerAux, &editor);
    ASSERT_EQ (numStrips(), 3u);

    select ({ container });
    // Only the container is selected, so the removal has to search inside it for modules that hold
    // strips.
    ASSERT_TRUE (perform (new RemoveSelectedAction (&editor)));
    EXPECT_EQ (numStrips(), 1u);  // only the top-level aux's
    EXPECT_TRUE (editor.mixerPanel->audioOutputs.empty());
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 1u);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (numStrips(), 3u);
    EXPECT_EQ (editor.mixerPanel->audioOutputs.size(), 1u);
    EXPECT_TRUE (stripExists (innerOut->channelId));
    EXPECT_TRUE (stripExists (innerAux->channelId));

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (numStrips(), 1u);

    // Dropping the history deletes the container; nothing of it may stay
    // registered with the editor or the mixer.
    undoManager.clearUndoHistory();
    // Calls the editor's listeners at once, while the deleted inner modules could still be among
    // them if their registration had been left behind.
    editor.sendSynchronousChangeMessage();
    EXPECT_EQ (editor.mixerPanel->auxOutputs, (std::vector<AuxOut*> { aux }));
    EXPECT_TRUE (editor.mixerPanel->audioOutputs.empty());
}

TEST_F (RemoveSelected, DroppedHistoryLeavesLinksMadeSinceAlone)
{
    cableTo (other)->selected = true;
    select ({});
    ASSERT_TRUE (perform (new RemoveSelectedAction (&editor)));

    // The same two pins are wired again by a new cable.
    ModuleUtils::addConnection (source, sourceOut, other, otherIn, root.connections);
    ASSERT_TRUE (lists (otherIn, sourceOut));

    // Deletes the action together with the old cable. That cable names the same two pins as the
    // new one, so its end must not unlink them.
    undoManager.clearUndoHistory();
    EXPECT_TRUE (lists (otherIn, sourceOut));
}

TEST_F (RemoveSelected, UndoRefusesWhenAModuleItRecordedIsGone)
{
    cableTo (other)->selected = true;
    select ({});
    ASSERT_TRUE (perform (new RemoveSelectedAction (&editor)));

    // The module at the cable's far end is deleted outside the undo history.
    root.modules->erase (std::find (root.modules->begin(), root.modules->end(), other));
    // The cable kept by the action still leads to this module, so undo has to notice that its far
    // end is gone before it reconnects anything.
    delete other;

    // The refused undo makes the undo manager drop the history.
    undoManager.undo();
    // JUCE's undo() returns true whenever there was a transaction to undo, even if its action
    // refused, so the refusal is read from the emptied history instead.
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_FALSE (undoManager.canRedo());
    EXPECT_EQ (root.connections->size(), 1u);  // only the aux cable
    // The aux cable still leaves this pin, yet the list is empty, because links are listed by the
    // input pin. An entry here would come from a half-done undo.
    EXPECT_TRUE (sourceOut->connections.empty());
}

TEST_F (RemoveSelected, SubscriberInsideADeletedContainerStopsListeningUntilUndo)
{
    auto* container = addModule (20, 400, 400);
    auto* subscriber = new SubscriberModule();
    subscriber->index = 21;
    subscriber->configurePins();
    container->modules->push_back (subscriber);
    subscriber->setTopic ("actions.test.level");
    auto* bus = MessageBus::getInstance();
    // Reads the value last delivered to the subscriber's pin. It goes through a plain pointer, so
    // it must not be called once the history is cleared.
    const auto heard = [subscriber] { return subscriber->pins[0]->value.load(); };

    // Shows first that updates do arrive; without this, the silence after the removal would prove
    // nothing.
    bus->updateTopic ("actions.test.level", 0.25f);
    ASSERT_FLOAT_EQ (heard(), 0.25f);

    select ({ container });
    ASSERT_TRUE (perform (new RemoveSelectedAction (&editor)));
    bus->updateTopic ("actions.test.level", 0.5f);
    // Each update sends a different value, so the old 0.25 shows that 0.5 was not delivered.
    EXPECT_FLOAT_EQ (heard(), 0.25f);

    ASSERT_TRUE (undoManager.undo());
    bus->updateTopic ("actions.test.level", 0.75f);
    EXPECT_FLOAT_EQ (heard(), 0.75f);

    ASSERT_TRUE (undoManager.redo());
    bus->updateTopic ("actions.test.level", 0.125f);
    // The last value heard is 0.75, from the time between undo and redo; 0.125 must not have
    // arrived.
    EXPECT_FLOAT_EQ (heard(), 0.75f);

    // Deleted with the history: later updates reach nothing that has gone.
    undoManager.clearUndoHistory();
    // There is no value left to compare, as the subscriber has been deleted; the test passes if
    // the update runs without touching it.
    bus->updateTopic ("actions.test.level", 1.0f);
}
