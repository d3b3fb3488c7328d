/*
 * Builds the right-click menus and carries out the chosen item. show() asks choose() which menu
 * fits the selection, runs it through runMenu(), and hands the returned id to the matching perform
 * method. The ids of the three menus overlap, so an id means something only together with the menu
 * it came from. Selection is held twice, as flags on the modules and as a list in the editor's
 * selection, and the helpers here change both together.
 */
#include "ui/patch/CanvasContextMenu.h"

#include "engine/TerminalModule.h"
#include "graph/AddModuleAction.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "modules/control/Constant.h"
#include "modules/control/Knob.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "ui/patch/EditorCommands.h"
#include "ui/patch/ModuleFileLoader.h"
#include "ui/patch/ModuleGrouping.h"
#include "ui/patch/ProjectOpener.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"

namespace
{
    // The container being shown, if the selection has one, else the top of the patch. It can be
    // null, so callers check it.
    Module* currentRoot (const SynthEditor& editor)
    {
        return editor.selection.root != nullptr ? editor.selection.root : editor.root.get();
    }

    /** Deselects every child of the current root and empties the list. */
    void clearSelection (SynthEditor& editor)
    {
        if (auto* root = currentRoot (editor); root != nullptr && root->modules != nullptr)
        {
            for (auto* child : *root->modules)
            {
                if (child == nullptr)
                    continue;

                child->setSelected (false);
                child->setEditing (false);
            }
        }

        editor.selection.selectedModules.clear();
    }

    // Sets the flag and extends the list without touching earlier entries; call clearSelection()
    // first where the module is to be the sole selection.
    void selectModule (SynthEditor& editor, Module& module)
    {
        module.setSelected (true);
        editor.selection.selectedModules.push_back (&module);
    }

    Module* makePrefab (const SynthEditor& editor, int id)
    {
        return PrefabFactory::getInstance()->getPrefab (id, (float) editor.sampleRate, editor.bufferSize);
    }

    juce::ApplicationCommandManager* commandManager()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->commandManager : nullptr;
    }

    void addCommand (juce::PopupMenu& menu, int id, const juce::String& text)
    {
        // A registered command is shown with the manager's shortcut and enabled state, and the
        // manager invokes it when picked. Without a manager or registration, a plain item with the
        // same id keeps the entry in the menu.
        if (auto* manager = commandManager(); manager != nullptr && manager->getCommandForID (id) != nullptr)
            menu.addCommandItem (manager, id, text);
        else
            menu.addItem (id, text);
    }

    int runMenu (SynthEditor& editor, juce::PopupMenu menu)
    {
        // When this hook is set it replaces the display of the menu altogether, and its return
        // value counts as the user's choice.
        if (editor.chooseMenuItem)
            return editor.chooseMenuItem (menu);

        if (auto* project = Project::getInstance(); project != nullptr && project->lookAndFeel != nullptr)
            menu.setLookAndFeel (project->lookAndFeel);

       #if JUCE_MODAL_LOOPS_PERMITTED
        return menu.show();
       #else
        // Zero is also what a dismissed menu returns, so nothing is performed in a build without
        // modal loops.
        return 0;
       #endif
    }
}

CanvasContextMenu::Kind CanvasContextMenu::choose (const SynthEditor& editor, int& pinIndex)
{
    pinIndex = -1;
    auto* selected = editor.selection.getSelectedModule();

    // The pin and module menus act on one module, so an empty or multiple selection gets the
    // canvas menu.
    if (editor.selection.selectedModules.size() != 1 || selected == nullptr)
        return Kind::canvas;

    // The loop runs on after a match: with pins 1 and 3 marked, pinIndex ends as 3.
    for (int k = 0; k < (int) selected->pins.size(); ++k)
        if (selected->pins[(size_t) k] != nullptr && selected->pins[(size_t) k]->selected)
            pinIndex = k;

    return pinIndex >= 0 ? Kind::pin : Kind::module;
}

juce::PopupMenu CanvasContextMenu::createPinMenu()
{
    juce::PopupMenu menu;
    menu.addItem (addControl, "Add control");
    menu.addItem (addConstant, "Add constant");
    menu.addItem (addTerminal, "Add terminal");
    return menu;
}

