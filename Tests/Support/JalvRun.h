#pragma once

#include <juce_core/juce_core.h>

/** Runs a built LV2 bundle in jalv, a plain LV2 host, as a JACK client of a
    private dummy JACK server, and reports the audio and MIDI ports it
    registered. Tests that use it compile Support/JalvRun.cpp into their
    executable (label audio). */
namespace wirebank::test
{
    struct JalvRunResult
    {
        bool serverRunning = false;
        bool started = false;
        juce::StringArray ports;        ///< "client:port" lines of jack_lsp
        bool runningWithPorts = false;  ///< still running once the ports were there
        bool stopped = false;           ///< ended when asked to
        juce::String log;               ///< jalv's output, or the server's when it did not start
    };

    /** Starts jalv on the URI with LV2_PATH at the bundle's folder, waits up to
        ten seconds for expectedPorts ports of the client, then stops it. */
    JalvRunResult runJalv (const juce::File& bundle, const juce::String& uri, const juce::String& clientName, int expectedPorts);
}
