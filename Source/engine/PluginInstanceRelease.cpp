#include "engine/PluginInstanceRelease.h"

#include "engine/LaterRound.h"

JUCE_IMPLEMENT_SINGLETON (PluginInstanceRelease)

PluginInstanceRelease::~PluginInstanceRelease()
{
    destroyHeld();
    clearSingletonInstance();
}

void PluginInstanceRelease::editorClosing()
{
    auto& self = *getInstance();

    if (std::exchange (self.editorClosedThisRound, true))
        return;

    LaterRound::call ([] { releaseAll(); });
}

void PluginInstanceRelease::release (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance == nullptr)
        return;

    auto* self = getInstanceWithoutCreating();

    if (self == nullptr || ! self->editorClosedThisRound)
        return;  // nothing closed in this round: the instance goes now, with this function's argument

    self->held.push_back (std::move (instance));
}

void PluginInstanceRelease::releaseAll()
{
    if (auto* self = getInstanceWithoutCreating())
    {
        self->editorClosedThisRound = false;
        self->destroyHeld();
    }
}

int PluginInstanceRelease::getNumHeld()
{
    auto* self = getInstanceWithoutCreating();
    return self != nullptr ? (int) self->held.size() : 0;
}

void PluginInstanceRelease::destroyHeld()
{
    // Taken out first: a plug-in's destructor may close an editor of its own.
    auto instances = std::move (held);
    held.clear();

    for (auto& instance : instances)
        instance.reset();
}
