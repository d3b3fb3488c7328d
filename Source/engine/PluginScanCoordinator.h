#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <sys/types.h>

/** The application's side of one plug-in scan or validation: starts a fresh
    worker process of the application's own executable, sends it one request
    over a named pipe (JUCE's child-process framing, start message and
    keep-alive pings, so the worker is a plain juce::ChildProcessWorker), waits
    for one reply and ends the worker.

    It watches the worker process itself: a worker that dies wakes the waiting
    request within one wait step, and a worker that is ended is killed, not
    just asked to quit, so a hung plug-in never outlives its request.

    runRequest blocks its caller (a scanning thread, or the message thread for
    a validation); the replies arrive on the connection's own thread. */
class PluginScanCoordinator
{
public:
    PluginScanCoordinator();
    ~PluginScanCoordinator();

    /** One request, one reply. True with payload filled when a reply with the
        marker arrived within timeLimitMs; false when the worker could not be
        started, died, lost the connection, ran out of time, was cancelled
        (shouldCancel asked after each wait step) or replied without the
        marker. The worker is ended in every case. */
    bool runRequest (const juce::MemoryBlock& request, int timeLimitMs,
                     std::function<bool()> shouldCancel, juce::String& payload);

    /** Kills a worker that still runs and reaps it. */
    void endWorker();

    /** The worker process of the request under way, or -1. */
    pid_t getWorkerPid() const noexcept { return workerPid; }

    /** The executable started as worker: the running program unless set (tests
        point it at the built application). */
    static juce::File getWorkerExecutable();
    static void setWorkerExecutable (const juce::File& executable);

private:
    class Connection;

    bool launchWorker();
    bool workerHasExited();
    void handleMessageFromWorker (const juce::MemoryBlock& message);
    void handleConnectionLost();

    juce::CriticalSection replyLock;
    juce::WaitableEvent replyEvent;
    juce::MemoryBlock reply;
    bool replyReceived = false;

    std::unique_ptr<Connection> connection;
    pid_t workerPid = -1;

    JUCE_DECLARE_NON_COPYABLE (PluginScanCoordinator)
};
