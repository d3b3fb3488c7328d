#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <atomic>
#include <functional>
#include <memory>

/** Runs the chosen macro script on each gate-on at its input. A gate may
    arrive on any thread: it only counts a pending run in an atomic, which a
    message-thread timer turns into runs there, so no sender posts messages
    or touches the path. Only scripts inside the macro folder run (links
    resolved); a patch naming any other file keeps the path but runs nothing. */
class TriggerScriptModule : public Module,
                            private juce::Timer
{
public:
    /** How a script file is run on the message thread (the script editor's runFile). */
    using ScriptRunner = std::function<void (const juce::File&)>;

    TriggerScriptModule();
    ~TriggerScriptModule() override;

    /** When the path differs from the stored one, stores it and its property
        value; repaints. Message thread. */
    void setMacroPath (const juce::String& path);
    juce::String getMacroPath() const { return macroPath; }

    /** Counts a run for a gate named "gate on" while a macro is chosen; frees the event. Any thread. */
    void eventReceived (Event* event) override;

    /** Runs the counted gates' macro, once per gate, in order; the timer calls it. Message thread. */
    void runPending();
    int getPendingRuns() const noexcept { return pendingRuns.load(); }

    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

    /** "(none)", then every "*.js" below the macro folder by natural file-name order. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** ~/.Wirebank/macros. */
    static juce::File getMacroFolder();

    /** Whether file, with every link resolved, is a file inside folder (also resolved). */
    static bool isInsideFolder (const juce::File& file, const juce::File& folder);

    /** The runner every trigger script module uses; the application sets it
        once its script editor exists. Message thread. */
    static void setScriptRunner (ScriptRunner runner);

    juce::Value macroValue;

private:
    void timerCallback() override;

    juce::String macroPath;
    std::atomic<bool> hasMacro { false };
    std::atomic<int> pendingRuns { 0 };
    std::unique_ptr<ValueCallback> pathListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerScriptModule)
};
