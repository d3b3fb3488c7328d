/*
 * Checks that adding a module to a patch's root through an undoable action keeps several records
 * in agreement. A test hands an action to the undo manager, then compares the root's module list,
 * the editor's child components, the selection and, for outputs, the mixer panel's lists and
 * strips. Undo and redo then run on that action to show that the module leaves and re-enters these
 * places together. Refused adds must leave no trace.
 */
#include "ActionTestSupport.h"

#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/TerminalModule.h"
#include "graph/AddModuleAction.h"
#include "graph/PrefabFactory.h"

namespace
{
    // The tests cast what these ids produce to AudioOut and TerminalModule, so an id that no
    // longer matches the catalogue shows up as a null cast.
    constexpr int audioOutId = 66;
    constexpr int knobId = 69;
    constexpr int terminalInId = 83;
    constexpr int imageId = 90;

    class AddModule : public ActionTest
    {
    protected:
        // The factory is one shared instance that outlives a test, so it is reset before each one.
        AddModule() { PrefabFactory::getInstance()->reset(); }

        Module* add (juce::int64 prefabId, juce::Point<int> at = { 40, 40 })
        {
            auto* action = new AddModuleAction (&editor, at, prefabId);

            // The undo manager owns the action from here on and deletes it when it is refused, so
            // a failed action must not be asked for its module.
            if (! perform (action))
                return nullptr;

            return action->getModule();
        }

        bool selectionHolds (const Module* module) const
        {
            const auto& selected = editor.selection.selectedModules;
            return std::find (selected.begin(), selected.end(), module) != selected.end();
        }

        // Looks the strip up by id. A missing strip is recorded as a failure, and the -1 returned
        // then also spoils a comparison with a volume such as 0.75.
        float stripVolume (int id) const
        {
            for (auto* strip : editor.mixerPanel->strips)
                if (strip->id == id)
                    return static_cast<float> (strip->getVolume());

            ADD_FAILURE() << "no strip " << id;
            return -1.0f;
        }
    };
}

TEST_F (AddModule, PrefabZeroIsRefusedWithNothingChanged)
{
    EXPECT_EQ (add (0), nullptr);
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_TRUE (root.modules->empty());
    EXPECT_FALSE (editor.dirty);
}

TEST_F (AddModule, AuxOutputsAreNamedInTurnAndUndoRedoRegisterThemOnce)
{
    std::vector<Module*> added;

    for (int k = 0; k < 3; ++k)
        added.push_back (add (auxOutId));

    for (int k = 0; k < 3; ++k)
    {
        ASSERT_NE (added[(size_t) k], nullptr);
        auto* aux = dynamic_cast<AuxOut*> (added[(size_t) k]);
        EXPECT_EQ (aux->getName(), "Aux " + juce::String (k + 1));
        EXPECT_FLOAT_EQ (stripVolume (aux->channelId), aux->getVolume());
        EXPECT_TRUE (selectionHolds (aux));
        EXPECT_TRUE (aux->selected);
    }

    EXPECT_EQ (numStrips(), 3u);
    EXPECT_TRUE (editor.running);  // a registration starts the engine
    auto* last = dynamic_cast<AuxOut*> (added.back());
    // Kept before the undo so that the old strip can be looked for afterwards. The check after the
    // redo reads channelId again, so the strip may come back under another id.
    const int lastStrip = last->channelId;

    ASSERT_TRUE (undoManager.undo());
    EXPECT_FALSE (rootHolds (last));
    EXPECT_FALSE (editorShows (last));
    EXPECT_FALSE (selectionHolds (last));
    EXPECT_FALSE (last->selected);
    EXPECT_FALSE (stripExists (lastStrip));
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 2u);
    EXPECT_TRUE (rootHolds (added[0]));

    ASSERT_TRUE (undoManager.redo());
    EXPECT_TRUE (rootHolds (last));
    EXPECT_TRUE (selectionHolds (last));
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 3u);
    // A size of three could hide one module listed twice and another lost; the count rules that
    // out for the last one.
    EXPECT_EQ (std::count (editor.mixerPanel->auxOutputs.begin(), editor.mixerPanel->auxOutputs.end(), last), 1);
    EXPECT_EQ (numStrips(), 3u);
    EXPECT_TRUE (stripExists (last->channelId));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (numStrips(), 2u);

    // The history lets go of the held module: it is deleted, and the editor
    // no longer reaches it.
    undoManager.clearUndoHistory();
    // Calls the listeners at once, so a deleted module that was still listening would be reached
    // here, inside the test.
    editor.sendSynchronousChangeMessage();
    EXPECT_EQ (root.modules->size(), 2u);
}

