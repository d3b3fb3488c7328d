/*
 * Checks how selected modules are grouped into a composite and what the canvas context menus offer
 * and do. The grouping tests build a small patch and compare three views of it afterwards: who
 * owns each module, which ends each cable names, and which links the pins hold. The menu tests
 * share a fixture that records the items of every menu shown through the editor and answers from a
 * script, so no window has to open. They then follow the chosen action into the editor's root, to
 * saved files and back. The module catalogue and the project are process-wide singletons, so state
 * left in them can reach the next test.
 */
#include "CanvasTestSupport.h"
#include "Support/TemporaryHome.h"

#include "engine/MixerPanel.h"
#include "engine/TerminalModule.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"
#include "modules/control/Knob.h"
#include "project/Project.h"
#include "ui/patch/CanvasContextMenu.h"
#include "ui/patch/ModuleGrouping.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
    int countTerminals (Module& group, Terminal::TDirection direction)
    {
        int count = 0;
        for (auto* m : *group.modules)
            if (auto* t = dynamic_cast<TerminalModule*> (m); t != nullptr && t->direction == direction)
                ++count;
        return count;
    }

    // The order of the group's module list is kept, which lets a test match the first terminal
    // with the group's first pin.
    std::vector<TerminalModule*> terminalsOf (Module& group)
    {
        std::vector<TerminalModule*> found;
        for (auto* m : *group.modules)
            if (auto* t = dynamic_cast<TerminalModule*> (m))
                found.push_back (t);
        return found;
    }

    // Looks one way only: whether keeper lists kept. Links are stored on the receiving pin, so an
    // input is passed first and the output feeding it second.
    bool holds (const Pin* keeper, const Pin* kept)
    {
        return std::find (keeper->connections.begin(), keeper->connections.end(), kept) != keeper->connections.end();
    }
}

TEST (ModuleGrouping, GroupSurroundsTheSelectionAndOneInsideOutputGetsOneGroupOutput)
{
    PrefabFactory::getInstance()->reset();
    CanvasFixture canvas;
    auto* a = canvas.addModule (1, 100, 100);
    auto* b = canvas.addModule (2, 300, 50);
    auto* c = canvas.addModule (3, 700, 100);
    auto* d = canvas.addModule (4, 700, 400);
    // The modules above were numbered by hand, so the catalogue has to be told. The next index it
    // hands out is 5, which the group receives.
    PrefabFactory::getInstance()->raiseNextIndexAbove (4);

    auto* inner = canvas.wire (*a, *b);
    auto* toC = canvas.wire (*b, *c);
    auto* toD = canvas.wire (*b, *d);

    // The selection's top left corner is (100, 50), the smallest x from a and the smallest y from
    // b. A margin of 24 puts the group at (76, 26), and the children are then stored relative to
    // it: a goes to (100 - 76, 100 - 26) = (24, 74).
    auto* group = ModuleGrouping::group (canvas.root, { a, b }, 44100.0, 512);
    ASSERT_NE (group, nullptr);

    EXPECT_EQ (group->getBounds(), juce::Rectangle<int> (76, 26, 368, 238));
    EXPECT_EQ (a->getPosition(), juce::Point<int> (24, 74));
    EXPECT_EQ (b->getPosition(), juce::Point<int> (224, 24));
    EXPECT_EQ (group->index, 5);
    EXPECT_FALSE (group->isPrefab);

    // The container now holds c, d and the group; a and b live in the group.
    ASSERT_EQ (canvas.root.modules->size(), 3u);
    EXPECT_EQ (canvas.root.modules->back(), group);
    EXPECT_EQ (std::count (group->modules->begin(), group->modules->end(), a), 1);

    // The cable between a and b moved inside with its links.
    EXPECT_EQ (std::count (group->connections->begin(), group->connections->end(), inner), 1);
    EXPECT_EQ (std::count (canvas.root.connections->begin(), canvas.root.connections->end(), inner), 0);

    // One terminal out at (R - X - 36, 24) and one group output serve both outside cables.
    ASSERT_EQ (countTerminals (*group, Terminal::OUT), 1);
    EXPECT_EQ (countTerminals (*group, Terminal::IN), 0);
    auto* terminal = terminalsOf (*group).front();
    // The right edge is at 284 + 80 = 364, which leaves 4 pixels to the group's edge at 368.
    EXPECT_EQ (terminal->getBounds(), juce::Rectangle<int> (284, 24, 80, 40));
    ASSERT_EQ (group->pins.size(), 1u);
    auto* groupOut = group->pins.front();
    EXPECT_EQ (groupOut->direction, Terminal::OUT);
    // A terminal inside and its pin on the outside form a pair, tied both by this pointer and by
    // an equal index. Both have to agree.
    EXPECT_EQ (terminal->pins.front()->terminalLink, groupOut);
    EXPECT_EQ (terminal->index, groupOut->index);

    // The cable objects survive the grouping and only change their source end. The pin links are a
    // separate record, so the far inputs must also drop b's output and take the group's; otherwise
    // the drawing and the signal path would disagree.
    for (auto [cable, target] : { std::pair { toC, c }, std::pair { toD, d } })
    {
        EXPECT_EQ (cable->sourceModule, group);
        EXPECT_EQ (cable->sourcePin, groupOut);
        EXPECT_EQ (cable->targetModule, target);
        EXPECT_TRUE (holds (CanvasFixture::input (*target), groupOut));
        EXPECT_FALSE (holds (CanvasFixture::input (*target), CanvasFixture::output (*b)));
    }

    // Inside, b's output feeds the terminal.
    EXPECT_TRUE (holds (terminal->pins.front(), CanvasFixture::output (*b)));
}

