/*
 * Runs the given tests with a runner that logs to the console and adds up their results.
 */
#include "app/UnitTestMode.h"

#include <iostream>

namespace
{
    class ConsoleUnitTestRunner final : public juce::UnitTestRunner
    {
    public:
        void logMessage (const juce::String& message) override
        {
            std::cout << message << std::endl;
        }
    };
}

int runRegisteredUnitTests (const juce::Array<juce::UnitTest*>& tests)
{
    ConsoleUnitTestRunner runner;
    // A failed expectation is only counted, so the remaining tests still run.
    runner.setAssertOnFailure (false);
    runner.runTests (tests);

    int failures = 0;
    int passes = 0;

    // One suite can yield several results, one per beginTest; the sums count expectations, not
    // suites.
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto* result = runner.getResult (i);
        failures += result->failures;
        passes += result->passes;
    }

    std::cout << "Unit tests: " << tests.size() << " suites, " << passes << " passed, "
              << failures << " failed" << std::endl;
    return failures;
}
