#include "engine/ChildProcessDescriptors.h"

#include <climits>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    // Runs in the new process right after fork, where only async-signal-safe
    // calls are allowed: system calls, no allocation.
    void markInheritedDescriptorsCloseOnExec()
    {
        if (::close_range (3, UINT_MAX, CLOSE_RANGE_CLOEXEC) == 0)
            return;

        // Kernels before 5.11: each possible descriptor, up to a sane bound.
        rlimit limit {};
        const auto highest = ::getrlimit (RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? (int) limit.rlim_cur : 65536;

        for (int descriptor = 3; descriptor < highest; ++descriptor)
        {
            const auto flags = ::fcntl (descriptor, F_GETFD);

            if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
                ::fcntl (descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

void ChildProcessDescriptors::keepOwnDescriptorsFromChildren()
{
    static std::once_flag installed;
    std::call_once (installed, [] { ::pthread_atfork (nullptr, nullptr, markInheritedDescriptorsCloseOnExec); });
}
