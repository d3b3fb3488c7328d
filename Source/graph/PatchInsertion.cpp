/*
 * Moves one module, with its interface pin if it is a terminal, into and out of the editor's root
 * while passing ownership back and forth. A first add runs insert and then, for a terminal,
 * addInterfacePin; takeOut reverses both and keeps the pointers. A redo calls insert again with
 * the same module, then addInterfacePin, which reuses the kept pin, and restoreInnerRegistrations
 * for the modules nested inside. The held pointer tells who owns the module: null means the patch
 * does.
 */
#include "graph/PatchInsertion.h"

#include "engine/TerminalModule.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "modules/control/ImageModule.h"
#include "project/AudioManager.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>

PatchInsertion::~PatchInsertion()
{
    // With nothing held, the patch owns the module and the pin, so deleting either here would free
    // it twice.
    if (held == nullptr)
        return;

    // The module first: a terminal may hold a pending change message for its pin.
    delete held;
    delete interfacePin;
}

Module* PatchInsertion::getModule() const
{
    return module.getComponent();
}

void PatchInsertion::insert (SynthEditor& editor, Module& newModule, juce::Point<int> position)
{
    module = &newModule;
    // Ownership returns to the patch here; the destructor then leaves the module alone.
    held = nullptr;

    auto& root = *editor.root;
    editor.addChangeListener (&newModule);
    newModule.setBounds (position.x, position.y, newModule.getWidth(), newModule.getHeight());
    newModule.patchPosition = newModule.getPosition();
    newModule.uiPosition = position;
    newModule.uiDragOrigin = position;
    editor.addAndMakeVisible (newModule);
    root.modules->push_back (&newModule);

    // Pictures lie behind every other module.
    if (dynamic_cast<ImageModule*> (&newModule) != nullptr)
        newModule.toBack();

    newModule.setSelected (true);
    auto& selected = editor.selection.selectedModules;

    if (std::find (selected.begin(), selected.end(), &newModule) == selected.end())
        selected.push_back (&newModule);

    // Layers 0 to 3 pass this test; with -1 or 4 the module keeps the layer it had.
    if (juce::isPositiveAndBelow (editor.currentLayer, 4))
        newModule.setCurrentLayer (static_cast<Module::Layer> (editor.currentLayer));

    newModule.repaint();
    editor.repaint();
    editor.setDirty (true);
}

void PatchInsertion::addInterfacePin (SynthEditor& editor, Module& terminalModule)
{
    auto* terminal = dynamic_cast<TerminalModule*> (&terminalModule);

    if (terminal == nullptr || terminal->pins.empty())
        return;

    auto& root = *editor.root;

    // A pin from an earlier insertion is reused with its links and index intact. Its remembered
    // place is clamped to the present size: place 5 in a list of 3 pins inserts at 3, the end.
    if (interfacePin != nullptr)
    {
        auto& pins = root.pins;
        pins.insert (pins.begin() + static_cast<std::ptrdiff_t> (juce::jmin (interfacePinPlace, pins.size())),
                     interfacePin);
        return;
    }

    // Always a value pin, whatever the terminal's type.
    interfacePin = new Pin (Terminal::VALUE);
    terminal->pins[0]->terminalLink = interfacePin;
    interfacePin->listeners.push_back (terminal);
    interfacePin->name = terminal->getName();
    terminal->addChangeListener (interfacePin);
    root.addPin (terminal->direction, interfacePin);
    // The terminal and its pin must share one number, because index repair treats a terminal's
    // index as that of its container pin.
    terminal->index = interfacePin->index;
    root.repaint();
}

bool PatchInsertion::takeOut (SynthEditor& editor)
{
    auto* current = module.getComponent();

    // A second call while the module is held changes nothing, which protects the remembered pin
    // place and the list of inner modules.
    if (current == nullptr || held != nullptr)
        return false;

    auto& root = *editor.root;
    auto& children = *root.modules;
    children.erase (std::remove (children.begin(), children.end(), current), children.end());
    editor.removeChildComponent (current);

    auto& selected = editor.selection.selectedModules;
    selected.erase (std::remove (selected.begin(), selected.end(), current), selected.end());
    current->setSelected (false);

    innerMixerModules = GraphRegistration::withdrawTree (editor, *current);

    if (interfacePin != nullptr)
    {
        auto& pins = root.pins;
        auto found = std::find (pins.begin(), pins.end(), interfacePin);

        if (found != pins.end())
        {
            // The place is worked out before the erase, which invalidates the iterator.
            interfacePinPlace = static_cast<size_t> (found - pins.begin());
            pins.erase (found);
        }
    }

    held = current;
    editor.repaint();
    return true;
}

void PatchInsertion::restoreInnerRegistrations (SynthEditor& editor)
{
    auto* current = module.getComponent();

    if (current == nullptr)
        return;

    // The module itself was registered by the action; only what lies inside it.
    std::vector<Module*> inner;

    // The list from takeOut can include the module itself; passing it on would register it a
    // second time.
    for (auto* m : innerMixerModules)
        if (m != current)
            inner.push_back (m);

    GraphRegistration::restoreTree (editor, *current, inner);
    innerMixerModules.clear();
}

bool PatchInsertion::undoInsertion (SynthEditor* editor)
{
    if (editor == nullptr || editor->root == nullptr)
        return false;

    // takeOut takes no lock itself, so the lock is acquired here, before the module and pin lists
    // change.
    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());

    if (! takeOut (*editor))
        return false;

    editor->setDirty (true);
    return true;
}
