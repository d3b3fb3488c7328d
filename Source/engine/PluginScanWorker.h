#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The worker side of the plug-in scan: a process of the application started
    with "--wirebankPluginScan:<pipe name>" answers one SCAN or VALIDATE
    request from its coordinator and never opens a window. */
namespace PluginScanWorker
{
    /** When the command line starts a worker and its pipe can be reached,
        turns this process into the worker and returns true: the caller then
        sets up nothing else. Otherwise returns false and the normal start-up
        goes on. Message thread, first thing at start-up. */
    bool startIfRequested (const juce::String& commandLine);

    /** True once this process has become a scan worker. */
    bool isWorkerProcess();

    /** The answer to one request with the given formats: the reply payload, or
        nothing for a command the worker does not know (no reply is sent then).
        Message thread, which plug-in instances need. */
    std::optional<juce::String> answer (juce::AudioPluginFormatManager& formats, const juce::MemoryBlock& request);
}