TEST_F (AddModule, AudioOutputWithoutDeviceGetsAnOutStripAtThreeQuarters)
{
    auto* out = dynamic_cast<AudioOut*> (add (audioOutId));
    ASSERT_NE (out, nullptr);
    // No device is opened by this fixture, so the name is a number in turn and not a device
    // channel's name.
    EXPECT_EQ (out->getName(), "Out 1");
    EXPECT_FLOAT_EQ (stripVolume (out->channelId), 0.75f);
    EXPECT_EQ (editor.mixerPanel->audioOutputs, (std::vector<AudioOut*> { out }));
}

TEST_F (AddModule, ImageLiesBehindEveryOtherModule)
{
    auto* knob = add (knobId);
    auto* image = add (imageId);
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (image, nullptr);
    // JUCE draws children in index order, so the lower index lies behind, although the image was
    // added second.
    EXPECT_LT (editor.getIndexOfChildComponent (image), editor.getIndexOfChildComponent (knob));
}

TEST_F (AddModule, TerminalGetsOneInterfacePinThroughUndoAndRedo)
{
    auto* terminal = dynamic_cast<TerminalModule*> (add (terminalInId));
    ASSERT_NE (terminal, nullptr);
    ASSERT_EQ (root.pins.size(), 1u);
    // Kept to show that redo brings back this very pin object and does not make another.
    auto* pin = root.pins[0];
    EXPECT_EQ (pin->getType(), Terminal::VALUE);
    EXPECT_EQ (pin->direction, Terminal::IN);
    EXPECT_EQ (pin->index, terminal->index);
    EXPECT_EQ (terminal->pins[0]->terminalLink, pin);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (root.pins.empty());

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (root.pins, (std::vector<Pin*> { pin }));
    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (root.pins.empty());
}

TEST_F (AddModule, TwoAddsUndoneInTurnTakeOutExactlyTheirModules)
{
    auto* first = add (knobId, { 10, 10 });
    auto* second = add (knobId, { 200, 10 });
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getPosition(), juce::Point<int> (10, 10));
    EXPECT_EQ (first->patchPosition, juce::Point<int> (10, 10));
    EXPECT_EQ (first->uiPosition, juce::Point<int> (10, 10));
    // Adding a module extends the selection and does not replace it.
    EXPECT_EQ (editor.selection.selectedModules, (std::vector<Module*> { first, second }));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (*root.modules, (std::vector<Module*> { first }));
    EXPECT_TRUE (editorShows (first));
    EXPECT_EQ (editor.selection.selectedModules, (std::vector<Module*> { first }));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_TRUE (root.modules->empty());
    EXPECT_TRUE (editor.selection.selectedModules.empty());

    ASSERT_TRUE (undoManager.redo());
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (*root.modules, (std::vector<Module*> { first, second }));
}

TEST_F (AddModule, CreatorsModuleIsAddedAsItIs)
{
    auto* container = new Module ("Module");
    container->index = 5;
    // Given a ready module as its last argument, the action adds that object and leaves its index
    // at 5.
    auto* action = new AddModuleAction (&editor, { 30, 30 }, 5, container);
    ASSERT_TRUE (perform (action));
    EXPECT_EQ (action->getModule(), container);
    EXPECT_TRUE (rootHolds (container));
    EXPECT_EQ (container->index, 5);
}
