#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs a function from a later round of JUCE's Linux event loop, after the
    round that is running now has finished.

    That loop collects the callbacks of every ready file descriptor first and
    then calls them in turn. A modal loop run from one of them (a question
    box, a file chooser) runs rounds of its own in the same list, so the
    outer round goes on through entries that may no longer be registered. A
    step that unregisters descriptors (closing a plug-in editor does) must
    therefore not follow such a modal loop in the same round, nor may
    anything that a collected callback still needs go in it. A posted message
    would not do: the message queue's callback of this round runs it at once.
    A descriptor of this class, made ready now, is only collected in a later
    round. Message thread. */
class LaterRound
{
public:
    /** Runs fn once from a later round (at once when no descriptor can be made). */
    static void call (std::function<void()> fn);
};