juce::PopupMenu CanvasContextMenu::createModuleMenu (Module& module)
{
    juce::PopupMenu menu;

    if (! module.isPrefab)
    {
        menu.addItem (addInput, "Add input");
        menu.addItem (addOutput, "Add output");
        menu.addItem (duplicate, "Duplicate");
        menu.addItem (saveModule, "Save module");
    }

    // Tested apart from isPrefab, so a catalogue knob gets a menu with this one item.
    if (dynamic_cast<Knob*> (&module) != nullptr)
        menu.addItem (midiLearn, "MIDI learn");

    return menu;
}

juce::PopupMenu CanvasContextMenu::createCanvasMenu (const SynthEditor& editor)
{
    juce::PopupMenu menu;
    menu.addItem (addModule, "Add module");
    addCommand (menu, EditorCommands::deleteSelected, "Delete selected");
    menu.addItem (loadModule, "Load module");

    // The same minimum of two is checked again when the item is performed.
    if (editor.selection.selectedModules.size() >= 2)
        menu.addItem (createFromSelection, "Create Module from Selection");

    addCommand (menu, EditorCommands::saveModule, "Save module");
    addCommand (menu, EditorCommands::saveImage, "Save image");
    menu.addItem (lockToggle, editor.locked ? "Unlock" : "Lock");

    juce::PopupMenu align;
    addCommand (align, EditorCommands::alignHorizontally, "Align horizontally");
    addCommand (align, EditorCommands::alignVertically, "Align vertically");
    addCommand (align, EditorCommands::alignToGrid, "Align to grid");
    menu.addSubMenu ("Align", align);

    juce::PopupMenu recent;

    if (auto* project = Project::getInstance())
    {
        project->loadRecentFileList();

        // The id carries the list position: the third file has k = 2 and id 1002, and
        // performCanvasItem() subtracts firstRecentFile to get 2 back. The list must therefore not
        // be reordered between building the menu and performing the choice.
        for (int k = 0; k < project->recentFiles.size(); ++k)
            recent.addItem (firstRecentFile + k, project->recentFiles[k]);
    }

    menu.addSubMenu ("Recent files", recent);
    return menu;
}

void CanvasContextMenu::show (SynthEditor& editor, juce::Point<int> position)
{
    int pinIndex = -1;
    const auto kind = choose (editor, pinIndex);
    auto* selected = editor.selection.getSelectedModule();

    if (kind == Kind::pin && selected != nullptr)
    {
        // Relies on the pin item ids being consecutive, 1 to 3. A dismissed menu gives 0, fails
        // the test and falls through to the canvas menu below.
        if (const auto item = runMenu (editor, createPinMenu()); item >= addControl && item <= addTerminal)
        {
            performPinItem (editor, item, *selected, pinIndex);
            return;
        }
    }
    else if (kind == Kind::module && selected != nullptr)
    {
        const auto menu = createModuleMenu (*selected);

        // An empty menu is not shown at all. The return below applies either way, so a click on a
        // single module without a marked pin never leads to the canvas menu.
        if (menu.getNumItems() > 0)
            performModuleItem (editor, runMenu (editor, menu), *selected);

        return;
    }

    performCanvasItem (editor, runMenu (editor, createCanvasMenu (editor)), position);
}

std::optional<CanvasContextMenu::KnobRange> CanvasContextMenu::knobRangeFor (const juce::String& moduleName,
                                                                          const juce::String& pinName)
{
    std::optional<KnobRange> range;

    // These are separate tests, not an else chain, so each match overwrites the one before. A
    // module called "Filter ADSR" first gets 100...15000, then 0...10 for a pin "A". The
    // comparison is case-sensitive.
    if (moduleName.contains ("Filter"))
        range = KnobRange { 100.0f, 15000.0f, 10.0f };

    if (moduleName.contains ("Mixer"))
        range = KnobRange { 0.0f, 1.0f, 0.01f };

    if (moduleName.contains ("ADSR"))
        range = KnobRange { 0.0f, pinName == "S" ? 1.0f : 10.0f, 0.01f };

    return range;
}

