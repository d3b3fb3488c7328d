/*
 * Drives a patch editor as a user would and checks the resulting graph, undo steps and tab names.
 * A typical test adds modules, finds pins with firstPin, turns them into canvas points with
 * centreOf and hands those to drag, which calls the editor's mouse handlers directly. Edits go to
 * the project's shared undo manager, so a test that counts steps clears its history after the
 * set-up. The fixture's editor outlives a test's local tabs and listeners, which are therefore
 * unhooked before the test returns. The module browser is tested alone, by its search text and
 * drag ids.
 */
#include "../GuiTestSupport.h"

#include "engine/MixerPanel.h"
#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "ui/patch/ModuleBrowser.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int sineId = 71;
    constexpr int gainId = 100;

    // Returns the first match in the order of the module's pin list. Empty slots are skipped, and
    // no match gives null.
    Pin* firstPin (Module& module, Terminal::TDirection direction, Terminal::TType type)
    {
        for (auto* pin : module.pins)
            if (pin != nullptr && pin->direction == direction && pin->getType() == type)
                return pin;

        return nullptr;
    }

    // Pin positions are relative to the module, so both offsets are added, plus 5 to get from the
    // pin's corner to its middle. A pin at (0, 20) on a module at (50, 50) gives (55, 75).
    juce::Point<int> centreOf (Module& module, Pin& pin)
    {
        return { module.getX() + pin.x + 5, module.getY() + pin.y + 5 };
    }

    /** A root patch editor in a real window under Xvfb, with a mixer, driven
        by synthesized mouse and key events; the project's undo manager
        records its edits. */
    class SynthEditorGui : public ::testing::Test
    {
    protected:
        SynthEditorGui()
        {
            PrefabFactory::getInstance()->reset();
            undo = Project::getInstance()->getUndoManager();
            undo->clearUndoHistory();

            editor = std::make_unique<SynthEditor> (44100.0, 512);
            editor->mixerPanel = std::make_shared<MixerPanel>();
            view.setViewedComponent (editor.get(), false);
            view.setBounds (0, 0, 900, 600);
            view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            view.setVisible (true);
            deliverMessages (50);
        }

        ~SynthEditorGui() override
        {
            // The order matters: the viewport lets go of the editor, the editor is deleted, and
            // then the undo steps it recorded are dropped so that the next test starts without
            // them.
            view.setViewedComponent (nullptr, false);
            editor = nullptr;
            undo->clearUndoHistory();
        }

        /** Adds a catalogue module, then clicks on empty canvas so that nothing is selected. */
        Module* add (int prefabId, juce::Point<int> at)
        {
            editor->addModuleFromMenu (prefabId, at);
            const auto empty = juce::Point<int> (1500, 1000);
            editor->mouseDown (event (empty, juce::ModifierKeys::leftButtonModifier, empty));
            editor->mouseUp (event (empty, juce::ModifierKeys::leftButtonModifier, empty));
            // New modules go to the end of the list, so the last one is the module just added.
            return editor->root->modules->empty() ? nullptr : editor->root->modules->back();
        }

        juce::MouseEvent event (juce::Point<int> at, juce::ModifierKeys mods, juce::Point<int> downAt, int clicks = 1)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     editor.get(), editor.get(), now, downAt.toFloat(), now, clicks, at != downAt);
        }

        void drag (juce::Point<int> from, juce::Point<int> to,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            editor->mouseDown (event (from, mods, from));
            // Goes through the midpoint first, so the handlers see a movement in steps, while
            // downAt stays at the start. From (20, 20) to (700, 400) the steps are (360, 210) and
            // (700, 400).
            editor->mouseDrag (event ((from + to) / 2, mods, from));
            editor->mouseDrag (event (to, mods, from));
            editor->mouseUp (event (to, mods, from));
        }

        size_t numCables() const { return editor->root->connections->size(); }
        size_t numModules() const { return editor->root->modules->size(); }

        juce::UndoManager* undo = nullptr;
        juce::Viewport view;
        std::unique_ptr<SynthEditor> editor;
    };
}

