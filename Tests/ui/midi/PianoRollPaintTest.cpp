/*
 * Renders a piano roll into an off-screen image and judges the drawing by single pixels and small
 * areas. Each test loads messages, adjusts the roll or its region where needed, and then calls
 * paint(), whose picture is a snapshot that later changes to the roll leave alone. Probe points
 * come from the roll's own geometry, so at the loaded zoom a time of 24000 samples lies 240 pixels
 * right of time 0. Loading builds a new roll, so zoom, selection and playhead must be set after it
 * and before painting.
 */
#include "PianoRollTestSupport.h"

#include "ui/midi/PianoRollPainter.h"

using namespace midiediting;

namespace
{
class PianoRollPaintTest : public PianoRollTest
{
protected:
    // The image has exactly the roll's size, so a component coordinate can be used as a pixel
    // coordinate without conversion.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paintEntireComponent (g, true);
        return image;
    }

    // Alpha is ignored. The channels are subtracted as int, so a darker first colour gives a
    // negative difference rather than wrapping, and the limit is inclusive: with 3, a difference
    // of 3 passes and 4 fails.
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** Pixels of the area that differ from the colour by more than a little. */
    static int countOther (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += near (image.getPixelAt (x, y), colour, 20) ? 0 : 1;

        return count;
    }
};
} // namespace

TEST_F (PianoRollPaintTest, NotesTakeTheirVelocityHueAndSelectedOnesAreBrighter)
{
    // Velocity 127 gives hue 0 and velocity 1 gives 0.8 * 126 / 127, about 0.794, so the hue falls
    // as the velocity rises. The bars are 240 pixels long, which puts the probe at 12000 far from
    // the name at the left end.
    load ({ on (60, 0, 127), off (60, 24000), on (62, 0, 1), off (62, 24000), on (64, 0, 64), off (64, 24000) });
    // The id can only be looked up after load(), because it belongs to the events of the roll just
    // built.
    roll->selectedNotes = { noteId (64) };
    const auto image = paint();
    const auto centre = [this] (int note) { return juce::Point<int> (xOf (12000), roll->geometry().yForNote (note) + 2); };

    EXPECT_TRUE (near (image.getPixelAt (centre (60).x, centre (60).y), PianoRollPainter::velocityColour (127)));
    EXPECT_TRUE (near (image.getPixelAt (centre (60).x, centre (60).y), juce::Colour::fromHSV (0.0f, 0.8f, 0.9f, 1.0f)));
    EXPECT_TRUE (near (image.getPixelAt (centre (62).x, centre (62).y), juce::Colour::fromHSV (0.8f * 126.0f / 127.0f, 0.8f, 0.9f, 1.0f)));
    EXPECT_TRUE (near (image.getPixelAt (centre (64).x, centre (64).y), PianoRollPainter::velocityColour (64).brighter (0.4f)));
    const auto outline = image.getPixelAt (centre (64).x, roll->geometry().yForNote (64) - 1);   // the yellow frame above the bar
    EXPECT_GT (outline.getRed(), 120);
    EXPECT_GT (outline.getGreen(), 120);
    EXPECT_LT (outline.getBlue(), 80);
    EXPECT_LT (image.getPixelAt (centre (60).x, roll->geometry().yForNote (60) - 1).getGreen(), 100);   // none above an unselected one
}

TEST_F (PianoRollPaintTest, GridLinesMarkBarsBeatsAndStepsByBrightness)
{
    load ({});
    roll->pixelsPerSample = 0.005f;   // a beat is 120 pixels
    roll->gridSize = 0.25f;
    const int y = roll->geometry().yForNote (61) + 7;   // a black-key row: no row line, no scale fill
    const auto image = paint();
    // The lambda stays bound to this first picture, so the comparisons further down set the second
    // picture against the brightness measured here.
    const auto brightness = [&] (double time) { return image.getPixelAt (roll->geometry().xForTime (time), y).getBrightness(); };
    // Steps are 6000 samples apart at this grid, so 3000 lies halfway between two lines and shows
    // the bare row.
    const float background = image.getPixelAt (roll->geometry().xForTime (3000), y).getBrightness();

    EXPECT_GT (brightness (96000), brightness (24000));   // bar over beat
    EXPECT_GT (brightness (24000), brightness (6000));    // beat over step
    EXPECT_GT (brightness (6000), background);

    roll->gridSize = 2.0f;   // a line every second beat: bars and beat lines only
    const auto half = paint();
    EXPECT_FLOAT_EQ (half.getPixelAt (roll->geometry().xForTime (48000), y).getBrightness(), brightness (24000));
    EXPECT_FLOAT_EQ (half.getPixelAt (roll->geometry().xForTime (24000), y).getBrightness(), background);
}

