/*
 * Runs the application as a child process in its runTests mode and judges it by exit code and
 * printed output.
 */
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>
#include "Support/ApplicationPath.h"

using RunTestsMode = TemporaryHomeTest;

TEST_F (RunTestsMode, RunsTheRegisteredTestsWithoutAWindowAndExitsZero)
{
    const auto result = runProcess ({ getApplicationPath(), "runTests" }, 300000);

    ASSERT_TRUE (result.exitCode.has_value()) << "runTests did not exit in time:\n" << result.output;
    EXPECT_EQ (*result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("Command line modes")) << result.output;
    EXPECT_TRUE (result.output.contains ("automation/Model")) << result.output;
    // The leading space matters: "10 failed" contains "0 failed" but not " 0 failed".
    EXPECT_TRUE (result.output.contains (" 0 failed")) << result.output;
}
