/*
 * Runs one plug-in request in a separate process that lasts only as long as that request.
 * runRequest clears the reply slot, lets launchWorker open the pipe and spawn the process, sends
 * the request, then polls in short steps for a reply, a dead process, cancellation or the time
 * limit. Replies come in on the connection's thread through handleMessageFromWorker, which fills
 * the slot under replyLock and wakes the caller through replyEvent. endWorker stops and reaps the
 * process before it drops the connection.
 */
#include "engine/PluginScanCoordinator.h"

#include "engine/PluginScanProtocol.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // JUCE's child-process connection: its header number and its 8-byte
    // control messages, which the worker's juce::ChildProcessWorker expects.
    constexpr juce::uint32 connectionHeader = 0x712baf04;
    constexpr size_t controlMessageSize = 8;
    const char* const startMessage = "__ipc_st";
    const char* const killMessage = "__ipc_k_";
    const char* const pingMessage = "__ipc_p_";

    constexpr int pingIntervalMs = 1000;
    constexpr int quitGraceMs = 500;

    juce::SpinLock executableLock;
    juce::File& executableOverride()
    {
        static juce::File file;
        return file;
    }

    juce::MemoryBlock controlMessage (const char* text)
    {
        return { text, controlMessageSize };
    }
}

//==============================================================================
class PluginScanCoordinator::Connection : public juce::InterprocessConnection
{
public:
    Connection (PluginScanCoordinator& ownerToUse, const juce::String& pipeName)
        : juce::InterprocessConnection (false, connectionHeader), owner (ownerToUse)
    {
        created = createPipe (pipeName, PluginScanProtocol::keepAliveMs, true);
    }

    // Disconnects here, while owner and the overridden callbacks still exist; in the base class
    // destructor it would be too late, as the connection's thread could call into a half-destroyed
    // object.
    ~Connection() override { disconnect(); }

    bool wasCreated() const noexcept { return created; }

private:
    void connectionMade() override {}
    void connectionLost() override { owner.handleConnectionLost(); }

    void messageReceived (const juce::MemoryBlock& message) override
    {
        // Pings from the worker stop here, or the first one would fill the single reply slot and
        // be parsed as the answer.
        if (message.getSize() == controlMessageSize && message.matches (pingMessage, controlMessageSize))
            return;

        owner.handleMessageFromWorker (message);
    }

    PluginScanCoordinator& owner;
    bool created = false;
};

//==============================================================================
PluginScanCoordinator::PluginScanCoordinator() = default;

PluginScanCoordinator::~PluginScanCoordinator()
{
    endWorker();
}

