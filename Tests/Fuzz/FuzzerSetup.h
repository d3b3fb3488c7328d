#pragma once

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace wirebank::fuzz
{
    /** JUCE started for the whole run, with a logger that drops every line. */
    inline void initialise()
    {
        struct SilentLog : public juce::Logger
        {
            void logMessage (const juce::String&) override {}
        };

        // Kept for the whole run and never destroyed: the fuzzer leaves through
        // exit(), after which JUCE's shutdown must not run a second time.
        // (Held by a static pointer, so the leak checker sees it as reachable.)
        static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (juceInitialiser);
        static SilentLog log;
        juce::Logger::setCurrentLogger (&log);
    }
}
