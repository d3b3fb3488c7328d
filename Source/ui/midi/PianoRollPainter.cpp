/*
 * Draws the piano roll from the component's current state, which it reads and doesn't change.
 * paint() takes one geometry from the component and hands it to the layer functions, so time and
 * pitch map to the same pixels in them all. Layers go from back to front: rows and grid, notes,
 * resize preview, keyboard, playhead, selection rectangle, then the guides and meter of a running
 * drag. Their order matters, since the keyboard covers whatever the earlier layers drew in its
 * column. Layers tied to a gesture check its flag or value themselves and draw nothing when it is
 * idle.
 */
#include "ui/midi/PianoRollPainter.h"

#include "ui/midi/PianoRollComponent.h"

#include <cmath>
#include <unordered_map>

namespace PianoRollPainter
{
namespace
{
    const juce::Colour background (0xff1a1a1a);

    // Takes a pitch class from 0 to 11, with C as 0, so callers pass the note number modulo 12.
    // The black keys are the five sharps: C, D, F, G and A.
    bool isBlackKey (int pitchClass) noexcept
    {
        return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    }

    // Swings between 0.6 and 1.0 as phase advances, so the glow of a selected note dims but
    // doesn't go out.
    float pulse (float phase) noexcept { return 0.8f + 0.2f * std::sin (phase); }

    void drawPitchRows (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g, int width, int height)
    {
        const int rowHeight = (int) roll.noteHeight;

        for (int n = 0; n < 128; ++n)
        {
            const int y = geo.yForNote (n);

            // Rows out of view are skipped. The margin of two pixels keeps a row whose line, up to
            // two pixels thick, still reaches into view.
            if (y > height + 2 || y + rowHeight < -2)
                continue;

            const int pitchClass = n % 12;

            if (! isBlackKey (pitchClass))
            {
                const bool isC = pitchClass == 0;
                // The cast picks the overload that takes alpha from 0 to 255; the other one takes
                // a float from 0 to 1. 0x26 is 38 of 255, about 15 percent, and 0x14 about 8.
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isC ? 0x26 : 0x14)));
                g.drawLine ((float) roll.keyboardWidth, (float) y, (float) width, (float) y, isC ? 2.0f : 1.0f);
            }

