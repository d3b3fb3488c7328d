/*
 * Manages the row of plug-in inserts on one mixer strip, in two modes. On a master or bus strip
 * the chain owns the plug-in modules outside the patch, and processMasterFX runs a buffer through
 * them. On other strips they are modules of the patch, and the chain lays cables from a recorded
 * source through the filled slots to the strip's output module. That source is read when the first
 * insert goes in and dropped when the last one leaves, or found again by walking the cables
 * backwards. Slots and cables change under the engine lock, and finishChange then informs the
 * track and the strip.
 */
#include "engine/StripInsertChain.h"

#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/PluginModule.h"
#include "graph/Connection.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "project/Track.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>

namespace
{
    // Places of the pins in a plug-in module. On the strip's output module, places 0 and 1 are the
    // left and right inputs.
    constexpr int pinLeftIn = 0, pinRightIn = 1, pinLeftOut = 2, pinRightOut = 3;

    // Gives null for a missing module or place, which connect() and firstConnected() both accept.
    Pin* pinOf (Module* module, int index)
    {
        if (module == nullptr || ! juce::isPositiveAndBelow (index, (int) module->pins.size()))
            return nullptr;
        return module->pins[(size_t) index];
    }

    // Compares addresses only and never looks inside pin.
    bool owns (const Module& module, const Pin* pin)
    {
        return std::find (module.pins.begin(), module.pins.end(), pin) != module.pins.end();
    }

    /** The first child of root that owns pin. */
    Module* ownerAmong (Module& root, const Pin* pin)
    {
        if (pin == nullptr || root.modules == nullptr)
            return nullptr;

        for (auto* child : *root.modules)
            if (child != nullptr && owns (*child, pin))
                return child;

        return nullptr;
    }

    // Where several cables feed an input, only the first one counts for the chain.
    Pin* firstConnected (const Pin* pin)
    {
        return pin != nullptr && ! pin->connections.empty() ? pin->connections.front() : nullptr;
    }

    /** Deletes every cable of root that has one of pins at either end, then
        empties the link lists of those pins. */
    void cutCables (Module& root, const std::vector<Pin*>& pins)
    {
        const auto touches = [&pins] (const Pin* pin) { return std::find (pins.begin(), pins.end(), pin) != pins.end(); };

        if (root.connections != nullptr)
        {
            auto& cables = *root.connections;
            for (auto it = cables.begin(); it != cables.end();)
            {
                if (*it != nullptr && (touches ((*it)->sourcePin) || touches ((*it)->targetPin)))
                {
                    delete *it;  // unlinks its two pins
                    // erase() returns the next cable, so the iterator moves on by itself in this
                    // branch.
                    it = cables.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }

        // Also drops links for which root's list holds no cable.
        for (auto* pin : pins)
            if (pin != nullptr)
                pin->connections.clear();
    }

    /** One step of a walk from an input pin towards what feeds it. */
    struct WalkStep
    {
        Pin* fed = nullptr;                 // the output pin that feeds the input
        Module* owner = nullptr;            // the root child owning it
        PluginModule* plugin = nullptr;     // the owner when it is a usable plug-in module
        bool ends = true;                   // nothing more to follow, no source found
    };

    // There are three outcomes. An input with no feed, or fed from outside root's children, leaves
    // ends true. A plug-in module sets plugin, and the walk can go on through its inputs. Another
    // module leaves plugin null with ends false, which marks it as the source.
    WalkStep stepFrom (Module& root, Pin* input)
    {
        WalkStep step;
        step.fed = firstConnected (input);
        step.owner = ownerAmong (root, step.fed);

        if (step.fed == nullptr || step.owner == nullptr)
            return step;

        step.plugin = dynamic_cast<PluginModule*> (step.owner);
        // A plug-in module without its two inputs ends the walk without a source.
        step.ends = step.plugin != nullptr && step.plugin->pins.size() < 2;
        return step;
    }

    // Does nothing when an end is missing, so a source with only a left side leaves the right side
    // unwired instead of failing.
    void connect (Module& root, Module* source, Pin* sourcePin, Module* target, Pin* targetPin)
    {
        if (source != nullptr && sourcePin != nullptr && target != nullptr && targetPin != nullptr)
            ModuleUtils::addConnection (source, sourcePin, target, targetPin, root.connections);
    }
}

StripInsertChain::StripInsertChain (MasterChannelPanel& owner) : strip (owner) {}

StripInsertChain::~StripInsertChain()
{
    deleteOwnedInserts();
}

PluginModule* StripInsertChain::getSlot (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numSlots) ? slots[(size_t) slot] : nullptr;
}

bool StripInsertChain::isEmpty() const noexcept
{
    return std::all_of (slots.begin(), slots.end(), [] (auto* s) { return s == nullptr; });
}

// Decides between the two modes. A strip without a channel counts as a patch strip.
bool StripInsertChain::ownsInserts() const noexcept
{
    return strip.channel != nullptr
        && (strip.channel->type == Mixer::Channel::master || strip.channel->type == Mixer::Channel::bus);
}

// Null when the strip is bound to something else or to nothing; a patch strip then takes no
// inserts.
Module* StripInsertChain::boundOutput() const
{
    auto* bound = strip.getModule();
    if (auto* out = dynamic_cast<AudioOut*> (bound))
        return out;
    if (auto* aux = dynamic_cast<AuxOut*> (bound))
        return aux;
    return nullptr;
}

Module* StripInsertChain::rootModule() const
{
    return strip.editor != nullptr ? strip.editor->root.get() : nullptr;
}

void StripInsertChain::forgetSource() noexcept
{
    sourceLeft = sourceRight = nullptr;
    sourceLeftPin = sourceRightPin = nullptr;
}

void StripInsertChain::deleteOwnedInserts()
{
    // Reads no channel: the strip may go after the Mixer has deleted it.
    if (std::none_of (ownedSlots.begin(), ownedSlots.end(), [] (bool owned) { return owned; }))
        return;

    // Keeps the audio thread out while modules it may be running are deleted.
    const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());

