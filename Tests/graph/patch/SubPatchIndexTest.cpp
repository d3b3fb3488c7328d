/*
 * Exercises the rules that keep module, pin and terminal numbers consistent inside nested
 * containers. A container's pin and the terminal inside it are paired by carrying the same index,
 * so the repair, reconcile, shift and reload steps have to change both sides together. The tests
 * build small trees by hand, pair them where needed, run one ModuleUtils step and then check
 * indices and terminalLink pointers. Replacement numbers come from the shared catalogue's
 * nextIndex, so the tests that look at them set that counter first.
 */
#include "PatchTestSupport.h"

#include "engine/TerminalModule.h"

#include <gtest/gtest.h>

namespace
{
    // Prefab 83 is the input terminal and 84 the output one. The index is overwritten by hand,
    // because a terminal finds its interface pin by having the same number.
    TerminalModule* addTerminal (Module& container, Terminal::TDirection direction, juce::int64 index)
    {
        auto* terminal = dynamic_cast<TerminalModule*> (
            PrefabFactory::getInstance()->getPrefab (direction == Terminal::IN ? 83 : 84, 44100.0f, 512));
        terminal->index = index;
        container.modules->push_back (terminal);
        return terminal;
    }
}

TEST (SubPatchIndex, RepairRenumbersTheOtherModuleNotTheTerminal)
{
    auto& catalogue = freshCatalogue();
    PatchRoot patch;

    auto* container = makeModule (12, "Sub");
    patch.modules().push_back (container);
    auto* pin = addPinTo (*container, Terminal::IN, Terminal::VALUE);   // 1201
    auto* terminal = addTerminal (*container, Terminal::IN, 1201);
    // Pairing has to come before the repair, since the terminalLink check below relies on it.
    ModuleUtils::connectTerminals (container);

    // An ordinary module earlier in the tree that happens to hold 1201.
    auto* clash = makeModule (1201, "Clash");
    // Placed at the front, the clash is met before the terminal in a walk of the tree. Keeping the
    // first holder would therefore renumber the terminal and break its match with pin 1201.
    patch.modules().insert (patch.modules().begin(), clash);

    // Fixes the next free number, so the clash must end up at exactly 2000.
    catalogue.nextIndex = 2000;
    EXPECT_EQ (ModuleUtils::autoFixIndexCollisions (patch.root.modules), 1);
    EXPECT_EQ (terminal->index, 1201);
    EXPECT_EQ (terminal->pins.front()->terminalLink, pin);
    EXPECT_EQ (clash->index, 2000);
    EXPECT_TRUE (ModuleUtils::findIndexCollisions (patch.root.modules).empty());
}

TEST (SubPatchIndex, RepairFollowsPreOrderAndCarriesTerminals)
{
    auto& catalogue = freshCatalogue();
    PatchRoot patch;

    auto* a = makeModule (4, "A");
    addPinTo (*a, Terminal::IN, Terminal::AUDIO);
    a->modules->push_back (makeModule (4, "B"));
    a->modules->push_back (makeModule (5, "C"));
    patch.modules().push_back (a);
    patch.modules().push_back (makeModule (5, "D"));

    // The report maps each shared index to the names holding it, in tree order: 4 to A and B, 5 to
    // C and D.
    const auto report = ModuleUtils::findIndexCollisions (patch.root.modules);
    ASSERT_EQ (report.size(), 2u);
    EXPECT_EQ (report.at (4), (std::vector<juce::String> { "A", "B" }));

    // The first holders A and C keep their numbers. B is reached inside A before the walk gets to
    // D, so B takes 9 and D takes 10.
    catalogue.nextIndex = 9;
    EXPECT_EQ (ModuleUtils::autoFixIndexCollisions (patch.root.modules), 2);
    EXPECT_EQ ((*a->modules)[0]->index, 9);
    EXPECT_EQ (patch.modules()[1]->index, 10);
    EXPECT_EQ (a->index, 4);

    // A renumbered container keeps its terminal paired.
    auto* container = makeModule (4, "Dup");
    addPinTo (*container, Terminal::IN, Terminal::VALUE);   // 401
    addPinTo (*container, Terminal::OUT, Terminal::VALUE);  // 402
    auto* terminal = addTerminal (*container, Terminal::IN, 401);
    patch.modules().push_back (container);
    catalogue.nextIndex = 12;
    EXPECT_EQ (ModuleUtils::autoFixIndexCollisions (patch.root.modules), 1);
    EXPECT_EQ (container->pins[0]->index, 1201);
    EXPECT_EQ (container->pins[1]->index, 1202);
    EXPECT_EQ (terminal->index, 1201);
}

TEST (SubPatchIndex, ReconcileExposesMissingPinsAndDropsOrphans)
{
    CapturedLog log;
    freshCatalogue();

    Module container ("Box");
    container.index = 12;
    // No terminal in the box has the number 905, which makes this pin an orphan.
    auto* orphan = new Pin (Terminal::VALUE);
    orphan->index = 905;
    orphan->name = "old";
    container.addPin (orphan);
    // The opposite case: a terminal with no pin numbered 1207. The exposed pin must take its
    // direction, name and type from here.
    auto* terminal = addTerminal (container, Terminal::OUT, 1207);
    terminal->setName ("level");
    terminal->setType (Terminal::AUDIO);

    ModuleUtils::reconcileTerminals (&container);

    ASSERT_EQ (container.pins.size(), 1u);
    EXPECT_EQ (container.pins[0]->index, 1207);
    EXPECT_EQ (container.pins[0]->direction, Terminal::OUT);
    EXPECT_EQ (container.pins[0]->name, "level");
    EXPECT_EQ (container.pins[0]->getType(), Terminal::AUDIO);
    EXPECT_EQ (terminal->pins[0]->terminalLink, container.pins[0]);
    EXPECT_EQ (log.countStartingWith ("reconcileTerminals: exposed terminal 'level' idx=1207 on 'Box'"), 1);
    EXPECT_EQ (log.countStartingWith ("reconcileTerminals: removed orphan interface pin idx=905 ('old') on 'Box'"), 1);
}

