#pragma once

#include <juce_core/juce_core.h>

/** Runs a built LV2 bundle in jalv as a JACK client of a private dummy JACK
    server and reports what it showed. */
struct JalvSessionResult
{
    bool jackRunning = false;
    bool started = false;
    bool ranUntilPortsShowed = false;
    juce::StringArray ports;        ///< the client's JACK ports, "client:port"
    bool exitedCleanly = false;     ///< jalv quit with status 0 at the end of its input
    juce::String log;
};

/** Waits up to ten seconds for the client to show `expectedPorts` ports, then
    ends jalv through the end of its input. */
JalvSessionResult runJalvSession (const juce::String& lv2Bundle, const juce::String& uri, const juce::String& clientName,
                                  int expectedPorts);