    for (size_t k = 0; k < numSlots; ++k)
    {
        if (ownedSlots[k])
        {
            delete slots[k];
            slots[k] = nullptr;
            ownedSlots[k] = false;
        }
    }
}

// Builds a plug-in module and loads the named plug-in into it, without touching slots or patch.
// Gives null when the catalogue has no usable "Plugin" entry; without an audio device the module
// is made for 44100 Hz and blocks of 512.
std::unique_ptr<PluginModule> StripInsertChain::makeInsert (const juce::String& pluginName) const
{
    double rate = 44100.0;
    int blockSize = 512;

    if (auto* deviceManager = AudioManager::getInstance()->getDeviceManager())
        if (auto* device = deviceManager->getCurrentAudioDevice())
        {
            rate = (float) device->getCurrentSampleRate();
            blockSize = device->getCurrentBufferSizeSamples();
        }

    auto& catalogue = *PrefabFactory::getInstance();
    const auto entry = std::find_if (catalogue.prefabs.begin(), catalogue.prefabs.end(),
                                     [] (const auto& p) { return p.second.name == "Plugin"; });

    if (entry == catalogue.prefabs.end() || entry->first == 0)
        return {};

    std::unique_ptr<Module> made (catalogue.getPrefab (entry->first, (float) rate, blockSize));
    auto* plugin = dynamic_cast<PluginModule*> (made.get());

    if (plugin == nullptr)
        return {};

    // Ownership changes hands only after the cast has succeeded; on the early return above, made
    // still deletes the module.
    made.release();
    std::unique_ptr<PluginModule> insert (plugin);

    // May wait for a validation run: done before the engine lock is taken.
    insert->selectPlugin (pluginName);
    return insert;
}

