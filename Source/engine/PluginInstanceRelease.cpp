#include "engine/PluginInstanceRelease.h"

#include "engine/LaterRound.h"

JUCE_IMPLEMENT_SINGLETON (PluginInstanceRelease)

PluginInstanceRelease::~PluginInstanceRelease()
{
    destroyClosingEditors();
    destroyHeld();
    clearSingletonInstance();
}

void PluginInstanceRelease::closeEditor (std::unique_ptr<juce::Component> editorWindow)
{
    if (editorWindow == nullptr)
        return;

    auto& self = *getInstance();

    // Hidden only: the plug-in's descriptors stay registered until the window goes.
    editorWindow->setVisible (false);
    self.closingEditors.push_back (std::move (editorWindow));

    if (std::exchange (self.editorsScheduled, true))
        return;

    LaterRound::call ([]
    {
        if (auto* later = getInstanceWithoutCreating())
        {
            later->editorsScheduled = false;
            later->destroyClosingEditors();

            // Callbacks collected in this round may still reach the run loop
            // of the editors that just went: their instances go in the next.
            if (! std::exchange (later->instancesScheduled, true))
                LaterRound::call ([]
                {
                    if (auto* last = getInstanceWithoutCreating())
                    {
                        last->instancesScheduled = false;

                        // An editor that closed meanwhile keeps the instances for its own rounds.
                        if (last->closingEditors.empty())
                            last->destroyHeld();
                    }
                });
        }
    });
}

void PluginInstanceRelease::release (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance == nullptr)
        return;

    auto* self = getInstanceWithoutCreating();

    if (self == nullptr || (self->closingEditors.empty() && ! self->instancesScheduled))
        return;  // no editor is closing: the instance goes now, with this function's argument

    self->held.push_back (std::move (instance));
}

void PluginInstanceRelease::releaseAll()
{
    if (auto* self = getInstanceWithoutCreating())
    {
        self->destroyClosingEditors();
        self->destroyHeld();
    }
}

int PluginInstanceRelease::getNumHeld()
{
    auto* self = getInstanceWithoutCreating();
    return self != nullptr ? (int) self->held.size() : 0;
}

int PluginInstanceRelease::getNumClosingEditors()
{
    auto* self = getInstanceWithoutCreating();
    return self != nullptr ? (int) self->closingEditors.size() : 0;
}

void PluginInstanceRelease::destroyClosingEditors()
{
    // Taken out first: an editor's destructor may close another window.
    auto editors = std::move (closingEditors);
    closingEditors.clear();
    editors.clear();
}

void PluginInstanceRelease::destroyHeld()
{
    // Taken out first: a plug-in's destructor may close an editor of its own.
    auto instances = std::move (held);
    held.clear();

    for (auto& instance : instances)
        instance.reset();
}
