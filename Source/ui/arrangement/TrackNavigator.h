#pragma once

#include "graph/EventListener.h"
#include "project/MultiComponentDragger.h"
#include "project/Track.h"
#include "project/TransportStep.h"
#include "ui/arrangement/ArrangementDrop.h"
#include "ui/arrangement/ArrangementKeys.h"
#include "ui/arrangement/SelectionBand.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MixerPanel;
class Module;
class PositionMarker;
class PropertyView;
class SynthEditor;
class TimeLine;
class TransportDisplayComponent;
class ZoomDisplay;
class TrackControl;

/** The arrangement: its tracks in lane order, the transport (playing and
    recording flags, play position, loop range) and the per-block step that
    makes the tracks play.

    Threads. Tracks are added and removed on the message thread under the
    engine lock, so the audio callback (which runs the step inside that lock)
    walks a stable list. The flags and the position are atomics. The 50 ms
    timer hands plug-in automation values to the plug-ins and keeps recording
    takes growing ahead of the writer.

    The time ruler (TimeLine) owns the markers; the transport reads the copy
    the ruler publishes and counts its loop repeats down, and keeps its own
    loop range, which the ruler hands over when a loop drag ends. The 50 ms
    view timer also moves the play-head line and the transport display. */
class TrackNavigator : public juce::Component,
                       public juce::ChangeBroadcaster,
                       public EventListener,
                       public juce::ChangeListener,
                       public juce::KeyListener,
                       public juce::DragAndDropTarget,
                       public juce::FileDragAndDropTarget,
                       private juce::ComponentListener,
                       private juce::Timer,
                       private juce::AsyncUpdater
{
public:
    /** Any argument may be null: without a device the rate is the project's
        (44100 Hz by default); the property view and transport display are
        used when present. The viewport that scrolls the arrangement is found
        as the enclosing one whenever it is needed, so it is not kept. */
    TrackNavigator (juce::AudioDeviceManager* deviceManager, juce::Viewport* viewport,
                    PropertyView* propertyView, TransportDisplayComponent* transportDisplay);
    TrackNavigator();
    ~TrackNavigator() override;

    /** Takes over the event and drops it: the arrangement does not react to pin events. */
    void eventReceived (Event* event) override;

    void setPlaying (bool shouldPlay);
    /** Starting: each armed track gets a take (a new region where none lies under the position). Stopping ends the takes. */
    void setRecording (bool shouldRecord);
    bool isPlaying() const noexcept { return playing.load(); }
    bool isRecording() const noexcept { return recording.load(); }

    /** A seek: the position rounded down to the project's buffer size and
        wrapped into the loop; every track is told (notes of a left region
        end) and so are the hosted plug-ins of the patch's top level. */
    void setSamplePosition (int position);
    int getSamplePosition() const noexcept { return samplePosition.load(); }

    /** Audio or export thread, inside the engine lock, before the graph runs
        a block of numFrames: applies each track's automation at the position
        and dispatches the MIDI of exactly the span the block renders. */
    void prepareBlock (int numFrames, MixerPanel* mixerPanel);

    /** Audio or export thread, after the block: the position moves on by the
        frames rendered and wraps at the loop end (sounding notes released). */
    void advance (int numFrames);

    /** The loop range in samples at the project rate (stored in seconds). */
    void setLoop (bool enabled, int loopStartSample, int loopEndSample);
    bool isLoopEnabled() const noexcept { return transport.isLoopEnabled(); }
    /** The loop range in samples at the project rate, not rounded to blocks. */
    int getLoopStart() const noexcept;
    int getLoopEnd() const noexcept;
    /** What the ruler's onLoopChanged hands over: the range in seconds and the switch. */
    void setLoopRange (double startSeconds, double endSeconds, bool enabled);
    /** The transport display's loop button: switches the ruler's loop flag and the transport's. */
    void setLoopEnabled (bool enabled);
    double getLoopStartSeconds() const noexcept { return transport.getLoopStart(); }
    double getLoopEndSeconds() const noexcept { return transport.getLoopEnd(); }

    /** Moves the play position to seconds (rounded down to the block size)
        without telling tracks or plug-ins; the line and display follow. */
    void setPosition (double seconds);
    double getPositionSeconds() const noexcept { return positionSeconds.load(); }
    /** Back to the start for the view, the tracks and the hosted plug-ins. */
    void ResetMarkerPosition();
    /** Stop and gate-off on every channel and note to the patch's top-level modules. */
    void allNotesOff();
    static void allNotesOff (Module* root);

    /** The rate positions count in: the audio device's, else the project's, else 44100 Hz. */
    double getDeviceRate() const;

    PropertyView* getPropertyView() const noexcept { return propertyView; }
    TransportDisplayComponent* getTransportDisplay() const noexcept { return transportDisplay; }

    TimeLine* getTimeLine() const noexcept { return timeLine.get(); }
    PositionMarker* getPositionMarker() const noexcept { return positionMarker.get(); }
    ZoomDisplay* getZoomDisplay() const noexcept { return zoomDisplay.get(); }
    /** Adds a marker to the ruler; false for a position that is not finite or before the start. */
    bool addMarker (const TimelineMarker& marker);

    // Tracks (message thread) ----------------------------------------------------
    /** Takes ownership, appends the track as the last lane and selects it. */
    Track* addTrack (std::unique_ptr<Track> track);
    Track* addTrack (Track::Type type, double sampleRate);
    /** Takes the track out of the lanes without deleting it; null when it is no lane. */
    std::unique_ptr<Track> detachTrack (Track* track, int& index);
    void insertTrackAt (std::unique_ptr<Track> track, int index);
    int indexOfTrack (const Track* track) const;
    int getNumTracks() const noexcept { return (int) tracks.size(); }
    /** A copy of the lane list, top track first. */
    std::vector<Track*> getTracks() const;
    /** Deletes every track under the engine lock, after unbinding the patch's
        TrackIn modules and the mixer strips from them; the patch stays. The
        undo history goes too: its steps refer to the deleted tracks. */
    void clearTracks();
    Track* getTrack (int index) const;
    Track* getCurrentTrack() const noexcept { return currentTrack; }

    /** Every lane gets height, stacked without gaps. */
    void setAllLaneHeights (int height);
    void adjustHeight();

    void setZoom (float pixelsPerSecond);
    float getZoom() const noexcept { return zoom; }

    // Region edits over the whole arrangement (message thread) -----------------
    /** Empties the clipboard, then copies every track's selected regions to it, top track first. */
    void copySelectedRegions();
    /** Copies as above, then removes the selected regions of every track. */
    void cutSelectedRegions();
    void duplicateSelectedRegions();
    /** Splits the selected region under the play position, on every track. */
    void splitSelectedRegions();
    /** Pastes the clipboard on the current track at the play position. */
    void pasteRegions();

    /** With Ctrl: C copies, X cuts, D duplicates, T splits and V pastes. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The tracks file's content: every lane with its regions, events,
        automation and sends, and the markers (TrackNavigatorFiles.cpp). */
    juce::ValueTree getConfiguration() const;

    /** Renders every selected MIDI region through its track's plug-ins into a
        WAV file in the project's "bounces" folder and places it as an audio
        region on a new track right below the source track. */
    void bounceSelectedRegionsInPlace();

    /** Writes a finished audio take into the project's "recordings" folder
        and gives the region the file's clip id; a take that cannot be
        written stays as edited audio for the next save and is reported. */
    void persistTake (Track& track, AudioRegion& region, juce::int64 startSample);

    /** The 50 ms hand-over of pending plug-in automation values. */
    void sendPendingAutomation();

    /** A change of one of the lanes restacks the lanes and refreshes the
        headers; a change of the project's tempo re-stretches the audio
        regions that follow it. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Lanes and headers (message thread) ----------------------------------------
    /** One header per lane, each at its lane's y in the column at the viewport's left edge, refreshed. */
    void syncTrackControls();
    const std::vector<std::unique_ptr<TrackControl>>& getTrackControls() const noexcept { return trackControls; }
    /** Adds audio tracks with their patch modules until there are two tracks,
        then clears the undo history, so the defaults cannot be undone. Needs the patch editor. */
    void ensureDefaultAudioTracks (int unused = 0);
    /** The longest lane in seconds (0 without lanes). */
    double longestTrackSeconds() const;

    // Interaction (message thread; TrackNavigatorInteraction.cpp) ---------------
    /** The arrangement's keys (see ArrangementKeys), as the focused component
        (keyPressed above) and as a key listener of the top-level window: a
        key it acts on is reported as used, so no other handler acts on it again. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paintOverChildren (juce::Graphics& g) override;
    void moved() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Shows where a drop of the file at path at (x, y) would put its region. */
    void updateDragPreview (const juce::String& path, int x, int y);
    void hideDragPreview();
    /** A new audio lane for a drop: with its patch modules when the patch editor is there. */
    Track* createAudioTrackForDrop();
    /** With the setting on, arms the given lane alone. */
    void applyAutoArm (Track* track);
    /** The play position moves to x (navigator coordinates) and every lane is told. */
    void movePositionTo (int x);
    /** A zoom step by the keys: direction > 0 zooms in. */
    void zoomByKey (int direction);
    /** Runs a command of the arrangement's key table; false for none. */
    bool perform (ArrangementKeys::Action action);

    /** The MIDI editors' panels: closed first when open, then docked in the
        main window (beside the mixer when it is docked). */
    void openPianoRoll (MidiRegion* region);
    void openEventEditor (MidiRegion* region);
    /** Space from the arrangement or an editor: starts, or stops (recording too). */
    void togglePlaybackFromEditor();

    SynthEditor* patchEditor = nullptr;        // not owned
    MultiComponentDragger dragger;
    int headerOffset = 25;                     // y of the first lane: the ruler's height

    bool dropPreviewVisible = false;
    juce::Rectangle<int> dropPreviewBounds;
    juce::int64 dropPreviewSample = 0;
    ArrangementDrop::LengthCache dropLengths;  // the last dragged file's length
    SelectionBand rubberBand;
    bool panning = false;
    juce::Point<int> panStart, panStartView;

private:
    /** Middle-button panning from anywhere in the arrangement, its lanes and headers included. */
    struct PanMouseForwarder : public juce::MouseListener
    {
        explicit PanMouseForwarder (TrackNavigator& owner) : navigator (owner) {}
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        TrackNavigator& navigator;
    };

    void timerCallback() override;
    /** The lanes' change messages of one pass, answered once: lanes restacked, headers refreshed. */
    void handleAsyncUpdate() override;
    /** Gives the transport display the play position, the device rate, the
        project tempo and a 4/4 signature. Message thread. */
    void restack();
    bool anyTrackSoloed() const noexcept;
    Module* getRoot() const;
    void showPosition();
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void selectOnly (Track* track);
    void selectRegionsIn (juce::Rectangle<int> area);
    std::vector<ArrangementDrop::Lane> dropLanes() const;
    Track* placeDroppedFile (Track* lane, const juce::File& file, juce::int64 start);
    void zoomLaneHeights (const juce::MouseEvent& e, float deltaY);
    void zoomHorizontally (const juce::MouseEvent& e, float deltaY);
    juce::Viewport* findViewport() const;
    void closeEditorPanels();
    void selectMidiOutputOf (const Track& track);

    std::vector<std::unique_ptr<TrackControl>> trackControls;   // one per lane, lane order
    PanMouseForwarder panForwarder { *this };
    juce::Component::SafePointer<juce::Viewport> watchedViewport;

    std::vector<std::unique_ptr<Track>> tracks;   // lane order; changed under the engine lock
    Track* currentTrack = nullptr;

    std::atomic<bool> playing { false };
    std::atomic<bool> recording { false };
    std::atomic<int> samplePosition { 0 };
    std::atomic<double> positionSeconds { 0.0 };
    TransportStep transport;   // the loop range (seconds) and the block step
    float zoom = 40.0f;                        // pixels per second
    float lastKnownTempo = 0.0f;
    juce::int64 recordStartSample = 0;   // where the running takes began

    juce::AudioDeviceManager* deviceManager = nullptr;      // not owned
    PropertyView* propertyView = nullptr;                   // not owned
    TransportDisplayComponent* transportDisplay = nullptr;  // not owned
    std::unique_ptr<TimeLine> timeLine;
    std::unique_ptr<PositionMarker> positionMarker;
    std::unique_ptr<ZoomDisplay> zoomDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackNavigator)
};