// Puts a plug-in into a slot, replacing what is there. On a patch strip the module also joins
// root's module list and the editor, and the chain is wired anew.
void StripInsertChain::insertFX (int slot, const juce::String& pluginName)
{
    if (strip.editor == nullptr || ! juce::isPositiveAndBelow (slot, numSlots))
        return;

    const bool outsideThePatch = ownsInserts();
    auto* output = boundOutput();
    auto* root = rootModule();

    if (! outsideThePatch && (output == nullptr || root == nullptr || root->modules == nullptr))
        return;

    // Made before the old insert is removed, so a failure here leaves the slot as it was.
    auto insert = makeInsert (pluginName);
    if (insert == nullptr)
        return;

    // A module the slot holds would be orphaned by the overwrite.
    if (slots[(size_t) slot] != nullptr)
        removeFX (slot);

    {
        const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());

        if (outsideThePatch)
        {
            // From here the slot owns the module, and the flag beside it is what
            // deleteOwnedInserts goes by.
            slots[(size_t) slot] = insert.release();
            ownedSlots[(size_t) slot] = true;
        }
        else
        {
            // The source can be read only while the output is fed straight from it; later the
            // output's feed is an insert. Replacing a lone insert works too, because removeFX
            // first wires the source back to the output.
            if (isEmpty())
            {
                if (auto* left = firstConnected (pinOf (output, 0)))
                {
                    sourceLeftPin = left;
                    sourceLeft = ownerAmong (*root, left);
                }

                if (auto* right = firstConnected (pinOf (output, 1)))
                {
                    sourceRightPin = right;
                    sourceRight = ownerAmong (*root, right);
                }
            }

            auto* module = insert.release();
            root->modules->push_back (module);
            strip.editor->addAndMakeVisible (module);
            strip.editor->addChangeListener (module);

            const int width = module->getWidth() < 1 ? 120 : module->getWidth();
            const auto target = output->getBounds();
            // (slot + 1) fifths of the way, truncated as integer division does.
            if (sourceLeft != nullptr)
            {
                const auto source = sourceLeft->getBounds();
                // With the source's right edge at 100, the output at 600 and a width of 120, slot
                // 1 lands at 100 + 500 * 2 / 5 - 60 = 240.
                module->setTopLeftPosition (source.getRight() + (target.getX() - source.getRight()) * (slot + 1) / 5 - width / 2,
                                            source.getY() + (target.getY() - source.getY()) * (slot + 1) / 5);
            }
            else
            {
                // Without a source the inserts line up to the left of the output: at width 120,
                // slot 1 sits 280 pixels before it.
                module->setTopLeftPosition (target.getX() - (width + 20) * (slot + 1), target.getY());
            }

            // Must be set before the rewiring, which builds the chain from the slots.
            slots[(size_t) slot] = module;
            rewireChain();
        }
    }

    finishChange();
}

// Cuts the cables into the chain and the output, then lays them again from the slots as they are
// now. It can therefore be called after any change to the slots.
void StripInsertChain::rewireChain()
{
    auto* output = boundOutput();
    auto* root = rootModule();

    if (strip.editor == nullptr || output == nullptr || root == nullptr)
        return;

    // JUCE's critical section can be entered again by the same thread, so callers may already hold
    // this lock.
    const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());

    // Empty slots are passed over: with only slots 0 and 2 filled, slot 0 feeds slot 2 directly.
    std::vector<PluginModule*> chain;
    for (auto* insert : slots)
        if (insert != nullptr)
            chain.push_back (insert);

    // Only inputs are freed. Cables from the source or from an insert to modules outside the chain
    // therefore stay.
    std::vector<Pin*> freed { pinOf (output, 0), pinOf (output, 1) };
    for (auto* insert : chain)
    {
        freed.push_back (pinOf (insert, pinLeftIn));
        freed.push_back (pinOf (insert, pinRightIn));
    }

    cutCables (*root, freed);

    if (sourceLeft == nullptr || sourceLeftPin == nullptr)
        return;  // nothing recorded: the output and the chain stay unwired

    if (chain.empty())
    {
        // With no inserts left, the source feeds the output directly again.
        connect (*root, sourceLeft, sourceLeftPin, output, pinOf (output, 0));
        connect (*root, sourceRight, sourceRightPin, output, pinOf (output, 1));
    }
    else
    {
        connect (*root, sourceLeft, sourceLeftPin, chain.front(), pinOf (chain.front(), pinLeftIn));
        connect (*root, sourceRight, sourceRightPin, chain.front(), pinOf (chain.front(), pinRightIn));

        for (size_t k = 1; k < chain.size(); ++k)
        {
            connect (*root, chain[k - 1], pinOf (chain[k - 1], pinLeftOut), chain[k], pinOf (chain[k], pinLeftIn));
            connect (*root, chain[k - 1], pinOf (chain[k - 1], pinRightOut), chain[k], pinOf (chain[k], pinRightIn));
        }

        connect (*root, chain.back(), pinOf (chain.back(), pinLeftOut), output, pinOf (output, 0));
        connect (*root, chain.back(), pinOf (chain.back(), pinRightOut), output, pinOf (output, 1));
    }

    strip.editor->repaint();
}

