/*
 * Connects device and mixer modules to the mixer panel and disconnects them again. registerAdded()
 * checks for room first, then lists the module, gives it a strip and starts the engine if it is
 * not running. withdrawTree() and restoreTree() are a pair around taking a module out: the list
 * returned by the first tells the second which modules need strips again. The module's channelId
 * is the shared key between module, strip and mixer channel, and 0 stands for no strip.
 */
#include "graph/GraphRegistration.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "modules/control/SubscriberModule.h"
#include "project/AudioManager.h"
#include "scripting/MessageBus.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>
#include <functional>

namespace
{
    bool hasDevice()
    {
        // A device manager without an open device counts as no device, which turns the channel
        // limits in registerAdded() off.
        auto* deviceManager = AudioManager::getInstance()->getDeviceManager();
        return deviceManager != nullptr && deviceManager->getCurrentAudioDevice() != nullptr;
    }

    /** Makes the strip, binds it and names the module after it. */
    void bindToNewStrip (MixerPanel& panel, RoutingModule& module, const juce::String& name,
                         Mixer::Channel::Type type, float stripVolume)
    {
        // The id comes first because both setModule() and the strip search below look the new
        // channel up by it.
        module.channelId = panel.addChannel (name, type);
        module.setName (name);
        panel.setModule (module.channelId, &module);

        for (auto* strip : panel.strips)
            if (strip->id == module.channelId)
                strip->setVolume (stripVolume);
    }

    juce::String channelName (const juce::StringArray& names, size_t place, const juce::String& fallbackPrefix)
    {
        const auto k = static_cast<int> (place);
        // With two device names, places 0 and 1 take those names and place 2 becomes "Out 3" or
        // "In 3".
        return juce::isPositiveAndBelow (k, names.size()) ? names[k] : fallbackPrefix + juce::String (k + 1);
    }

    template <typename ModuleType>
    bool eraseFrom (std::vector<ModuleType*>& list, Module& module)
    {
        auto* typed = dynamic_cast<ModuleType*> (&module);

        // A module of another type leaves the list alone and gives false, which lets withdraw()
        // try the four lists in turn.
        if (typed == nullptr)
            return false;

        const auto sizeBefore = list.size();
        list.erase (std::remove (list.begin(), list.end(), typed), list.end());
        return list.size() != sizeBefore;
    }

    // Visits a module before its children, at every depth. The visitor must not add or remove
    // children, since the loops are still walking those lists.
    void forEachInTree (Module& module, const std::function<void (Module&)>& visit)
    {
        visit (module);

        if (module.modules != nullptr)
            for (auto* child : *module.modules)
                if (child != nullptr)
                    forEachInTree (*child, visit);
    }
}

