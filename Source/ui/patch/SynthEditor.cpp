#include "ui/patch/SynthEditor.h"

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
