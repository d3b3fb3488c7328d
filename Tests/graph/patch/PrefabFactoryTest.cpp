/*
 * Checks the module catalogue: its ids, names, categories and icons, how it numbers and counts the
 * modules it builds, and which ids build nothing. The catalogue is a singleton that keeps its
 * counters between tests, so each test resets it first. The last test builds every module it can,
 * saves them in one patch and compares class, id and pin count after loading.
 */
#include "PatchTestSupport.h"

#include "engine/TerminalModule.h"

#include <gtest/gtest.h>

TEST (PrefabFactory, ListsEveryIdWithItsNameAndCategory)
{
    auto& catalogue = freshCatalogue();

    // The ids 36 to 117 are 117 - 36 + 1 = 82 numbers, so this size together with both ends proves
    // that there are no gaps.
    ASSERT_EQ (catalogue.prefabs.size(), 82u);
    EXPECT_EQ (catalogue.prefabs.begin()->first, 36);
    EXPECT_EQ (catalogue.prefabs.rbegin()->first, 117);

    const std::vector<std::tuple<int, const char*, const char*>> samples {
        { 36, "ValueToEvent", "MIDI" }, { 47, "Midi Recorder", "MIDI" }, { 70, "ADSR", "Input / Output" },
        { 42, "Magnitude", "Audio" }, { 105, "S&H", "Math" }, { 117, "T-Flip-Flop", "Logic" },
        { 83, "Terminal In", "Input / Output" }, { 113, "Stereo Mixer", "Audio" },
    };

    for (auto& [id, name, category] : samples)
    {
        EXPECT_EQ (catalogue.prefabs.at (id).name, name) << id;
        EXPECT_EQ (catalogue.prefabs.at (id).category, category) << id;
    }

    // Joined into one text so that the order of the categories is checked as well.
    EXPECT_EQ (catalogue.categories->joinIntoString ("|"),
               "Audio|Controls|Filter|Graphics|Logic|Math|Input / Output|MIDI|Sound sources|FX|Debug");
}

TEST (PrefabFactory, HoldsIconsForTheIdsThatHaveOne)
{
    auto& catalogue = freshCatalogue();

    for (int id = 36; id <= 117; ++id)
    {
        // Leaves just 36, 113, 114 and 115 without an icon.
        const bool expected = (id >= 37 && id <= 112) || id == 116 || id == 117;
        EXPECT_EQ (catalogue.icons.count (id) == 1, expected) << id;
    }

    EXPECT_EQ (catalogue.icons.at (95).getWidth(), 128);
}

TEST (PrefabFactory, UnknownIdsBuildNothingAndLeaveNoEntryBehind)
{
    auto& catalogue = freshCatalogue();

    // 35 and 118 lie right outside the range. The size is checked after each call because looking
    // up a missing key with a map's index operator would add an entry.
    for (int id : { 0, 999, -5, 35, 118 })
    {
        EXPECT_EQ (catalogue.getPrefab (id, 44100.0f, 512), nullptr) << id;
        EXPECT_EQ (catalogue.prefabs.size(), 82u) << id;
    }

    // A failed build must not use up a number either.
    EXPECT_EQ (catalogue.nextIndex, 1);
}

TEST (PrefabFactory, NumbersModulesAndTheirPinsInOrder)
{
    auto& catalogue = freshCatalogue();

    // The caller owns what getPrefab() returns, hence the smart pointers.
    std::unique_ptr<Module> first (catalogue.getPrefab (71, 48000.0f, 256));
    std::unique_ptr<Module> second (catalogue.getPrefab (71, 48000.0f, 256));

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->index, 1);
    EXPECT_EQ (second->index, 2);
    EXPECT_EQ (catalogue.nextIndex, 3);
    // Pins have a numbering of their own: the first pin of module 1 is 101.
    EXPECT_EQ (first->pins.front()->index, 101);
    EXPECT_EQ (first->getId(), 71);
    EXPECT_EQ (first->getName(), "Sine");
    EXPECT_EQ (first->sampleRate, 48000.0);
    EXPECT_EQ (catalogue.prefabs.at (71).count, 2);
    EXPECT_TRUE (first->isPrefab);
    EXPECT_FALSE (first->isContainer);

    catalogue.reset();
    // Resetting clears the count per prefab as well as the index counter, so the next module is
    // number 1 again.
    EXPECT_EQ (catalogue.prefabs.at (71).count, 0);
    std::unique_ptr<Module> afterReset (catalogue.getPrefab (65, 44100.0f, 512));
    EXPECT_EQ (afterReset->index, 1);
    EXPECT_EQ (afterReset->getName(), "Noise");
}

TEST (PrefabFactory, TerminalsAndTrackInput)
{
    auto& catalogue = freshCatalogue();

    std::unique_ptr<Module> in (catalogue.getPrefab (83, 44100.0f, 512));
    std::unique_ptr<Module> out (catalogue.getPrefab (84, 44100.0f, 512));
    ASSERT_NE (dynamic_cast<TerminalModule*> (in.get()), nullptr);
    EXPECT_EQ (dynamic_cast<TerminalModule*> (in.get())->direction, Terminal::IN);
    EXPECT_EQ (dynamic_cast<TerminalModule*> (out.get())->direction, Terminal::OUT);

    // No arrangement yet: "Track In" cannot be built and moves no counter.
    const auto next = catalogue.nextIndex;
    EXPECT_EQ (catalogue.getPrefab (48, 44100.0f, 512), nullptr);
    EXPECT_EQ (catalogue.nextIndex, next);
    EXPECT_EQ (catalogue.prefabs.at (48).count, 0);
}

TEST (PrefabFactory, EveryCatalogueModuleComesBackAsItsOwnClassFromASavedPatch)
{
    // A module the catalogue built but that is not flagged as such is saved
    // as a plain sub-patch and reopened as an empty container: an output
    // lost its strip and its insert chain that way.
    auto& catalogue = freshCatalogue();
    PatchRoot saved;

    for (const auto& [id, entry] : catalogue.prefabs)
    {
        // Ids that give null, such as "Track In" without an arrangement, are left out of the
        // patch.
        if (auto* module = catalogue.getPrefab (id, 44100.0f, 512))
        {
            EXPECT_TRUE (module->isPrefab) << entry.name;
            saved.modules().push_back (module);
        }
    }

    // Guards the loop below, which would pass without checking anything if few modules had been
    // built.
    ASSERT_GT (saved.modules().size(), 70u);

    catalogue.reset();
    PatchRoot reopened;
    reopened.load (saved.save());
    ASSERT_EQ (reopened.modules().size(), saved.modules().size());

    // Modules are paired by position, which relies on saving and loading keeping their order.
    for (size_t k = 0; k < saved.modules().size(); ++k)
    {
        auto& before = *saved.modules()[k];
        auto& after = *reopened.modules()[k];
        // Applied to a reference, typeid gives the class of the actual object. A module reopened
        // as a plain container would therefore differ here even if its name matched.
        EXPECT_EQ (std::string (typeid (after).name()), std::string (typeid (before).name())) << before.getName();
        EXPECT_EQ (after.getId(), before.getId()) << before.getName();
        EXPECT_EQ (after.pins.size(), before.pins.size()) << before.getName();
    }
}
