#include "project/Project.h"

#include <gtest/gtest.h>

#include <thread>

// The project is made once and destroyed once per process, so what depends on
// a fresh or a destroyed project lives in this executable, in this order.

TEST (ProjectLifecycle, AFreshProjectPublishesTheInitialSnapshot)
{
    const auto initial = Project::getInstance()->loadSnapshot();

    ASSERT_NE (initial, nullptr);
    EXPECT_EQ (initial->trackLength, 0);
    EXPECT_EQ (initial->name, "");
    EXPECT_EQ (initial->sampleRate, 44100.0);
    EXPECT_EQ (initial->bufferSize, 128);
    EXPECT_EQ (initial->tempo, 120.0f);
    EXPECT_TRUE (initial->snapToGrid);
    EXPECT_FALSE (initial->projectTree.isValid());
    EXPECT_TRUE (initial->audioFiles.empty());
}

TEST (ProjectLifecycle, AfterShutdownNoProjectIsHandedOutOrMade)
{
    auto* project = Project::getInstance();
    ASSERT_NE (project, nullptr);

    Project::deleteInstance();

    EXPECT_EQ (Project::getInstance(), nullptr);

    Project* fromOtherThread = project;
    std::thread ([&fromOtherThread] { fromOtherThread = Project::getInstance(); }).join();
    EXPECT_EQ (fromOtherThread, nullptr);

    Project::deleteInstance();  // a second shutdown does nothing
    EXPECT_EQ (Project::getInstance(), nullptr);
}
