/*
 * Checks that the Session's clipboard holds copies independent of the regions given to it, and
 * that deleting the session leaves those regions intact. The fixture deletes the session after
 * each test, so the next getInstance starts with a new one.
 */
#include "project/MidiRegion.h"
#include "project/Session.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<Region> makeRegion() { return std::make_unique<MidiRegion> (0, 100, 44100.0, nullptr); }

    class SessionTest : public ::testing::Test
    {
    protected:
        void TearDown() override { Session::deleteInstance(); }
    };
}

TEST_F (SessionTest, ClipboardKeepsCopiesInOrderThatOutliveTheirRegions)
{
    auto* session = Session::getInstance();
    auto first = makeRegion();
    auto second = makeRegion();
    first->setName ("first");
    second->setName ("second");
    // Moves the start to 300, which the copy must carry along.
    first->setSampleOffset (300, false, false, false);

    session->addToClipboard (first.get());
    session->addToClipboard (second.get());
    first.reset();   // a cut deletes the region itself

    const auto listed = session->getClipboard();
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_EQ (listed[0]->getName(), "first");
    EXPECT_EQ (listed[0]->getStartPosition(), 300);
    EXPECT_EQ (listed[1]->getName(), "second");
    // The second region is still alive, so the differing address shows that a copy was listed.
    EXPECT_NE (listed[1], second.get());

    session->clearClipboard();
    EXPECT_TRUE (session->getClipboard().empty());
}

TEST_F (SessionTest, DeletingTheSessionLeavesListedRegionsAlone)
{
    auto region = makeRegion();
    region->setName ("still here");
    Session::getInstance()->addToClipboard (region.get());

    Session::deleteInstance();

    EXPECT_EQ (region->getName(), "still here");
    // A plain getInstance would make a new session and defeat this check.
    EXPECT_EQ (Session::getInstanceWithoutCreating(), nullptr);
}

TEST_F (SessionTest, HasAFormatManagerWithTheBasicFormats)
{
    auto* formats = Session::getInstance()->getFormatManager();
    ASSERT_NE (formats, nullptr);
    EXPECT_NE (formats->findFormatForFileExtension ("aiff"), nullptr);
}