            // The tint applies to black and white rows alike. An empty scale list tints nothing.
            if (std::find (roll.scalePitchClasses.begin(), roll.scalePitchClasses.end(), pitchClass) != roll.scalePitchClasses.end())
            {
                g.setColour (juce::Colours::lightblue.withAlpha ((juce::uint8) 0x0d));
                g.fillRect (roll.keyboardWidth, y, width - roll.keyboardWidth, rowHeight);
            }
        }
    }

    void drawGrid (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g, int width, int height)
    {
        const double step = roll.notes.gridStep();

        // Written as a negated comparison so that NaN is turned away as well as 0 and negative
        // steps; the step is a divisor below.
        if (! (step > 0.0))
            return;

        const double tL = geo.timeAt (0.0f), tR = geo.timeAt ((float) width);
        // A bar is taken as four beats. A grid of 0.25 beats gives 16 steps per bar and 4 per
        // beat. A grid coarser than a beat would truncate to 0 steps per beat, and the lower bound
        // of 1 keeps the modulo below from dividing by zero.
        const int stepsPerBar = juce::jmax (1, (int) (4.0f / roll.gridSize));
        const int stepsPerBeat = juce::jmax (1, (int) (1.0f / roll.gridSize));
        // The view's edges become whole step numbers. For positive times truncation starts at or
        // just before the left edge, so no visible line is missed.
        const auto first = (juce::int64) (tL / step), last = (juce::int64) (tR / step);

        // Lines closer than a pixel apart cannot be told apart; such a zoom draws none.
        if (last - first > (juce::int64) width * 2)
            return;

        for (auto i = first; i <= last; ++i)
        {
            // Each time is computed from the step number rather than by adding up steps, so
            // rounding errors don't build up along the time line.
            const float x = (float) geo.xForTime ((double) i * step);
            // With 16 steps per bar and 4 per beat, step 32 is a bar line, step 20 a beat line and
            // step 21 a plain one. A bar line is usually a beat too, so the choices below test the
            // bar first.
            const bool isBar = i % stepsPerBar == 0, isBeat = i % stepsPerBeat == 0;
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isBar ? 0x66 : isBeat ? 0x33 : 0x1a)));
            g.drawLine (x, 0.0f, x, (float) height, isBar ? 2.0f : isBeat ? 1.5f : 1.0f);
        }
    }

    void drawNotes (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g)
    {
        const auto& events = roll.notes.events.getEvents();
        // Runs parallel to events: paired[i] is the index of the note-off for event i, and a
        // negative value means there is none to draw. Both lists must come from the same unchanged
        // state.
        const auto paired = roll.notes.events.pairAllByIndex();
        // Culling uses the clip rectangle, not the whole component, so a partial repaint handles
        // just the notes it touches.
        const auto clip = g.getClipBounds();
        const double tA = geo.timeAt ((float) clip.getX()), tB = geo.timeAt ((float) clip.getRight());
        const int h = geo.barHeight();
        const float phase = roll.animationPhase;

        // Finds a note's preview by id without searching the preview list for each note. The
        // pointers lead into the component's own list, which must not change during painting.
        std::unordered_map<RegionEvents::Id, const PianoRollComponent::DragPreviewNote*> previews;

        if (roll.isMovingNotes)
            for (const auto& p : roll.dragPreviewNotes)
                previews[p.noteOn] = &p;

        const juce::Font nameFont (8.0f, juce::Font::plain);

        for (size_t i = 0; i < events.size(); ++i)
        {
            if (paired[i] < 0)
                continue;

            const auto& on = events[i].message;
            const double start = on.getTimeStamp(), end = events[(size_t) paired[i]].message.getTimeStamp();
            const double length = end - start;

            // Notes with no positive length are skipped, as are those that end before or start
            // after the repainted time range.
            if (length <= 0.0 || tA > end || start > tB)
                continue;

            const auto id = events[i].id;

            if (const auto preview = previews.find (id); preview != previews.end())
            {
                // A note being moved is drawn at its preview position, and the continue below
                // keeps the stored position from being drawn as well. It shows its channel's
                // colour, translucent, where a resting note shows its velocity.
                const auto& p = *preview->second;
                const int nx = geo.xForTime (p.start), ny = geo.yForNote (p.noteNumber), w = geo.barWidth (p.end - p.start);
                // Limiting the channel to 1 to 16 and subtracting 1 keeps the index between 0 and
                // 15.
                auto c = roll.channelColours[juce::jlimit (1, 16, on.getChannel()) - 1].withAlpha ((juce::uint8) 0xb2);

                if (roll.selectedNotes.count (id) != 0)
                {
                    c = c.brighter (0.3f * pulse (phase)).withAlpha ((juce::uint8) 0xb2);
                    g.setColour (juce::Colours::orange.withAlpha ((juce::uint8) 0x99));
                    // The body is h - 1 high, so one pixel more on each side gives h + 1 here:
                    // with h = 15 the body takes 14 pixels and the outline 16.
                    g.drawRect (nx - 1, ny - 1, w + 2, h + 1, 2);
                }

                const juce::Rectangle<float> body ((float) nx, (float) ny, (float) w, (float) (h - 1));
                g.setColour (c);
                g.fillRoundedRectangle (body, 2.0f);
                g.setColour (c.darker (0.3f).withAlpha ((juce::uint8) 0xb2));
                g.drawRoundedRectangle (body, 2.0f, 1.0f);
                continue;
            }

            const int nx = geo.xForTime (start), ny = geo.yForNote (on.getNoteNumber());

            if (ny > clip.getBottom() + 2 || ny + h < clip.getY() - 2)
                continue;

            // The width taken straight from length and zoom decides which details fit, while w is
            // what gets drawn. A note of 12000 samples is 24 pixels wide at 0.002 pixels per
            // sample and shows the strip alone; at 0.004 it has 48 and gains its name, still short
            // of the 51 its velocity needs.
            const int fullWidth = (int) (length * (double) roll.pixelsPerSample);
            const int w = geo.barWidth (length);
            auto c = velocityColour (on.getVelocity());

            if (roll.selectedNotes.count (id) != 0)
            {
                c = c.brighter (0.5f * pulse (phase));
                g.setColour (juce::Colours::yellow.withAlpha ((juce::uint8) 0xcc));
                g.drawRect (nx - 1, ny - 1, w + 2, h + 1, 2);
            }

            const juce::Rectangle<float> body ((float) nx, (float) ny, (float) w, (float) (h - 1));
            g.setColour (c);
            g.fillRoundedRectangle (body, 2.0f);
            g.setColour (c.darker (0.3f));
            g.drawRoundedRectangle (body, 2.0f, 1.0f);

            if (fullWidth >= 9)
            {
                // The strip's opacity follows the velocity: 127 gives 0.6 and 64 about 0.3.
                g.setColour (juce::Colours::white.withAlpha (0.6f * (float) on.getVelocity() / 127.0f));
                g.fillRect (nx + 1, ny + 1, 2, h - 3);
            }

            if ((int) roll.noteHeight >= 14 && fullWidth >= 31)
            {
                const juce::Rectangle<int> textArea (nx + 4, ny + 4, w - 8, h - 9);
                g.setColour (c.contrasting (0.8f));
                g.setFont (nameFont);
                // The last argument is the octave number of middle C, so note 60 reads C4, in step
                // with the keyboard's labels.
                g.drawText (juce::MidiMessage::getMidiNoteName (on.getNoteNumber(), true, true, 4), textArea,
                            juce::Justification::centredLeft, true);

                // Name and velocity share one text area, aligned left and right, so the number
                // waits for a width that has room for both.
                if (fullWidth >= 51)
                    g.drawText (juce::String (on.getVelocity()), textArea, juce::Justification::centredRight, true);
            }
        }
    }

    void drawResizePreview (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g)
    {
        const auto* on = roll.notes.events.find (roll.activeNote);

        // The pointer is tested here before its use below: the active note may not be in the list.
        // An end of 0 or less means there is no preview to show.
        if (! roll.isResizing || on == nullptr || roll.resizePreviewEnd <= 0.0)
            return;

        const juce::Rectangle<float> body ((float) geo.xForTime (on->getTimeStamp()), (float) geo.yForNote (on->getNoteNumber()),
                                           (float) geo.barWidth (roll.resizePreviewEnd - on->getTimeStamp()), (float) (geo.barHeight() - 1));
        // The fill is about 30 percent opaque, so the note at its stored length, drawn earlier,
        // stays visible underneath.
        g.setColour (juce::Colours::orange.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (body, 2.0f);
        g.setColour (juce::Colours::orange);
        g.drawRoundedRectangle (body, 2.0f, 1.0f);
    }

    void drawKeyboard (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g, int height)
    {
        const int rowHeight = (int) roll.noteHeight;
        const juce::Font labelFont (9.0f, juce::Font::bold);

        for (int n = 0; n < 128; ++n)
        {
            const int y = geo.yForNote (n);

            if (y > height + 2 || y + rowHeight < -2)
                continue;

            const juce::Rectangle<int> key (0, y, roll.keyboardWidth, rowHeight);
            // The pressed key's colour wins over black and white.
            g.setColour (n == roll.pressedKey ? juce::Colour (0xff4a8edc)
                                              : isBlackKey (n % 12) ? juce::Colour (0xff2a2a2a) : juce::Colour (0xfff8f8f8));
            g.fillRect (key);
            g.setColour (juce::Colour (0xff666666));
            g.drawRect (key, 1);

            if (n % 12 == 0)
            {
                g.setColour (juce::Colours::darkgrey);
                g.setFont (labelFont);
                // Note 60 gives 60 / 12 - 1 = 4, so C4, and note 0 gives C-1.
                g.drawText ("C" + juce::String (n / 12 - 1), 4, y, roll.keyboardWidth - 8, rowHeight, juce::Justification::centredLeft, true);
            }
        }
    }

    void drawPlayhead (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g, int height)
    {
        if (roll.playheadPosition < 0.0)
            return;

        const float px = (float) geo.xForTime (roll.playheadPosition);
        // Opacity moves between 0.4 and 1.0, at twice the rate of the selection's pulse because
        // the phase is doubled.
        g.setColour (roll.playheadColour.withAlpha (0.7f + 0.3f * std::sin (2.0f * roll.animationPhase)));
        g.drawLine (px, 0.0f, px, (float) height, 3.0f);
        juce::Path triangle;
        triangle.addTriangle (px - 6.0f, 0.0f, px + 6.0f, 0.0f, px, 12.0f);
        g.fillPath (triangle);
    }

    void drawSnapGuides (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g, int width, int height)
    {
        if (! roll.snapEnabled || ! roll.isMovingNotes)
            return;

        const auto mouse = roll.lastMousePosition;
        // The guides come from the mouse position, not from the notes being moved: its time goes
        // to the nearest grid step and its row to a pitch in the scale.
        const double t = PianoRollNotes::roundToMultiple (geo.timeAt ((float) mouse.x), roll.notes.gridStep());
        const int note = PianoRollGeometry::moveIntoScale (127 - geo.rowAt ((float) mouse.y), roll.scalePitchClasses);
        // Rows count down from note 127 at the top, so note 60 is row 67. With rows 16 pixels high
        // and scrollY at -800 its line is at 67 * 16 - 800 = 272.
        const int row = 127 - note;
        const float x = (float) geo.xForTime (t);
        const float gy = (float) (int) ((float) row * roll.noteHeight + roll.scrollY);

        g.setColour (juce::Colours::orange.withAlpha ((juce::uint8) 0xcc));
        g.drawLine (x, 0.0f, x, (float) height, 1.0f);
        g.drawLine ((float) roll.keyboardWidth, gy, (float) width, gy, 1.0f);
    }

    void drawVelocityMeter (const PianoRollComponent& roll, const PianoRollGeometry& geo, juce::Graphics& g, int width)
    {
        const auto* on = roll.notes.events.find (roll.activeNote);

        if (! roll.isVelocityDragging || on == nullptr)
            return;

        const int v = on->getVelocity();
        const auto offId = roll.notes.events.findNoteOff (roll.activeNote);
        const auto* off = roll.notes.events.find (offId);
        const int nx = geo.xForTime (on->getTimeStamp()), ny = geo.yForNote (on->getNoteNumber());
        // Without a note-off the length passed is 0, so the meter still has a bar to sit beside.
        const int w = geo.barWidth (off != nullptr ? off->getTimeStamp() - on->getTimeStamp() : 0.0);
        const int b = geo.barHeight() - 1;

        g.setColour (juce::Colours::orange);
        g.drawRoundedRectangle ((float) nx - 1.5f, (float) ny - 1.5f, juce::jmax (0.0f, (float) w + 3.0f), juce::jmax (0.0f, (float) b + 3.0f), 3.0f, 2.0f);

        // The meter stands left of the note unless it would come within 4 pixels of the keyboard
        // column; then it goes to the right. With a column 60 wide, a note at 70 would put it at
        // 56, below the limit of 64, so it moves.
        const int mx = nx - 14 >= roll.keyboardWidth + 4 ? nx - 14 : nx + w + 6;
        const int my = ny + b / 2 - 40;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        g.fillRect (mx, my, 8, 80);
        // The filled part grows from the bottom of the 80 pixels: velocity 64 fills 40.
        const int f = (int) ((float) v / 127.0f * 80.0f);
        g.setColour (velocityColour (v));
        g.fillRect (mx, my + 80 - f, 8, f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        g.drawRect (mx, my, 8, 80, 1);

        const int centred = nx + w / 2 - 30;
        // The label is 60 wide and centred on the note, then kept 4 pixels clear of the keyboard
        // and of the right edge. The keyboard side is tested first, so it wins in a very narrow
        // view.
        const int lx = centred < roll.keyboardWidth + 4 ? roll.keyboardWidth + 4 : juce::jmin (centred, width - 64);
        // For a note at y = 100 the label spans 78 to 96, just above it. Near the top it stops at
        // y = 2 and may cover the note.
        const int ly = juce::jmax (ny, 24) - 22;
        const juce::Rectangle<float> box ((float) lx, (float) ly, 60.0f, 18.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xbf));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (juce::Colours::orange);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText ("Vel " + juce::String (v), box, juce::Justification::centred, false);
    }
} // namespace

