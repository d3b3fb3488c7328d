#include "engine/LaterRound.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <sys/eventfd.h>
#include <unistd.h>

void LaterRound::call (std::function<void()> fn)
{
    const int descriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    if (descriptor < 0)
    {
        fn();
        return;
    }

    auto pending = std::make_shared<std::function<void()>> (std::move (fn));

    // Registered now, so not among the callbacks this round collected.
    juce::LinuxEventLoop::registerFdCallback (descriptor, [pending, descriptor] (int)
    {
        // A stale entry of an outer round may call this once more: only the first call counts.
        if (*pending == nullptr)
            return;

        auto function = std::exchange (*pending, nullptr);
        juce::LinuxEventLoop::unregisterFdCallback (descriptor);
        ::close (descriptor);
        function();
    });

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
}
