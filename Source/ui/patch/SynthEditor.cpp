/*
 * Runs the patch canvas: it holds a root module, turns mouse, key and menu input into actions on
 * the graph, and draws the cables between modules. Pointer events go to the gesture object, and
 * the handlers here act on what it returns: a selection to announce, cables to cut, a connection
 * or a move to perform. Direct changes to the cable and module lists are made under the engine
 * lock, and setRunning pauses the engine around loading a user module. Files, layers and nested
 * tabs are handed to helper classes that work on this editor.
 */
#include "ui/patch/SynthEditor.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "graph/AddConnectionAction.h"
#include "graph/AddModuleAction.h"
#include "graph/Connection.h"
#include "graph/DuplicateModuleAction.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/MoveSelectedAction.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "graph/RemoveSelectedAction.h"
#include "project/AddTrackAction.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "scripting/FastBus.h"
#include "ui/patch/AddModuleMenu.h"
#include "ui/patch/CableGeometry.h"
#include "ui/patch/CanvasContextMenu.h"
#include "ui/patch/CanvasLayers.h"
#include "ui/patch/EditorCommands.h"
#include "ui/patch/ModuleEditorTabs.h"
#include "ui/patch/PatchDocument.h"
#include "ui/widgets/AttachedFileChooser.h"
#include "ui/patch/ProjectOpener.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/ModuleFileLoader.h"
#include "ui/patch/CanvasSignature.h"
#include "ui/patch/PinActivityMeter.h"
#include "ui/patch/RootLevelControls.h"
#include "ui/patch/UserModulesMenu.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"
#include "ui/widgets/ExtendedFileBrowser.h"

#include <algorithm>

namespace
{
    // Null when there is no project or the project has no manager; performTransaction then runs
    // the action directly.
    juce::UndoManager* undoManager()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->getUndoManager() : nullptr;
    }

    // Depth first, parent before children; a missing child list and null entries are skipped. The
    // loop runs over the live list, so a visitor must not add or remove modules.
    void forEachModule (Module& module, const std::function<void (Module&)>& visit)
    {
        visit (module);

        if (module.modules != nullptr)
            for (auto* child : *module.modules)
                if (child != nullptr)
                    forEachModule (*child, visit);
    }
}

SynthEditor::SynthEditor (double sampleRateToUse, int bufferSizeToUse)
    : sampleRate (sampleRateToUse), bufferSize (bufferSizeToUse)
{
    juce::Logger::writeToLog ("Creating SynthEditor with sample rate " + juce::String (sampleRateToUse)
                              + " kHz and buffer size of " + juce::String (bufferSizeToUse) + " bytes.");

    setBounds (getX(), getY(), 1280, 800);

    root = std::make_shared<Module> ("Root");

    // The project and the selection get plain pointers while the shared pointer keeps ownership,
    // which is why the destructor has to withdraw the project's copy.
    if (auto* project = Project::getInstance())
        project->root = root.get();

    selection.root = root.get();

    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    // addChildComponent leaves the visibility of the root as it is, unlike addAndMakeVisible.
    addChildComponent (*root);
    startTimer (timerPeriodMs);

    // Registering calls back into getAllCommands and getCommandInfo on this object, so it waits
    // until the rest of the editor is set up.
    if (auto* project = Project::getInstance())
        if (project->commandManager != nullptr)
            project->commandManager->registerAllCommandsForTarget (this);
}

SynthEditor::~SynthEditor()
{
    // Stopped first, so that no tick walks the root while it is being taken apart.
    stopTimer();

    // Both flags must hold: an editor that only shows a module owned elsewhere must leave that
    // graph whole.
    if (isRootEditor && ownsRoot)
    {
        // The editor goes: a pause taken now would only delay the engine, so
        // the graph is emptied under the engine lock alone.
        cleanUp();
    }

    // The nested views are owned through plain pointers, so nothing else frees them when this
    // editor goes.
    for (auto* view : nestedViews)
        delete view;

    nestedViews.clear();
    listeners.clear();

    // A pause still held from setRunning (false) would otherwise outlast the editor and leave the
    // engine stopped.
    if (holdsPause)
        enginePause->resume();

    // Cleared only while it still points at this editor's root; another editor may have put its
    // own there since.
    if (auto* project = Project::getInstance())
        if (root != nullptr && project->root == root.get())
            project->root = nullptr;

    // Members are destroyed after this body, so the root leaves the child list while both
    // components are still whole.
    if (root != nullptr)
        removeChildComponent (root.get());
}

