/*
 * Shuts the project down and checks that getInstance then gives null, on the calling thread as
 * well as a new one, rather than making a second project.
 */
#include "project/Project.h"

#include <gtest/gtest.h>

#include <thread>

TEST (ProjectShutdown, AfterShutdownNoProjectIsHandedOutOrMade)
{
    auto* project = Project::getInstance();
    ASSERT_NE (project, nullptr);

    Project::deleteInstance();

    EXPECT_EQ (Project::getInstance(), nullptr);

    // Starts out non-null, so a null afterwards can only have come from the other thread's call.
    Project* fromOtherThread = project;
    std::thread ([&fromOtherThread] { fromOtherThread = Project::getInstance(); }).join();
    EXPECT_EQ (fromOtherThread, nullptr);

    Project::deleteInstance();  // a second shutdown does nothing
    EXPECT_EQ (Project::getInstance(), nullptr);
}
