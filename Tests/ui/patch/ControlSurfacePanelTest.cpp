/*
 * Checks that ControlSurfacePanel::rebuild gives the knobs and sliders of a root module locked
 * twins, whose dials share a value object with the dials they mirror. The fixture fills a root
 * with catalogue modules and hands it to the panel through a callback, which can also return null.
 * Tests add controls, run the message loop where dial values have to settle, rebuild, and compare
 * twin with source. They also cover which side a dial movement reaches, and what remains after a
 * mirrored module is deleted.
 */
#include "ui/patch/ControlSurfacePanel.h"

#include "graph/Module.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "modules/control/Knob.h"
#include "modules/control/SliderModule.h"

#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int knobId = 69, sliderId = 52, ledId = 95;

    struct Control
    {
        int prefabId;
        const char* name;
        float minimum, maximum, step, value;
        bool followsController;
        juce::Point<int> surfacePosition;
    };

    /** A root holding catalogue controls and one ordinary module, as a loaded patch holds them. */
    struct SurfaceFixture
    {
        SurfaceFixture()
        {
            // The same rate and block size that add passes to the factory.
            root.sampleRate = 48000.0;
            root.bufferSize = 256;
        }

        Module* add (int prefabId)
        {
            auto* module = PrefabFactory::getInstance()->getPrefab (prefabId, 48000.0f, 256);
            root.modules->push_back (module);
            root.addAndMakeVisible (module);
            return module;
        }

        // c.prefabId must name a prefab that is a DialModule, because the cast result is used at
        // once.
        DialModule* addControl (const Control& c)
        {
            auto* dial = dynamic_cast<DialModule*> (add (c.prefabId));
            dial->setName (c.name);
            dial->setMinimum (c.minimum);
            dial->setMaximum (c.maximum);
            dial->setStepSize (c.step);
            // Set after the range and step, so that the value meets its own limits and not the
            // prefab's.
            dial->setValue (c.value);
            dial->setController (c.followsController);
            dial->uiPosition = c.surfacePosition;
            return dial;
        }

        static float output (DialModule& m) { return m.pins.front()->getValue(); }

        Module root { "Root" };
        // Declared after root and so destroyed before it. The callback reads rootShown at each
        // call, so a test can take the patch away while root itself stays intact.
        ControlSurfacePanel panel { [this]() -> Module* { return rootShown ? &root : nullptr; } };
        bool rootShown = true;
    };

    // Each value lies on its step grid, so rounding to a step leaves it unchanged: (2500 - 100) /
    // 10 = 240 steps for Cutoff, (0.5 + 1) / 0.25 = 6 for Mix, 3.5 / 0.5 = 7 for Drive.
    const Control controls[] = {
        { knobId, "Cutoff", 100.0f, 15000.0f, 10.0f, 2500.0f, false, { 30, 40 } },
        { sliderId, "Mix", -1.0f, 1.0f, 0.25f, 0.5f, false, { 200, 10 } },
        // A knob following a controller: its stored value is copied as it stands, not scaled again.
        { knobId, "Drive", 0.0f, 10.0f, 0.5f, 3.5f, true, { 0, 150 } },
    };
}