//==============================================================================
void SynthEditor::setModuleRef (Module* module)
{
    if (root != nullptr)
        removeChildComponent (root.get());

    // The empty deleter makes this a borrowed pointer: the module must outlive its use here and is
    // not deleted by the editor. Assigning it also lets go of the previous root. The new module is
    // not added as a child component.
    root = std::shared_ptr<Module> (module, [] (Module*) {});
    selection.root = module;
}

// The pointer is not owned, so a listener has to be removed before it is deleted. One added twice
// is notified twice.
void SynthEditor::addEditorListener (EditorListener* listener)
{
    listeners.push_back (listener);
}

void SynthEditor::setRunning (bool run)
{
    // Pauses do not nest: a second call with the same value returns before anything is published,
    // so one setRunning (true) ends the pause.
    if (run == running)
        return;

    FastBus::publish<bool> ("running", run);
    running = run;

    if (! run)
    {
        // holdsPause records that this pause belongs to the editor, so that a later setRunning
        // (true) or the destructor can end it.
        enginePause->pause();
        holdsPause = true;
    }
    else if (holdsPause)
    {
        // Only a pause this editor took is ended: the engine starts out
        // running although the flag reads false.
        enginePause->resume();
        holdsPause = false;
    }
}

void SynthEditor::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    sampleRate = newSampleRate;
    bufferSize = samplesPerBlockExpected;

    if (auto* project = Project::getInstance())
    {
        project->sampleRate = newSampleRate;
        project->bufferSize = samplesPerBlockExpected;
    }

    // Applied to the root and to modules at every depth, since a container's children keep their
    // own rate and block size settings.
    const auto configure = [&] (Module& module)
    {
        module.setSampleRate ((float) newSampleRate);
        module.setBuffersize (samplesPerBlockExpected);
    };

    if (root != nullptr)
        forEachModule (*root, configure);

    juce::Logger::writeToLog ("SynthEditor using sample rate " + juce::String (newSampleRate)
                              + " Hz and buffer size of " + juce::String (samplesPerBlockExpected) + " samples.");
    // Change messages are delivered later on the message thread, by which time the modules already
    // have the new values.
    sendChangeMessage();
}

bool SynthEditor::isDirty()
{
    return dirty;
}

void SynthEditor::setDirty (bool value)
{
    // Set before renameTabs, which reads the flag to decide on the asterisk.
    dirty = value;
    renameTabs();

    // The project's flag is written after this loop, so a listener that looks there during
    // dirtyChanged still finds the old value; the argument carries the new one. Listeners must not
    // be added or removed from within the call, as the loop runs over the live list.
    for (auto* listener : listeners)
        listener->dirtyChanged (isDirty());

    if (auto* project = Project::getInstance())
        project->dirty = value;
}

void SynthEditor::renameTabs()
{
    if (tabs == nullptr)
        return;

    auto* project = Project::getInstance();
    const auto fileName = project != nullptr ? project->fileName : juce::String();
    const bool untitled = project == nullptr || project->untitled;
    // A changed song.wrk shows as "song.wrk*" and a changed patch without a file as "untitled*";
    // an unchanged one shows the plain file name.
    const auto name = dirty ? (untitled ? juce::String ("untitled*") : fileName + "*") : fileName;

    // Only a tab whose viewport shows this very editor is renamed; tabs of nested editors keep
    // their names.
    for (int k = 0; k < tabs->getNumTabs(); ++k)
        if (auto* view = dynamic_cast<juce::Viewport*> (tabs->getTabContentComponent (k)))
            if (view->getViewedComponent() == this)
                tabs->setTabName (k, name);
}

float SynthEditor::getSampleRate()
{
    return static_cast<float> (sampleRate);
}

float SynthEditor::getBufferSize()
{
    return static_cast<float> (bufferSize);
}

