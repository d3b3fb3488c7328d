/*
 * Forks and execs a program and follows it by process id until it is reaped. The constructor
 * leaves pid at -1 when the pipe, fork or exec fails. After that isRunning notices the exit and
 * stores its status, and waitForExit and stop poll it. Once reaped is set, the pid is neither
 * waited for nor signalled again, as the system may reuse it.
 */
#include "Support/ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

ChildUnderTest::ChildUnderTest (const juce::StringArray& arguments, const juce::File& outputFile)
{
    jassert (! arguments.isEmpty());

    // argv points into these strings, so storage is filled completely first: growing it later
    // could move them. Both are built before the fork because allocating is not async-signal-safe.
    std::vector<std::string> storage;
    for (const auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto outputPath = outputFile.getFullPathName().toStdString();
    const bool redirect = outputFile != juce::File();

    // The child reports a failed exec through this pipe; a successful exec
    // closes it unread.
    int execError[2];
    if (::pipe2 (execError, O_CLOEXEC) != 0)
        return;

    const auto parent = ::getpid();
    pid = ::fork();

    if (pid == 0)
    {
        // A test killed by its timeout runs no destructor: its child dies with
        // it instead of living on (an orphaned jackd keeps one of the few JACK
        // server places every later test needs). Only async-signal-safe calls
        // from here on.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; the changed
        // parent id shows it.
        if (::getppid() != parent)
            ::_exit (127);

        if (redirect)
        {
            const int fd = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::dup2 (fd, STDOUT_FILENO) < 0 || ::dup2 (fd, STDERR_FILENO) < 0)
                ::_exit (127);
            ::close (fd);
        }

        ::execvp (argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const auto written = ::write (execError[1], &error, sizeof (error));
        ::_exit (127);
    }

    ::close (execError[1]);

    if (pid > 0)
    {
        int error = 0;
        ssize_t got;
        // This ends only because the parent's own write end is closed above; otherwise a
        // successful exec would leave the read blocked.
        do
            got = ::read (execError[0], &error, sizeof (error));
        while (got < 0 && errno == EINTR);

        // Bytes mean a failed exec. Zero means the exec worked or the child left earlier, as when
        // the output file would not open; that counts as started, with exit status 127.
        if (got > 0)
        {
            int status = 0;
            ::waitpid (pid, &status, 0);
            pid = -1;
        }
    }
    else
    {
        pid = -1;
    }

    ::close (execError[0]);
}

ChildUnderTest::~ChildUnderTest()
{
    stop();
}

bool ChildUnderTest::isRunning()
{
    if (pid <= 0 || reaped)
        return false;

    int status = 0;
    const auto result = ::waitpid (pid, &status, WNOHANG);

    if (result == 0)
        return true;

    // A death by signal or a waitpid error also ends here, with exitStatus left empty.
    reaped = true;
    if (result == pid && WIFEXITED (status))
        exitStatus = WEXITSTATUS (status);
    return false;
}

std::optional<int> ChildUnderTest::waitForExit (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return std::nullopt;
        juce::Thread::sleep (10);
    }

    return exitStatus;
}

void ChildUnderTest::stop (int graceMs)
{
    if (! isRunning())
        return;

    ::kill (pid, SIGTERM);
    // An empty result means either a timeout or death by the SIGTERM itself, so isRunning tells
    // them apart before SIGKILL.
    if (waitForExit (graceMs).has_value() || ! isRunning())
        return;

    ::kill (pid, SIGKILL);
    int status = 0;
    ::waitpid (pid, &status, 0);
    reaped = true;
}

ProcessResult runProcess (const juce::StringArray& arguments, int timeoutMs)
{
    const auto output = juce::File::createTempFile ("wirebank-process.log");
    ProcessResult result;

    {
        ChildUnderTest child (arguments, output);
        if (! child.isStarted())
            return result;

        result.exitCode = child.waitForExit (timeoutMs);
        // Does nothing if the child has exited; after a timeout it ends it before the output is
        // read.
        child.stop (500);
    }

    result.output = output.loadFileAsString();
    output.deleteFile();
    return result;
}

ProcessResult runTestInChild (const juce::String& testName, const juce::StringPairArray& environment, int timeoutMs)
{
    // env adds the variables to the inherited environment, then becomes the test program, as in:
    // env A=1 program --gtest_filter=Suite.Name.
    juce::StringArray arguments { "env" };

    for (const auto& key : environment.getAllKeys())
        arguments.add (key + "=" + environment[key]);

    arguments.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    arguments.add ("--gtest_filter=" + testName);
    return runProcess (arguments, timeoutMs);
}
