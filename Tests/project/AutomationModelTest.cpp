/*
 * Feeds XML text to Model::fromValueTree and checks the lanes and points that come out, including
 * unknown texts, missing ids, unsorted points and duplicates. The parse helper makes the trees
 * from text, so properties arrive as strings, as they would from a saved file. One test writes a
 * model out and reads it back, and the last one asks a lane for values between its points.
 */
#include "project/AutomationModel.h"

#include <gtest/gtest.h>

using namespace wirebank::automation;

namespace
{
juce::ValueTree parse (const char* xml)
{
    return juce::ValueTree::fromXml (xml);
}
} // namespace

TEST (AutomationModel, TreeOfAnotherTypeEmptiesTheModel)
{
    Model model;
    model.findOrCreate ("gain")->addPoint ({ 0, 1.0f });

    // The root is "Automatic", not "Automation". The lane made before must go as well: loading
    // replaces the content even when the tree is not accepted.
    model.fromValueTree (parse ("<Automatic version=\"1\"><Lane paramId=\"x\"/></Automatic>"));
    EXPECT_TRUE (model.lanes.empty());

    model.findOrCreate ("gain");
    model.fromValueTree (juce::ValueTree());
    EXPECT_TRUE (model.lanes.empty());
}

// firstCurve is compared only when there are points, so its 0 in the case without points has no
// meaning.
struct LaneReadingCase
{
    const char* laneXml;
    int mode;
    int firstCurve;
    size_t numPoints;
};

class LaneReading : public ::testing::TestWithParam<LaneReadingCase> {};

TEST_P (LaneReading, FallsBackToTheDefaultsForUnknownOrMissingText)
{
    const auto& c = GetParam();
    Model model;
    model.fromValueTree (parse ((juce::String ("<Automation version=\"1\">") + c.laneXml + "</Automation>").toRawUTF8()));

    ASSERT_EQ (model.lanes.size(), 1u);
    EXPECT_EQ (model.lanes[0]->mode, c.mode);
    ASSERT_EQ (model.lanes[0]->points.size(), c.numPoints);

    if (c.numPoints > 0)
    {
        EXPECT_EQ (model.lanes[0]->points[0].curve, c.firstCurve);
    }
}

// Names are matched by exact case, so "Write" and "Step" fall back to read and linear, and a
// number is no mode either. Children of Points count whatever their tag: Q and X make two points.
INSTANTIATE_TEST_SUITE_P (Texts, LaneReading, ::testing::Values (
    LaneReadingCase { "<Lane mode=\"Write\"><Points><P t=\"1\" v=\"0.5\" c=\"Step\"/></Points></Lane>", Lane::read, Point::linear, 1 },
    LaneReadingCase { "<Lane mode=\"1\"><Points><P t=\"1\" v=\"0.5\"/></Points></Lane>", Lane::read, Point::linear, 1 },
    LaneReadingCase { "<Lane><Points><P t=\"1\" c=\"hold\"/></Points></Lane>", Lane::read, Point::hold, 1 },
    LaneReadingCase { "<Lane mode=\"latch\"><Points><Q t=\"5\" c=\"step\"/><X/></Points></Lane>", Lane::latch, Point::linear, 2 },
    LaneReadingCase { "<Lane mode=\"touch\"/>", Lane::touch, 0, 0 }));

TEST (AutomationModel, LaneWithoutIdGetsTheZeroIdAndUpperCaseIdsReadTheSame)
{
    Model model;
    // Unlike the children of Points, those of the root are filtered by tag: Other makes no lane.
    model.fromValueTree (parse ("<Automation><Lane paramId=\"a\"/>"
                                "<Lane id=\"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9\" paramId=\"b\"/>"
                                "<Other/></Automation>"));

    ASSERT_EQ (model.lanes.size(), 2u);
    EXPECT_TRUE (model.lanes[0]->id.isNull());
    EXPECT_EQ (model.lanes[1]->id.toDashedString(), "0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9");
}

