#pragma once

#include <gtest/gtest.h>

/** An X server of the test program's own (Xvfb), made the program's display
    before any test runs. GUI tests that read back what a window shows need
    it: on the display that a whole parallel test run shares, other tests'
    windows cover and expose theirs at any moment, and X leaves what a covered
    window shows undefined. The server ends with the program, however the
    program ends.

    Register it once in the test program, at namespace scope:
        const auto* display = ::testing::AddGlobalTestEnvironment (new PrivateXDisplay);
    It starts when the tests run (not when they are only listed); a server
    that cannot be started fails the run. */
class PrivateXDisplay : public ::testing::Environment
{
public:
    void SetUp() override;
};
