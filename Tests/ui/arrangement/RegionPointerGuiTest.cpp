#include "RegionGestureFixture.h"

#include "app/XInput.h"
#include "project/MidiRegion.h"
#include "ui/GuiTestSupport.h"

using namespace regiongesture;

namespace
{
/** The arrangement in a window of its own, its regions dragged with the
    display's real pointer. */
class RegionPointerTest : public RegionGestureTest
{
protected:
    /** Drags the region's body dx pixels with the pointer. */
    void dragWithPointer (Region& region, int dx)
    {
        juce::DocumentWindow window ("Arrangement", juce::Colours::black, 0);
        window.setContentNonOwned (&navigator, true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        window.toFront (true);
        deliverMessages (300);

        const auto grip = region.getScreenPosition() + juce::Point<int> (20, 10);
        const auto pump = [] { deliverMessages (60); };

        xinput::xdo ({ "mousemove", juce::String (grip.x), juce::String (grip.y) });
        pump();
        xinput::xdo ({ "mousedown", "1" });
        pump();

        for (int step = 1; step <= 8; ++step)
        {
            xinput::xdo ({ "mousemove", juce::String (grip.x + dx * step / 8), juce::String (grip.y) });
            pump();
        }

        xinput::xdo ({ "mouseup", "1" });
        deliverMessages (300);
        window.clearContentComponent();
    }
};
} // namespace

// With snapping on, an audio region dragged one bar (80 pixels at 40 pixels
// a second, 120 beats a minute) lands on the bar, whatever the block size;
// a MIDI region dragged the same way starts on the block at or below it.
TEST_F (RegionPointerTest, ARegionDraggedOneBarLandsOnTheBar)
{
    auto* project = Project::getInstance();
    project->bufferSize = 512;
    ASSERT_TRUE (project->snapToGrid);
    ASSERT_EQ (navigator.getZoom(), 40.0f);
    const juce::int64 bar = 88200;

    auto* audio = addRegion (*first, 0, 0.5f);
    dragWithPointer (*audio, 80);
    EXPECT_EQ (audio->getStartPosition(), bar);
    EXPECT_EQ (first->getSample (0, bar - 1), 0.0f);
    EXPECT_EQ (first->getSample (0, bar), 0.5f);

    // Undo and redo put it back on the bar too, not on a block.
    ASSERT_TRUE (undo()->undo());
    EXPECT_EQ (audio->getStartPosition(), 0);
    ASSERT_TRUE (undo()->redo());
    EXPECT_EQ (audio->getStartPosition(), bar);

    auto* lane = navigator.addTrack (Track::MIDI, rate);
    lane->setSize (4000, 80);
    auto* midi = lane->addMidiRegion (rate, 0, (juce::int64) rate);
    ASSERT_NE (midi, nullptr);
    midi->setZoom (navigator.getZoom());
    dragWithPointer (*midi, 80);
    EXPECT_EQ (midi->getStartPosition(), bar - bar % 512);
    ASSERT_TRUE (undo()->undo());
    EXPECT_EQ (midi->getStartPosition(), 0);
}
