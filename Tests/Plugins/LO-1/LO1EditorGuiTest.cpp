/*
 * Exercises the LO-1 editor against a real processor, without a host. Mouse events are built by
 * hand and passed straight to components, and render stands in for the audio thread: a press or
 * release shows in the voice after the next render. Going the other way, rendered notes and output
 * reach the keyboard and scope through timers, which the tests either run in the message loop or
 * call directly. The last test lets audio and display work at the same time.
 */
#include "LO1AudioProcessorEditor.h"
#include "LO1Render.h"

#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

using namespace LO1Render;


class LO1Editor : public TemporaryHomeTest {};

TEST_F (LO1Editor, LaysOutItsPanelsKnobsAndKeyboard)
{
    LO1AudioProcessor processor;
    // createEditor hands over ownership. The editor is declared after the processor so that it is
    // destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditor());
    auto* editor = dynamic_cast<LO1AudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    // The expected positions are exact pixels, so a deliberate change of layout means updating
    // these numbers as well.
    EXPECT_EQ (editor->auditionButton.getBounds(), juce::Rectangle<int> (962, 14, 102, 34));
    EXPECT_EQ (editor->presetBar.getBounds(), juce::Rectangle<int> (236, 8, 708, 46));
    EXPECT_EQ (editor->scope.getBounds(), juce::Rectangle<int> (12, 72, 1056, 270));
    EXPECT_EQ (editor->keyboard.getBounds(), juce::Rectangle<int> (12, 642, 1056, 72));
    EXPECT_EQ (editor->oscSection, juce::Rectangle<int> (12, 354, 316, 274));
    EXPECT_EQ (editor->filterSection, juce::Rectangle<int> (338, 354, 285, 274));
    EXPECT_EQ (editor->ampSection, juce::Rectangle<int> (633, 354, 232, 274));
    EXPECT_EQ (editor->masterSection, juce::Rectangle<int> (875, 354, 193, 274));
    EXPECT_EQ (editor->octaveBox.getBounds(), juce::Rectangle<int> (258, 380, 56, 22));

    // Both tables are indexed by knob and need an entry for each one in editor->knobs. Each group
    // starts 16 pixels inside its section with gaps of 8. For the oscillators, (316 - 32 - 3 * 8)
    // / 4 gives a width of 65; the other sections round down, as 57.25 to 57.
    const int knobX[] { 28, 101, 174, 247, 354, 419, 484, 549, 649, 718, 787, 891, 947, 1003 };
    const int knobWidth[] { 65, 65, 65, 65, 57, 57, 57, 57, 61, 61, 61, 48, 48, 48 };
    for (size_t i = 0; i < editor->knobs.size(); ++i)
    {
        EXPECT_EQ (editor->knobs[i].label.getBounds(), juce::Rectangle<int> (knobX[i], 380, knobWidth[i], 20)) << i;
        EXPECT_EQ (editor->knobs[i].slider.getBounds(), juce::Rectangle<int> (knobX[i], 400, knobWidth[i], 210)) << i;
    }
    EXPECT_EQ (editor->knobs[3].label.getText(), "NOISE");
    EXPECT_EQ (editor->knobs[6].label.getText(), "ENV AMT");

    // The knobs and the octave box show the parameters.
    set (processor, "cutoff", 1500.0f);
    set (processor, "octave", -1.0f);
    // Gives updates queued for the controls time to arrive before they are read.
    wirebank::test::runMessageLoopFor (50);
    EXPECT_EQ (editor->knobs[4].slider.getTextFromValue (editor->knobs[4].slider.getValue()), "1.50 kHz");
    EXPECT_EQ (editor->octaveBox.getText(), "-1");
    // The synchronous notification reaches the parameter before the call returns, so no message
    // loop is needed before the check.
    editor->octaveBox.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("octave")->load(), 2.0f);

    saveScreenshot (*editor, "LO-1-editor.png");
}

