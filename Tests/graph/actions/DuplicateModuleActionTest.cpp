/*
 * Checks that duplicating a module yields an independent copy that undo and redo can take out and
 * put back. A container is copied with its inner modules and cables under shifted indices, while a
 * catalogue module is made afresh with default settings. The tests follow the copy through the
 * root, the selection and the mixer panel, and compare the factory's index counter with the
 * indices the copy uses. A source that has been deleted must be refused.
 */
#include "ActionTestSupport.h"

#include "engine/AuxOut.h"
#include "graph/Connection.h"
#include "graph/DuplicateModuleAction.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"

namespace
{
    class DuplicateModule : public ActionTest
    {
    protected:
        DuplicateModule() { PrefabFactory::getInstance()->reset(); }

        Module* duplicate (Module* source, juce::Point<int> at = { 60, 300 })
        {
            // The action gets both the source's id and the source itself; the tests cover a
            // container and a catalogue module through this one call.
            auto* action = new DuplicateModuleAction (&editor, at, source->getId(), source);
            return perform (action) ? action->getModule() : nullptr;
        }

        /** A container with index 7 holding two aux outputs joined to an
            inner module by one cable, the way a loaded patch has it. */
        Module* makeContainer()
        {
            auto* container = addModule (7, 20, 20);
            auto& catalogue = *PrefabFactory::getInstance();
            // Indices drawn from here on start at 8, above the container's own 7.
            catalogue.nextIndex = 8;

            auto* source = catalogue.getPrefab (auxOutId, 44100.0f, 512);
            auto* target = catalogue.getPrefab (auxOutId, 44100.0f, 512);
            auto* plain = new Module ("Inner");
            plain->index = catalogue.drawIndex();
            auto* plainOut = new Pin (Terminal::AUDIO);
            plain->addPin (Terminal::OUT, plainOut);
            // The order matters to the tests: the cable's target sits at place 1, where the copied
            // cable is expected to point.
            container->modules->insert (container->modules->end(), { source, target, plain });
            // The cable goes into the container's own list, not the root's, so it has to be copied
            // along with the container.
            ModuleUtils::addConnection (plain, plainOut, target, target->pins[0], container->connections);

            for (auto* inner : *container->modules)
                editor.configureAudioModule (inner, &editor);

            return container;
        }
    };
}

TEST_F (DuplicateModule, ContainerCopyTakesFreshIndicesAndReservesThemAll)
{
    auto* source = makeContainer();
    const auto stripsBefore = numStrips();
    auto& catalogue = *PrefabFactory::getInstance();
    // The counter's value becomes the offset of the copy: the container's 7 turns into 7 + 40 =
    // 47, and each inner index grows by 40 as well.
    catalogue.nextIndex = 40;
    select ({ source });

    auto* copy = duplicate (source);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->index, 47);
    EXPECT_EQ (copy->getName(), source->getName());
    EXPECT_EQ (copy->getPosition(), juce::Point<int> (60, 300));
    EXPECT_EQ (copy->getWidth(), source->getWidth());
    ASSERT_EQ (copy->modules->size(), 3u);

    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ ((*copy->modules)[k]->index, (*source->modules)[k]->index + 40);

    ASSERT_EQ (copy->connections->size(), 1u);
    // The copied cable must lead to the copy's own module at place 1; pointing at the source's
    // module would tie the two containers together.
    EXPECT_EQ (copy->connections->front()->targetModule, (*copy->modules)[1]);

    // Nothing made later may take an index the copy uses.
    EXPECT_GT (catalogue.nextIndex, ModuleUtils::maxIndexInTree (copy->modules));
    // The check above covers only the inner modules, so the container's own 47 is compared
    // separately. The counter stood at 40 and has to be moved past both.
    EXPECT_GT (catalogue.nextIndex, copy->index);

    // Both the source and the copy stay selected; the copy's outputs sound.
    EXPECT_EQ (editor.selection.selectedModules, (std::vector<Module*> { source, copy }));
    EXPECT_EQ (numStrips(), stripsBefore + 2);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_FALSE (rootHolds (copy));
    EXPECT_TRUE (rootHolds (source));
    EXPECT_EQ (numStrips(), stripsBefore);
    EXPECT_EQ (editor.selection.selectedModules, (std::vector<Module*> { source }));

    // Redo brings back the same copy, registered once.
    ASSERT_TRUE (undoManager.redo());
    EXPECT_TRUE (rootHolds (copy));
    EXPECT_EQ (numStrips(), stripsBefore + 2);
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 4u);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 2u);
    // After the undo the action holds the copy, so clearing the history deletes it. The change
    // message that follows must not reach it.
    undoManager.clearUndoHistory();
    editor.sendSynchronousChangeMessage();
    EXPECT_EQ (root.modules->size(), 1u);
}

TEST_F (DuplicateModule, CatalogueModuleCopyIsAFreshRegisteredModule)
{
    auto* catalogueAux = PrefabFactory::getInstance()->getPrefab (auxOutId, 44100.0f, 512);
    root.modules->push_back (catalogueAux);
    editor.addAndMakeVisible (catalogueAux);
    editor.configureAudioModule (catalogueAux, &editor);
    // A volume other than the default tells a fresh module from a clone: a clone would carry 0.2
    // over.
    dynamic_cast<AuxOut*> (catalogueAux)->setVolume (0.2f);

    auto* copy = dynamic_cast<AuxOut*> (duplicate (catalogueAux));
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy, catalogueAux);
    EXPECT_FLOAT_EQ (copy->getVolume(), VolumeAdjustable::defaultVolume);
    EXPECT_TRUE (stripExists (copy->channelId));
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 2u);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 1u);
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (editor.mixerPanel->auxOutputs.size(), 2u);
    EXPECT_TRUE (rootHolds (copy));
}

TEST_F (DuplicateModule, GoneSourceIsRefused)
{
    auto* source = addModule (3, 0, 0);
    // The action is built while the source still exists and performed only after it is deleted, so
    // the refusal has to come from perform().
    auto* action = new DuplicateModuleAction (&editor, { 0, 0 }, 0, source);
    // The list holds plain pointers and clearing it deletes nothing, so the source is deleted by
    // hand once the root no longer lists it.
    root.modules->clear();
    delete source;
    EXPECT_FALSE (perform (action));
    EXPECT_TRUE (root.modules->empty());
}