void CanvasContextMenu::performPinItem (SynthEditor& editor, int item, Module& selected, int pinIndex)
{
    auto* root = currentRoot (editor);

    // Callers may pass an index without going through choose(), including its -1 for no marked
    // pin, so it is checked before it indexes the vector.
    if (root == nullptr || ! juce::isPositiveAndBelow (pinIndex, (int) selected.pins.size()))
        return;

    auto* pin = selected.pins[(size_t) pinIndex];
    const auto y = editor.gesture.lastPointerPosition.y;

    if (item == addControl)
    {
        auto* knob = dynamic_cast<Knob*> (makePrefab (editor, knobId));

        if (knob == nullptr)
            return;

        knob->setValue (1.0f);
        knob->setName (pin->name);
        editor.addChangeListener (knob);
        editor.connect (root, knob, &selected, pinIndex, y);
        // The knob is to be the only selected module. Clearing has to come before its flag is set
        // and before it is pushed to the list, since clearSelection() empties that list.
        clearSelection (editor);
        knob->setSelected (true);

        if (const auto range = knobRangeFor (selected.getName(), pin->name))
        {
            knob->setMinimum (range->minimum);
            knob->setMaximum (range->maximum);
            knob->setStepSize (range->step);
        }

        editor.selection.selectedModules.push_back (knob);
    }
    else if (item == addConstant)
    {
        auto* constant = dynamic_cast<Constant*> (makePrefab (editor, constantId));

        if (constant == nullptr)
            return;

        // Unlike the control above, a constant leaves the current selection as it is.
        editor.addChangeListener (constant);
        constant->setValue (1.0f);
        constant->setName (pin->name);
        editor.connect (root, constant, &selected, pinIndex, y);
    }
    else if (item == addTerminal)
    {
        // The terminal follows the direction of the marked pin: an input pin gets the terminalInId
        // prefab, any other the terminalOutId one.
        const bool input = pin->direction == Terminal::IN;
        auto* made = makePrefab (editor, input ? terminalInId : terminalOutId);
        auto* terminal = dynamic_cast<TerminalModule*> (made);

        // The uncast pointer is kept in made because a failed cast leaves terminal null, and the
        // object could then no longer be deleted.
        if (terminal == nullptr || terminal->pins.empty())
        {
            delete made;
            return;
        }

        {
            // The inner braces end the lock right after the pin has been added, so connect() and
            // the repaint run without this hold on it.
            const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
            ModuleGrouping::addTerminalPin (*root, *terminal, *pin, input ? Terminal::IN : Terminal::OUT);
        }

        editor.connect (root, terminal, &selected, pinIndex, y);
        root->repaint();
    }

    editor.repaint();
    editor.resized();
}

void CanvasContextMenu::performModuleItem (SynthEditor& editor, int item, Module& selected)
{
    switch (item)
    {
        case addInput:
        case addOutput:
        {
            // The pin list changes under the engine lock, as graph changes do in this class.
            const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
            selected.addPin (item == addInput ? Terminal::IN : Terminal::OUT);
            selected.repaint();
            break;
        }

        case duplicate:
            editor.duplicateSelected();
            break;

        case saveModule:
            editor.saveModule (&selected);
            break;

        case midiLearn:
            // This only sets the knob's flag; nothing is assigned to the knob here.
            if (auto* knob = dynamic_cast<Knob*> (&selected))
                knob->midiLearn = true;
            break;

        // A dismissed menu arrives here as 0 and changes nothing.
        default:
            break;
    }
}

