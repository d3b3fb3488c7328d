/*
 * Draws the arpeggio from two sources: the display snapshot that the timer copies, which gives the
 * held notes, note order and position, and the engine's step settings, read afresh in each paint.
 * A timer tick advances the pulse phase, fetches a snapshot and requests a repaint; paint then
 * derives its pitch scale from that snapshot and hands each note bar to drawNote. Because the two
 * sources are read at different moments they can disagree for a frame, so paint bounds its indices
 * before it uses them.
 */
#include "ArpVisualizer.h"

#include "ControlPanel.h"

namespace RIF1
{
    ArpVisualizer::ArpVisualizer (ArpEngine& engineToShow) : engine (engineToShow)
    {
        startTimer (16);
    }

    // The Timer base is destroyed after this class's members, so the ticks are ended here, before
    // the snapshot they write to is gone.
    ArpVisualizer::~ArpVisualizer()
    {
        stopTimer();
    }

    void ArpVisualizer::timerCallback()
    {
        // 0.016 per 16 ms tick makes one glow cycle last about a second; wrapping at 1 keeps the
        // phase small however long the editor stays open.
        pulsePhase += 0.016f;
        if (pulsePhase > 1.0f)
            pulsePhase -= 1.0f;
        engine.copySnapshot (shownSnapshot);   // when busy, the previous copy stands
        // Repaints even when no new snapshot came, since the glow moves with every tick.
        repaint();
    }

    // Leaves two semitones of margin on both sides and spans at least 12, clipped to 0..127. Notes
    // 60 to 67 give start 58 and end max (69, 70) = 70; a lowest note of 0 is treated as 2, so the
    // start never goes below 0.
    juce::Range<int> ArpVisualizer::pitchWindow (const DisplaySnapshot& snapshot)
    {
        const auto low = snapshot.lowNote < 3 ? 2 : snapshot.lowNote;
        return { low - 2, std::min (std::max (snapshot.highNote + 2, low + 10), 127) };
    }