TEST_F (SynthEditorGui, CableDraggedFromPinToPinConnectsThroughUndoAndRedo)
{
    auto* sine = add (sineId, { 50, 50 });
    auto* gain = add (gainId, { 400, 50 });
    ASSERT_NE (sine, nullptr);
    ASSERT_NE (gain, nullptr);
    auto* out = firstPin (*sine, Terminal::OUT, Terminal::AUDIO);
    auto* in = firstPin (*gain, Terminal::IN, Terminal::AUDIO);
    ASSERT_TRUE (out != nullptr && in != nullptr);

    drag (centreOf (*sine, *out), centreOf (*gain, *in));
    ASSERT_EQ (numCables(), 1u);
    EXPECT_TRUE ((*editor->root->connections)[0]->joins (out, in));
    EXPECT_EQ (sine->getPosition(), juce::Point<int> (50, 50));  // a cable drag moves nothing
    EXPECT_TRUE (editor->isDirty());
    editor->repaint();
    saveSnapshot (view, "patch-editor-cable");

    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (numCables(), 0u);
    ASSERT_TRUE (undo->redo());
    EXPECT_EQ (numCables(), 1u);
}

TEST_F (SynthEditorGui, DraggingTheSelectionMovesItAsOneUndoStep)
{
    auto* sine = add (sineId, { 50, 50 });
    auto* gain = add (gainId, { 400, 50 });
    // Drops the steps of the two additions, so that canUndo can prove below that the move was the
    // one step left.
    undo->clearUndoHistory();

    // Rubber band around both, then move both by the sine's body.
    drag ({ 20, 20 }, { 700, 400 });
    ASSERT_EQ (editor->selection.selectedModules.size(), 2u);
    const auto body = sine->getBounds().getCentre();
    // The drag takes hold of the sine alone, yet the gain moves by the same (40, 30): (50, 50)
    // becomes (90, 80) and (400, 50) becomes (440, 80).
    drag (body, body + juce::Point<int> (40, 30));

    EXPECT_EQ (sine->getPosition(), juce::Point<int> (90, 80));
    EXPECT_EQ (gain->getPosition(), juce::Point<int> (440, 80));
    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (sine->getPosition(), juce::Point<int> (50, 50));
    EXPECT_EQ (gain->getPosition(), juce::Point<int> (400, 50));
    EXPECT_FALSE (undo->canUndo());  // the rubber band made no undo step
    ASSERT_TRUE (undo->redo());
    EXPECT_EQ (sine->getPosition(), juce::Point<int> (90, 80));

    editor->setLocked (true);
    drag (sine->getBounds().getCentre(), sine->getBounds().getCentre() + juce::Point<int> (40, 0));
    EXPECT_EQ (sine->getPosition(), juce::Point<int> (90, 80));
}

TEST_F (SynthEditorGui, MiddleButtonCutsCablesByClickAndByLine)
{
    auto* sine = add (sineId, { 50, 50 });
    auto* gain = add (gainId, { 400, 50 });
    auto* out = firstPin (*sine, Terminal::OUT, Terminal::AUDIO);
    auto* in = firstPin (*gain, Terminal::IN, Terminal::AUDIO);
    drag (centreOf (*sine, *out), centreOf (*gain, *in));
    ASSERT_EQ (numCables(), 1u);

    const auto middle = juce::ModifierKeys::middleButtonModifier;
    const auto cableMid = (centreOf (*sine, *out) + centreOf (*gain, *in)) / 2;
    drag (cableMid + juce::Point<int> (0, -100), cableMid + juce::Point<int> (0, 100), middle);
    EXPECT_EQ (numCables(), 0u);
    // A cable is known to the editor's list and to both of its pins, and a cut has to clear it
    // from each.
    EXPECT_TRUE (out->connections.empty() && in->connections.empty());

    drag (centreOf (*sine, *out), centreOf (*gain, *in));
    ASSERT_EQ (numCables(), 1u);
    // The press lies 12 pixels below the midpoint, with its down position on the midpoint itself;
    // this cut needs no stroke across the cable.
    editor->mouseDown (event (cableMid + juce::Point<int> (0, 12), middle, cableMid));
    editor->mouseUp (event (cableMid + juce::Point<int> (0, 12), middle, cableMid));
    EXPECT_EQ (numCables(), 0u);
}

