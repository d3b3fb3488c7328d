#include "app/CommandLineMode.h"
#include "app/UnitTestMode.h"

#include <gtest/gtest.h>

namespace
{
    class ScriptedUnitTest final : public juce::UnitTest
    {
    public:
        ScriptedUnitTest (const juce::String& testName, bool shouldPass)
            : juce::UnitTest (testName, "wirebank-test-mode"), pass (shouldPass) {}

        void runTest() override
        {
            beginTest ("scripted");
            expect (pass, "scripted failure");
        }

    private:
        bool pass;
    };
}

TEST (UnitTestMode, ReportsNoFailuresWhenAllPass)
{
    ScriptedUnitTest a ("a", true), b ("b", true);
    EXPECT_EQ (runRegisteredUnitTests ({ &a, &b }), 0);
}

TEST (UnitTestMode, CountsEveryFailureEvenAfterAPass)
{
    ScriptedUnitTest a ("a", true), b ("b", false), c ("c", false);
    EXPECT_EQ (runRegisteredUnitTests ({ &a, &b, &c }), 2);
}

TEST (CommandLineMode, ReadsModesFromWholeTokens)
{
    EXPECT_EQ (parseCommandLineMode ("runTests"), CommandLineMode::runTests);
    EXPECT_EQ (parseCommandLineMode ("-x runUnitTests"), CommandLineMode::runUnitTests);
    EXPECT_EQ (parseCommandLineMode ("myRunTests.js"), CommandLineMode::unknown);
    EXPECT_EQ (parseCommandLineMode (""), CommandLineMode::normal);
}