    void ArpVisualizer::paint (juce::Graphics& g)
    {
        paintPanel (g, getLocalBounds().toFloat().reduced (1.0f), 12.0f);

        // 28 is the 14 pixel margin on both sides; the floor of 0 covers a component that is still
        // smaller than its margins.
        const auto plotWidth = (float) std::max (0, getWidth() - 28);
        const auto plotHeight = (float) std::max (0, getHeight() - 28);
        const juce::Rectangle<float> plot (14.0f, 14.0f, plotWidth, plotHeight);
        const auto window = pitchWindow (shownSnapshot);
        const auto start = window.getStart();
        const auto span = (float) std::max (1, window.getLength());
        // The window's start lies on the bottom edge and its end on the top one: with start 58 and
        // span 12, pitch 64 falls at half height.
        const auto yOf = [&] (float pitch) { return 14.0f + plotHeight - (pitch - (float) start) / span * plotHeight; };

        // At least one step, because the column width divides by this count.
        const auto steps = std::max (1, engine.numSteps.load());
        const auto columnWidth = plotWidth / (float) steps;
        const auto direction = engine.direction.load();

        for (int pitch = start; pitch <= window.getEnd(); ++pitch)
        {
            // Only the Cs get a grid line; pitch 60 is labelled C4 (60 / 12 - 1).
            if (pitch % 12 != 0)
                continue;
            const auto y = yOf ((float) pitch);
            g.setColour (juce::Colour (0x14ffffff));
            g.fillRect (juce::Rectangle<float> (14.0f, y - 0.5f, plotWidth, 1.0f));
            g.setColour (juce::Colour (0x808294ad));
            g.setFont (juce::Font (10.0f, juce::Font::plain));
            g.drawText ("C" + juce::String (pitch / 12 - 1), juce::Rectangle<float> (16.0f, y - 12.0f, 26.0f, 12.0f),
                        juce::Justification::centredLeft, false);
        }

        // A wide pitch window would make the bands hair-thin, so they keep at least 3 pixels.
        const auto rowHeight = std::max (plotHeight / span, 3.0f);
        g.setColour (juce::Colour (0x1ae8c89a));
        for (int i = 0; i < std::min (shownSnapshot.numHeld, maxHeld); ++i)
            g.fillRect (juce::Rectangle<float> (14.0f, yOf ((float) shownSnapshot.held[(size_t) i] + 0.5f) - rowHeight, plotWidth, rowHeight));

        const auto n = std::min (shownSnapshot.orderLength, maxOrder);
        // Half a pitch up is the middle of the row between this pitch and the next. The index must
        // be below n, so this is called only where n is at least 1.
        const auto noteY = [&] (int orderIndex) { return yOf ((float) shownSnapshot.order[(size_t) orderIndex] + 0.5f); };

        if (n == 0)
        {
            g.setColour (juce::Colour (0xb28294ad));
            g.setFont (juce::Font (16.0f, juce::Font::plain));
            g.drawText ("Play a chord to arpeggiate", plot, juce::Justification::centred, false);
        }
        else
        {
            // Random and chord have no single note per step that a line could join. The other
            // directions wrap through the order: with 3 notes, steps 0 to 4 show notes 0, 1, 2, 0,
            // 1.
            if (direction != randomNote && direction != chord && steps > 1)
            {
                juce::Path line;
                line.startNewSubPath (14.0f + 0.5f * columnWidth, noteY (0));
                for (int j = 1; j < steps; ++j)
                    line.lineTo (14.0f + ((float) j + 0.5f) * columnWidth, noteY (j % n));
                g.setColour (juce::Colour (0x594d9eff));
                g.strokePath (line, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }

            for (int j = 0; j < steps; ++j)
            {
                const auto& step = engine.getStep (j);
                const auto x = 14.0f + (float) j * columnWidth;
                const auto playing = j == shownSnapshot.currentStep && shownSnapshot.active;
                const auto draw = [&] (int orderIndex, bool isPlaying)
                {
                    drawNote (g, x, columnWidth, noteY (orderIndex), span, plot, step.isOn(), isPlaying, step.velocity(), step.ratchetCount());
                };

                if (direction == chord)
                {
                    for (int k = 0; k < n; ++k)
                        draw (k, playing);
                }
                else if (direction == randomNote)
                {
                    // The note of a random step is known only while it plays, so every candidate
                    // is a dot and just the sounding one becomes a bar.
                    for (int k = 0; k < n; ++k)
                    {
                        if (playing && k == shownSnapshot.currentOrderIndex)
                        {
                            draw (k, true);
                            continue;
                        }
                        g.setColour (juce::Colour (step.isOn() ? 0x592e5c8a : 0x1f2e5c8a));
                        g.fillEllipse (x + columnWidth * 0.5f - 2.0f, noteY (k) - 2.0f, 4.0f, 4.0f);
                    }
                }
                else
                {
                    draw (j % n, playing);
                }
            }
        }

        const auto playhead = shownSnapshot.currentStep;
        // The step count may have been lowered since the snapshot was taken: position 12 with 8
        // steps left would lie outside the plot, so no playhead is drawn.
        if (shownSnapshot.active && playhead >= 0 && playhead < steps)
        {
            const auto x = 14.0f + (float) playhead * columnWidth;
            const auto centre = x + columnWidth * 0.5f;
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x384d9eff), centre, 14.0f, juce::Colour (0x004d9eff), centre, 14.0f + plotHeight, false));
            g.fillRect (juce::Rectangle<float> (x, 14.0f, columnWidth, plotHeight));
            g.setColour (juce::Colour (0xb24d9eff));
            g.fillRect (juce::Rectangle<float> (centre - 0.5f, 14.0f, 1.0f, plotHeight));
        }
    }

    void ArpVisualizer::drawNote (juce::Graphics& g, float x, float columnWidth, float centreY, float pitchSpan,
                                  juce::Rectangle<float> plot, bool on, bool playing, float velocity, int ratchets)
    {
        // 90 % of a pitch row, kept within 6 to 22 pixels: a 240 pixel plot over 12 pitches gives
        // 18, over 48 pitches 4.5, raised to 6.
        const auto height = juce::jlimit (6.0f, 22.0f, 0.9f * plot.getHeight() / pitchSpan);
        const auto left = x + 0.14f * columnWidth;
        const auto width = columnWidth - 2.0f * 0.14f * columnWidth;
        const auto top = centreY - height / 2.0f;
        const juce::Rectangle<float> bar (left, top, width, height);

        // A step that is off is only an outline; velocity, ratchets and glow do not show.
        if (! on)
        {
            g.setColour (juce::Colour (0x802c3543));
            g.drawRoundedRectangle (bar, 3.0f, 1.0f);
            return;
        }

        const auto base = juce::Colour (0xff4d9eff).withMultipliedBrightness (playing ? 1.0f : 0.85f);
        if (playing)
        {
            // pulse swings between 0 and 1, so the halo reaches 5 to 8 pixels beyond the bar. It
            // is filled first so that the bar covers its middle.
            const auto pulse = 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * pulsePhase);
            const auto grow = 5.0f + 3.0f * pulse;
            g.setColour (juce::Colour (0xff4d9eff).withAlpha (0.3f + 0.25f * pulse));
            g.fillRoundedRectangle (juce::Rectangle<float> (left - grow, top - grow, std::max (0.0f, width + 2.0f * grow),
                                                            std::max (0.0f, height + 2.0f * grow)), 6.0f);
        }

        g.setGradientFill (juce::ColourGradient (base.brighter (0.25f), left, top, base.darker (0.25f), left, top + height, false));
        g.setOpacity (0.35f + 0.65f * velocity);
        g.fillRoundedRectangle (bar, 3.0f);
        g.setOpacity (1.0f);

        // The cast selects the 0..255 alpha overload; the other one takes a float from 0 to 1.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (playing ? 0x73 : 0x2e)));
        g.drawLine (left + 2.0f, top + 1.0f, left + width - 2.0f, top + 1.0f, 1.0f);

        // One divider fewer than there are ratchets: 3 in a 36 pixel bar puts lines at 12 and 24.
        if (ratchets >= 2)
        {
            g.setColour (juce::Colour (0xcc0d1320));
            for (int k = 1; k < ratchets; ++k)
            {
                const auto dividerX = left + (float) k * width / (float) ratchets;
                g.drawLine (dividerX, top + 1.0f, dividerX, top + height - 1.0f, 1.0f);
            }
        }
    }
}
