#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include "Support/SanitizerBuild.h"

namespace juce
{
    // JUCE's own step of its message loop (defined in its Linux messaging code).
    // The plug-in JUCE library forbids modal loops, so runDispatchLoopUntil is
    // missing there; tests of plug-in code pump messages through this instead.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace wirebank::test
{
    /** Delivers posted messages, timers and repaints on the calling (message)
        thread for about the given time. Works in both JUCE configurations. */
    inline void runMessageLoopFor (int milliseconds)
    {
        const auto endTime = juce::Time::currentTimeMillis() + milliseconds;

        for (;;)
        {
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);

            if (juce::Time::currentTimeMillis() >= endTime)
                return;
        }
    }

    /** Runs the message loop until done() holds or maxMilliseconds have passed,
        for what a timer delivers late on a loaded machine. Returns done(). */
    inline bool runMessageLoopUntil (const std::function<bool()>& done, int maxMilliseconds)
    {
        for (int waited = 0; ! done() && waited < maxMilliseconds * timeScale; waited += 5)
            runMessageLoopFor (5);

        return done();
    }
}
