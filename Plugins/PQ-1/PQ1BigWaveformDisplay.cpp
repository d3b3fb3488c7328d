/*
 * Draws one pad from the engine's current data and runs a small animation over it. startPlayhead
 * resets the animation state and makes sure a timer runs; each tick goes through advanceAnimation,
 * which moves the state and asks for a repaint, and paint turns the state into a play-head and a
 * glowing frame. The sweep has a fixed length and doesn't follow the position of a voice. Apart
 * from the pad index, which the owner sets before repainting, paint keeps nothing about the pad
 * between calls.
 */
#include "PQ1BigWaveformDisplay.h"

#include "PQ1EditorTexts.h"
#include "PQ1Painters.h"

namespace PQ1
{
    BigWaveformDisplay::BigWaveformDisplay (PQ1AudioProcessor& owner) : processor (owner) {}

    BigWaveformDisplay::~BigWaveformDisplay()
    {
        // The timer holds a bare pointer to this component, so it goes first, while the component
        // is still whole.
        animTimer.reset();
    }

    void BigWaveformDisplay::startPlayhead()
    {
        playheadRunning = true;
        playheadPos = 0.0f;
        playheadAlpha = 1.0f;
        glow = 1.0f;
        // A running timer is kept, so a quick second hit just moves the play-head back to the left
        // and the ticks go on. A new timer is made for the first hit or after the last animation
        // has stopped.
        if (animTimer == nullptr || ! animTimer->isTimerRunning())
        {
            animTimer = std::make_unique<AnimTimer> (this);
            animTimer->startTimer (16);
        }
    }

    // A step moves the play-head by 0.012 of the width, so a sweep takes 84 steps, about 1.3
    // seconds at 16 ms. The glow loses 8 % a step and falls below 0.02 after 47 steps, but the
    // timer goes on until the sweep is over as well.
    bool BigWaveformDisplay::advanceAnimation()
    {
        playheadPos += 0.012f;
        glow *= 0.92f;

        auto keepsRunning = true;
        // Rewinding here leaves the state ready for the next hit. Control then falls through to
        // the glow test, which decides whether the timer stops.
        if (playheadPos >= 1.0f)
        {
            playheadRunning = false;
            playheadPos = 0.0f;
        }
        else if (playheadRunning)
        {
            repaint();
            return true;
        }

        if (glow < 0.02f)
        {
            keepsRunning = false;
            // The null test lets a step be run without a timer.
            if (animTimer != nullptr)
                animTimer->stopTimer();
        }
        repaint();
        return keepsRunning;
    }

    void BigWaveformDisplay::AnimTimer::timerCallback()
    {
        display->advanceAnimation();
    }

    // Takes title and info off the top and bottom and gives the wave what is left. At 1156 x 200
    // the title has y 22 to 50, the wave 58 to 156 and the info 156 to 178. Each cut is limited to
    // the height still there, so a tiny component gets empty areas, not negative ones.
    BigWaveformDisplay::Layout BigWaveformDisplay::getLayout() const
    {
        auto content = juce::Rectangle<float> (18.0f, 22.0f, juce::jmax (0.0f, (float) getWidth() - 36.0f),
                                               juce::jmax (0.0f, (float) getHeight() - 44.0f));
        Layout layout;
        layout.title = content.removeFromTop (juce::jmin (content.getHeight(), 28.0f));
        content.removeFromTop (juce::jmin (content.getHeight(), 8.0f));
        layout.info = content.removeFromBottom (juce::jmin (content.getHeight(), 22.0f));
        layout.wave = content;
        return layout;
    }