void CanvasContextMenu::performCanvasItem (SynthEditor& editor, int item, juce::Point<int> position)
{
    if (item == addModule)
    {
        auto* module = new Module ("Module");
        // The index is drawn once and given to both the module and the action, so that the two
        // agree. Adding goes through performTransaction() rather than straight into the root's
        // list.
        const auto index = PrefabFactory::getInstance()->drawIndex();
        module->index = index;
        editor.performTransaction (new AddModuleAction (&editor, position, index, module));
    }
    else if (item == loadModule)
    {
        loadModuleFromChooser (editor);
    }
    else if (item == createFromSelection)
    {
        auto* root = currentRoot (editor);
        // A copy of the list, so that what group() works on stays the same even if the editor's
        // selection changes meanwhile.
        const auto selected = editor.selection.selectedModules;

        if (root == nullptr || selected.size() < 2)
            return;

        Module* group = nullptr;

        {
            const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
            group = ModuleGrouping::group (*root, selected, editor.sampleRate, editor.bufferSize);
        }

        // Without a group the old selection stays as it was, since it is cleared only further
        // down.
        if (group == nullptr)
            return;

        editor.addAndMakeVisible (group);
        // Drops the marks on the former selection before the new group is selected, which leaves
        // the group as the only selected module.
        clearSelection (editor);
        selectModule (editor, *group);
        editor.repaint();
        editor.resized();
    }
    else if (item == lockToggle)
    {
        editor.setLocked (! editor.locked);
    }
    else if (item >= firstRecentFile)
    {
        openRecentFile (editor, item - firstRecentFile);
    }
}

void CanvasContextMenu::loadModuleFromChooser (SynthEditor& editor)
{
    // Processing is halted before the dialog opens and stays so while the user chooses.
    editor.setRunning (false);
    const auto file = editor.askForFile ("Select module to open", {}, "*", false);

    if (file != juce::File())
        insertModuleFile (editor, file);

    // Needed even though insertModuleFile() restarts processing itself: a cancelled dialog never
    // calls it, and it returns early, without restarting, when there is no root.
    editor.setRunning (true);
}

bool CanvasContextMenu::insertModuleFile (SynthEditor& editor, const juce::File& file)
{
    auto* root = currentRoot (editor);

    if (root == nullptr)
        return false;

    ModuleFileLoader::Loaded loaded;
    editor.setRunning (false);

    {
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());

        if (ModuleFileLoader::load (file.loadFileAsString(), *editor.root, &editor, "load", loaded).failed())
        {
            // This early return skips the restart at the end of the method, so it needs its own.
            editor.setRunning (true);
            juce::Logger::writeToLog ("loadModule: XML parse failed for " + file.getFullPathName());

            // The message box needs a message manager and a display; a run without them only logs
            // the failure.
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Could not open module",
                                                        "The selected file could not be parsed as a module.");
            return false;
        }

        // Reached only after a successful load, so a file that does not parse is not entered in
        // the recent list.
        if (auto* project = Project::getInstance())
            project->addRecentFile (file.getFullPathName());

        // Takes the module out of loaded, which would otherwise delete it on return while the
        // root's list still pointed to it.
        auto* module = loaded.module.release();
        module->setTopLeftPosition (editor.gesture.lastPointerPosition);
        editor.addAndMakeVisible (module);
        root->modules->push_back (module);

        // The loaded module may contain routing modules at deeper levels, and each one found is
        // configured with the editor.
        for (auto* inner : GraphRegistration::routingModulesInside (*module))
            editor.configureAudioModule (inner, nullptr);

        if (loaded.renumbered > 0)
            editor.setDirty (true);

        selectModule (editor, *module);
        // CanvasGesture::moveSelection() adds the drag distance to patchPosition, so it has to
        // match the place just given or the module would jump when dragged.
        module->patchPosition = module->getPosition();
    }

    editor.repaint();
    editor.setRunning (true);
    return true;
}

void CanvasContextMenu::openRecentFile (SynthEditor& editor, int position)
{
    auto* project = Project::getInstance();

    // The position comes from a menu id and is checked against the list as it stands now.
    if (project == nullptr || ! juce::isPositiveAndBelow (position, project->recentFiles.size()))
        return;

    const auto path = project->recentFiles[position];

    // Entries can be stale, and a file that has since gone is passed over silently. The absolute
    // path test comes before the File is built because juce::File expects an absolute path.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return;

    // The full open reads the project's side files too, so the next Save
    // does not replace them with an empty arrangement.
    ProjectOpener::open (editor, juce::File (path));
}
