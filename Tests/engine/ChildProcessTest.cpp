#include "Support/ProcessRunner.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/wait.h>
#include <thread>

// A test killed by its timeout runs no destructor. The programs it started
// (jackd above all: a machine allows only a few JACK servers, and every later
// audio test waits for a place) must not outlive it. The child is tied to the
// thread that started it, which is what a killed test loses first.
TEST (ChildUnderTest, DiesWithTheThreadThatStartedItWhenNothingStopsIt)
{
    // Started by a thread that ends while the object lives on, so no
    // destructor stops the child before the check below.
    std::unique_ptr<ChildUnderTest> sleeper;
    std::thread starter ([&sleeper] { sleeper = std::make_unique<ChildUnderTest> (juce::StringArray { "sleep", "60" }); });
    starter.join();
    ASSERT_TRUE (sleeper->isStarted());
    const auto child = sleeper->getPid();

    int status = 0;
    pid_t reaped = 0;
    for (int waited = 0; waited < 5000 * wirebank::test::timeScale && reaped == 0; waited += 10)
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
