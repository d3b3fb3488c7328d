#pragma once

#include <fcntl.h>
#include <unistd.h>

/** Gives the next child this test starts a standard input that stays open
    until close(): jalv's console reads commands from it and quits at its end. */
class StandardInputPipe
{
public:
    StandardInputPipe()
    {
        // Close-on-exec, so the child holds the read end (as its standard
        // input) and nothing else: closing the write end here ends its input.
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;
        savedStdin = ::fcntl (STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        ::dup2 (fds[0], STDIN_FILENO);
    }

    /** Gives this process its own standard input back (the child keeps the pipe). */
    void restore()
    {
        if (savedStdin >= 0)
        {
            ::dup2 (savedStdin, STDIN_FILENO);
            ::close (savedStdin);
            ::close (fds[0]);
            savedStdin = -1;
        }
    }

    void close()
    {
        restore();
        if (fds[1] >= 0)
            ::close (fds[1]);
        fds[1] = -1;
    }

    ~StandardInputPipe() { close(); }

private:
    int fds[2] { -1, -1 };
    int savedStdin = -1;
};