TEST (ModuleGrouping, EveryInboundCableGetsItsOwnTerminalAndReversedCablesComeOutStoredForwards)
{
    PrefabFactory::getInstance()->reset();
    CanvasFixture canvas;
    auto* a = canvas.addModule (1, 100, 100);
    auto* b = canvas.addModule (2, 300, 50);
    auto* x = canvas.addModule (3, -300, 100);
    auto* y = canvas.addModule (4, -300, 400);
    PrefabFactory::getInstance()->raiseNextIndexAbove (4);

    auto* fromX = canvas.wire (*x, *a);
    // Drawn from the input back to the output.
    CanvasFixture::input (*b)->connections.push_back (CanvasFixture::output (*y));
    // The connection names b's input as its source and y's output as its target, while the pin
    // link above still runs the usual way, from the input to the output feeding it.
    auto* fromY = new Connection (b, CanvasFixture::input (*b), y, CanvasFixture::output (*y));
    canvas.root.addConnection (fromY);

    auto* group = ModuleGrouping::group (canvas.root, { a, b }, 44100.0, 512);
    ASSERT_NE (group, nullptr);

    ASSERT_EQ (countTerminals (*group, Terminal::IN), 2);
    const auto terminals = terminalsOf (*group);
    // Inbound terminals stand 4 pixels from the left edge and are stacked downwards, each one its
    // height of 40 plus a gap of 4 below the last: 24, then 68.
    EXPECT_EQ (terminals[0]->getBounds(), juce::Rectangle<int> (4, 24, 80, 40));
    EXPECT_EQ (terminals[1]->getBounds(), juce::Rectangle<int> (4, 68, 80, 40));
    ASSERT_EQ (group->pins.size(), 2u);

    // Both cables must end up running from the outside module to the group. For the second one
    // that means its two ends were swapped, since it started out with b as its source.
    for (auto [cable, source, k] : { std::tuple { fromX, x, 0 }, std::tuple { fromY, y, 1 } })
    {
        EXPECT_EQ (cable->sourceModule, source);
        EXPECT_EQ (cable->sourcePin, CanvasFixture::output (*source));
        EXPECT_EQ (cable->targetModule, group);
        EXPECT_EQ (cable->targetPin, group->pins[(size_t) k]);
        EXPECT_TRUE (holds (group->pins[(size_t) k], CanvasFixture::output (*source)));
    }

    // The direct link from outside is gone and the terminal's pin has taken its place, so the
    // signal passes through the group's own pin and is not summed twice.
    EXPECT_FALSE (holds (CanvasFixture::input (*a), CanvasFixture::output (*x)));
    EXPECT_TRUE (holds (CanvasFixture::input (*a), terminals[0]->pins.front()));
    EXPECT_TRUE (holds (CanvasFixture::input (*b), terminals[1]->pins.front()));

    // Fewer than two modules group nothing.
    EXPECT_EQ (ModuleGrouping::group (canvas.root, { x }, 44100.0, 512), nullptr);
}

