#include "Support/TemporaryHome.h"

#include "app/CrashHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using Callback = void (*)();
    Callback volatile goneCallback = nullptr;
    int* volatile nowhere = nullptr;

    // Each ends in a fatal signal in its own frame; the empty statement after
    // the fault keeps the compiler from turning the call into a jump.
    __attribute__ ((noinline)) void callThroughANullPointer()
    {
        goneCallback();
        asm volatile ("" ::: "memory");
    }

    // The undefined behaviour checker would stop the write itself, before
    // the signal the handler is there for.
    __attribute__ ((noinline, no_sanitize ("null"))) void writeThroughANullPointer()
    {
        *nowhere = 1;
        asm volatile ("" ::: "memory");
    }

    __attribute__ ((noinline)) void crashIn (void (*crash)())
    {
        crash();
        asm volatile ("" ::: "memory");
    }

    /** The addresses of the report's backtrace lines ("... [0x...]"). */
    juce::Array<std::uintptr_t> frameAddresses (const juce::String& report)
    {
        juce::Array<std::uintptr_t> addresses;
        juce::StringArray lines;
        lines.addLines (report.fromFirstOccurrenceOf ("Backtrace:", false, false));

        for (const auto& line : lines)
            if (line.trim().endsWithChar (']') && line.contains ("[0x"))
                addresses.add ((std::uintptr_t) line.fromLastOccurrenceOf ("[0x", false, false).getHexValue64());

        return addresses;
    }
}

using CrashReport = TemporaryHomeTest;

TEST_F (CrashReport, BeginsAtTheFrameThatCrashedAndWalksOnThroughItsCallers)
{
    // A bad call is named first by the address it went to.
    const struct { const char* name; void (*crash)(); int badAddressLines; } cases[] {
        { "a call through a null function pointer", callThroughANullPointer, 1 },
        { "a write through a null pointer", writeThroughANullPointer, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CrashHandler::getCrashDir().deleteRecursively();

        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            CrashHandler::install ("Wirebank", "1.0.1");
            crashIn (c.crash);
            ::_exit (3);   // not reached
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "status " << status;

        const auto reports = CrashHandler::getCrashDir().findChildFiles (juce::File::findFiles, false, "crash-*.log");
        ASSERT_EQ (reports.size(), 1);
        const auto report = reports[0].loadFileAsString();
        const auto frames = frameAddresses (report);
        const auto first = c.badAddressLines;
        ASSERT_GE (frames.size(), first + 3) << report;

        if (first > 0)
        {
            EXPECT_EQ (frames[0], (std::uintptr_t) 0) << report;
        }

        // Then the function that crashed (the bad call's return address in
        // it), not the handler, and the walk goes on through its caller.
        const auto function = (std::uintptr_t) c.crash;
        EXPECT_GE (frames[first], function) << report;
        EXPECT_LT (frames[first], function + 64) << report;

        const auto caller = (std::uintptr_t) crashIn;
        EXPECT_GT (frames[first + 1], caller) << report;
        EXPECT_LT (frames[first + 1], caller + 64) << report;
    }
}
