#pragma once

#include "project/RegionPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <optional>

class MultiComponentDragger;
class ResizeConstrainer;

/** A clip on a track lane: the base of audio and MIDI regions. A region is at
    once the clip's model (start in samples, name, loop settings) and the
    component that shows it inside its track, which owns it.

    Message thread only. What the audio thread plays of a region is handed to
    its track as an immutable snapshot (see Track), never read from here. */
class Region : public juce::Component,
               public juce::ChangeListener,
               public juce::ChangeBroadcaster,
               public juce::ComponentListener,
               public juce::Timer
{
public:
    /** The extent that resize undo stores: start, trim offset and length (samples). */
    struct ResizeState
    {
        juce::int64 start = 0;
        juce::int64 trim = 0;
        juce::int64 length = 0;

        bool operator== (const ResizeState& o) const noexcept { return start == o.start && trim == o.trim && length == o.length; }
        bool operator!= (const ResizeState& o) const noexcept { return ! operator== (o); }
    };

    Region();
    ~Region() override;

    // The region's own virtual interface --------------------------------------
    virtual void setZoom (float newZoom);
    virtual int getNumSamples() = 0;
    virtual void setThumbnailBounds (juce::Rectangle<int>* bounds) = 0;
    virtual juce::Rectangle<int>* getThumbnailBounds() = 0;
    virtual void setLoop (bool shouldLoop) { loop = shouldLoop; }
    virtual float getGain() const { return 1.0f; }
    virtual void setGain (float) {}
    virtual void setLoopCount (int count) { loopCount = count; }
    /** start := max(position, 0), lowered to a multiple of the project's buffer
        size when alignToBuffer; previous start kept (keepPrevious) or moved with it.
        A new start reaches the track's playback at once (onPlaybackChanged). */
    virtual void setSampleOffset (juce::int64 position, bool keepPrevious, bool notify, bool alignToBuffer);
    virtual juce::int64 getSourceStartSample() const { return 0; }
    virtual ResizeState captureResizeState() const { return { startPosition, getSourceStartSample(), 0 }; }
    virtual void applyResizeState (const ResizeState&) {}
    void timerCallback() override { updateThumb(); }
    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void reset() {}
    virtual void consolidate() {}
    virtual void updateThumb() = 0;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override = 0;
    virtual juce::Array<juce::PropertyComponent*>* getProperties();
    virtual void createProperties();
    virtual void setLengthSamples (juce::int64) {}
    virtual void quantize (int grid) = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // Mouse: the body-move gesture shared by every region kind.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The length as "bars.quarters.sixteenths" at a tempo and rate; "0.0.0" when any is not positive. */
    static juce::String lengthToText (juce::int64 numSamples, double tempo, double sampleRate);

    /** The samples a "bars.quarters.sixteenths" text stands for, or nothing
        when it gives no positive length. */
    static std::optional<juce::int64> lengthFromText (const juce::String& text, double tempo, double sampleRate);

    /** A pixel figure rounded half away from zero (truncated towards zero), kept
        inside the int range and 0 for NaN: positions and lengths read from
        files never overflow a component's size or place. */
    static int pixelsRounded (double value) noexcept;
    static int pixelsTruncated (double value) noexcept;

    /** Bounds whose right edge stays inside the int range: JUCE adds a
        component's width to its place when it repaints or clips it, so a
        region far out keeps its place and loses only width past the range,
        which no screen shows. */
    static juce::Rectangle<int> withinIntRange (int x, int y, int width, int height) noexcept;

    /** The part of area a paint can show: area cut to g's clip, with a margin
        past it wider than a rounded corner and its outline, so the cut edges
        lie outside the clip. JUCE turns a path's bounds into ints, which a
        region billions of pixels wide would overflow. */
    static juce::Rectangle<float> shownPart (juce::Rectangle<int> area, const juce::Graphics& g);

    /** setBounds and setSize through withinIntRange: every place and size of a region. */
    void placeAt (int x, int y, int width, int height) { setBounds (withinIntRange (x, y, width, height)); }
    void sizeTo (int width, int height) { placeAt (getX(), getY(), width, height); }

    /** Rounds half away from zero, as the region geometry does. */
    static juce::int64 roundHalfAway (double value) noexcept { return (juce::int64) std::llround (value); }

    /** The rate of the open audio device, or the project's rate without one. */
    static double currentDeviceRate();

    juce::int64 getStartPosition() const noexcept { return startPosition; }
    juce::int64 getPreviousStart() const noexcept { return previousStart; }

    // State shared by both region kinds (message thread).
    bool thumbDirty = false;
    juce::int64 dragStart = 0;
    bool boundsGuard = false;       // set around the region's own setBounds calls
    float zoom = 20.0f;             // pixels per second
    juce::String name;
    int xPosition = 0;
    double sampleRate = 44100.0;
    juce::int64 startPosition = 0;
    juce::int64 previousStart = 0;
    int loopCount = 1;
    bool selected = false;
    bool consolidated = false;
    bool loop = false;
    std::unique_ptr<juce::ResizableEdgeComponent> rightEdge, leftEdge;
    MultiComponentDragger* dragger = nullptr;  // not owned

    /** Set by the track that holds the region: told synchronously whenever
        what playback reads of the region (extent, gain, audio, messages)
        changes, so the track can hand the audio thread a new snapshot. */
    std::function<void (Region&)> onPlaybackChanged;

    std::unique_ptr<juce::Value> nameValue, lengthValue;
    juce::TextPropertyComponent* nameField = nullptr;    // owned by the property view
    juce::TextPropertyComponent* lengthField = nullptr;
    juce::Array<juce::PropertyComponent*> propertyList;

protected:
    void playbackChanged() { if (onPlaybackChanged) onPlaybackChanged (*this); }

    /** Records a move for each region whose start differs from where the
        drag began, all in one new transaction of the project's undo manager. */
    static void recordMoves (const std::vector<juce::Component::SafePointer<Region>>& regions);

    /** The extents of the other regions of the parent track (when the parent
        is a track), for the placement rules. */
    std::vector<RegionPlacement::Span> otherRegionSpans();
    bool isOnTrack() const;


private:
    struct NameListener;
    struct LengthListener;
    std::unique_ptr<NameListener> nameListener;
    std::unique_ptr<LengthListener> lengthListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Region)
};