TEST (AutomationModel, PointsComeBackSortedAndEqualTimesAllSurvive)
{
    Model model;
    model.fromValueTree (parse ("<Automation><Lane paramId=\"a\"><Points>"
                                "<P t=\"300\" v=\"0.3\"/><P t=\"100\" v=\"0.1\"/><P t=\"100\" v=\"0.2\"/>"
                                "</Points></Lane></Automation>"));

    ASSERT_EQ (model.lanes.size(), 1u);
    const auto& points = model.lanes[0]->points;
    ASSERT_EQ (points.size(), 3u);
    // Only the times are checked, so the order of the two points at 100 is left open.
    EXPECT_EQ (points[0].sampleTime, 100);
    EXPECT_EQ (points[1].sampleTime, 100);
    EXPECT_EQ (points[2].sampleTime, 300);
}

TEST (AutomationModel, DuplicateParamIdsAreKeptAndFindOrCreateReturnsTheFirst)
{
    Model model;
    model.fromValueTree (parse ("<Automation><Lane paramId=\"a\" mode=\"write\"/><Lane paramId=\"a\"/></Automation>"));

    ASSERT_EQ (model.lanes.size(), 2u);
    // The first of the two lanes is returned, and no third one is added.
    EXPECT_EQ (model.findOrCreate ("a"), model.lanes[0].get());
    EXPECT_EQ (model.lanes.size(), 2u);
}

TEST (AutomationModel, WrittenXmlKeepsEveryValueThroughText)
{
    Model model;
    auto* lane = model.findOrCreate ("fx1:cutoff");
    lane->mode = 7;  // unknown modes are written as read
    // Curve 9 is unknown and comes back as linear. The negative time must survive.
    lane->addPoint ({ -5, 0.123456789f, 9 });
    // This time does not fit into 32 bits, so it shows that the whole path through the text keeps
    // 64.
    lane->addPoint ({ 9000000000LL, 1.0e-7f, Point::hold });

    const auto text = model.toValueTree().toXmlString();
    Model loaded;
    loaded.fromValueTree (juce::ValueTree::fromXml (text));

    ASSERT_EQ (loaded.lanes.size(), 1u);
    const auto& points = loaded.lanes[0]->points;
    ASSERT_EQ (points.size(), 2u);
    EXPECT_EQ (loaded.lanes[0]->mode, Lane::read);
    EXPECT_EQ (points[0].sampleTime, -5);
    // Compared exactly, not nearly: the text must carry enough digits to give the same float
    // again.
    EXPECT_EQ (points[0].value, 0.123456789f);
    EXPECT_EQ (points[0].curve, Point::linear);
    EXPECT_EQ (points[1].sampleTime, 9000000000LL);
    EXPECT_EQ (points[1].value, 1.0e-7f);
    EXPECT_EQ (points[1].curve, Point::hold);
    // Looks at the text itself, because the reader's fallback to read would hide a wrongly written
    // mode.
    EXPECT_TRUE (text.contains ("mode=\"read\""));
}

TEST (AutomationModel, ValueAtInterpolatesAndHoldJumpsAtTheNextPoint)
{
    Lane lane ("x");
    lane.addPoint ({ 0, 0.0f });
    lane.addPoint ({ 1000, 1.0f });
    // A quarter of the way from 0 to 1000 gives 0 + 0.25 * (1 - 0). The second argument, 0.5,
    // plays no part here.
    EXPECT_FLOAT_EQ (lane.valueAt (250, 0.5f), 0.25f);

    // The curve of a point shapes the stretch that follows it, so changing the first point is
    // enough to hold 0 up to time 999.
    lane.points[0].curve = Point::hold;
    EXPECT_EQ (lane.valueAt (999, 0.5f), 0.0f);
    EXPECT_EQ (lane.valueAt (1000, 0.5f), 1.0f);
}