TEST_F (SynthEditorGui, KeysAreUsedOnlyWhenTheyAct)
{
    add (sineId, { 50, 50 });
    add (gainId, { 400, 50 });
    undo->clearUndoHistory();

    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    struct Case { juce::KeyPress key; bool used; size_t selectedAfter; size_t modulesAfter; };

    // Each case starts from the state the one before left, so the order counts: Delete comes while
    // nothing is selected, Ctrl+A selects both modules, F5 leaves them selected and Backspace
    // removes them.
    const Case cases[] = {
        { juce::KeyPress ('x'), false, 0, 2 },
        { juce::KeyPress (juce::KeyPress::deleteKey), false, 0, 2 },     // nothing selected
        { juce::KeyPress ('a', ctrl, 0), true, 2, 2 },
        { juce::KeyPress (juce::KeyPress::F5Key), false, 2, 2 },
        { juce::KeyPress (juce::KeyPress::backspaceKey), true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (editor->keyPressed (c.key, editor.get()), c.used) << c.key.getTextDescription();
        EXPECT_EQ (editor->selection.selectedModules.size(), c.selectedAfter) << c.key.getTextDescription();
        EXPECT_EQ (numModules(), c.modulesAfter) << c.key.getTextDescription();
    }

    // Both modules come back with one undo, so the deletion is a single step.
    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (numModules(), 2u);
}

TEST_F (SynthEditorGui, WheelZoomsWithCtrlWithinItsRange)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    const auto at = juce::Point<int> (100, 100);

    editor->mouseWheelMove (event (at, {}, at), wheel);
    EXPECT_FLOAT_EQ (editor->zoom, 1.0f);

    // A step multiplies the zoom by 1 + deltaY / 4, here 1.25.
    editor->mouseWheelMove (event (at, juce::ModifierKeys::ctrlModifier, at), wheel);
    EXPECT_FLOAT_EQ (editor->zoom, 1.25f);

    // Twenty more steps would reach about 108 without a limit, so the zoom must end at maxZoom.
    for (int k = 0; k < 20; ++k)
        editor->mouseWheelMove (event (at, juce::ModifierKeys::ctrlModifier, at), wheel);

    EXPECT_FLOAT_EQ (editor->zoom, SynthEditor::maxZoom);
    wheel.deltaY = -3.0f;  // each step scales by 1 - 0.75
    editor->mouseWheelMove (event (at, juce::ModifierKeys::ctrlModifier, at), wheel);
    // The factor 0.25 brings maxZoom to exactly 1, which ties maxZoom to 4. The two further steps
    // aim at 0.0625 and must end at minZoom.
    EXPECT_FLOAT_EQ (editor->zoom, 1.0f);
    editor->mouseWheelMove (event (at, juce::ModifierKeys::ctrlModifier, at), wheel);
    editor->mouseWheelMove (event (at, juce::ModifierKeys::ctrlModifier, at), wheel);
    EXPECT_FLOAT_EQ (editor->zoom, SynthEditor::minZoom);
}