TEST_F (PianoRollPaintTest, NamesAppearFromThirtyOnePixelsAndOnlyOnRowsOfFourteen)
{
    // A bar of 30 pixels (3001 samples) has the strip and no text, one of 40 has its name.
    load ({ on (60, 0, 64), off (60, 3001), on (64, 0, 64), off (64, 4001) });
    const auto image = paint();
    const auto body = PianoRollPainter::velocityColour (64);
    // Four pixels are left out at each end of the bar, which keeps the velocity strip out of the
    // count. The areas are 22 and 32 pixels wide.
    const auto textArea = [this] (int note, int width) { return juce::Rectangle<int> (xOf (0) + 4, roll->geometry().yForNote (note) + 1, width - 8, 11); };

    EXPECT_EQ (countOther (image, textArea (60, 30), body), 0);
    EXPECT_GT (countOther (image, textArea (64, 40), body), 5);
    EXPECT_FALSE (near (image.getPixelAt (xOf (0) + 1, roll->geometry().yForNote (60) + 5), body));   // the velocity strip

    roll->noteHeight = 13.0f;
    // There are 67 rows above note 60 (127 - 60), so the scroll must be worked out again for the
    // new height to keep that row at y 140. Note 64 then starts at 140 - 4 * 13 = 88.
    roll->scrollY = 140.0f - 67.0f * 13.0f;
    const auto small = paint();
    EXPECT_EQ (countOther (small, textArea (64, 40).withHeight (10), body), 0);
}

TEST_F (PianoRollPaintTest, NotesThatAreNoNotesAreNotDrawn)
{
    // Three ways to have no bar: a note of zero length, a note-on that is never ended, and a
    // note-on of velocity 0, which MIDI defines as a note-off.
    load ({ on (60, 0), off (60, 0), on (62, 0), juce::MidiMessage (0x90, 64, 0, 0.0), off (64, 6000) });
    const auto image = paint();
    const auto background = image.getPixelAt (xOf (30000), roll->geometry().yForNote (61) + 7);

    // The probe is 10 pixels past time 0, where a bar would cover it. The wider tolerance of 12
    // allows for a slightly different shade between these rows and the black-key row used as
    // reference.
    for (int note : { 60, 62, 64 })
        EXPECT_TRUE (near (image.getPixelAt (xOf (0) + 10, roll->geometry().yForNote (note) + 7), background, 12)) << note;
}

TEST_F (PianoRollPaintTest, ThePlayheadIsDrawnOnlyAtOrAfterZero)
{
    load ({});
    roll->playheadPosition = 24000.0;
    const auto x = xOf (24000);
    auto image = paint();
    const auto at = image.getPixelAt (x, 300);
    EXPECT_GT (at.getRed(), 150);
    EXPECT_LT (at.getGreen(), 80);

    roll->playheadPosition = -1.0;
    image = paint();
    EXPECT_LT (image.getPixelAt (x, 300).getRed(), 100);
}

TEST_F (PianoRollPaintTest, ADeletedRegionShowsOnlyItsNotice)
{
    load ({ on (60, 0), off (60, 24000) });
    // The roll was built on a plain pointer to this region and lives on, so painting has to notice
    // the deletion rather than read the region.
    region.reset();
    const auto image = paint();
    const juce::Colour background (0xff1a1a1a);

    EXPECT_TRUE (near (image.getPixelAt (10, 10), background, 0));   // no keyboard
    EXPECT_TRUE (near (image.getPixelAt (xOf (12000), roll->geometry().yForNote (60) + 2), background, 0));
    EXPECT_GT (countOther (image, { 300, 290, 200, 20 }, background), 20);   // the grey text in the middle
}