TEST (CanvasContextMenu, KnobRangesFollowTheModuleNameLaterWordsWinning)
{
    struct Case { const char* module; const char* pin; bool any; float minimum, maximum, step; };

    // The name "Filter Mixer" contains both words and gets the mixer's 0 to 1 rather than the
    // filter's 100 to 15000. For an ADSR the pin decides as well: S is a level up to 1, A reaches
    // 10. A module such as Sine has no range of its own, which is reported as an empty optional
    // rather than as zeros.
    const Case cases[] = {
        { "LP Filter", "Freq", true, 100.0f, 15000.0f, 10.0f },
        { "Filter Mixer", "Freq", true, 0.0f, 1.0f, 0.01f },
        { "ADSR", "S", true, 0.0f, 1.0f, 0.01f },
        { "ADSR", "A", true, 0.0f, 10.0f, 0.01f },
        { "Sine", "Freq", false, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto range = CanvasContextMenu::knobRangeFor (c.module, c.pin);
        ASSERT_EQ (range.has_value(), c.any) << c.module;

        if (range)
        {
            EXPECT_FLOAT_EQ (range->minimum, c.minimum) << c.module;
            EXPECT_FLOAT_EQ (range->maximum, c.maximum) << c.module << " " << c.pin;
            EXPECT_FLOAT_EQ (range->step, c.step) << c.module;
        }
    }
}

namespace
{
    /** A root editor with its mixer on a fresh catalogue; menus answered by the test. */
    class ContextMenu : public ::testing::Test
    {
    protected:
        ContextMenu()
        {
            PrefabFactory::getInstance()->reset();
            editor.mixerPanel = std::make_shared<MixerPanel>();
            // The menu is recorded before the answer is looked up, so the count is at least 1 and
            // the index cannot fall below 0. The first menu takes the first answer, and once the
            // script runs out the last answer repeats. With no script the result is 0, which JUCE
            // uses for a dismissed menu.
            editor.chooseMenuItem = [this] (const juce::PopupMenu& menu)
            {
                shown.push_back (itemTexts (menu));
                return answers.empty() ? 0 : answers[std::min (shown.size(), answers.size()) - 1];
            };
            folder.createDirectory();
        }

        ~ContextMenu() override
        {
            // This body runs before the members are destroyed, so the undo history of the shared
            // project is emptied while the editor and its modules still exist.
            Project::getInstance()->getUndoManager()->clearUndoHistory();
            folder.deleteRecursively();
        }

        static juce::StringArray itemTexts (const juce::PopupMenu& menu)
        {
            // The iterator is not asked to search recursively, so only the top level of a menu is
            // listed and entries of submenus are absent.
            juce::StringArray texts;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                texts.add (it.getItem().text);
            return texts;
        }

        // Puts a catalogue module straight into the root's list and makes it visible, without
        // going through a menu action. The returned pointer is not an owning one.
        Module* add (int prefabId, juce::Point<int> at)
        {
            auto* module = PrefabFactory::getInstance()->getPrefab (prefabId, 44100.0f, 512);
            module->setTopLeftPosition (at);
            editor.root->modules->push_back (module);
            editor.addAndMakeVisible (module);
            return module;
        }

        // Selection is recorded twice, in the editor's list and as a flag on the module, and both
        // are set here so that they agree.
        void selectOnly (Module& module)
        {
            editor.selection.selectedModules = { &module };
            module.selected = true;
        }

        // Declared before the editor on purpose: members are built in this order and destroyed in
        // reverse, so the temporary home is in place for the editor's whole life.
        ScopedTemporaryHome home;
        SynthEditor editor { 44100.0, 512 };
        std::vector<juce::StringArray> shown;
        std::vector<int> answers;
        // The random name keeps tests that run at the same time from sharing a folder.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wb-menu-" + juce::Uuid().toString());
    };
}

TEST_F (ContextMenu, TheSelectionPicksTheMenuAndADismissedPinMenuOpensTheCanvasMenu)
{
    auto* sine = add (71, { 100, 100 });

    // One catalogue module that is not a knob, no pin marked: no menu at all.
    selectOnly (*sine);
    editor.showCommonContextMenu ({ 5, 5 });
    EXPECT_TRUE (shown.empty());

    // A marked pin: the pin menu, then at once the canvas menu.
    sine->pins.back()->selected = true;
    editor.showCommonContextMenu ({ 5, 5 });
    // No answers are scripted, so the pin menu is dismissed with 0, and that is what lets the
    // canvas menu follow within the same call.
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].joinIntoString ("|"), "Add control|Add constant|Add terminal");
    EXPECT_EQ (shown[1][0], "Add module");
    EXPECT_FALSE (shown[1].contains ("Create Module from Selection"));
    EXPECT_TRUE (shown[1].contains ("Lock"));

    // Two modules selected: grouping is offered.
    shown.clear();
    auto* noise = add (65, { 300, 100 });
    editor.selection.selectedModules = { sine, noise };
    editor.showCommonContextMenu ({ 5, 5 });
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_TRUE (shown[0].contains ("Create Module from Selection"));

    // A composite gets the module menu; a knob only "MIDI learn".
    auto* knob = add (69, { 500, 100 });
    // The menu is built directly and never shown, so neither the chooser nor the current selection
    // plays a part.
    EXPECT_EQ (itemTexts (CanvasContextMenu::createModuleMenu (*knob)).joinIntoString ("|"), "MIDI learn");
    Module composite ("Module");
    EXPECT_EQ (itemTexts (CanvasContextMenu::createModuleMenu (composite)).joinIntoString ("|"),
               "Add input|Add output|Duplicate|Save module");
}

