/*
 * Shows the pattern as a row of velocity bars and edits it with the mouse. The handlers turn a
 * pixel position into a step and a value, write them straight into the engine's steps, and finish
 * in edited, which repaints and tells the owner. A timer follows the playing step through the
 * engine's snapshot and repaints only when that step changes. Painting and hit testing share
 * slotWidth, so bars and clicks stay aligned.
 */
#include "StepLane.h"

#include "ControlPanel.h"

namespace RIF1
{
    StepLane::StepLane (ArpEngine& engineToEdit) : engine (engineToEdit)
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        // 22 ms, about 45 checks a second.
        startTimer (22);
    }

    StepLane::~StepLane()
    {
        stopTimer();
    }

    float StepLane::slotWidth() const
    {
        // Sixteen slots between margins of 10 pixels: a width of 896 gives 876 / 16 = 54.75.
        // Narrower than the margins gives 0, which stepAt answers with no step.
        return getWidth() < 20 ? 0.0f : (float) (getWidth() - 20) / 16.0f;
    }

    juce::Rectangle<float> StepLane::cellBounds (int index) const
    {
        const auto slot = slotWidth();
        // Leaves 2 pixels free on each side of the slot. At a slot of 54.75, step 3 starts at 10 +
        // 164.25 + 2 = 176.25 and is 50.75 wide.
        return { 10.0f + (float) index * slot + 2.0f, 10.0f, std::max (0.0f, slot - 4.0f), (float) std::max (0, getHeight() - 20) };
    }

    // Gives -1 for anything that is not an active step, so callers must test before indexing. With
    // a slot of 54.75, x = 200 gives 190 / 54.75 = 3.47, step 3, provided the pattern has more
    // than three steps.
    int StepLane::stepAt (int x) const
    {
        const auto slot = slotWidth();
        if (slot <= 0.0f)
            return -1;
        const auto position = (float) (x - 10) / slot;
        const auto index = (int) position;   // toward zero: the left margin still hits step 0
        if (position <= -1.0f || index < 0 || index >= engine.numSteps.load())
            return -1;
        return index;
    }

    // The top of the cells is 1 and the bottom 0.05, so dragging never makes a step silent; a rest
    // is set with the right button. In a lane 108 high, y = 54 gives 1 - 44 / 88 = 0.5. Positions
    // beyond the edges, common while dragging, are clamped.
    float StepLane::velocityAt (int y) const
    {
        const auto height = (float) std::max (0, getHeight() - 20);
        const auto proportion = height > 0.0f ? 1.0f - (float) (y - 10) / height : 0.0f;
        return std::max (0.05f, juce::jlimit (0.0f, 1.0f, proportion));
    }

    void StepLane::edited()
    {
        repaint();
        if (onPatternEdited)
            onPatternEdited();
    }

    void StepLane::setVelocityAt (const juce::MouseEvent& event)
    {
        const auto index = stepAt (event.x);
        if (index < 0)
            return;

        // Also switches a resting step on. The relaxed stores have no order between them, so the
        // audio thread may see either one first.
        auto& step = engine.steps[(size_t) index];
        step.vel.store (velocityAt (event.y), std::memory_order_relaxed);
        step.on.store (true, std::memory_order_relaxed);
        edited();
    }

    void StepLane::mouseDown (const juce::MouseEvent& event)
    {
        if (! event.mods.isPopupMenu())
        {
            setVelocityAt (event);
            return;
        }

        const auto index = stepAt (event.x);
        if (index < 0)
            return;
        auto& step = engine.steps[(size_t) index];
        // Toggles only the on flag; velocity and ratchets stay, so a second click brings the same
        // bar back.
        step.on.store (! step.isOn(), std::memory_order_relaxed);
        edited();
    }

    void StepLane::mouseDrag (const juce::MouseEvent& event)
    {
        // A right-button drag is ignored, since setVelocityAt would switch on the step that the
        // press had just made a rest.
        if (! event.mods.isRightButtonDown())
            setVelocityAt (event);
    }

    void StepLane::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    {
        // Never passed on to the parent: the wheel belongs to the lane.
        const auto index = stepAt (event.x);
        if (index < 0)
            return;

        auto& step = engine.steps[(size_t) index];
        // One ratchet per wheel event, held within 1 to 4: scrolling up at 4 stays at 4. Like a
        // velocity edit, it turns a rest into a sounding step.
        step.ratchets.store (juce::jlimit (1, 4, step.ratchetCount() + (wheel.deltaY > 0.0f ? 1 : -1)), std::memory_order_relaxed);
        step.on.store (true, std::memory_order_relaxed);
        edited();
    }

    void StepLane::timerCallback()
    {
        auto playing = -1;
        if (engine.publishedActive.load())
        {
            engine.copySnapshot (shownSnapshot);   // when busy, the previous copy stands
            playing = shownSnapshot.currentStep;
        }

        // When playback stops, playing falls back to -1, which differs from the last step and
        // causes one more repaint to clear the highlight.
        if (playing != shownStep)
        {
            shownStep = playing;
            repaint();
        }
    }

    void StepLane::paint (juce::Graphics& g)
    {
        paintPanel (g, getLocalBounds().toFloat().reduced (1.0f), 10.0f);

        // Checked again here because playback can stop between the last timer tick and this paint.
        const auto lit = engine.publishedActive.load() ? shownStep : -1;
        const auto activeSteps = engine.numSteps.load();
        // Bars stand 2 pixels above the bottom of the cell, which ends at height - 10.
        const auto floor = (float) getHeight() - 12.0f;

        for (int i = 0; i < maxSteps; ++i)
        {
            const auto cell = cellBounds (i);
            const auto active = i < activeSteps;
            g.setColour (juce::Colour (active ? 0xff10151e : 0xff0c0f15));
            g.fillRoundedRectangle (cell, 4.0f);
            // Steps beyond the pattern's length get only the dark background, without bar or
            // number.
            if (! active)
                continue;

            if (i == lit)
            {
                g.setColour (juce::Colour (0x2e4d9eff));
                g.fillRoundedRectangle (cell, 4.0f);
            }

            const auto& step = engine.steps[(size_t) i];
            if (step.isOn())
            {
                // In a lane 108 high the cell is 88, so velocity 0.5 gives a bar of 42 and full
                // velocity 84. The minimum of 3 keeps the quietest step visible.
                const auto barHeight = std::max (3.0f, step.velocity() * (cell.getHeight() - 4.0f));
                const juce::Rectangle<float> bar (cell.getX() + 2.0f, floor - barHeight, cell.getWidth() - 4.0f, barHeight);
                const auto base = i == lit ? juce::Colour (0xff4d9eff) : juce::Colour (0xff4d9eff).withMultipliedBrightness (0.8f);
                g.setGradientFill (juce::ColourGradient (base.brighter (0.2f), 0.0f, bar.getY(), base.darker (0.3f), 0.0f, bar.getBottom(), false));
                g.fillRoundedRectangle (bar, 3.0f);
                g.setColour (juce::Colour (0x40ffffff));
                g.drawLine (bar.getX() + 1.0f, bar.getY() + 1.0f, bar.getRight() - 1.0f, bar.getY() + 1.0f, 1.0f);

                const auto ratchets = step.ratchetCount();
                if (ratchets >= 2)
                {
                    g.setColour (juce::Colour (0xe6e8c89a));
                    // One dash per ratchet, sharing the bar's width: with three on a bar 46.75
                    // wide, each segment is about 15.6, of which 1.5 is the gap.
                    const auto segment = bar.getWidth() / (float) ratchets;
                    for (int k = 0; k < ratchets; ++k)
                        g.fillRect (juce::Rectangle<float> (bar.getX() + (float) k * segment, 12.0f, segment - 1.5f, 2.5f));
                }
            }
            else
            {
                g.setColour (juce::Colour (0xff2c3543));
                g.drawRoundedRectangle (juce::Rectangle<float> (cell.getX() + 3.0f, 13.0f, cell.getWidth() - 6.0f, cell.getHeight() - 6.0f), 3.0f, 1.0f);
            }

            g.setColour (juce::Colour (0x8c8294ad));
            g.setFont (juce::Font (9.0f, juce::Font::plain));
            g.drawText (juce::String (i + 1), juce::Rectangle<float> (cell.getX(), (float) getHeight() - 22.0f, cell.getWidth(), 11.0f),
                        juce::Justification::centred, false);
        }

        g.setColour (juce::Colour (0x808294ad));
        g.setFont (juce::Font (10.0f, juce::Font::plain));
        // Built from its code point so that the source does not depend on a text encoding.
        const auto dot = juce::String::charToString ((juce::juce_wchar) 0x00b7);
        // Drawn last because its strip, y 2 to 14 at normal height, overlaps the tops of the cells
        // at y 10.
        g.drawText ("drag: velocity   " + dot + "   right-click: rest   " + dot + "   wheel: ratchet",
                    juce::Rectangle<int> (12, 2, getWidth() - 24, std::min (getHeight(), 16) - 4),
                    juce::Justification::centredRight, false);
    }
}
