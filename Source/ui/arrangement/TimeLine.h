#pragma once

#include "project/MarkerList.h"
#include "scripting/FastTopic.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The time ruler across the top of the arrangement: bars, beats and
    sixteenths for the tempo and zoom, the markers and, while looping is on,
    the loop range. Markers are added, renamed, retyped, repeated and deleted
    through its context menus and dragged along it; the loop range is made,
    resized and moved by dragging. It owns the marker list (which the
    transport reads through its published copy) and its own copy of the loop
    range, handed to the arrangement through onLoopChanged when a loop drag
    ends. A time t lies at x = t * pixelsPerSecond. Message thread. */
class TimeLine : public juce::Component,
                 public juce::ChangeListener
{
public:
    enum DragMode { None = 0, LoopStart = 1, LoopEnd = 2, LoopMove = 3, MarkerMove = 4 };

    explicit TimeLine (double lengthSeconds);
    ~TimeLine() override;

    std::function<void (double start, double end, bool enabled)> onLoopChanged;
    std::function<void()> onMarkersChanged;

    /** Pulls the loop range inside the new length; does not report the loop. */
    void setLength (double seconds);
    double getLength() const noexcept { return lengthSeconds; }
    void setPixelsPerSecond (float pixelsPerSecond);
    float getPixelsPerSecond() const noexcept { return pixelsPerSecond; }
    void setTempo (double beatsPerMinute);
    double getTempo() const noexcept { return tempo; }
    void setSignature (int beats, int unit);

    /** Does not report the loop through onLoopChanged. */
    void setLoopEnabled (bool enabled);
    bool isLoopEnabled() const noexcept { return loopEnabled; }
    double getLoopStart() const noexcept { return loopStart; }
    double getLoopEnd() const noexcept { return loopEnd; }
    /** Sets the ruler's loop range as it stands (no snapping, not reported). */
    void setLoopRange (double start, double end);

    // Markers --------------------------------------------------------------------
    const std::vector<TimelineMarker>& getMarkers() const noexcept { return markerList.getMarkers(); }
    MarkerList& getMarkerList() noexcept { return markerList; }
    /** False (nothing added) for a position that is not finite or before the start. */
    bool addMarker (const TimelineMarker& marker);
    void clearMarkers();
    /** Removes the first marker within 1e-6 s of seconds. */
    void removeMarkerAt (double seconds);
    /** Removes the marker at index; false for a stale index. */
    bool eraseMarker (int index);

    void renameMarker (int index);
    void setLoopRepeats (int index);
    void showEmptyContextMenu (double time, juce::Point<int> screenPosition);
    void showMarkerContextMenu (int index, juce::Point<int> screenPosition);

    /** What a chosen item of the two menus does (0 does nothing; a stale index does nothing). */
    void applyEmptyMenuResult (double time, int result);
    void applyMarkerMenuResult (int index, int result);
    /** What OK in the two dialogs does with the text typed. */
    void applyMarkerName (int index, const juce::String& name);
    void applyLoopRepeatsText (int index, const juce::String& text);

    // Geometry and snapping ------------------------------------------------------
    double pixelToTime (float x) const;
    float timeToPixel (double seconds) const;
    /** To the nearest sixteenth, then to the nearest audio block. */
    double snapTime (double seconds) const;
    /** The larger of a sixteenth and an audio block. */
    double getMinimumLoopLength() const;
    /** The marker nearest x within 6 pixels (the later one on a tie), or -1. */
    int markerAt (float x) const;
    /** Minutes and two-digit seconds of a time within the hour ("1:05"). */
    static juce::String secondsToTime (int seconds);

    // Gestures (the mouse handlers call these; tests drive them directly) -----------
    void pressAt (float x, bool rightButton, bool middleButton = false);
    void dragTo (float x);
    void release();
    DragMode getDragMode() const noexcept { return dragMode; }
    int getDragIndex() const noexcept { return dragIndex; }
    /** The cursor a pointer at x gets. */
    juce::MouseCursor::StandardCursorType cursorAt (float x) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    static constexpr juce::uint32 loopMarkerColour = 0xfff5a623, normalMarkerColour = 0xfff5e23a,
                                  loopFillColour = 0x3300ff00;

private:
    void markersChanged();
    void paintRuler (juce::Graphics&);
    void paintMarkers (juce::Graphics&);
    void paintLoop (juce::Graphics&);

    double lengthSeconds;
    juce::DropShadow shadow { juce::Colour (0x80000000), 3, { 3, 3 } };
    std::unique_ptr<juce::DropShadower> shadower;
    double tempo = 120.0;
    int beatsPerBar = 4, beatUnit = 4;
    float pixelsPerSecond = 40.0f;
    bool loopEnabled = false;
    double loopStart = 0.0, loopEnd = 0.0;
    MarkerList markerList;
    int dragIndex = -1;
    DragMode dragMode = None;
    double dragOffset = 0.0;

    FastTopic<float>::ScopedSubscription tempoSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeLine)
};