//==============================================================================
void SynthEditor::setCurrentLayer (int layer)
{
    if (rootLevelControls == nullptr)
        rootLevelControls = std::make_unique<RootLevelControls>();

    // Controls built for the previous layer go before the new layer is shown; otherwise they would
    // remain on top of it or be built twice.
    rootLevelControls->tearDown();
    // Out-of-range layers are limited rather than refused: -1 becomes 0, and anything too high
    // becomes the last layer.
    currentLayer = juce::jlimit (0, CanvasLayers::numLayers - 1, layer);
    CanvasLayers::showLayer (selection, currentLayer);

    if (currentLayer == Module::CONTROLS && selection.root != nullptr)
        rootLevelControls->build (*this, selection.root, locked);
    repaint();
    resized();
}

void SynthEditor::setLocked (bool shouldBeLocked)
{
    // Kept here as well as in the modules, because setCurrentLayer builds new controls with it and
    // mouseDrag passes it to the gesture.
    locked = shouldBeLocked;
    CanvasLayers::lock (root.get(), selection, shouldBeLocked);

    if (rootLevelControls != nullptr)
        rootLevelControls->setLocked (shouldBeLocked);
    repaint();
}

void SynthEditor::setModuleLocked (Module* module, bool shouldBeLocked)
{
    CanvasLayers::setModuleLocked (module, shouldBeLocked);
}

//==============================================================================
void SynthEditor::performTransaction (juce::UndoableAction* action)
{
    // Takes ownership of the action in both branches, so callers pass a fresh object and do not
    // delete it. Beginning a transaction each time makes every call its own undo step.
    if (auto* manager = undoManager())
    {
        manager->beginNewTransaction();
        manager->perform (action);
    }
    else
    {
        // Without a manager the action runs once, cannot be undone and is deleted at the end of
        // the block.
        std::unique_ptr<juce::UndoableAction> owned (action);
        owned->perform();
    }
}

void SynthEditor::showCommonContextMenu (juce::Point<int> position)
{
    CanvasContextMenu::show (*this, position);
}

void SynthEditor::duplicateSelected()
{
    auto* module = selection.getSelectedModule();

    if (module == nullptr)
        return;

    // The copy goes below and right of the source; its y doubles the source's
    // as stored patches and users have always seen it.
    const juce::Point<int> position (module->getX() + 10, 2 * module->getY() + 10);
    // A source at (100, 40) puts its copy at (110, 90).
    performTransaction (new DuplicateModuleAction (this, position, module->getId(), module));
}

void SynthEditor::deleteSelectionWithCascade (SynthEditor* editor, TrackNavigator*)
{
    if (editor == nullptr)
        return;

    // The selection is not passed along: the action gets the editor and has to find the selected
    // modules through it. The navigator parameter is unused.
    editor->performTransaction (new RemoveSelectedAction (editor));
}

void SynthEditor::connect (Module* parent, Module* added, Module* target, int pinIndex, int y)
{
    if (parent == nullptr || added == nullptr || target == nullptr
        || ! juce::isPositiveAndBelow (pinIndex, (int) target->pins.size()))
        return;

    auto* pin = target->pins[(size_t) pinIndex];
    // Places the new module to the left of the pin, centred on y. A pin at x 10 of a target at x
    // 300 gives 160; y 200 with a height of 60 gives a top edge of 170.
    added->setTopLeftPosition (pin->x + target->getX() - 150, y - added->getHeight() / 2);

    // The module has been moved by now, but without a pin it joins neither the cable list nor the
    // parent's module list.
    if (added->pins.empty())
        return;

    {
        // The pin's links, the cable and the module list change under one lock, so a thread that
        // takes the same lock sees either none or all of it.
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        pin->connections.push_back (added->pins.front());
        addAndMakeVisible (added);
        parent->addConnection (new Connection (added, added->pins.front(), target, pin));
        parent->modules->push_back (added);
    }

    repaint();
    resized();
}

void SynthEditor::removeConnection (Connection* connection)
{
    // mouseDown passes on the result of pressMiddle unchecked, so null simply means that there is
    // nothing to cut.
    if (connection == nullptr || root == nullptr || root->connections == nullptr)
        return;

    {
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        auto& cables = *root->connections;
        // The pointer is looked up by address before it is used. A cable that is not in the root's
        // list, for instance one already cut, is left alone and not deleted again.
        const auto found = std::find (cables.begin(), cables.end(), connection);

        if (found == cables.end())
            return;

        // Taken out of the list before it is deleted, so that the list does not hold a dead
        // pointer.
        cables.erase (found);

        // The cable unlinks its two pins as it goes.
        delete connection;
    }

    repaint();
}

