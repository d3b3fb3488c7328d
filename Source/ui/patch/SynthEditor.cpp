#include "ui/patch/SynthEditor.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "graph/Connection.h"
#include "graph/GraphRegistration.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "scripting/FastBus.h"

#include <algorithm>

SynthEditor::SynthEditor (double sampleRateToUse, int bufferSizeToUse)
    : sampleRate (sampleRateToUse), bufferSize (bufferSizeToUse)
{
    setBounds (getX(), getY(), 1280, 800);

    root = std::make_shared<Module> ("Root");

    if (auto* project = Project::getInstance())
        project->root = root.get();

    selection.root = root.get();

    setInterceptsMouseClicks (true, true);
    addChildComponent (*root);
}

SynthEditor::~SynthEditor()
{
    if (heldCallbackLock != nullptr)
        heldCallbackLock->exit();

    if (auto* project = Project::getInstance())
        if (project->root == root.get())
            project->root = nullptr;

    removeChildComponent (root.get());
}

void SynthEditor::setRunning (bool run)
{
    if (run == running)
        return;

    FastBus::publish<bool> ("running", run);
    running = run;

    if (! run)
    {
        if (auto* deviceManager = AudioManager::getInstance()->getDeviceManager())
        {
            heldCallbackLock = &deviceManager->getAudioCallbackLock();
            heldCallbackLock->enter();
        }
    }
    else if (heldCallbackLock != nullptr)
    {
        // Only a lock this editor entered is released: the engine starts out
        // not paused although the flag reads false.
        heldCallbackLock->exit();
        heldCallbackLock = nullptr;
    }
}

bool SynthEditor::isDirty()
{
    return dirty;
}

void SynthEditor::setDirty (bool value)
{
    dirty = value;
}

float SynthEditor::getSampleRate()
{
    return static_cast<float> (sampleRate);
}

float SynthEditor::getBufferSize()
{
    return static_cast<float> (bufferSize);
}

juce::StringArray SynthEditor::getDeviceChannelNames (bool outputs)
{
    if (auto* deviceManager = AudioManager::getInstance()->getDeviceManager())
        if (auto* device = deviceManager->getCurrentAudioDevice())
            return outputs ? device->getOutputChannelNames() : device->getInputChannelNames();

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
        const auto place = static_cast<int> (list.size()) - 1;

        if (juce::isPositiveAndBelow (place, deviceNames.size()))
            return deviceNames[place];

        return fallbackPrefix + juce::String (list.size());
    }
}

void SynthEditor::configureAudioModule (Module* module, juce::ChangeBroadcaster* broadcaster)
{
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
        routing->channelId = id;

        const auto strips = panel.getChannels();
        const auto strip = std::find_if (strips.begin(), strips.end(), [id] (auto* s) { return s->id == id; });

        if (strip != strips.end())
            (*strip)->setVolume (routing->getVolume());

        panel.setModule (id, routing);

        if (routing->channelName.isNotEmpty())
        {
            if (strip != strips.end())
                (*strip)->setStripName (routing->channelName);

            for (auto* channel : Mixer::getInstance()->channels)
                if (channel->id == id)
                    channel->name = routing->channelName;
        }
    }

    if (broadcaster != nullptr)
        broadcaster->addChangeListener (module);
}