TEST_F (ContextMenu, AddControlOnTheSustainPinOfAnAdsrGetsTheUnitRangeAndTheSelection)
{
    auto* adsr = add (70, { 400, 100 });
    // The pin is found by its name because its place in the list is not fixed here; -1 remains if
    // no pin matches, and the assertion stops the test before it is used as an index.
    int sustain = -1;
    for (int k = 0; k < (int) adsr->pins.size(); ++k)
        if (adsr->pins[(size_t) k]->name == "S")
            sustain = k;
    ASSERT_GE (sustain, 0);

    selectOnly (*adsr);
    adsr->pins[(size_t) sustain]->selected = true;
    // Chooses the first entry of the pin menu instead of dismissing it.
    answers = { CanvasContextMenu::addControl };
    editor.showCommonContextMenu ({ 5, 5 });

    ASSERT_EQ (editor.root->modules->size(), 2u);
    auto* knob = dynamic_cast<Knob*> (editor.root->modules->back());
    ASSERT_NE (knob, nullptr);
    // The range is the one given for pin S of an ADSR, 0 to 1 in steps of 0.01, and the knob also
    // takes the pin's name.
    EXPECT_FLOAT_EQ (knob->maximum, 1.0f);
    EXPECT_FLOAT_EQ (knob->stepSize, 0.01f);
    EXPECT_EQ (knob->getName(), "S");
    // The new knob replaces the module in the selection list, and the old module's own flag has to
    // be cleared with it.
    EXPECT_EQ (editor.selection.selectedModules, std::vector<Module*> { knob });
    EXPECT_FALSE (adsr->selected);
    EXPECT_TRUE (holds (adsr->pins[(size_t) sustain], knob->pins.front()));
    EXPECT_EQ (editor.root->connections->size(), 1u);
}

TEST_F (ContextMenu, AddTerminalGivesTheCurrentRootAPinPairedWithTheTerminal)
{
    auto* sine = add (71, { 400, 100 });
    selectOnly (*sine);
    int out = -1;
    for (int k = 0; k < (int) sine->pins.size(); ++k)
        if (sine->pins[(size_t) k]->name == "Out")
            out = k;
    ASSERT_GE (out, 0);
    sine->pins[(size_t) out]->selected = true;
    const auto pinsBefore = editor.root->pins.size();

    // The action is called with a module and a pin index, so this test does not depend on how the
    // menu is opened or answered.
    CanvasContextMenu::performPinItem (editor, CanvasContextMenu::addTerminal, *sine, out);

    ASSERT_EQ (editor.root->pins.size(), pinsBefore + 1);
    auto* rootPin = editor.root->pins.back();
    auto* terminal = dynamic_cast<TerminalModule*> (editor.root->modules->back());
    ASSERT_NE (terminal, nullptr);
    // The terminal takes its direction and type from the marked pin: an output leads to an output
    // terminal and an output pin on the root, paired by link and index just as grouping does it.
    EXPECT_EQ (terminal->direction, Terminal::OUT);
    EXPECT_EQ (rootPin->direction, Terminal::OUT);
    EXPECT_EQ (terminal->pins.front()->terminalLink, rootPin);
    EXPECT_EQ (terminal->index, rootPin->index);
    EXPECT_EQ (terminal->getType(), sine->pins[(size_t) out]->getType());
}

