#pragma once

#include "graph/Module.h"

/** Runs a macro script on each gate-on event at its input. The path of the
    script it runs is its saved state. Message thread. */
class TriggerScriptModule : public Module
{
public:
    TriggerScriptModule();

    /** When the path differs from the stored one, stores it and its property
        value; repaints. */
    void setMacroPath (const juce::String& path);
    juce::String getMacroPath() const { return macroPath; }

    /** Takes the event over and, doing nothing with it yet, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;

    juce::Value macroValue;

private:
    juce::String macroPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerScriptModule)
};
