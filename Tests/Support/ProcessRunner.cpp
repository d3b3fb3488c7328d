#include "Support/ProcessRunner.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildUnderTest::ChildUnderTest (const juce::StringArray& arguments, const juce::File& outputFile)
{
    jassert (! arguments.isEmpty());

    std::vector<std::string> storage;
    for (const auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    const auto outputPath = outputFile.getFullPathName().toStdString();
    if (outputFile != juce::File())
    {
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    }

    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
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
        child.stop (500);
    }

    result.output = output.loadFileAsString();
    output.deleteFile();
    return result;
}
