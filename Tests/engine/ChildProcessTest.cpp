#include "Support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>

// A test killed by its timeout runs no destructor. The programs it started
// (jackd above all: a machine allows only a few JACK servers, and every later
// audio test waits for a place) must not outlive it. The child is tied to the
// thread that started it, which is what a killed test loses first.
TEST (ChildUnderTest, DiesWithTheThreadThatStartedItWhenNothingStopsIt)
{
    pid_t child = -1;

    std::thread starter ([&child]
    {
        // Leaked on purpose: no destructor stops this child.
        auto* sleeper = new ChildUnderTest ({ "sleep", "60" });
        child = sleeper->isStarted() ? sleeper->getPid() : -1;
    });
    starter.join();
    ASSERT_GT (child, 0);

    int status = 0;
    pid_t reaped = 0;
    for (int waited = 0; waited < 5000 && reaped == 0; waited += 10)
    {
        reaped = ::waitpid (child, &status, WNOHANG);
        if (reaped == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    ASSERT_EQ (reaped, child) << "the child outlived the thread that started it";
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGKILL);
}

TEST (ChildUnderTest, AProgramThatCannotStartIsReportedAsNotStarted)
{
    ChildUnderTest missing ({ "wirebank-no-such-program" });
    EXPECT_FALSE (missing.isStarted());
    EXPECT_FALSE (missing.isRunning());

    // A program that starts and fails still gives its exit status and its error output.
    const auto result = runProcess ({ "ls", "/wirebank-no-such-path" }, 5000);
    ASSERT_TRUE (result.exitCode.has_value());
    EXPECT_EQ (*result.exitCode, 2);
    EXPECT_TRUE (result.output.contains ("wirebank-no-such-path")) << result.output;
}
