#include "Support/JackClientOpeningLock.h"
#include "Support/SanitizerBuild.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    // A lock file's flock belongs to its open file description, so a second
    // descriptor in this process would wait for the first: holders in one
    // process share one descriptor and count themselves.
    std::mutex processHolders;
    int holderCount = 0;
    int lockDescriptor = -1;

    int openAndLock()
    {
        const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("wirebank-jack-client-opening.lock");
        const int fd = ::open (path.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (60000 * wirebank::test::timeScale);
        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                ::close (fd);
                return -1;
            }
            juce::Thread::sleep (20);
        }
        return fd;
    }
}

JackClientOpeningLock::JackClientOpeningLock()
{
    const std::lock_guard<std::mutex> guard (processHolders);
    if (holderCount == 0)
        lockDescriptor = openAndLock();
    ++holderCount;
    holding = true;
}

JackClientOpeningLock::~JackClientOpeningLock()
{
    release();
}

void JackClientOpeningLock::release()
{
    const std::lock_guard<std::mutex> guard (processHolders);
    if (! holding)
        return;

    holding = false;
    if (--holderCount == 0 && lockDescriptor >= 0)
    {
        ::close (lockDescriptor);   // closing the descriptor drops the lock
        lockDescriptor = -1;
    }
}

bool JackClientOpeningLock::isTestServerSet()
{
    return std::getenv ("JACK_DEFAULT_SERVER") != nullptr;
}
