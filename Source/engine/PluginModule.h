#pragma once

#include "graph/Module.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The module that hosts an audio plug-in in the patch. It keeps the plug-in's
    name (the name of its description file in ~/.Wirebank/plugins), its
    program number and its state, so that a patch keeps them through a save
    and a load even while the plug-in cannot be hosted. Message thread. */
class PluginModule : public Module
{
public:
    PluginModule (double sampleRateToUse, int bufferSizeToUse);
    ~PluginModule() override;

    /** Looks the name up among the description files in ~/.Wirebank/plugins
        and keeps it. A name that could reach outside that folder (a path
        separator, "..", an absolute path) is refused, logged and not kept.
        Returns true when an instance is loaded; hosting is not available yet,
        so a kept name is logged as not loadable and false is returned. */
    bool selectPlugin (juce::String name);

    /** With an instance, its state block as standard Base64 (RFC 4648,
        padded, no line breaks); without one, the state text last restored
        (empty when none), so that it survives a save. */
    juce::String getPluginState();

    /** Restores a state given as standard Base64. Text that is not valid
        Base64 is refused and logged, and nothing changes. With an instance the
        bytes go to its setStateInformation (an exception it throws is caught
        and logged); without one the text is kept for getPluginState. */
    bool setPluginState (juce::String state);

    juce::String getPluginName() const { return pluginName; }

    /** The folder of the plug-in description files. */
    static juce::File getDescriptionFolder();

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    int currentProgram = 0;

private:
    juce::String pluginName;
    juce::String heldState;  // standard Base64; kept while no instance is loaded

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginModule)
};
