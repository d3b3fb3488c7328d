/*
 * Checks how controls flagged for the top level are lifted out of their composites into groups on
 * a canvas, and how they are put back. Each test builds a small module tree in a Surface and
 * passes its root to build() or collect(). build() makes a group per composite, moves the flagged
 * controls into it and lays them out, while tearDown() has to restore parent, position and layer.
 * The stacking test goes on to drive the z-order actions of a built group.
 */
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "ui/patch/RootLevelControls.h"
#include "ui/patch/RootLevelGroup.h"

#include <gtest/gtest.h>

namespace
{
    /** A control-surface module that keeps the size it is given. */
    struct Control : public Module
    {
        Control() : Module ("Control") {}
        Layer getLayer() override { return CONTROLS; }
    };

    /** A root with composites whose knobs can be shown at the top level. */
    struct Surface
    {
        Module* addComposite (Module& parent, const juce::String& name)
        {
            auto* composite = new Module (name);
            parent.modules->push_back (composite);
            parent.addAndMakeVisible (composite);
            return composite;
        }

        // Every control starts at (7, 9), a position the group layout does not produce in these
        // tests, so finding it there after tearDown() proves that the old place was put back.
        Control* addControl (Module& parent, int width, int height, bool atRoot = true)
        {
            auto* knob = new Control();
            knob->setBounds (7, 9, width, height);
            knob->displayAtRootLevel = atRoot;
            parent.modules->push_back (knob);
            parent.addAndMakeVisible (knob);
            return knob;
        }

        // Members are destroyed in reverse order, so lifted goes first, while the canvas and the
        // module tree it worked on still exist.
        Module root { "Root" };
        juce::Component canvas;
        RootLevelControls lifted;
    };
}

TEST (RootLevelControls, UnplacedControlsLineUpAndTheGroupFitsThemThenAllGoHome)
{
    Surface s;
    auto* composite = s.addComposite (s.root, "Voice");
    auto* a = s.addControl (*composite, 60, 40);
    auto* b = s.addControl (*composite, 40, 40);
    auto* c = s.addControl (*composite, 80, 50);
    s.addControl (*composite, 30, 30, false);      // not flagged
    auto* direct = s.addControl (s.root, 50, 50);   // on the canvas already
    // Start from a layer other than CONTROLS, so that both the switch made by build() and the
    // return made by tearDown() can be seen.
    a->setCurrentLayer (Module::ALL);

    s.lifted.build (s.canvas, &s.root, false);

    ASSERT_EQ (s.lifted.getGroups().size(), 1u);
    auto& group = *s.lifted.getGroups().front();
    EXPECT_EQ (group.getText(), "Voice");
    // The row starts at (10, 25) with gaps of 5: b is at 10 + 60 + 5 = 75 and c at 75 + 40 + 5 =
    // 120. The group ends 10 beyond the last and the tallest control: 120 + 80 + 10 = 210 wide, 25
    // + 50 + 10 = 85 high.
    EXPECT_EQ (a->getPosition(), juce::Point<int> (10, 25));
    EXPECT_EQ (b->getPosition(), juce::Point<int> (75, 25));
    EXPECT_EQ (c->getPosition(), juce::Point<int> (120, 25));
    EXPECT_EQ (group.getBounds(), juce::Rectangle<int> (10, 10, 210, 85));
    EXPECT_EQ (a->getParentComponent(), &group);
    EXPECT_EQ (a->currentLayer, Module::CONTROLS);
    EXPECT_EQ (direct->getParentComponent(), &s.root);
    // One proxy per lifted control; the unflagged knob and the one directly on the root get none.
    EXPECT_EQ (s.lifted.getProxies().size(), 3u);

    s.lifted.tearDown();
    EXPECT_TRUE (s.lifted.getGroups().empty());
    for (auto* knob : { a, b, c })
    {
        EXPECT_EQ (knob->getParentComponent(), composite);
        EXPECT_EQ (knob->getPosition(), juce::Point<int> (7, 9));
    }
    EXPECT_EQ (a->currentLayer, Module::ALL);
}

