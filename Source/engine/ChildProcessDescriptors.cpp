#include "engine/ChildProcessDescriptors.h"

#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Runs in the new process right after fork, where only async-signal-safe
    // calls are allowed: system calls, no allocation.
    void markInheritedFilesCloseOnExec()
    {
        // Every descriptor the process may hold, up to a bound that keeps a fork cheap.
        rlimit limit {};
        const auto highest = ::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? (int) limit.rlim_cur : 65536;

        for (int descriptor = STDERR_FILENO + 1; descriptor < highest; ++descriptor)
        {
            struct stat status {};

            if (::fstat (descriptor, &status) != 0 || ! (S_ISREG (status.st_mode) || S_ISDIR (status.st_mode)))
                continue;

            const auto flags = ::fcntl (descriptor, F_GETFD);

            if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
                ::fcntl (descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

void ChildProcessDescriptors::keepOwnDescriptorsFromChildren()
{
    static std::once_flag installed;
    std::call_once (installed, [] { ::pthread_atfork (nullptr, nullptr, markInheritedFilesCloseOnExec); });
}