juce::PopupMenu SynthEditor::createAddModuleMenu()
{
    // The file list goes along with the menu because addModuleFromMenu later finds the chosen user
    // module in it by index.
    return AddModuleMenu::create (isRootEditor, &userModuleFiles);
}

void SynthEditor::addModuleFromMenu (int result, juce::Point<int> position)
{
    // JUCE menus return 0 when dismissed without a choice.
    if (result <= 0)
        return;

    if (result < UserModulesMenu::firstId)
    {
        performTransaction (new AddModuleAction (this, position, result));
        return;
    }

    // User module ids start at firstId, which stands for entry 0; firstId + 2 is entry 2. The
    // check that follows catches an id beyond the current list.
    const auto listed = (size_t) (result - UserModulesMenu::firstId);

    if (listed >= userModuleFiles.size() || root == nullptr)
        return;

    // Read before the pause and the lock are taken, so that disk access lengthens neither.
    const auto text = userModuleFiles[listed].loadFileAsString();
    setRunning (false);

    {
        // The lock is a re-entrant critical section, so an action that takes it again on this
        // thread does not block itself.
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        ModuleFileLoader::Loaded loaded;

        if (ModuleFileLoader::load (text, *root, this, "user-module", loaded).wasOk())
        {
            if (loaded.renumbered > 0)
                setDirty (true);

            // release hands the module over to the action; left in loaded, it would be destroyed
            // at the end of this block.
            performTransaction (new AddModuleAction (this, position, 1, loaded.module.release()));
        }
    }

    // Reached after a failed load too, so that a bad file does not leave the engine paused.
    setRunning (true);
}

void SynthEditor::showAddModuleMenu()
{
    // Taken before the menu opens, because mouseMove overwrites the stored position whenever the
    // pointer crosses the canvas.
    const auto position = gesture.lastPointerPosition;
    auto menu = createAddModuleMenu();

    if (auto* project = Project::getInstance())
        menu.setLookAndFeel (project->lookAndFeel);

   #if JUCE_MODAL_LOOPS_PERMITTED
    addModuleFromMenu (menu.show(), position);
   #else
    // The asynchronous menu can outlive the editor; the safe pointer turns null then and the
    // choice is dropped.
    juce::Component::SafePointer<SynthEditor> safeThis (this);
    menu.showMenuAsync ({}, [safeThis, position] (int result)
    {
        if (safeThis != nullptr)
            safeThis->addModuleFromMenu (result, position);
    });
   #endif
}

void SynthEditor::selectAll()
{
    if (root == nullptr)
        return;

    // Appended without emptying the list first: a module already selected
    // then stands in it twice, which the actions that read it tolerate.
    for (auto* child : *root->modules)
    {
        child->setSelected (true);
        selection.selectedModules.push_back (child);
    }
}

//==============================================================================
void SynthEditor::notifySelection (Module* selected)
{
    // Listeners hear only of a module being selected; an emptied selection is not announced.
    if (selected == nullptr)
        return;

    for (auto* listener : listeners)
        listener->selectionChanged (selected);
}

void SynthEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Stored because the mouse and key handlers combine these flags with the modifiers of their
    // own event. Ctrl and Command count as the same key.
    altDown = modifiers.isAltDown();
    commandDown = modifiers.isCtrlDown() || modifiers.isCommandDown();
    shiftDown = modifiers.isShiftDown();
}

bool SynthEditor::keyStateChanged (bool)
{
    // Not consumed, so that key state changes travel on to the parent components.
    return false;
}

void SynthEditor::mouseMove (const juce::MouseEvent& e)
{
    // Remembered for showAddModuleMenu, which has no mouse event of its own to take a position
    // from.
    gesture.lastPointerPosition = e.getPosition();
    selection.checkForConnectionSelect (e.getPosition());
}

void SynthEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const auto& mods = e.mods;
    const bool shift = shiftDown || mods.isShiftDown();

    // The buttons are tested in order, so with several held the left one wins over the middle and
    // the middle over the right.
    if (mods.isLeftButtonDown())
    {
        notifySelection (gesture.pressLeft (position, shift));
    }
    else if (mods.isMiddleButtonDown())
    {
        removeConnection (gesture.pressMiddle (position));
    }
    else if (mods.isRightButtonDown())
    {
        // The press is handled before the menu opens, so the menu works on the selection this
        // click has made.
        notifySelection (gesture.pressRight (position, shift));
        showCommonContextMenu (position);
    }

    if (root != nullptr && ! root->modules->empty())
    {
        sendChangeMessage();
        // A press that hit a module can therefore reach the listeners twice, first with the module
        // the gesture returned and then with the selected one; they must tolerate the repeat.
        notifySelection (selection.getSelectedModule());
    }

    repaint();
}

void SynthEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto crossed = gesture.drag (e.getPosition(), locked);

    // Cuts go straight to removeConnection and so do not become undo steps. A cable listed twice
    // does no harm, since the second lookup no longer finds it.
    for (auto* cable : crossed)
        removeConnection (cable);

    repaint();

    // Lays the cables out again to follow whatever the drag has moved; a cutting stroke has no
    // need of it.
    if (! gesture.cutting)
        resized();
}

void SynthEditor::mouseUp (const juce::MouseEvent& e)
{
    // On release JUCE still reports the button that was let go, so the left button is recognised
    // by neither of the others being set.
    const auto outcome = gesture.release (! e.mods.isMiddleButtonDown() && ! e.mods.isRightButtonDown(),
                                          e.mods.isMiddleButtonDown());

    if (outcome.connectFrom != nullptr)
    {
        // The cable's path is computed by the resized call that follows; without it the new cable
        // would have no layout to be drawn with.
        performTransaction (new AddConnectionAction (this, outcome.connectFrom, root.get()));
        resized();
        repaint();
    }

    // Tested separately from the connection, and each action becomes an undo step of its own.
    if (outcome.moveSelection)
        performTransaction (new MoveSelectedAction (this));

    repaint();
}

void SynthEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (root == nullptr)
        return;

    // With Alt the double click only switches the selected module to editing; no tab is opened,
    // even when nothing is selected.
    if (altDown || e.mods.isAltDown())
    {
        if (auto* module = selection.getSelectedModule())
            module->setEditing (true);

        return;
    }

    // Every child that qualifies opens: a copy of the list, since opening an
    // editor may change the tab area but never the children.
    const auto children = *root->modules;

    // A prefab opens when it lies under the pointer, a container when it is selected, wherever the
    // click was. One double click can therefore open several editors.
    for (auto* child : children)
    {
        if (child->isPrefab)
        {
            if (child->getBounds().contains (e.getPosition()))
                ModuleEditorTabs::openModuleEditor (*child);
        }
        else if (child->selected && child->isContainer)
        {
            openNestedEditor (*child);
        }
    }
}

SynthEditor* SynthEditor::openNestedEditor (Module& module)
{
    return ModuleEditorTabs::openNestedEditor (*this, module);
}

void SynthEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! (commandDown || e.mods.isCtrlDown() || e.mods.isCommandDown()))
    {
        // Without the modifier the enclosing viewport scrolls.
        for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        {
            // Disabled ancestors are passed over. The first enabled one gets the event in its own
            // coordinates and ends the search, so the wheel movement is handled once.
            if (parent->isEnabled())
            {
                parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
                return;
            }
        }

        return;
    }

    zoomBy (e, wheel.deltaY);
}

void SynthEditor::zoomBy (const juce::MouseEvent& e, float wheelDelta)
{
    // The step is proportional to the current zoom: a wheel delta of 0.4 at zoom 1 asks for 1.1,
    // before the limits apply.
    const auto z = juce::jlimit (minZoom, maxZoom, zoom * (1.0f + 0.25f * wheelDelta));

    // At a limit the zoom no longer changes, and the transform and the view position are left
    // alone.
    if (std::abs (z - zoom) < 0.0001f)
        return;

    const auto z0 = zoom;
    zoom = z;
    setTransform (juce::AffineTransform::scale (z));
    resized();

    if (auto* view = findParentComponentOfClass<juce::Viewport>())
    {
        if (view->getViewedComponent() != nullptr)
        {
            // The canvas point under the pointer stays where it is.
            const auto p = e.getPosition().toFloat();
            // The pointer position is in unscaled canvas units. Zooming from 1 to 1.25 at x 200
            // moves that point from 200 to 250, so the view follows by 50.
            const auto shift = juce::Point<int> ((int) (z * p.x - z0 * p.x), (int) (z * p.y - z0 * p.y));
            view->setViewPosition (view->getViewPosition() + shift);
        }
    }

    repaint();
}

