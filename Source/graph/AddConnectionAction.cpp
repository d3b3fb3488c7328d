/*
 * Joins two pins of sibling modules and can take that back. perform settles on a pin pair, checks
 * it, then makes whichever is missing: the link between the pins or the cable in root's list. The
 * members connection and addedLink record what this run contributed, and undo removes only that.
 * The raw pin and cable pointers can outlive their objects, so they are looked up in live lists
 * before being followed.
 */
#include "graph/AddConnectionAction.h"

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>

namespace
{
    Pin* firstSelectedPin (Module& module)
    {
        for (auto* pin : module.pins)
            if (pin != nullptr && pin->selected)
                return pin;

        return nullptr;
    }

    bool owns (const Module* module, const Pin* pin)
    {
        // Searches by address alone and never reads through pin, so it can be asked about a pin
        // that has been deleted.
        return module != nullptr && pin != nullptr
            && std::find (module->pins.begin(), module->pins.end(), pin) != module->pins.end();
    }

    void removeEntries (Pin& holder, const Pin* linked)
    {
        auto& list = holder.connections;
        list.erase (std::remove (list.begin(), list.end(), linked), list.end());
    }
}

AddConnectionAction::AddConnectionAction (SynthEditor* editorToUse, Module* sourceModuleToUse, Module* rootToUse)
    : editor (editorToUse), sourceModule (sourceModuleToUse), root (rootToUse)
{
}

AddConnectionAction::AddConnectionAction (SynthEditor* editorToUse, Module* sourceModuleToUse, Pin* sourcePinToUse,
                                          Module* targetModuleToUse, Pin* targetPinToUse, Module* rootToUse)
    : editor (editorToUse), sourceModule (sourceModuleToUse), root (rootToUse), targetModule (targetModuleToUse),
      sourcePin (sourcePinToUse), targetPin (targetPinToUse), pinsGiven (true)
{
}

AddConnectionAction::~AddConnectionAction() = default;

Module* AddConnectionAction::getTargetModule() const noexcept
{
    return targetModule.getComponent();
}

bool AddConnectionAction::pinsAreStillThere() const
{
    auto* parent = root.getComponent();

    if (parent == nullptr)
        return false;

    const auto isChild = [parent] (const Module* m)
    {
        return m != nullptr && std::find (parent->modules->begin(), parent->modules->end(), m) != parent->modules->end();
    };

    return isChild (sourceModule.getComponent()) && isChild (targetModule.getComponent())
        && owns (sourceModule.getComponent(), sourcePin) && owns (targetModule.getComponent(), targetPin);
}

bool AddConnectionAction::rootStillHolds (const Connection* cable) const
{
    auto* parent = root.getComponent();

    if (parent == nullptr || cable == nullptr)
        return false;

    // The list search comes first; joins is called only on a cable found there, since the pointer
    // may be stale.
    const auto& cables = *parent->connections;

    // A cable at the same address that joins other pins is someone else's.
    return std::find (cables.begin(), cables.end(), cable) != cables.end()
        && cable->joins (sourcePin, targetPin);
}

bool AddConnectionAction::anyCableJoinsPins() const
{
    const auto& cables = *root->connections;
    return std::any_of (cables.begin(), cables.end(),
                        [this] (const Connection* c) { return c != nullptr && c->joins (sourcePin, targetPin); });
}

bool AddConnectionAction::perform()
{
    juce::Logger::writeToLog ("Adding connection.");

    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());

    const bool isRedo = performedBefore;
    performedBefore = true;
    connection = nullptr;
    addedLink = false;

    auto* parent = root.getComponent();
    auto* source = sourceModule.getComponent();

    if (parent == nullptr || source == nullptr)
        return false;

    if (! pinsGiven)
    {
        // With nothing selected, the pins from an earlier perform stay, so a redo can reuse them.
        if (auto* picked = firstSelectedPin (*source))
            sourcePin = picked;

        // The last child with a selected pin wins.
        for (auto* child : *parent->modules)
        {
            if (child == nullptr || child == source)
                continue;

            if (auto* picked = firstSelectedPin (*child))
            {
                targetPin = picked;
                targetModule = child;
            }
        }
    }

    // Order matters: the first test also rejects null and deleted pins, which the later ones would
    // read through.
    if (! pinsAreStillThere() || sourcePin->getType() != targetPin->getType()
        || sourcePin->direction == targetPin->direction)
        return false;

    // Asked before a cable is made, since afterwards the new one would be found.
    const bool cableExisted = anyCableJoinsPins();

    // Link and cable are tracked apart: where a cable exists but the link is missing, addedLink
    // becomes true and connection stays null, and undo then leaves the link for as long as that
    // cable still joins the pins.
    addedLink = ModuleUtils::link (sourcePin, targetPin) != nullptr;

    if (! cableExisted)
    {
        connection = new Connection (source, sourcePin, targetModule.getComponent(), targetPin);
        parent->addConnection (connection);
    }

    if (connection == nullptr && ! addedLink)
    {
        // The wiring was complete already. A first perform changed nothing and
        // is dropped; a redo finds what it stands for and keeps no cable.
        return isRedo;
    }

    if (auto* patchEditor = editor.getComponent())
        patchEditor->setDirty (true);

    return true;
}

bool AddConnectionAction::undo()
{
    // Nothing was contributed, so there is nothing to take back; returning true keeps the undo
    // history usable.
    if (connection == nullptr && ! addedLink)
        return true;

    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());

    // The members are cleared before the removal, so getConnection gives no deleted cable and a
    // second undo does nothing.
    auto* cable = connection;
    const bool linkWasOurs = addedLink;
    connection = nullptr;
    addedLink = false;

    if (rootStillHolds (cable))
    {
        auto& cables = *root->connections;
        // Taken off the list before the delete, so root does not keep a dangling pointer.
        cables.erase (std::remove (cables.begin(), cables.end(), cable), cables.end());
        delete cable;  // unlinks both pins
    }

    // A link this action made goes too, unless another cable now stands for it.
    if (linkWasOurs && pinsAreStillThere() && ! anyCableJoinsPins())
    {
        // Each pin lists the other, so both sides are cleared; if deleting the cable already did
        // that, these find nothing.
        removeEntries (*sourcePin, targetPin);
        removeEntries (*targetPin, sourcePin);
    }

    if (auto* patchEditor = editor.getComponent())
        patchEditor->repaint();

    return true;
}