TEST_F (ContextMenu, AModuleFileLoadedTwiceGetsIndicesAboveThePatchAndABrokenOneAddsNothing)
{
    // A composite with a sine inside, saved as a user module.
    auto* composite = new Module ("Voice");
    // The index is drawn from the catalogue, so the original already occupies a number that the
    // copies read from the file must avoid.
    composite->index = PrefabFactory::getInstance()->drawIndex();
    composite->modules->push_back (PrefabFactory::getInstance()->getPrefab (71, 44100.0f, 512));
    editor.root->modules->push_back (composite);
    const auto file = folder.getChildFile ("voice.wrk");
    ASSERT_TRUE (editor.saveModule (composite, file).wasOk());

    editor.setDirty (false);
    // Both inserts read the same file with the same stored indices, so keeping them would clash
    // with the original and then with the first copy.
    ASSERT_TRUE (CanvasContextMenu::insertModuleFile (editor, file));
    ASSERT_TRUE (CanvasContextMenu::insertModuleFile (editor, file));
    ASSERT_EQ (editor.root->modules->size(), 3u);

    EXPECT_TRUE (ModuleUtils::findIndexCollisions (editor.root->modules).empty());
    std::set<juce::int64> indices;
    // Walks the whole tree, nested modules included. Inserting into the set fails for a number
    // already seen, so the message names the module that repeats it.
    std::function<void (Module&)> collect = [&] (Module& m)
    {
        EXPECT_TRUE (indices.insert (m.index).second) << m.getName() << " " << m.index;
        for (auto* child : *m.modules)
            collect (*child);
    };
    for (auto* m : *editor.root->modules)
        collect (*m);

    auto* loaded = editor.root->modules->back();
    EXPECT_EQ (loaded->getName(), "Voice");
    EXPECT_EQ (loaded->modules->size(), 1u);
    EXPECT_TRUE (loaded->selected);
    // The set is sorted, so its last element is the highest index in use. The counter must be past
    // it, or the next module created would repeat an existing number.
    EXPECT_GE (PrefabFactory::getInstance()->nextIndex, *indices.rbegin() + 1);

    const auto broken = folder.getChildFile ("broken.wrk");
    // The elements are never closed, so the XML cannot be parsed. The failure has to leave the
    // patch as it was and the editor still running.
    ASSERT_TRUE (broken.replaceWithText ("<Module name=\"x\"><Modules>"));
    EXPECT_FALSE (CanvasContextMenu::insertModuleFile (editor, broken));
    EXPECT_EQ (editor.root->modules->size(), 3u);
    EXPECT_TRUE (editor.running);
}

TEST_F (ContextMenu, DuplicateIndicesInsideAModuleFileAreRenumberedAndMarkTheEditorDirty)
{
    const auto file = folder.getChildFile ("twice.wrk");
    ASSERT_TRUE (file.replaceWithText (R"(<Module name="Twice" isInstrument="0"><Pins/>
        <Modules>
          <Module name="Sine" index="7" isPrefab="1" prefabId="71"><Pins/><Modules/><Connections/></Module>
          <Module name="Sine" index="7" isPrefab="1" prefabId="71"><Pins/><Modules/><Connections/></Module>
        </Modules><Connections/></Module>)"));

    // The flag is cleared just before the insert, so finding it set afterwards can only come from
    // the insert itself.
    editor.setDirty (false);
    ASSERT_TRUE (CanvasContextMenu::insertModuleFile (editor, file));
    auto* loaded = editor.root->modules->back();
    ASSERT_EQ (loaded->modules->size(), 2u);
    // Two siblings share index 7 in the file. Only their being different is checked, since which
    // of them keeps a number does not matter.
    EXPECT_NE ((*loaded->modules)[0]->index, (*loaded->modules)[1]->index);
    EXPECT_TRUE (editor.isDirty());
}

TEST_F (ContextMenu, ARecentFileOpensWholeWithItsSideFileAndAMissingOneDoesNothing)
{
    auto& project = *Project::getInstance();
    add (71, { 100, 100 });
    project.audioFiles = { { "a", "/music/a.wav" } };
    const auto saved = folder.getChildFile ("song.wrk");
    ASSERT_TRUE (ProjectSaver::save (editor, saved).wasOk());

    // The state that loading should restore is wiped first, so the later checks cannot pass on
    // values left over from saving.
    project.audioFiles.clear();
    project.untitled = true;
    project.recentFiles = { folder.getChildFile ("gone.wrk").getFullPathName(), saved.getFullPathName() };
    // Stands in for the question about unsaved changes and agrees, so opening continues without a
    // dialog.
    editor.askToDiscard = [] { return true; };

    // Entry 0 names a file that was never written. The project staying untitled shows that nothing
    // was opened.
    CanvasContextMenu::openRecentFile (editor, 0);
    EXPECT_TRUE (project.untitled);

    CanvasContextMenu::openRecentFile (editor, 1);
    EXPECT_EQ (project.audioFiles.size(), 1u);   // the side file came with it
    EXPECT_EQ (project.file, saved);
    EXPECT_FALSE (project.untitled);
    // One module, not two: the loaded patch replaces the sine already on the canvas instead of
    // being added to it.
    ASSERT_EQ (editor.root->modules->size(), 1u);

    // The project outlives this test, so its audio files, title state and file are put back to
    // blank for whatever runs next.
    project.audioFiles.clear();
    project.untitled = true;
    project.file = juce::File();
    // Gives messages queued by the opening 50 ms to arrive while the editor they may concern is
    // still alive.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