juce::Result SynthEditor::writeXml (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("The patch could not be written as XML.");

    juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithText (xml->toString(), false, false, "\n")
        || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not write " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result SynthEditor::saveFile (const juce::File& file)
{
    juce::ValueTree tree ("Module");
    tree.setProperty ("lock", locked, nullptr);
    tree.setProperty ("layer", currentLayer, nullptr);

    {
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        ModuleUtils::saveStructure (root->modules, root->connections, &tree);
    }

    appendFXChains (tree);
    auto result = writeXml (tree, file);

    if (result.wasOk())
        setDirty (false);

    return result;
}

void SynthEditor::appendFXChains (juce::ValueTree& tree) const
{
    if (mixerPanel == nullptr)
        return;

    if (auto* master = mixerPanel->getMasterStrip())
    {
        auto chain = master->getFXChainState();
        if (chain.getNumChildren() > 0)
            tree.appendChild (chain, nullptr);
    }

    juce::ValueTree busChains ("BusFXChains");

    for (auto* strip : mixerPanel->strips)
    {
        auto* bus = dynamic_cast<BusOut*> (strip->getModule());
        if (bus == nullptr || strip->channel == nullptr || strip->channel->type != Mixer::Channel::bus)
            continue;

        const auto chain = strip->getFXChainState();
        if (chain.getNumChildren() == 0)
            continue;

        juce::ValueTree busChain ("BusFXChain");
        busChain.setProperty ("busModuleIndex", bus->index, nullptr);
        for (const auto& slot : chain)
            busChain.appendChild (slot.createCopy(), nullptr);
        busChains.appendChild (busChain, nullptr);
    }

    if (busChains.getNumChildren() > 0)
        tree.appendChild (busChains, nullptr);
}

void SynthEditor::restoreFXChains (const juce::ValueTree& tree)
{
    if (mixerPanel == nullptr)
        return;

    for (auto* strip : mixerPanel->getChannels())
        strip->reconstructFXChainFromGraph();

    const auto masterChain = tree.getChildWithName ("MasterFXChain");
    if (masterChain.isValid())
        if (auto* master = mixerPanel->getMasterStrip())
            master->applyFXChainState (masterChain);

    const auto busChains = tree.getChildWithName ("BusFXChains");
    if (busChains.isValid())
        mixerPanel->applyBusFXChains (busChains);
}

juce::Result SynthEditor::saveModule (Module* module, const juce::File& file)
{
    if (module == nullptr)
        return juce::Result::fail ("No module to save.");

    juce::ValueTree tree ("Module");
    tree.setProperty ("name", module->getName(), nullptr);
    tree.setProperty ("isInstrument", module->isInstrument, nullptr);

    {
        const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
        ModuleUtils::savePins (module, tree);
        ModuleUtils::saveStructure (module->modules, module->connections, &tree);
    }

    ModuleUtils::updateIndices (tree, static_cast<juce::int64> (juce::Time::getMillisecondCounter()));
    return writeXml (tree, file);
}

void SynthEditor::clearPatch()
{
    if (auto* project = Project::getInstance())
        if (auto* undoManager = project->getUndoManager())
            undoManager->clearUndoHistory();

    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());

    // The master strip's inserts live outside the patch; the other strips go
    // with their modules and take their own inserts with them.
    if (mixerPanel != nullptr)
        if (auto* master = mixerPanel->getMasterStrip())
            for (int slot = 0; slot < MasterChannelPanel::numInsertSlots; ++slot)
                master->removeFX (slot);

    selection.selectedModules.clear();

    for (auto* cable : *root->connections)
        delete cable;

    root->connections->clear();

    for (auto* module : *root->modules)
    {
        GraphRegistration::withdrawTree (*this, *module);
        removeChildComponent (module);
        delete module;
    }

    root->modules->clear();

    for (auto* pin : root->pins)
        delete pin;

    root->pins.clear();
    PrefabFactory::getInstance()->reset();
}

juce::Result SynthEditor::loadTree (juce::ValueTree& tree)
{
    const juce::ScopedLock graphLock (AudioManager::getInstance()->getEngineLock());
    const auto firstNew = root->modules->size();

    ModuleUtils::loadStructure (root->modules, root->connections, &tree, this, {});

    auto& catalogue = *PrefabFactory::getInstance();
    catalogue.raiseNextIndexAbove (ModuleUtils::maxIndexInTree (root->modules));
    ModuleUtils::autoFixIndexCollisions (root->modules);

    for (auto k = firstNew; k < root->modules->size(); ++k)
    {
        auto* module = (*root->modules)[k];
        addAndMakeVisible (module);
        configureAudioModule (module, this);

        // The loader made the inner modules listen to the editor already.
        for (auto* inner : GraphRegistration::routingModulesInside (*module))
            configureAudioModule (inner, nullptr);
    }

    if (tree.hasProperty ("lock"))
        locked = static_cast<bool> (tree.getProperty ("lock"));

    if (tree.hasProperty ("layer"))
        currentLayer = juce::jlimit (0, 3, static_cast<int> (tree.getProperty ("layer")));

    selection.layer = currentLayer;
    repaint();
    return juce::Result::ok();
}

juce::Result SynthEditor::openFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("Could not read " + file.getFullPathName());

    juce::ValueTree tree;
    const auto parsed = ModuleUtils::parsePatch (file.loadFileAsString(), tree);

    if (parsed.failed())
        return parsed;

    setRunning (false);
    clearPatch();
    auto result = loadTree (tree);
    restoreFXChains (tree);
    setRunning (true);
    setDirty (false);
    return result;
}

juce::Result SynthEditor::loadFromString (const juce::String& text)
{
    juce::ValueTree tree;
    const auto parsed = ModuleUtils::parsePatch (text, tree);

    if (parsed.failed())
        return parsed;

    setRunning (false);
    auto result = loadTree (tree);
    restoreFXChains (tree);
    setRunning (true);
    return result;
}

void SynthEditor::addEditorListener (EditorListener* listener)
{
    listeners.push_back (listener);
}

void SynthEditor::removeEditorListener (EditorListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void SynthEditor::addVirtualInstrumentTrack (juce::String pluginName)
{
    // Tracks are added through the arrangement view, which this editor does
    // not have yet.
    juce::ignoreUnused (pluginName);
}
