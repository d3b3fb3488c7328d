#pragma once

#include "MidiEditingFixture.h"

#include "project/Track.h"
#include "ui/midi/PianoRollComponent.h"

namespace midiediting
{
/** A piano roll of 800 x 600 over a region, at tempo 120 and 48 kHz (a beat
    is 24000 samples), zoomed so that a beat is 240 pixels, scrolled so that
    note 60 sits in view (its row from y = 140 to 154). */
class PianoRollTest : public TemporaryHomeTest
{
protected:
    std::unique_ptr<MidiRegion> region;
    std::unique_ptr<PianoRollComponent> roll;

    void load (const MidiRegion::Messages& list, juce::int64 regionStart = 0)
    {
        roll.reset();
        region = makeRegion (list, regionStart);
        roll = std::make_unique<PianoRollComponent> (region.get(), 48000.0);
        roll->setSize (800, 600);
        roll->tempo = 120.0;
        roll->pixelsPerSample = 0.01f;
        roll->scrollY = -(67.0f * 14.0f) + 140.0f;   // note 60's row starts at y 140
    }

    /** The middle of note n's row, and the x of a time. */
    int yOf (int note) const { return roll->geometry().yForNote (note) + 6; }
    int xOf (double time) const { return roll->geometry().xForTime (time); }

    juce::MouseEvent event (juce::Point<int> at, juce::Point<int> downAt, juce::ModifierKeys mods, bool dragged = false, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 roll.get(), roll.get(), now, downAt.toFloat(), now, clicks, dragged);
    }

    static juce::ModifierKeys left (int extra = 0) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }

    void press (juce::Point<int> at, juce::ModifierKeys mods = left()) { roll->mouseDown (event (at, at, mods)); }
    void dragTo (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = left()) { roll->mouseDrag (event (to, from, mods, true)); }
    void release (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = left()) { roll->mouseUp (event (to, from, mods, from != to)); }

    void click (juce::Point<int> at, juce::ModifierKeys mods = left())
    {
        press (at, mods);
        release (at, at, mods);
    }

    void dragGesture (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = left())
    {
        press (from, mods);
        dragTo (from, to, mods);
        release (from, to, mods);
    }

    bool key (int code, int modifiers = 0)
    {
        return roll->keyPressed (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0), roll.get());
    }

    /** The id of the first note-on of that number. */
    RegionEvents::Id noteId (int note)
    {
        roll->notes.events.sync();

        for (const auto& e : roll->notes.events.getEvents())
            if (e.message.isNoteOn() && e.message.getNoteNumber() == note)
                return e.id;

        return 0;
    }
};
} // namespace midiediting