TEST (ControlSurfacePanel, RebuildMakesOneLockedTwinPerKnobAndSliderWithItsRangeValueAndPlace)
{
    SurfaceFixture f;
    std::vector<DialModule*> mirrored;

    for (auto& c : controls)
    {
        mirrored.push_back (f.addControl (c));
        f.add (ledId);   // a surface module without a dial
        f.add (53);      // a sampler: not on the surface at all
    }

    wirebank::test::runMessageLoopFor (50);  // the dials take their values asynchronously
    f.panel.rebuild();
    wirebank::test::runMessageLoopFor (50);

    // Nine modules are in the root, three per pass of the loop, but only the three dials get
    // twins.
    ASSERT_EQ (f.panel.getTwins().size(), std::size (controls));

    for (size_t i = 0; i < std::size (controls); ++i)
    {
        SCOPED_TRACE (controls[i].name);
        const auto& c = controls[i];
        // Twins follow patch order and skip the modules without one, so index i matches both
        // controls and mirrored.
        auto& twin = *f.panel.getTwins()[i];
        auto& source = *mirrored[i];

        EXPECT_NE (&twin, &source);
        EXPECT_EQ (f.panel.getMirrored (i), &source);
        EXPECT_EQ (twin.getParentComponent(), &f.panel);
        EXPECT_EQ (twin.getId(), c.prefabId);
        // Compares two truths, so a slider must have a slider twin and a knob must not.
        EXPECT_EQ (c.prefabId == sliderId, dynamic_cast<SliderModule*> (&twin) != nullptr);
        EXPECT_EQ (twin.getName(), c.name);
        EXPECT_FLOAT_EQ (twin.minimum, c.minimum);
        EXPECT_FLOAT_EQ (twin.maximum, c.maximum);
        EXPECT_FLOAT_EQ (twin.stepSize, c.step);
        // The range is held twice, as plain floats and as value objects, and both copies must
        // match. The numbers are exact in binary, so comparing them as doubles holds.
        EXPECT_DOUBLE_EQ (static_cast<double> (twin.minimumValue.getValue()), c.minimum);
        EXPECT_DOUBLE_EQ (static_cast<double> (twin.maximumValue.getValue()), c.maximum);
        EXPECT_DOUBLE_EQ (static_cast<double> (twin.stepSizeValue.getValue()), c.step);
        EXPECT_FLOAT_EQ (twin.value.load(), c.value);
        EXPECT_FLOAT_EQ (SurfaceFixture::output (twin), c.value);
        // Locked does not mean disabled: the twin's dial can still be turned.
        EXPECT_TRUE (twin.locked);
        EXPECT_TRUE (twin.dial.isEnabled());
        EXPECT_EQ (twin.getPosition(), c.surfacePosition);
        EXPECT_DOUBLE_EQ (twin.dial.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (twin.dial.getMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ (twin.dial.getInterval(), c.step);
        EXPECT_TRUE (twin.dial.getValueObject().refersToSameSourceAs (source.dial.getValueObject()));
        EXPECT_DOUBLE_EQ (twin.dial.getValue(), c.value);
    }
}

TEST (ControlSurfacePanel, BothDialsShowOneValueButTheTwinNeverDrivesTheMirroredModule)
{
    SurfaceFixture f;
    auto* knob = f.addControl (controls[0]);
    wirebank::test::runMessageLoopFor (50);
    f.panel.rebuild();
    wirebank::test::runMessageLoopFor (50);
    ASSERT_EQ (f.panel.getTwins().size(), 1u);
    auto& twin = *f.panel.getTwins().front();

    twin.dial.setValue (7000.0, juce::sendNotificationSync);
    wirebank::test::runMessageLoopFor (50);  // the knob's dial hears of the shared value asynchronously

    EXPECT_DOUBLE_EQ (knob->dial.getValue(), 7000.0);
    // Only the knob's dial has moved to 7000; the module's stored value and its output keep 2500,
    // while the twin's own value follows its dial.
    EXPECT_FLOAT_EQ (knob->value.load(), 2500.0f);
    EXPECT_FLOAT_EQ (SurfaceFixture::output (*knob), 2500.0f);
    EXPECT_FLOAT_EQ (twin.value.load(), 7000.0f);

    // The other way: a hand on the patch's knob moves the twin's dial too.
    knob->dial.setValue (300.0, juce::sendNotificationSync);
    // No message loop is needed here, because a slider's getValue reads the value object that both
    // dials share.
    EXPECT_DOUBLE_EQ (twin.dial.getValue(), 300.0);
    EXPECT_FLOAT_EQ (knob->value.load(), 300.0f);
}

TEST (ControlSurfacePanel, RebuildFollowsThePatchAndTwinsOutliveTheirModules)
{
    SurfaceFixture f;
    auto* knob = f.addControl (controls[0]);
    f.panel.rebuild();
    ASSERT_EQ (f.panel.getTwins().size(), 1u);
    // Becomes null when the twin is deleted, where a plain pointer would dangle.
    juce::Component::SafePointer<DialModule> firstTwin (f.panel.getTwins().front().get());

    f.addControl (controls[1]);
    f.panel.rebuild();
    EXPECT_EQ (firstTwin.getComponent(), nullptr);          // the old twins are gone
    ASSERT_EQ (f.panel.getTwins().size(), 2u);
    // Counts the children too, so an old twin left in the panel would show.
    EXPECT_EQ (f.panel.getNumChildComponents(), 2);

    // The mirrored knob leaves the patch: its twin stays usable on the shared value.
    auto& twin = *f.panel.getTwins().front();
    // The knob was added first, so begin() is its entry. It leaves the list before the delete, so
    // that root holds no dangling pointer there.
    f.root.modules->erase (f.root.modules->begin());
    delete knob;
    // The twin keeps its index although its module is gone, so callers of getMirrored have to
    // expect null.
    EXPECT_EQ (f.panel.getMirrored (0), nullptr);
    twin.dial.setValue (1000.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (twin.dial.getValue(), 1000.0);

    // With no root to show, a rebuild empties the panel.
    f.rootShown = false;
    f.panel.rebuild();
    EXPECT_TRUE (f.panel.getTwins().empty());
    EXPECT_EQ (f.panel.getNumChildComponents(), 0);
}
