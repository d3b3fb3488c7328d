#include "modules/control/Knob.h"
#include "modules/control/PadModule.h"
#include "project/Track.h"
#include "project/ValueCallback.h"

#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

// Property values outlive their owners: a property panel keeps its rows (and
// so the values' sources) after the module or track they belong to is gone.
// The owners' listeners must work while the owner lives and never run after.

TEST (ValueCallback, RunsWhileItsOwnerLivesAndNeverAfter)
{
    int calls = 0;
    juce::Value panelSide;
    {
        juce::Value watched;
        panelSide.referTo (watched);
        ValueCallback callback (watched, [&calls] (juce::Value& v)
        {
            ++calls;
            v = 7;  // a handler may write back
        });

        panelSide = 3;
        wirebank::test::runMessageLoopFor (30);
        EXPECT_GE (calls, 1);
        EXPECT_EQ (static_cast<int> (panelSide.getValue()), 7);
    }

    const auto before = calls;
    panelSide = 11;
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (calls, before);
}

TEST (ValueCallback, TracksAndControlModulesInOneProgramBothFollowTheirPanels)
{
    // Tracks and control modules share the one listener class; both must
    // react to their panel and let it go when they are deleted.
    juce::Value trackName, knobValue, padNote;
    {
        auto track = std::make_unique<Track>();
        auto knob = std::make_unique<Knob>();
        auto pad = std::make_unique<PadModule>();
        trackName.referTo (track->nameValue);
        knobValue.referTo (knob->valueValue);
        padNote.referTo (pad->noteValue);

        trackName = "Bass";
        knobValue = 42.0;
        padNote = 36;
        wirebank::test::runMessageLoopFor (30);

        EXPECT_EQ (track->getName(), "Bass");
        EXPECT_FLOAT_EQ (knob->value.load(), 42.0f);
        EXPECT_EQ (pad->getNote(), 36);
    }

    // The owners are gone; the panel's values still change.
    trackName = "Lead";
    knobValue = 5.0;
    padNote = 40;
    wirebank::test::runMessageLoopFor (30);
    SUCCEED();
}