bool SynthEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    const bool shift = shiftDown || mods.isShiftDown();
    const bool command = commandDown || mods.isCtrlDown() || mods.isCommandDown();
    bool used = false;

    if (key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey)
    {
        // Without a selection the key is left to the main window.
        if (! selection.selectedModules.empty())
        {
            deleteSelectionWithCascade (this, navigator);
            used = true;
        }
    }
    else if (key.getKeyCode() == 'A' || key.getKeyCode() == 'a')
    {
        // Shift is tested first, so Command+Shift+A opens the menu instead of selecting
        // everything. A plain A stays unused.
        if (shift)
        {
            showAddModuleMenu();
            used = true;
        }
        else if (command)
        {
            selectAll();
            used = true;
        }
    }

    if (used)
        repaint();

    // False lets the key travel on to other handlers.
    return used;
}

bool SynthEditor::isInterestedInDragSource (const SourceDetails&)
{
    // Every drag is accepted here; itemDropped sorts out those that carry no usable id.
    return true;
}

void SynthEditor::itemDropped (const SourceDetails& details)
{
    // The module browser describes a row by its prefab id in decimal digits;
    // anything else reads as 0 and adds nothing.
    const auto prefabId = details.description.toString().getIntValue();

    if (prefabId <= 0)
        return;

    performTransaction (new AddModuleAction (this, details.localPosition, prefabId));
}

void SynthEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Change messages from any other kind of broadcaster end up null here and are ignored.
    auto* browser = dynamic_cast<ExtendedFileBrowser*> (source);

    if (browser == nullptr)
        return;

    if (browser->chosenFile == nullptr)
        return;

    // A copy, so that the file stays the same even if the browser's choice changes while the
    // project opens.
    const auto file = *browser->chosenFile;
    const auto path = file.getFullPathName();

    // The comparison is case-sensitive: song.wrk is opened, song.WRK is ignored.
    if (! (path.endsWith ("wrk") || path.endsWith ("xml")))
        return;

    // Opened as a whole project, so that its side files are read and a
    // later save does not replace them with an empty arrangement.
    const auto result = openFile (file);

    if (result.failed())
        juce::Logger::writeToLog (result.getErrorMessage());
}

void SynthEditor::timerCallback()
{
    // The canvas with its modules is the costliest thing the window draws:
    // it is drawn again only while a gesture runs or when a glow, a place, a
    // cable or a selection has changed, so an idle patch costs nothing.
    const auto glowChanged = root != nullptr && PinActivityMeter::update (*root);
    const auto signature = root != nullptr ? CanvasSignature::of (*root, currentLayer) : 0;

    // The glow is updated ahead of this test, so the meter advances on each tick with a root,
    // whatever the other conditions say. The button counts because the rubber band and the dragged
    // cable are drawn from the gesture.
    if (glowChanged || signature != paintedSignature || gesture.leftButtonDown)
    {
        paintedSignature = signature;
        repaint();
    }
}

void SynthEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
    g.setColour (juce::Colours::white);

    // Drawn before the layer is checked, so the rubber band and the dragged cable also appear on
    // layers that show no cables.
    if (gesture.leftButtonDown)
    {
        if (gesture.dragState == CanvasGesture::RubberBand)
        {
            g.drawRect (gesture.selectionRect, 1);
        }
        else if (gesture.dragState == CanvasGesture::DragCable)
        {
            const auto outline = CableGeometry::draggedCableOutline (gesture.lineStart, gesture.lineEnd);

            if (! g.isClipEmpty() && ! outline.isEmpty())
                g.fillPath (outline);
        }
    }

    if (! CanvasLayers::drawsCables (currentLayer) || root == nullptr || root->connections == nullptr)
        return;

    for (auto* cable : *root->connections)
    {
        // A cable with an end missing has nothing to run between and is not drawn.
        if (cable == nullptr || cable->sourceModule == nullptr || cable->targetModule == nullptr)
            continue;

        // A repaint of a part of the canvas leaves most cables outside the clip.
        if (! g.clipRegionIntersects (cable->path.getBounds().getSmallestIntegerContainer()))
            continue;

        g.setColour (cable->selected ? juce::Colours::orange : juce::Colours::lightgrey);
        cable->paint (g);
    }
}