GraphRegistration::Outcome GraphRegistration::registerAdded (SynthEditor& editor, Module& module)
{
    auto* panel = editor.mixerPanel.get();
    auto* routing = dynamic_cast<RoutingModule*> (&module);

    if (panel == nullptr || routing == nullptr)
        return Outcome::notRouted;

    auto* audioManager = AudioManager::getInstance();
    const bool device = hasDevice();

    if (auto* out = dynamic_cast<AudioOut*> (&module))
    {
        const auto n = panel->audioOutputs.size();
        const auto names = SynthEditor::getDeviceChannelNames (true);
        // With no output registered, the test below can refuse only when no output channel is
        // active, so this exception matters in that case alone.
        const bool firstOnStereoDevice = names.size() == 2 && n == 0;

        // Each output counts as two channels: with 4 active, the modules at n = 0 and 1 fit (0 and
        // 2 are below 4), and the one at n = 2 is refused. The check stands before any change to
        // the panel, so a refusal needs no clean-up.
        if (device && ! firstOnStereoDevice && 2 * static_cast<int> (n) >= audioManager->getActiveOutputChannelCount())
            return Outcome::refused;

        panel->audioOutputs.push_back (out);
        bindToNewStrip (*panel, *out, channelName (names, n, "Out "), Mixer::Channel::outputs, 0.75f);
    }
    else if (auto* in = dynamic_cast<AudioIn*> (&module))
    {
        const auto n = panel->audioInputs.size();

        if (device && 2 * static_cast<int> (n) >= audioManager->getActiveInputChannelCount())
            return Outcome::refused;

        panel->audioInputs.push_back (in);
        bindToNewStrip (*panel, *in, channelName (SynthEditor::getDeviceChannelNames (false), n, "In "),
                        Mixer::Channel::inputs, in->getVolume());
    }
    else if (auto* aux = dynamic_cast<AuxOut*> (&module))
    {
        // Listed before it is named, so the size already counts this module and the first one
        // becomes "Aux 1".
        panel->auxOutputs.push_back (aux);
        bindToNewStrip (*panel, *aux, "Aux " + juce::String (panel->auxOutputs.size()), Mixer::Channel::aux,
                        aux->getVolume());
    }
    else if (auto* bus = dynamic_cast<BusOut*> (&module))
    {
        panel->busOutputs.push_back (bus);
        bindToNewStrip (*panel, *bus, "Bus " + juce::String (panel->busOutputs.size()), Mixer::Channel::bus,
                        bus->getVolume());
    }
    else
    {
        return Outcome::notRouted;
    }

    // Reached only after a successful registration; the refused and notRouted paths return earlier
    // and do not start the engine.
    if (! editor.running)
        editor.setRunning (true);

    return Outcome::registered;
}

bool GraphRegistration::withdraw (MixerPanel& panel, Module& module)
{
    auto* routing = dynamic_cast<RoutingModule*> (&module);

    if (routing == nullptr)
        return false;

    // Evaluation stops at the first list that held the module, so the later lists are not
    // searched.
    const bool listed = eraseFrom (panel.audioOutputs, module) || eraseFrom (panel.audioInputs, module)
                        || eraseFrom (panel.auxOutputs, module) || eraseFrom (panel.busOutputs, module);

    // Strip ids are reused once freed, so a stale id must not outlive its strip.
    if (routing->channelId != 0)
        panel.removeChannel (routing->channelId);

    // Makes a second withdrawal harmless to the panel: with id 0 no channel is removed, and since
    // the lists no longer hold the module the result is false.
    routing->channelId = 0;
    return listed;
}

std::vector<Module*> GraphRegistration::withdrawTree (SynthEditor& editor, Module& module)
{
    std::vector<Module*> registered;

    forEachInTree (module, [&] (Module& m)
    {
        editor.removeChangeListener (&m);

        if (auto* subscriber = dynamic_cast<SubscriberModule*> (&m))
            if (auto* bus = MessageBus::getInstanceWithoutCreating())
                bus->removeListener (subscriber);

        // Only modules the panel really listed are recorded. A routing module that had no entry
        // stays without one after restoreTree().
        if (editor.mixerPanel != nullptr && withdraw (*editor.mixerPanel, m))
            registered.push_back (&m);
    });

    return registered;
}

void GraphRegistration::restoreTree (SynthEditor& editor, Module& module, const std::vector<Module*>& registered)
{
    forEachInTree (module, [&] (Module& m)
    {
        // Compared by address, so the list is valid only for the same module objects that were
        // withdrawn, not for copies of them.
        if (std::find (registered.begin(), registered.end(), &m) != registered.end())
            editor.configureAudioModule (&m, &editor);

        if (auto* subscriber = dynamic_cast<SubscriberModule*> (&m))
            if (subscriber->getTopic().isNotEmpty())
                MessageBus::getInstance()->addListener (subscriber->getTopic(), subscriber);

        editor.addChangeListener (&m);
    });
}

std::vector<Module*> GraphRegistration::routingModulesInside (Module& container)
{
    std::vector<Module*> found;

    forEachInTree (container, [&] (Module& m)
    {
        // The walk starts with the container itself, so it is excluded by address.
        if (&m != &container && dynamic_cast<RoutingModule*> (&m) != nullptr)
            found.push_back (&m);
    });

    return found;
}