TEST_F (SynthEditorGui, DoubleClickOpensANestedEditorOnceWithoutDeviceModules)
{
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.addTab ("patch", juce::Colours::black, new juce::Component(), true);
    editor->tabs = &tabs;

    auto* group = new Module ("Group");
    group->index = 50;
    group->setBounds (100, 100, 120, 140);
    auto* inner = new Module ("Inner");
    group->modules->push_back (inner);
    editor->root->modules->push_back (group);
    editor->addAndMakeVisible (group);

    const auto at = juce::Point<int> (150, 150);
    // A real double click begins with a plain click, so a press and release come first. The point
    // (150, 150) lies inside the group, which spans 100 to 220 across and 100 to 240 down.
    editor->mouseDown (event (at, juce::ModifierKeys::leftButtonModifier, at));
    editor->mouseUp (event (at, juce::ModifierKeys::leftButtonModifier, at));
    editor->mouseDoubleClick (event (at, juce::ModifierKeys::leftButtonModifier, at, 2));
    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames()[1], "Group");

    auto* nestedView = dynamic_cast<juce::Viewport*> (tabs.getTabContentComponent (1));
    ASSERT_NE (nestedView, nullptr);
    auto* nested = dynamic_cast<SynthEditor*> (nestedView->getViewedComponent());
    ASSERT_NE (nested, nullptr);
    // The nested editor works on the group itself, not on a copy, and takes over its inner module
    // as a child component. The project's root stays the outer patch.
    EXPECT_EQ (nested->root.get(), group);
    EXPECT_FALSE (nested->isRootEditor);
    EXPECT_EQ (inner->getParentComponent(), nested);
    EXPECT_EQ (Project::getInstance()->root, editor->root.get());

    const auto menuTexts = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            texts.add (it.getItem().text);

        return texts;
    };

    EXPECT_TRUE (menuTexts (editor->createAddModuleMenu()).contains ("Audio Out", true));
    EXPECT_FALSE (menuTexts (nested->createAddModuleMenu()).contains ("Audio Out", true));
    EXPECT_FALSE (menuTexts (nested->createAddModuleMenu()).contains ("Audio In", true));
    EXPECT_TRUE (menuTexts (nested->createAddModuleMenu()).contains ("Sine"));

    tabs.setCurrentTabIndex (0);
    // The group already has a tab, so the second double click brings that one to the front and
    // adds none.
    editor->mouseDoubleClick (event (at, juce::ModifierKeys::leftButtonModifier, at, 2));
    EXPECT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);

    // Clean-up takes the nested editor's tab away before the graph goes.
    editor->cleanUp();
    EXPECT_EQ (tabs.getNumTabs(), 1);
    EXPECT_TRUE (editor->nestedViews.empty());
    // The tabs are a local of this test and are destroyed before the fixture's editor, which must
    // not keep a pointer to them.
    editor->tabs = nullptr;
}

TEST_F (SynthEditorGui, DropAddsTheBrowsersModuleAndDuplicateOffsetsTheCopy)
{
    juce::Component source;
    // The description is the prefab id as text; text that is no id, as in the next drop, adds
    // nothing.
    editor->itemDropped ({ juce::var ("71"), &source, { 300, 200 } });
    ASSERT_EQ (numModules(), 1u);
    EXPECT_EQ (editor->root->modules->back()->getId(), sineId);

    editor->itemDropped ({ juce::var ("not a module"), &source, { 300, 200 } });
    EXPECT_EQ (numModules(), 1u);

    auto* sine = editor->root->modules->back();
    sine->setTopLeftPosition (100, 50);
    // The position is held twice, on the component and as patchPosition. Both are set, so the copy
    // is measured from one known start: from (100, 50) it lands 10 pixels to the right and 60
    // down.
    sine->patchPosition = { 100, 50 };
    editor->selection.checkForHitAndSelect ({ 110, 60 }, false, true);
    editor->duplicateSelected();
    ASSERT_EQ (numModules(), 2u);
    EXPECT_EQ (editor->root->modules->back()->getPosition(), juce::Point<int> (110, 110));
}

