#pragma once

#include "Support/TemporaryHome.h"

#include "project/AudioRegion.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

#include <gtest/gtest.h>

namespace regiongesture
{
inline constexpr double rate = 44100.0;

/** Two audio lanes of an arrangement, each region a constant level of its
    own, so Track::getSample tells which region plays where. The mouse
    events are those JUCE delivers to a region and its edge handles. */
class RegionGestureTest : public TemporaryHomeTest
{
protected:
    RegionGestureTest()
    {
        auto* project = Project::getInstance();
        project->bufferSize = 128;
        project->tempo = 120.0f;
        undo()->clearUndoHistory();
        Session::getInstance()->clearClipboard();

        navigator.setSize (4000, 200);
        first = navigator.addTrack (Track::AUDIO, rate);
        second = navigator.addTrack (Track::AUDIO, rate);

        for (auto* track : { first, second })
            track->setSize (4000, 80);
    }

    static juce::UndoManager* undo() { return Project::getInstance()->getUndoManager(); }

    /** A region of one second at a constant level, starting at the buffer
        boundary at or before a whole second. */
    AudioRegion* addRegion (Track& track, int startSecond, float level)
    {
        juce::AudioBuffer<float> audio (1, (int) rate);
        audio.clear();
        juce::FloatVectorOperations::fill (audio.getWritePointer (0), level, audio.getNumSamples());
        const auto start = (juce::int64) (startSecond * rate);
        return track.addRegion (&audio, rate, start - start % 128, audio.getNumSamples());
    }

    static juce::MouseEvent event (juce::Component& component, juce::Point<int> at, juce::Point<int> downAt,
                                   juce::ModifierKeys mods, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, downAt.toFloat(), now, 1, dragged);
    }

    static void click (Region& region, juce::ModifierKeys mods)
    {
        const juce::Point<int> at (20, 10);
        region.mouseDown (event (region, at, at, mods, false));
        region.mouseUp (event (region, at, at, mods, false));
    }

    /** Presses the region's body, drags it dx pixels and lets go. */
    static void drag (Region& region, int dx, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<int> from (20, 10), to (20 + dx, 10);
        region.mouseDown (event (region, from, from, mods, false));
        region.mouseDrag (event (region, to, from, mods, true));
        region.mouseUp (event (region, to, from, mods, true));
    }

    TrackNavigator navigator;
    Track* first = nullptr;
    Track* second = nullptr;
};

inline const auto leftButton = juce::ModifierKeys::leftButtonModifier;
inline const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace regiongesture