TEST (SubPatchIndex, UpdateIndicesShiftsEveryReferenceBelowTheTop)
{
    // The outer index 7 belongs to the module being inserted and stays. The child, its pin and all
    // four numbers of the cable have to move by the same offset, or the cable would point at
    // nothing.
    auto tree = juce::ValueTree::fromXml (R"(<Module index="7"><Modules><Module index="3"><Pins><Pin index="301"/></Pins></Module></Modules>
        <Connections><Connection source="3" target="4" a="301" b="402"/></Connections></Module>)");

    ModuleUtils::updateIndices (tree, 1000);

    EXPECT_EQ (tree.getProperty ("index").toString(), "7");
    auto module = tree.getChild (0).getChild (0);
    EXPECT_EQ (module.getProperty ("index").toString(), "1003");
    EXPECT_EQ (module.getChild (0).getChild (0).getProperty ("index").toString(), "1301");
    auto cable = tree.getChild (1).getChild (0);
    // Joined into one string, the four shifted values read 1003, 1004, 1301 and 1402.
    EXPECT_EQ (cable.getProperty ("source").toString() + cable.getProperty ("target").toString()
                   + cable.getProperty ("a").toString() + cable.getProperty ("b").toString(),
               "1003100413011402");

    // A shift that would overflow keeps the stored number.
    ModuleUtils::updateIndices (tree, std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (module.getProperty ("index").toString(), "1003");
}

TEST (SubPatchIndex, UserModuleSavedWithShiftedIndicesComesBackWithItsCables)
{
    auto& catalogue = freshCatalogue();

    // A container with an audio input, a filter inside and its output.
    Module original ("Voice");
    original.index = 1;
    original.isInstrument = true;
    catalogue.nextIndex = 2;
    auto* in = addPinTo (original, Terminal::IN, Terminal::AUDIO);    // 101
    auto* out = addPinTo (original, Terminal::OUT, Terminal::AUDIO);  // 102
    auto* inTerminal = addTerminal (original, Terminal::IN, in->index);
    auto* outTerminal = addTerminal (original, Terminal::OUT, out->index);
    inTerminal->setType (Terminal::AUDIO);
    outTerminal->setType (Terminal::AUDIO);
    auto* filter = catalogue.getPrefab (68, 44100.0f, 512);
    original.modules->push_back (filter);
    // Links the two terminals to pins 101 and 102 before cables are drawn from the terminals' own
    // pins.
    ModuleUtils::connectTerminals (&original);
    ModuleUtils::addConnection (inTerminal, inTerminal->pins[0], filter, firstPin (*filter, Terminal::IN, Terminal::AUDIO), original.connections);
    ModuleUtils::addConnection (filter, firstPin (*filter, Terminal::OUT, Terminal::AUDIO), outTerminal, outTerminal->pins[0], original.connections);
    ASSERT_EQ (original.connections->size(), 2u);

    // Saving as a user module: name, instrument flag, pins, children, shifted.
    juce::ValueTree file ("Module");
    file.setProperty ("name", original.getName(), nullptr);
    file.setProperty ("isInstrument", 1, nullptr);
    ModuleUtils::savePins (&original, file);
    ModuleUtils::saveStructure (original.modules, original.connections, &file);
    // The offset is added to the stored numbers, so pin 101 becomes 50101 in the file while the
    // original in memory is untouched.
    ModuleUtils::updateIndices (file, 50000);

    EXPECT_EQ (file.getChildWithName ("Pins").getChild (0).getProperty ("index").toString(), "50101");

    // Inserting it beside the original.
    std::unique_ptr<Module> inserted (ModuleUtils::loadFromXml (file, nullptr));
    EXPECT_EQ (inserted->getName(), "Voice");
    EXPECT_TRUE (inserted->isInstrument);
    ASSERT_EQ (inserted->pins.size(), 2u);
    // Loading keeps the number from the file instead of deriving a new one.
    EXPECT_EQ (inserted->pins[0]->index, 50101);
    // Two terminals and the filter, in the order they were added, which is why child 0 below is
    // the input terminal.
    ASSERT_EQ (inserted->modules->size(), 3u);
    EXPECT_EQ (inserted->connections->size(), 2u);

    auto* insertedIn = dynamic_cast<TerminalModule*> ((*inserted->modules)[0]);
    ASSERT_NE (insertedIn, nullptr);
    EXPECT_EQ (insertedIn->pins[0]->terminalLink, inserted->pins[0]);
    EXPECT_EQ (insertedIn->getType(), Terminal::AUDIO);

    // Compares each inserted child with each original one, as both copies are meant to sit in the
    // same patch.
    for (auto* child : *inserted->modules)
        for (auto* originalChild : *original.modules)
            EXPECT_NE (child->index, originalChild->index);
}