TEST_F (LO1Editor, AuditionPressesAndReleasesReachTheAudioThread)
{
    LO1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    LO1AudioProcessorEditor editor (processor);
    const auto now = juce::Time::getCurrentTime();
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    const auto eventOn = [&] (juce::Component& component)
    {
        // Positions stay at zero because what differs between these events is the component they
        // name, which is how the editor tells its button from the rest.
        return juce::MouseEvent (mouse, {}, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, {}, now, 1, false);
    };

    // Presses on anything but the button change nothing.
    for (juce::Component* other : { (juce::Component*) &editor, (juce::Component*) &editor.knobs[0].slider, (juce::Component*) &editor.keyboard })
    {
        editor.mouseDown (eventOn (*other));
        editor.mouseUp (eventOn (*other));
    }
    EXPECT_EQ (processor.auditionRequests.load(), 0);
    EXPECT_FALSE (processor.auditionRelease.load());

    editor.mouseDown (eventOn (editor.auditionButton));
    // The press just raises a request counter; the voice is untouched until a render picks the
    // request up.
    EXPECT_EQ (processor.auditionRequests.load(), 1);
    render (processor, 44100.0, 4096, {}, 512, false);
    EXPECT_TRUE (processor.voice.isGateOpen());
    EXPECT_EQ (processor.voice.getHeldNote (0), 36);

    // The release also waits for a render, and 512 samples are enough to close the gate.
    editor.mouseUp (eventOn (editor.auditionButton));
    render (processor, 44100.0, 512, {}, 512, false);
    EXPECT_FALSE (processor.voice.isGateOpen());
}

TEST_F (LO1Editor, OnScreenKeysPlayTheBassAndTheHostsNotesLightTheKeys)
{
    LO1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    LO1AudioProcessorEditor editor (processor);
    // The keyboard finds the key under the mouse only in a window on the screen.
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& keyboard = editor.keyboard;
    const auto now = juce::Time::getCurrentTime();
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto onKey = [&] (int note)
    {
        // Near the bottom edge the black keys no longer cover the white ones, so the point hits
        // the white key of note 48.
        const juce::Point<float> position (keyboard.getRectangleForKey (note).getCentreX(), 0.9f * (float) keyboard.getHeight());
        return juce::MouseEvent (mouse, position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &keyboard, &keyboard, now, position, now, 1, false);
    };

    keyboard.mouseDown (onKey (48));
    render (processor, 44100.0, 512, {}, 512, false);
    EXPECT_TRUE (processor.voice.isGateOpen());
    EXPECT_EQ (processor.voice.getHeldNote (0), 48);
    keyboard.mouseUp (onKey (48));
    render (processor, 44100.0, 512, {}, 512, false);
    EXPECT_FALSE (processor.voice.isGateOpen());

    // A note from the host lights its key (on the keyboard's timer) and goes dark when it ends.
    const auto& display = processor.keyboardState.getDisplayState();
    // Host notes go to a display state of their own, apart from the keys played with the mouse.
    // That keeps a lit key from being played back as a new note.
    render (processor, 44100.0, 512, { on (0, 40) }, 512, false);
    // The keyboard's timer copies the note, so this polls for up to five seconds and does not
    // expect it at once.
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return display.isNoteOn (1, 40); }, 5000));
    render (processor, 44100.0, 512, { off (0, 40) }, 512, false);
    EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return ! display.isNoteOn (1, 40); }, 5000));
    EXPECT_FALSE (processor.voice.isGateOpen()) << "lighting the key played nothing";
}

