#pragma once

#include <juce_core/juce_core.h>

/** Held while this process, or the application it starts, opens JACK
    clients: one opening at a time across the machine.

    libjack names a client's notification socket after the client alone
    (/dev/shm/jack_<client>_<uid>_0), whatever server it opens on. When two
    tests open clients of one name at once, each on its own server (every
    application is "Wirebank", every JUCE device scan "JuceJackDummy"), the
    later bind unlinks the earlier socket before its server reached it, and
    that open fails ("Cannot connect to client name = Wirebank"): the
    application runs without sound, or a test's listener does not open.

    Reentrant within a process; gives up waiting after a minute and lets the
    opening go ahead unguarded. Only worth taking while a test server runs
    (JACK_DEFAULT_SERVER set): without one, no client opens. */
class JackClientOpeningLock
{
public:
    JackClientOpeningLock();
    ~JackClientOpeningLock();

    /** Lets others open theirs (the destructor does it too). */
    void release();

    /** True when a test JACK server is named for this process's clients. */
    static bool isTestServerSet();

private:
    bool holding = false;

    JUCE_DECLARE_NON_COPYABLE (JackClientOpeningLock)
};