juce::Colour velocityColour (int velocity)
{
    // Expects 0 to 127. The hue runs from violet at 0 (0.8) through green at 64 (about 0.4) to red
    // at 127 (0). Stopping at 0.8 keeps the softest notes from wrapping round to the red of the
    // loudest.
    return juce::Colour::fromHSV (0.8f * (1.0f - (float) velocity / 127.0f), 0.8f, 0.9f, 1.0f);
}

void paint (const PianoRollComponent& roll, juce::Graphics& g)
{
    const int width = roll.getWidth(), height = roll.getHeight();
    g.fillAll (background);

    // A deleted region leaves just this message, and the return keeps the layers below from
    // running without one.
    if (roll.getRegion() == nullptr)
    {
        g.setColour (juce::Colours::grey);
        g.setFont (16.0f);
        g.drawText ("Region deleted", roll.getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto geo = roll.geometry();
    drawPitchRows (roll, geo, g, width, height);
    drawGrid (roll, geo, g, width, height);
    drawNotes (roll, geo, g);
    drawResizePreview (roll, geo, g);
    drawKeyboard (roll, geo, g, height);

    g.setColour (juce::Colour (0xff444444));
    // Drawn after the keyboard and the notes, so the dividing line stays unbroken over both.
    g.drawLine ((float) roll.keyboardWidth, 0.0f, (float) roll.keyboardWidth, (float) height, 2.0f);

    drawPlayhead (roll, geo, g, height);

    // The rectangle has a value just while one is being shown; it is dereferenced only inside this
    // test.
    if (roll.rubberBand.has_value())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (*roll.rubberBand);
        g.setColour (juce::Colours::white);
        g.drawRect (*roll.rubberBand, 1);
    }

    drawSnapGuides (roll, geo, g, width, height);
    drawVelocityMeter (roll, geo, g, width);
}
} // namespace PianoRollPainter