juce::File PluginScanCoordinator::getWorkerExecutable()
{
    {
        const juce::SpinLock::ScopedLockType lock (executableLock);
        if (executableOverride() != juce::File())
            return executableOverride();
    }

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

void PluginScanCoordinator::setWorkerExecutable (const juce::File& executable)
{
    const juce::SpinLock::ScopedLockType lock (executableLock);
    executableOverride() = executable;
}

bool PluginScanCoordinator::launchWorker()
{
    endWorker();

    // The pipe has to exist before the process starts, because the worker opens it by the name in
    // its argument. A random value of 255 gives the name pff.
    const auto pipeName = "p" + juce::String::toHexString ((juce::int64) juce::Random().nextInt64());
    connection = std::make_unique<Connection> (*this, pipeName);

    if (! connection->wasCreated())
    {
        connection.reset();
        return false;
    }

    const auto executable = getWorkerExecutable().getFullPathName();
    const auto argument = PluginScanProtocol::getCommandLinePrefix() + pipeName;

    std::string program (executable.toStdString());
    std::string commandLine (argument.toStdString());
    char* argv[] = { program.data(), commandLine.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The worker speaks through the named pipe only; the program's files and sockets stay here.
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

    pid_t pid = -1;
    const auto spawned = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);

    // posix_spawn returns the error number itself; workerPid is still -1 here, so only the
    // connection has to be undone.
    if (spawned != 0)
    {
        connection.reset();
        return false;
    }

    workerPid = pid;

    // Blocks until the worker opens its end of the pipe (at most the
    // keep-alive time), as JUCE's own coordinator does.
    if (! connection->sendMessage (controlMessage (startMessage)))
    {
        endWorker();
        return false;
    }

    return true;
}

bool PluginScanCoordinator::workerHasExited()
{
    if (workerPid <= 0)
        return true;

    int status = 0;
    // With WNOHANG this returns 0 while the process runs and its pid once it has ended; ECHILD
    // means no such child is left to wait for. workerPid is then cleared because the system may
    // reuse a reaped pid, and endWorker would kill an unrelated process.
    const auto result = waitpid (workerPid, &status, WNOHANG);

    if (result == workerPid || (result < 0 && errno == ECHILD))
    {
        workerPid = -1;  // reaped
        return true;
    }

    return false;
}

void PluginScanCoordinator::endWorker()
{
    if (workerPid > 0 && connection != nullptr && ! workerHasExited())
    {
        // Ask first, so a healthy worker ends its message loop by itself.
        connection->sendMessage (controlMessage (killMessage));

        // At most 50 polls of 10 ms; the poll that finds the worker gone also reaps it, and the
        // SIGKILL below is skipped.
        for (int waited = 0; waited < quitGraceMs && ! workerHasExited(); waited += 10)
            juce::Thread::sleep (10);
    }

    if (workerPid > 0 && ! workerHasExited())
    {
        kill (workerPid, SIGKILL);
        int status = 0;
        waitpid (workerPid, &status, 0);
        workerPid = -1;
    }

    connection.reset();
}

bool PluginScanCoordinator::runRequest (const juce::MemoryBlock& request, int timeLimitMs,
                                        std::function<bool()> shouldCancel, juce::String& payload)
{
    {
        // Cleared before the launch, since the connection's thread may signal as soon as the pipe
        // is up and a later reset could wipe out that signal.
        const juce::ScopedLock lock (replyLock);
        replyReceived = false;
        reply.reset();
        replyEvent.reset();
    }

    if (! launchWorker())
        return false;

    if (! connection->sendMessage (request))
    {
        endWorker();
        return false;
    }

    // Starts at one step because the limit is tested after the first wait: with a limit of three
    // steps, the tests see one, two and three, and the request ends after the third wait. Launch
    // time is not counted.
    int elapsedMs = PluginScanProtocol::waitStepMs;
    int sincePingMs = 0;

    for (;;)
    {
        if (replyEvent.wait (PluginScanProtocol::waitStepMs))
            break;

        // A worker that died cannot reply: its pipe stays open on our side, so
        // the process is watched instead of waiting for the keep-alive.
        if (workerHasExited())
        {
            const juce::ScopedLock lock (replyLock);
            // The reply may have come in between the timed-out wait and the exit check; a worker
            // that answered and then quit still gets its reply parsed.
            if (! replyReceived)
            {
                endWorker();
                return false;
            }
            break;
        }

        if ((shouldCancel != nullptr && shouldCancel()) || elapsedMs >= timeLimitMs)
        {
            endWorker();
            return false;
        }

        elapsedMs += PluginScanProtocol::waitStepMs;
        sincePingMs += PluginScanProtocol::waitStepMs;

        if (sincePingMs >= pingIntervalMs)
        {
            sincePingMs = 0;
            connection->sendMessage (controlMessage (pingMessage));
        }
    }

    juce::MemoryBlock received;
    // A lost connection signals the event too, so waking up does not prove that a reply came.
    bool gotReply = false;
    {
        const juce::ScopedLock lock (replyLock);
        received = reply;
        gotReply = replyReceived;
    }

    endWorker();

    if (! gotReply)
        return false;

    if (auto text = PluginScanProtocol::readReply (received))
    {
        payload = *text;
        return true;
    }

    return false;
}

void PluginScanCoordinator::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    {
        const juce::ScopedLock lock (replyLock);
        // One reply per request: a second message cannot replace the first.
        if (replyReceived)
            return;

        reply = message;
        replyReceived = true;
    }

    replyEvent.signal();
}

void PluginScanCoordinator::handleConnectionLost()
{
    // Leaves replyReceived alone: with no reply stored the request fails without waiting for its
    // limit, and a reply already stored is kept.
    replyEvent.signal();
}
