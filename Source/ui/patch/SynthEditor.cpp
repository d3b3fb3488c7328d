#include "ui/patch/SynthEditor.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "scripting/FastBus.h"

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
        stripName = join (panel.audioInputs, in, getDeviceChannelNames (false), "In ");
        routing = in;
        type = Mixer::Channel::inputs;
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
        routing->channelId = panel.addChannel (stripName, type);
        panel.setModule (routing->channelId, routing);
    }

    if (broadcaster != nullptr)
        broadcaster->addChangeListener (module);
}
