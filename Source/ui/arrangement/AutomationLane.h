#pragma once

#include "project/AutomationModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <vector>

class Track;

/** Draws and edits one automation curve on top of a track lane: points are
    added by clicking, moved by dragging, selected by clicking or with a
    rubber band and removed with the right button or the Delete keys. Edits
    change the track's model lane directly (not undoable) and then tell the
    track, which hands playback a new copy. Message thread. */
class AutomationLane : public juce::Component
{
public:
    struct DragSlot
    {
        juce::int64 initialTime = 0;
        float initialValue = 0.0f;
        juce::int64 currentTime = 0;
        float currentValue = 0.0f;
    };

    AutomationLane (Track* owner, double sampleRate);
    ~AutomationLane() override;

    /** Points the view at a model lane (null: the fallback lane); clears selection and drag state. */
    void showLane (wirebank::automation::Lane* lane);
    wirebank::automation::Lane& getShownLane() noexcept { return currentLane != nullptr ? *currentLane : fallbackLane; }

    /** Shown and editable, or hidden. */
    void setEditing (bool shouldEdit);
    bool isEditing() const noexcept { return editing; }

    /** A time snapped to the bar (zoom below 100) or beat grid when the project snaps. */
    juce::int64 applySnap (juce::int64 time) const;
    void removeNearest (juce::int64 time, int unused = 0);
    void captureDragSlotsForSelected();

    const std::set<int>& getSelection() const noexcept { return selection; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    float zoom = 40.0f;   // pixels per second

private:
    float usableHeight() const noexcept;
    int xOfTime (juce::int64 time) const noexcept;
    float yOfValue (float value) const noexcept;
    juce::int64 timeOfX (int x) const noexcept;
    float valueOfY (int y) const noexcept;
    int hitTest (juce::Point<int> position) const;
    void insertPoint (const wirebank::automation::Point& point);
    void changed();

    Track* track;
    double sampleRate;
    bool editing = false;
    wirebank::automation::Lane* currentLane = nullptr;
    wirebank::automation::Lane fallbackLane;
    std::set<int> selection;
    std::vector<DragSlot> dragSlots;
    int dragMode = 0;   // 0 none, 1 moving points, 2 rubber band
    juce::Point<int> dragStart;
    bool rubberBandActive = false;
    juce::Point<int> rubberBandStart, rubberBandEnd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationLane)
};