TEST (RootLevelControls, GroupSizesAndPlacesFollowTheTableOfCases)
{
    Surface s;
    auto* small = s.addComposite (s.root, "Small");
    s.addControl (*small, 60, 60);

    auto* stored = s.addComposite (s.root, "Stored");
    s.addControl (*stored, 20, 20);
    stored->surfaceWidth = 300;
    stored->surfaceHeight = 200;
    stored->surfaceX = 500;
    stored->surfaceY = 40;

    auto* third = s.addComposite (s.root, "Third");
    s.addControl (*third, 60, 60);

    s.lifted.build (s.canvas, &s.root, true);
    const auto& groups = s.lifted.getGroups();
    ASSERT_EQ (groups.size(), 3u);

    // 60 x 60: 150 wide, bottom 25 + 60 + 10; a stored size wins when larger;
    // a stored place does not push the next group down.
    EXPECT_EQ (groups[0]->getBounds(), juce::Rectangle<int> (10, 10, 150, 95));
    EXPECT_EQ (groups[1]->getBounds(), juce::Rectangle<int> (500, 40, 300, 200));
    // The first group ends at 10 + 95 = 105, and a gap of 10 gives 115. Had the stored group
    // counted, the third would start below 240.
    EXPECT_EQ (groups[2]->getBounds(), juce::Rectangle<int> (10, 115, 150, 95));

    // Locked: no resize corner.
    for (auto* child : groups[0]->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isVisible());
        }
}

TEST (RootLevelControls, OnlyControlsInsideSubPatchesAreCollectedWithTheirInstrument)
{
    Surface s;
    auto* instrument = s.addComposite (s.root, "Synth");
    instrument->isInstrument = true;
    auto* inner = s.addComposite (*instrument, "Filter");
    auto* knob = s.addControl (*inner, 20, 20);
    // A flagged control directly on the root must stay out of the collection, which is why one
    // entry is expected and not two.
    s.addControl (s.root, 20, 20);

    const auto collected = RootLevelControls::collect (&s.root);
    ASSERT_EQ (collected.controls.size(), 1u);
    EXPECT_EQ (collected.controls[0].first, inner);
    EXPECT_EQ (collected.controls[0].second, std::vector<Module*> { knob });
    EXPECT_EQ (collected.instrumentRoots.at (inner), instrument);
}

TEST (RootLevelControls, StackingActionsMoveOnePlaceAndRenumber)
{
    struct Case { int start; int action; int expectedPlace; bool changes; };

    // Places count from the back, 0 to 2. The rows cover both ends, where a step further does
    // nothing, moves from the middle, and an action number that is not handled.
    const Case cases[] = {
        { 0, RootLevelGroup::sendBackward, 0, false },
        { 2, RootLevelGroup::bringForward, 2, false },
        { 0, RootLevelGroup::bringToFront, 2, true },
        { 2, RootLevelGroup::sendToBack, 0, true },
        { 1, RootLevelGroup::bringForward, 2, true },
        { 1, RootLevelGroup::sendBackward, 0, true },
        { 1, 7, 1, false },
    };

    for (const auto& c : cases)
    {
        Surface s;
        auto* composite = s.addComposite (s.root, "Pads");
        std::vector<Module*> knobs;
        for (int k = 0; k < 3; ++k)
        {
            knobs.push_back (s.addControl (*composite, 20, 20));
            knobs.back()->zIndex = 10 * k + 5;   // never a place number until renumbered
        }

        s.lifted.build (s.canvas, &s.root, false);
        auto& group = *s.lifted.getGroups().front();
        group.applyZOrderAction (knobs[(size_t) c.start], c.action);

        const auto order = group.getControlsByZIndex();
        const auto place = std::find (order.begin(), order.end(), knobs[(size_t) c.start]) - order.begin();
        EXPECT_EQ (place, c.expectedPlace) << c.start << " " << c.action;
        // After a change the z-indices are renumbered to 0, 1, 2, so the knob's index equals its
        // place. Without a change it keeps 5, 15 or 25, which cannot equal a place.
        EXPECT_EQ (knobs[(size_t) c.start]->zIndex == c.expectedPlace, c.changes) << c.start << " " << c.action;

        // The stacking on screen follows the order: the last is in front.
        const auto& children = group.getChildren();
        const auto indexOf = [&children] (const juce::Component* m) { return children.indexOf (const_cast<juce::Component*> (m)); };
        if (c.changes)
        {
            // Later children are drawn over earlier ones, so the back control needs the lower
            // child index.
            EXPECT_LT (indexOf (order.front()), indexOf (order.back()));
        }
    }
}