TEST_F (LO1Editor, ScopeShowsTheOutputAndFlashesOncePerTickWithNewNotes)
{
    LO1AudioProcessor processor;
    LO1AudioProcessorEditor editor (processor);
    // No prepareToPlay has run, so the processor has no rate to offer yet and the scope uses its
    // fallback.
    EXPECT_DOUBLE_EQ (editor.scope.getSampleRate(), 48000.0) << "unprepared: 48 kHz";

    // Sets the last count seen by the editor to zero, so both note-ons of the render below are new
    // to it.
    processor.noteOnCountSeen = 0;
    render (processor, 44100.0, 44100, { on (0, 33), off (20000, 33), on (30000, 40) });
    // Two new notes in one tick give a single full flash, and the seen count catches up to 2.
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.scope.getFlash(), 1.0f);
    EXPECT_EQ (processor.noteOnCountSeen, 2);
    for (int tick = 0; tick < 30; ++tick)
    {
        // Each round checks for new notes and then lets the flash fade; a wrongly repeated flash
        // would keep it from reaching zero.
        editor.timerCallback();
        editor.scope.tick();
    }
    EXPECT_FLOAT_EQ (editor.scope.getFlash(), 0.0f) << "no new note, no new flash";
    EXPECT_GT (editor.scope.getLevelDb(), -30.0f);

    // 55 Hz (note 33's sub one octave down) and its band light up more than a far band.
    const auto bandOf = [&editor] (double hz)
    {
        for (int band = 0; band < BassScope::numBands; ++band)
        {
            const auto [first, end] = editor.scope.bandBins (band);
            // Converts the frequency to a bin of a 2048-point FFT and takes the first band that
            // ends above it. At 44.1 kHz, 82.4 Hz lies at about bin 3.8, so the band must end at 4
            // or later.
            if (hz / editor.scope.getSampleRate() * 2048.0 < end)
                return band;
        }
        // A frequency above the end of the last band is counted in that band.
        return BassScope::numBands - 1;
    };
    // 82.4 Hz is note 40, which is still held when the render ends.
    EXPECT_GT (editor.scope.bandLevel (bandOf (82.4)), editor.scope.bandLevel (bandOf (2000.0)));
    saveScreenshot (editor.scope, "LO-1-scope.png");
}

TEST (LO1BassScope, PlacesItsBandsOnFftBins)
{
    BassScope scope;
    scope.setSampleRate (48000.0);
    // One bin is 48000 / 2048, about 23.4 Hz, which is wider than the lowest bands. They share bin
    // 1 so that none is left without a bin; the second number is the exclusive end.
    for (int band = 0; band < 8; ++band)
        EXPECT_EQ (scope.bandBins (band), std::make_pair (1, 2)) << band;
    EXPECT_EQ (scope.bandBins (8), std::make_pair (1, 3));
    EXPECT_EQ (scope.bandBins (63), std::make_pair (87, 94));

    // Silence: the level falls towards -100 dB and the hold rests at -60 dB.
    for (int tick = 0; tick < 400; ++tick)
        scope.tick();
    // The level creeps towards its floor, hence the tolerance, while the hold value stops exactly
    // at its own.
    EXPECT_NEAR (scope.getLevelDb(), -100.0f, 0.5f);
    EXPECT_FLOAT_EQ (scope.getHoldDb(), -60.0f);
    EXPECT_EQ (scope.bandLevel (10), 0.0f);
}

TEST_F (LO1Editor, DisplayTicksWhileAudioRenders)
{
    LO1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    LO1AudioProcessorEditor editor (processor);
    editor.setVisible (true);

    {
        AudioThreadStandIn audio (processor, 20, 30);
        for (int tick = 0; tick < 40; ++tick)
        {
            editor.timerCallback();
            editor.scope.tick();
            // Taking a snapshot paints the scope at once, so drawing overlaps with rendering even
            // though no window is on the screen.
            const auto image = editor.scope.createComponentSnapshot (editor.scope.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (image.getWidth(), 1056);
            wirebank::test::runMessageLoopFor (5);
        }
    }
    // Shows that notes were really processed during the loop; otherwise the test could pass
    // without any audio running beside it.
    EXPECT_GT (processor.noteOnCount.load(), 0);
    EXPECT_GT (editor.scope.getLevelDb(), -60.0f);
}