// Removes every cable and reference that the patch and editor hold to the insert, but does not
// delete it; removeFX does that afterwards.
void StripInsertChain::takeOutOfPatch (PluginModule& insert)
{
    auto* root = rootModule();
    if (root == nullptr)
        return;

    // Takes all pins, outputs included, since no cable may point at a module about to be deleted.
    cutCables (*root, insert.pins);

    if (root->modules != nullptr)
        root->modules->erase (std::remove (root->modules->begin(), root->modules->end(), &insert), root->modules->end());

    strip.editor->removeChildComponent (&insert);
    strip.editor->removeChangeListener (&insert);
    auto& selected = strip.editor->selection.selectedModules;
    selected.erase (std::remove (selected.begin(), selected.end(), &insert), selected.end());
}

void StripInsertChain::removeFX (int slot)
{
    auto* insert = getSlot (slot);

    if (strip.editor == nullptr || insert == nullptr)
        return;

    {
        const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());
        // Cleared first, so that the rewiring below leaves this insert out and joins its
        // neighbours.
        slots[(size_t) slot] = nullptr;
        ownedSlots[(size_t) slot] = false;

        if (! ownsInserts())
        {
            // A chain never keeps cables from a module that is about to go.
            if (sourceLeft == insert || sourceRight == insert)
                forgetSource();

            takeOutOfPatch (*insert);
            rewireChain();

            // By now the output is wired straight to the source. Dropping the record makes the
            // next first insert read the feed afresh, including any cable changed in between.
            if (isEmpty())
                forgetSource();
        }

        // Comes last, when slots, cables and editor no longer refer to the module, and still under
        // the lock.
        delete insert;
    }

    finishChange();
}

// Runs the inserts in slot order on the same buffer, so each one works on the result of the one
// before. It takes no lock itself: the slots must not change during the call.
void StripInsertChain::processMasterFX (juce::AudioBuffer<float>& buffer, long long samplePosition, bool playing, bool recording)
{
    for (auto* insert : slots)
        if (insert != nullptr)
            insert->processBuffer (buffer, samplePosition, playing, recording);
}

juce::ValueTree StripInsertChain::getFXChainState() const
{
    juce::ValueTree chain ("MasterFXChain");

    // The slot number is stored with each insert, so gaps survive: slots 0 and 2 give two children
    // with index 0 and 2.
    for (int k = 0; k < numSlots; ++k)
    {
        auto* insert = slots[(size_t) k];
        if (insert == nullptr)
            continue;

        // The running plug-in may have changed its program itself; without an instance the last
        // known number is stored.
        if (insert->instance != nullptr)
            insert->currentProgram = insert->instance->getCurrentProgram();

        juce::ValueTree slot ("Slot");
        slot.setProperty ("index", k, nullptr);
        slot.setProperty ("plugin", insert->getPluginName(), nullptr);
        slot.setProperty ("program", insert->currentProgram, nullptr);
        slot.setProperty ("state", insert->getPluginState(), nullptr);
        chain.appendChild (slot, nullptr);
    }

    return chain;
}

// Replaces the whole chain by a stored one. An invalid tree changes nothing, while a valid one
// without children empties the chain.
void StripInsertChain::applyFXChainState (const juce::ValueTree& chain)
{
    if (! chain.isValid())
        return;

    for (int k = 0; k < numSlots; ++k)
        removeFX (k);

    for (const auto& element : chain)
    {
        // An element without an index gets -1 and is skipped below. If two name the same slot, the
        // later one replaces the earlier.
        const int index = element.hasProperty ("index") ? (int) element.getProperty ("index") : -1;
        const auto name = element.getProperty ("plugin").toString();

        if (! juce::isPositiveAndBelow (index, numSlots) || name.isEmpty())
            continue;

        insertFX (index, name);
        auto* insert = getSlot (index);
        if (insert == nullptr)
            continue;

        const int program = element.getProperty ("program", 0);
        if (program > 0)
        {
            // Remembered even when it cannot be selected: a stored 8 on a plug-in with 8 programs,
            // numbered 0 to 7, is kept but not applied.
            insert->currentProgram = program;
            if (insert->instance != nullptr && program < insert->instance->getNumPrograms())
                insert->instance->setCurrentProgram (program);
        }

        // Restored after the program, because selecting a program afterwards could overwrite the
        // restored settings.
        const auto state = element.getProperty ("state").toString();
        if (state.isNotEmpty())
            insert->setPluginState (state);
    }

    finishChange();
}