void SynthEditor::resized()
{
    // A parent of 800 by 600 gives a canvas of 1200 by 1800. setSize calls resized again when the
    // size changes; that inner call finds the size already right, so the recursion ends there.
    if (auto* parent = getParentComponent())
        setSize ((int) (1.5 * parent->getWidth()), 3 * parent->getHeight());

    if (root != nullptr)
        CableGeometry::layoutCables (*root);
}

//==============================================================================
void SynthEditor::cleanUp()
{
    PatchDocument::cleanUp (*this);
}

bool SynthEditor::confirmDiscardIfDirty()
{
    return ProjectSaver::confirmDiscardIfDirty (*this);
}

void SynthEditor::newFile (bool)
{
    // The flag in the signature is ignored; both values do the same.
    ProjectSaver::newFile (*this);
}

void SynthEditor::updateProject (const juce::File& file)
{
    ProjectSaver::updateProject (*this, file);
}

juce::Result SynthEditor::saveFile()
{
    return ProjectSaver::saveProject (*this);
}

//==============================================================================
juce::StringArray SynthEditor::getDeviceChannelNames (bool outputs)
{
    if (auto* deviceManager = AudioManager::getInstance()->getDeviceManager())
        if (auto* device = deviceManager->getCurrentAudioDevice())
            return outputs ? device->getOutputChannelNames() : device->getInputChannelNames();

    // Without a device manager or an open device the list is empty, which configureAudioModule
    // takes as no inputs, and as numbered names for outputs.
    return {};
}

namespace
{
    /** Appends the module to its list and returns the strip name for it. */
    template <typename ModuleType>
    juce::String join (std::vector<ModuleType*>& list, ModuleType* module, const juce::StringArray& deviceNames,
                       const juce::String& fallbackPrefix)
    {
        list.push_back (module);
        // The module's place in its own list picks the device name: the third output takes the
        // device's third channel name, or "Out 3" when there are fewer.
        const auto place = static_cast<int> (list.size()) - 1;

        if (juce::isPositiveAndBelow (place, deviceNames.size()))
            return deviceNames[place];

        return fallbackPrefix + juce::String (list.size());
    }
}

void SynthEditor::configureAudioModule (Module* module, juce::ChangeBroadcaster* broadcaster)
{
    // Without a mixer panel the function does nothing at all, so the module is not attached to the
    // broadcaster either.
    if (module == nullptr || mixerPanel == nullptr)
        return;

    auto& panel = *mixerPanel;
    RoutingModule* routing = nullptr;
    juce::String stripName;
    auto type = Mixer::Channel::outputs;

    if (auto* out = dynamic_cast<AudioOut*> (module))
    {
        stripName = join (panel.audioOutputs, out, getDeviceChannelNames (true), "Out ");
        routing = out;
    }
    else if (auto* in = dynamic_cast<AudioIn*> (module))
    {
        // Without a device, or on one without inputs, an input gets no strip.
        const auto inputNames = getDeviceChannelNames (false);

        if (! inputNames.isEmpty())
        {
            stripName = join (panel.audioInputs, in, inputNames, "In ");
            routing = in;
            type = Mixer::Channel::inputs;
        }
    }
    else if (auto* aux = dynamic_cast<AuxOut*> (module))
    {
        stripName = join (panel.auxOutputs, aux, {}, "Aux ");
        routing = aux;
        type = Mixer::Channel::aux;
    }
    else if (auto* bus = dynamic_cast<BusOut*> (module))
    {
        stripName = join (panel.busOutputs, bus, {}, "Bus ");
        routing = bus;
        type = Mixer::Channel::bus;
    }

    if (routing != nullptr)
    {
        const int id = panel.addChannel (stripName, type);
        // The link runs both ways: the module keeps the id of its strip, and setModule below gives
        // the panel the module for that id.
        routing->channelId = id;

        const auto strips = panel.getChannels();
        const auto strip = std::find_if (strips.begin(), strips.end(), [id] (auto* s) { return s->id == id; });

        // The strip takes over the module's volume rather than the reverse, so a module that
        // arrives with a level keeps it.
        if (strip != strips.end())
            (*strip)->setVolume (routing->getVolume());

        panel.setModule (id, routing);

        // A name stored in the module replaces the device or numbered name. It goes into both the
        // strip and the mixer channel with the same id, so that the two agree.
        if (routing->channelName.isNotEmpty())
        {
            if (strip != strips.end())
                (*strip)->setStripName (routing->channelName);

            for (auto* channel : Mixer::getInstance()->channels)
                if (channel->id == id)
                    channel->name = routing->channelName;
        }
    }

    // Also reached by modules that got no strip, such as an input without a device.
    if (broadcaster != nullptr)
        broadcaster->addChangeListener (module);
}

