#pragma once

#include "engine/PluginScanCoordinator.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The custom scanner of the known-plug-in list: every file that JUCE's
    plug-in list component scans is scanned in a worker process, so a plug-in
    that crashes or hangs takes only the worker down. Runs on JUCE's scanning
    thread. */
class SubprocessPluginScanner : public juce::KnownPluginList::CustomScanner
{
public:
    using Coordinator = PluginScanCoordinator;

    SubprocessPluginScanner();
    ~SubprocessPluginScanner() override;

    /** True whenever the worker answered (also with no types found). */
    bool findPluginTypesFor (juce::AudioPluginFormat& format,
                             juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override;

    void scanFinished() override;

    /** Reads the descriptions of a SCAN reply into result. */
    static void addDescriptionsFrom (const juce::String& payload, juce::OwnedArray<juce::PluginDescription>& result);

private:
    std::unique_ptr<Coordinator> coordinator;

    JUCE_DECLARE_NON_COPYABLE (SubprocessPluginScanner)
};