// Finds the inserts again from the cables, walking backwards from the output. The slots are filled
// without gaps, whatever their earlier positions were.
void StripInsertChain::reconstructFXChainFromGraph()
{
    {
        const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());

        // A master or bus strip's inserts live nowhere else: emptying the
        // slots without deleting them would leak them.
        deleteOwnedInserts();
        slots.fill (nullptr);
        forgetSource();
    }

    auto* output = boundOutput();
    auto* root = rootModule();

    if (strip.editor == nullptr || output == nullptr || output->pins.size() < 2 || root == nullptr || root->modules == nullptr)
    {
        finishChange();
        return;
    }

    std::vector<PluginModule*> found;
    Module* leftModule = nullptr;
    Pin* leftPin = nullptr;

    // Follows the left side through input 0 of each plug-in until another module turns up, which
    // is the source.
    for (auto* p = pinOf (output, 0);;)
    {
        const auto step = stepFrom (*root, p);
        if (step.ends)
            break;

        if (step.plugin == nullptr)
        {
            leftModule = step.owner;
            leftPin = step.fed;
            break;
        }

        found.push_back (step.plugin);
        if (found.size() > 4)
            break;  // five or more in series: no source

        p = pinOf (step.plugin, 0);
        if (p == nullptr)
            break;
    }

    // With no plug-in before the output the source stays unrecorded too; insertFX reads it when
    // the first insert arrives.
    if (found.empty())
    {
        finishChange();
        return;
    }

    // The walk meets the last insert first: for source, A, B, output it finds B then A, and
    // turning them round puts A in slot 0.
    std::reverse (found.begin(), found.end());
    sourceLeft = leftModule;
    sourceLeftPin = leftPin;

    // The right side only yields its source, as the inserts are already known from the left. The
    // count stops the walk after as many plug-ins as were found there.
    int followed = 0;
    for (auto* p = pinOf (output, 1);;)
    {
        const auto step = stepFrom (*root, p);
        if (step.ends)
            break;

        if (step.plugin == nullptr)
        {
            sourceRight = step.owner;
            sourceRightPin = step.fed;
            break;
        }

        p = pinOf (step.plugin, 1);
        ++followed;

        if (followed >= (int) found.size() || p == nullptr)
        {
            // With two inserts found, the second step arrives at the right input of the first
            // insert in the chain, and whatever feeds that input is taken as the source.
            if (auto* right = firstConnected (p))
            {
                sourceRightPin = right;
                sourceRight = ownerAmong (*root, right);
            }
            break;
        }
    }

    {
        const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());
        // Five found (no source): the four farthest from the output go in.
        for (size_t k = 0; k < std::min<size_t> (found.size(), numSlots); ++k)
            slots[k] = found[k];
    }

    finishChange();
}

// Copies the slots to the strip's track, if it has one.
void StripInsertChain::publishTargets()
{
    auto* track = strip.getTrack();
    if (track == nullptr)
        return;

    bool changed = false;

    for (size_t k = 0; k < numSlots; ++k)
    {
        // A plug-in that is also the track's instrument is published as null, so the track does
        // not hold it twice.
        auto* target = slots[k] == track->instrument ? nullptr : slots[k];
        if (track->inserts[k] != target)
        {
            track->inserts[k] = target;
            changed = true;
        }
    }

    // The cache is rebuilt only when a target really changed, as this runs after every change to
    // the chain.
    if (changed)
        track->rebuildAutomationParamIdCache();
}

// Takes over modules already in place without wiring or deleting anything. Refused on master and
// bus strips, whose slots may own their modules: overwriting them would lose the only pointer.
bool StripInsertChain::adoptSlots (const std::array<PluginModule*, numSlots>& modules)
{
    if (ownsInserts())
        return false;

    {
        const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());
        slots = modules;
        ownedSlots.fill (false);
    }

    finishChange();
    return true;
}

// Only records the source; the cables stay as they are until the next rewireChain.
void StripInsertChain::setSource (Module* left, Pin* leftPin, Module* right, Pin* rightPin)
{
    const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());
    sourceLeft = left;
    sourceLeftPin = leftPin;
    sourceRight = right;
    sourceRightPin = rightPin;
}

void StripInsertChain::finishChange()
{
    // The track comes first, so that the strip is told when the targets are already up to date.
    publishTargets();
    strip.slotsChanged();
}
