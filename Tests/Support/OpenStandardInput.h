#pragma once

#include <fcntl.h>
#include <unistd.h>

/** jalv's console ends at the end of its standard input, and a test's input
    may be empty: while this lives, children started get a pipe as their
    standard input that stays open. Call restoreOwnInput once the child runs. */
class OpenStandardInput
{
public:
    OpenStandardInput()
    {
        int fds[2];
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;

        writeEnd = fds[1];
        savedInput = ::fcntl (STDIN_FILENO, F_DUPFD_CLOEXEC, 0);   // not inherited by children
        ::dup2 (fds[0], STDIN_FILENO);   // the duplicate is inherited by children
        ::close (fds[0]);
    }

    /** Gives this process its own standard input back; children keep the pipe. */
    void restoreOwnInput()
    {
        if (savedInput >= 0)
        {
            ::dup2 (savedInput, STDIN_FILENO);
            ::close (savedInput);
            savedInput = -1;
        }
    }

    ~OpenStandardInput()
    {
        restoreOwnInput();
        if (writeEnd >= 0)
            ::close (writeEnd);
    }

    OpenStandardInput (const OpenStandardInput&) = delete;
    OpenStandardInput& operator= (const OpenStandardInput&) = delete;

private:
    int writeEnd = -1;
    int savedInput = -1;
};