juce::Result SynthEditor::saveFile (const juce::File& file)
{
    return PatchDocument::saveFile (*this, file);
}

juce::Result SynthEditor::openFile (const juce::File& file)
{
    return ProjectOpener::open (*this, file);
}

juce::File SynthEditor::askForFile (const juce::String& title, const juce::File& initial,
                                    const juce::String& patterns, bool save)
{
    // A chooser function set on the editor replaces the dialog altogether, and its answer is
    // returned as it is.
    if (chooseFile)
        return chooseFile (title, initial, patterns, save);

   #if JUCE_MODAL_LOOPS_PERMITTED
    AttachedFileChooser chooser (title, initial, patterns, this);

    if (save ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen())
        return chooser.getResult();
   #endif

    // An empty file means cancelled; it is also the answer where modal loops are not permitted and
    // no chooser function is set. Callers compare with juce::File().
    return {};
}

juce::Result SynthEditor::openFile()
{
    const auto file = askForFile ("Select file to open", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                  "*.xml;*.wrk", false);

    // Cancelling counts as a failure, so that a caller does not take it for a loaded project.
    if (file == juce::File())
        return juce::Result::fail ("The open was cancelled.");

    return openFile (file);
}

juce::Result SynthEditor::loadFromString (const juce::String& text)
{
    return PatchDocument::loadFromString (*this, text);
}

juce::Result SynthEditor::saveModule (Module* module, const juce::File& file)
{
    return PatchDocument::saveModule (module, file);
}

juce::Result SynthEditor::saveModule (Module* module)
{
    const auto folder = UserModulesMenu::getFolder();
    // A module named Filter suggests Filter.wrk; a null or unnamed one suggests module.wrk.
    const auto name = module != nullptr && module->getName().isNotEmpty() ? module->getName() + ".wrk" : juce::String ("module.wrk");
    const auto file = askForFile ("Select target file...", folder.getChildFile (name), "*.wrk", true);

    if (file == juce::File())
        return juce::Result::fail ("The save was cancelled.");

    const auto result = saveModule (module, file);

    if (result.failed())
    {
        juce::Logger::writeToLog (result.getErrorMessage());

        // The message box needs a display; without one the failure is only logged and returned.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Could not save module",
                                                    result.getErrorMessage());
    }

    return result;
}

juce::ApplicationCommandTarget* SynthEditor::getNextCommandTarget()
{
    // Ends the chain of command targets here: a command this editor does not handle is not passed
    // to another target through it.
    return nullptr;
}

void SynthEditor::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    EditorCommands::getAllCommands (commands);
}

void SynthEditor::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    EditorCommands::getCommandInfo (commandID, result);
}

bool SynthEditor::perform (const InvocationInfo& info)
{
    return EditorCommands::perform (*this, info.commandID);
}

void SynthEditor::clearPatch()
{
    PatchDocument::clearPatch (*this);
}

void SynthEditor::removeEditorListener (EditorListener* listener)
{
    // Removes every registration of this listener; one that was never added changes nothing.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void SynthEditor::addVirtualInstrumentTrack (juce::String pluginName)
{
    auto* project = Project::getInstance();

    // Unlike performTransaction, this does not fall back to running the action directly: without
    // an undo manager no track is added.
    if (pluginName.isEmpty() || navigator == nullptr || project == nullptr || project->getUndoManager() == nullptr)
        return;

    // One undoable step: the lane with its gate, bridge, plug-in and output.
    auto* undo = project->getUndoManager();
    undo->beginNewTransaction();
    undo->perform (new AddTrackAction (this, navigator, AddTrackAction::PluginInstrument, pluginName, {}));
    repaint();
}