    void BigWaveformDisplay::paint (juce::Graphics& g)
    {
        const auto width = (float) getWidth(), height = (float) getHeight();
        const auto frame = juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f));
        // padIndex is a public field, so it is clamped before it indexes the pads.
        const auto index = juce::jlimit (0, 15, padIndex);
        const auto& pad = processor.engine.pads[(size_t) index];
        const auto& slot = getDefaultSlot (index);
        const auto colour = juce::Colour (slot.colour);
        // Fetched once, so the name, overview and facts below come from the same view. Start
        // position and reverse are read from the pad's own atomics.
        const auto view = processor.engine.getPadView (index);

        drawVelourPanel (g, frame, 14.0f, juce::Colour (0xff121822), juce::Colour (0xff05080d), juce::Colour (0xff262e3a));
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, width / 2.0f, height / 2.0f,
                                                 juce::Colour (0x66000000), width, height, true));
        g.fillRoundedRectangle (frame, 14.0f);

        const auto layout = getLayout();
        const auto& wave = layout.wave;
        const auto w = wave.getWidth();

        g.setColour (colour);
        g.setFont (juce::Font (18.0f, juce::Font::bold));
        g.drawText (slot.longName, layout.title.toNearestInt(), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xffd0d8e8));
        g.setFont (juce::Font (12.0f, juce::Font::plain));
        g.drawText (view.displayName.isNotEmpty() ? view.displayName : juce::String::fromUTF8 ("\xe2\x80\x94 no sample loaded \xe2\x80\x94"),
                    layout.title.toNearestInt(), juce::Justification::centredRight, true);

        g.setColour (juce::Colour (0x14ffffff));
        // Seven lines cut the wave into eighths: at a width of 1120 they stand 140 pixels apart,
        // from x = 158 to 998.
        for (int k = 1; k <= 7; ++k)
        {
            const auto x = 18.0f + w * (float) k / 8.0f;
            g.drawLine (x, wave.getY(), x, wave.getBottom(), 1.0f);
        }
        g.drawLine (18.0f, wave.getCentreY(), 18.0f + w, wave.getCentreY(), 1.0f);

        if (view.loaded)
        {
            drawWaveformPath (g, wave, view.overviewMin, view.overviewMax, colour, colour.brighter (0.4f));

            // The start position is a fraction of the sample: 0.25 at a width of 1120 puts the
            // marker at x = 298.
            const auto startX = 18.0f + w * juce::jlimit (0.0f, 1.0f, pad.startPos.load());
            g.setColour (juce::Colour (0xfff7c873));
            g.drawLine (startX, wave.getY(), startX, wave.getBottom(), 1.5f);
            g.fillRect (startX - 4.0f, wave.getY(), 8.0f, 4.0f);

            if (pad.reverse.load())
            {
                g.setColour (juce::Colour (0x99ff7080));
                g.setFont (juce::Font (12.0f, juce::Font::bold));
                const auto top = juce::roundToInt (wave.getY()), waveWidth = juce::roundToInt (w), waveHeight = juce::roundToInt (wave.getHeight());
                // The box ends 10 pixels inside the wave's right edge: 28 + (1120 - 20) = 1128
                // against 1138.
                g.drawText ("REV", 28, top + 10, juce::jmax (0, waveWidth - 20), juce::jlimit (0, 16, waveHeight - 20),
                            juce::Justification::topRight, false);
            }

            if (playheadRunning)
            {
                const auto x = 18.0f + w * playheadPos;
                g.setColour (colour.withAlpha (playheadAlpha * 0.5f));
                g.fillRect (x - 6.0f, wave.getY(), 12.0f, wave.getHeight());
                g.setColour (juce::Colours::white.withAlpha (playheadAlpha * 0.85f));
                g.drawLine (x, wave.getY(), x, wave.getBottom(), 1.5f);
            }

            // After a full sweep the glow is about 0.0009, under this limit, so the last repaint
            // leaves no frame behind.
            if (glow > 0.001f)
            {
                g.setColour (colour.withAlpha (glow * 0.3f));
                g.drawRoundedRectangle (3.0f, 3.0f, juce::jmax (0.0f, width - 6.0f), juce::jmax (0.0f, height - 6.0f), 14.0f, 3.0f);
            }
        }
        else
        {
            g.setColour (juce::Colour (0xff556581));
            g.setFont (juce::Font (16.0f, juce::Font::plain));
            // The two lines of text meet at the middle of the wave, one resting on it and one
            // hanging from it.
            const auto waveHeight = juce::roundToInt (wave.getHeight()), half = (int) (wave.getHeight() / 2.0f);
            const auto top = juce::roundToInt (wave.getY()), waveWidth = juce::roundToInt (w);
            g.drawText ("Drop an audio file here, double-click the pad,", 18, top, waveWidth, waveHeight - half,
                        juce::Justification::centredBottom, false);
            g.drawText ("or right-click to load a sample.", 18, top + half, waveWidth, waveHeight - half,
                        juce::Justification::centredTop, false);
        }

        g.setColour (juce::Colour (0xff8a96b0));
        g.setFont (juce::Font (11.0f, juce::Font::plain));
        const auto info = layout.info.toNearestInt();
        // An empty pad has no facts to show, but its note is drawn below in either case.
        if (view.loaded)
            g.drawText (EditorTexts::sampleInfo (view.frames, view.sampleRate, view.channels),
                        info, juce::Justification::centredLeft, false);
        g.drawText ("MIDI: " + EditorTexts::noteName (EditorTexts::triggerNote (pad, index)), info, juce::Justification::centredRight, false);
    }
}