TEST_F (SynthEditorGui, DirtyStateNamesTheTabAndReachesListeners)
{
    struct Listener : public EditorListener
    {
        void selectionChanged (juce::Component* c) override { selected = c; }
        void fileChanged (juce::String) override {}
        void dirtyChanged (bool d) override { states.push_back (d); }
        juce::Component* selected = nullptr;
        std::vector<bool> states;
    } listener;

    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.addTab ("patch", juce::Colours::black, &view, false);
    editor->tabs = &tabs;
    editor->addEditorListener (&listener);
    auto* project = Project::getInstance();
    // The project is shared between tests, so its name state is saved here and put back at the
    // end.
    const auto wasUntitled = project->untitled;
    const auto oldName = project->fileName;

    project->untitled = true;
    editor->setDirty (true);
    EXPECT_EQ (tabs.getTabNames()[0], "untitled*");
    project->untitled = false;
    project->fileName = "song.wrk";
    editor->setDirty (true);
    EXPECT_EQ (tabs.getTabNames()[0], "song.wrk*");
    editor->setDirty (false);
    EXPECT_EQ (tabs.getTabNames()[0], "song.wrk");
    // The second setDirty (true) repeats the state but still reaches the listener, and it is the
    // call that gives the tab the new file name.
    EXPECT_EQ (listener.states, (std::vector<bool> { true, true, false }));
    EXPECT_FALSE (project->dirty);

    auto* sine = add (sineId, { 50, 50 });
    const auto body = sine->getBounds().getCentre();
    editor->mouseDown (event (body, juce::ModifierKeys::leftButtonModifier, body));
    EXPECT_EQ (listener.selected, sine);

    project->untitled = wasUntitled;
    project->fileName = oldName;
    // The editor outlives the tabs and the listener, both locals, so each link is cut before they
    // are destroyed.
    tabs.removeTab (0);
    editor->tabs = nullptr;
    editor->listeners.clear();
}

TEST (ModuleBrowser, SearchNarrowsTheCatalogueByNameOrCategoryAndRowsDragTheirIds)
{
    ModuleBrowser browser;
    auto& table = browser.table;
    const auto& catalogue = PrefabFactory::getInstance()->prefabs;
    ASSERT_EQ ((size_t) table.getNumRows(), catalogue.size());
    EXPECT_EQ ((*table.shownPrefabs)[0].id, catalogue.begin()->first);

    const auto expected = [&] (const juce::String& text)
    {
        // Works out the expected rows from the catalogue itself, without regard to case and in
        // catalogue order, so the test still holds when prefabs are added. An empty text is
        // contained in every name and thus expects the whole catalogue.
        std::vector<int> ids;

        for (const auto& [id, prefab] : catalogue)
            if (prefab.name.toLowerCase().contains (text.toLowerCase()) || prefab.category.toLowerCase().contains (text.toLowerCase()))
                ids.push_back (id);

        return ids;
    };

    const auto shown = [&]
    {
        std::vector<int> ids;

        for (const auto& prefab : *table.shownPrefabs)
            ids.push_back (prefab.id);

        return ids;
    };

    // The capitals check that case is ignored, the single space that it is matched as typed and
    // not trimmed, and the empty text, coming last, that the full list returns.
    for (const auto* text : { "SOUND", "sine", "zzz-nothing", " ", "" })
    {
        browser.searchText.setText (text, true);
        // The text editor reports the change through the message queue, so the filter runs only
        // once messages are delivered.
        deliverMessages (20);
        EXPECT_EQ (shown(), expected (text)) << "search \"" << text << "\"";
    }

    browser.searchText.setText ("zzz-nothing", true);
    deliverMessages (20);
    EXPECT_EQ (table.getNumRows(), 0);

    browser.searchText.setText ("Gain", true);
    deliverMessages (20);
    ASSERT_GT (table.getNumRows(), 0);
    table.table.selectRow (0);
    // The set of rows passed in is empty, so the id has to come from the row selected above.
    const auto description = table.getDragSourceDescription ({});
    EXPECT_TRUE (description.isInt());
    EXPECT_EQ (description.toString(), juce::String ((*table.shownPrefabs)[0].id));

    browser.setSize (590, 390);
    saveSnapshot (browser, "module-browser");
}
