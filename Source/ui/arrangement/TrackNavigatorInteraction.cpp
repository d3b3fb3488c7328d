// The arrangement's gestures: selection and the rubber band, the play
// position by right click, panning, zoom by wheel and keys, the key
// commands, audio file drops with their preview, and the MIDI editor panels.
// Message thread.

#include "ui/arrangement/TrackNavigator.h"

#include "app/docking/DockManager.h"
#include "project/ClipReferences.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/Settings.h"
#include "project/TrackUtil.h"
#include "ui/arrangement/ArrangementZoom.h"
#include "ui/arrangement/LaneLayout.h"
#include "ui/midi/MidiEditorPanels.h"
#include "ui/arrangement/TrackControl.h"
#include "ui/main/MainComponent.h"
#include "ui/main/NewProject.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/PropertyView.h"
#include "ui/widgets/WidgetImages.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Yields null when no project is open, and callers test the result before they report a selection.
PropertyView* propertyViewOfProject()
{
    auto* project = Project::getInstance();
    return project != nullptr ? project->propertyView : nullptr;
}

// Without a project the tempo falls back to 120, so the zoom and drop calculations still get a
// usable value.
double projectTempo()
{
    auto* project = Project::getInstance();
    return project != nullptr ? (double) project->tempo.load() : 120.0;
}

// Walks up the parents, because the component that was hit may be a child lying inside a region. A
// null component gives false.
bool isOnRegion (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<Region*> (c) != nullptr)
            return true;

    return false;
}
} // namespace

//==============================================================================
void TrackNavigator::mouseDown (const juce::MouseEvent& e)
{
    // The event can come from a lane or region below this component, so its point is converted to
    // this component's coordinates before it is compared with lane bounds.
    const auto at = e.getEventRelativeTo (this).getPosition();
    rubberBand.press (at, isOnRegion (e.eventComponent), e.mods);

    // Any press while playing silences what the patch holds: the gesture may
    // move the position or the regions under the notes that sound.
    if (playing.load())
        allNotesOff();

    if (e.mods.isRightButtonDown() && ! e.mods.isCtrlDown())
        movePositionTo (at.x);

    auto* propertyView = propertyViewOfProject();

    // A press on the empty part of a lane selects that lane alone.
    if (auto* lane = dynamic_cast<Track*> (e.eventComponent); lane != nullptr && indexOfTrack (lane) >= 0)
    {
        // Selection of lanes is exclusive even in an additive gesture. The additive state only
        // decides whether the regions selected so far keep their selection.
        for (auto& track : tracks)
        {
            track->selected = false;
            track->sendChangeMessage();
            track->repaint();

            if (! rubberBand.isAdditive())
            {
                for (auto& region : track->getRegions())
                {
                    // A region's selection is held twice, in its own flag and in the dragger, so
                    // both are changed together.
                    region->selected = false;
                    dragger.setSelected (region.get(), false);
                    region->repaint();
                }
            }
        }

        // Must follow the loop, which has just cleared the flag on this lane as well.
        lane->selected = true;
        currentTrack = lane;
        selectMidiOutputOf (*lane);
        applyAutoArm (lane);

        if (propertyView != nullptr)
            propertyView->selectionChanged (lane);

        sendChangeMessage();
        repaint();
        return;
    }

    // From here on the press hit something other than the bare surface of one of the lanes, a
    // region for instance. Right and middle presses leave the selection as it is.
    if (tracks.empty() || ! e.mods.isLeftButtonDown())
        return;

    for (auto& track : tracks)
    {
        if (track->getBounds().contains (at))
        {
            track->selected = true;
            currentTrack = track.get();
            applyAutoArm (track.get());

            if (propertyView != nullptr)
                propertyView->selectionChanged (track.get());

            // Region bounds are relative to their lane, so the lane's position is taken off first.
            // A press at (500, 130) in a lane placed at (0, 100) is tested as (500, 30).
            const auto inLane = at - track->getPosition();

            for (auto& region : track->getRegions())
            {
                // The loop does not stop at the first hit. Where regions overlap, those under the
                // pointer are all selected, and the property view is told last about the one
                // latest in the list.
                if (region->getBounds().contains (inLane))
                {
                    region->selected = true;
                    dragger.setSelected (region.get(), true);

                    if (propertyView != nullptr)
                        propertyView->selectionChanged (region.get());
                }
                else if (! rubberBand.isAdditive())
                {
                    region->selected = false;
                    dragger.setSelected (region.get(), false);
                }
            }
        }
        else
        {
            track->selected = false;
        }

        sendChangeMessage();
    }
}

void TrackNavigator::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that pans the view must not stretch the rubber band as well.
    if (panning)
        return;

    if (rubberBand.drag (e.getEventRelativeTo (this).getPosition(), e.mods) && ! rubberBand.isAdditive())
        dragger.deselectAll();

    if (rubberBand.isActive())
        repaint();
}

void TrackNavigator::mouseUp (const juce::MouseEvent&)
{
    // Asked before release(), because the answer decides whether the area that release() returns
    // is used. A plain click therefore selects nothing by area.
    const bool wasActive = rubberBand.isActive();
    const auto area = rubberBand.release();

    if (! wasActive)
        return;

    selectRegionsIn (area);
    repaint();
}

// Adds to the dragger's selection and removes nothing; for a band that is not additive,
// mouseDrag() has done the clearing. Region bounds are converted from lane to view coordinates
// before the test. Touching edges do not count: a band from x 100 to 200 misses a region that
// starts at 200. An empty area selects nothing, yet the lanes are still repainted.
void TrackNavigator::selectRegionsIn (juce::Rectangle<int> area)
{
    if (area.getWidth() > 0 && area.getHeight() > 0)
        for (auto& track : tracks)
            for (auto& region : track->getRegions())
                if (const auto bounds = getLocalArea (track.get(), region->getBounds());
                    bounds.getWidth() > 0 && bounds.getHeight() > 0 && bounds.intersects (area))
                    dragger.setSelected (region.get(), true);

    for (auto& track : tracks)
        track->repaint();
}

// Passing null deselects the lanes altogether. Regions and currentTrack are left alone.
void TrackNavigator::selectOnly (Track* lane)
{
    for (auto& track : tracks)
    {
        track->selected = track.get() == lane;
        track->sendChangeMessage();
        track->repaint();
    }
}

void TrackNavigator::selectMidiOutputOf (const Track& track)
{
    auto* project = Project::getInstance();

    // Without an output name or a device manager the default output stays as it was, and so it
    // does when no device below has the name.
    if (track.interfaceName.isEmpty() || project == nullptr || project->deviceManager == nullptr)
        return;

    // The lane names its output; JUCE 7 selects outputs by their identifier.
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
    {
        if (device.name == track.interfaceName)
        {
            project->deviceManager->setDefaultMidiOutputDevice (device.identifier);
            return;
        }
    }
}

// Turns a view x into a sample position. With a zoom of 100 pixels per second and a rate of 44100,
// a press 200 pixels right of the header edge gives 2 seconds, hence sample 88200. A press over
// the headers, or a zoom of zero, gives 0.
void TrackNavigator::movePositionTo (int x)
{
    const double rate = Region::currentDeviceRate();
    const double seconds = zoom > 0.0f ? juce::jmax (0.0, (double) (x - LaneLayout::headerWidth) / zoom) : 0.0;
    // The limit is applied while the value is still a double, because converting one beyond the
    // int range is undefined. At 48000 samples per second the limit is reached after about 12.4
    // hours.
    setSamplePosition ((int) juce::jmin (seconds * rate, (double) std::numeric_limits<int>::max()));
    sendChangeMessage();
}

// Arms the given lane and disarms the others, so one lane at most is left armed. With a null lane
// or the setting off, the arming stays untouched. The controls are synchronised last, once the
// flags hold their new values.
void TrackNavigator::applyAutoArm (Track* track)
{
    if (track == nullptr || ! Settings::getInstance().autoTrackArming)
        return;

    for (auto& lane : tracks)
    {
        lane->recording = lane.get() == track;
        lane->recordingValue = lane.get() == track;
    }

    syncTrackControls();
}

//==============================================================================
void TrackNavigator::PanMouseForwarder::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isMiddleButtonDown())
        return;

    navigator.panning = true;
    // Screen coordinates are used because the view itself moves under the mouse while it is
    // panned; a point relative to the view would shift along with it.
    navigator.panStart = e.getScreenPosition();
    auto* viewport = navigator.findViewport();
    navigator.panStartView = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
    navigator.setMouseCursor (WidgetImages::cursor (juce::MouseCursor::DraggingHandCursor));
}

void TrackNavigator::PanMouseForwarder::mouseDrag (const juce::MouseEvent& e)
{
    auto* viewport = navigator.findViewport();

    if (! navigator.panning || viewport == nullptr || viewport->getViewedComponent() == nullptr)
        return;

    // Horizontal only: the lanes keep their rows.
    const auto p = e.getScreenPosition();
    // The position is worked out from the start of the gesture, not from the last event, so
    // rounding cannot add up. With the view at 300 and the press at screen x 500, a drag to 440
    // gives 300 + 500 - 440 = 360. The left end is held at 0.
    viewport->setViewPosition (juce::jmax (0, navigator.panStartView.x + navigator.panStart.x - p.x), navigator.panStartView.y);
}

void TrackNavigator::PanMouseForwarder::mouseUp (const juce::MouseEvent&)
{
    // A release that ends no pan leaves the cursor as it is.
    if (! navigator.panning)
        return;

    navigator.panning = false;
    navigator.setMouseCursor (juce::MouseCursor::NormalCursor);
}

// Null as long as the view does not sit inside a viewport, so callers check before they scroll.
juce::Viewport* TrackNavigator::findViewport() const
{
    return findParentComponentOfClass<juce::Viewport>();
}

//==============================================================================
void TrackNavigator::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Over a lane or region the wheel arrives twice: passed up from the child
    // (as this component's event) and as the lanes' listener. One is enough.
    if (e.eventComponent != this)
        return;

    // Undoes a reversed scroll direction set in the system, so that the same turn of the wheel
    // zooms the same way with either setting.
    const float deltaY = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    if (! (e.mods.isCtrlDown() || e.mods.isCommandDown()))
    {
        // The base class hands the event to the parent, which lets an enclosing viewport scroll.
        Component::mouseWheelMove (e, wheel);
        return;
    }

    if (e.mods.isShiftDown())
        zoomLaneHeights (e, deltaY);
    else
        zoomHorizontally (e, deltaY);
}

void TrackNavigator::zoomLaneHeights (const juce::MouseEvent& e, float deltaY)
{
    // Scales the lanes by one factor and then scrolls to keep the pointed spot in place. No factor
    // means that this wheel movement changes nothing.
    const auto factor = ArrangementZoom::laneHeightFactor (deltaY);

    if (tracks.empty() || ! factor.has_value())
        return;

    const int pointerY = e.getEventRelativeTo (this).getPosition().y;
    Track* anchor = nullptr;
    int offset = 0;

    // The lane under the pointer has to be found before the heights change. The bottom edge is
    // excluded, so a pointer on the border of two adjoining lanes belongs to the lower one.
    for (auto& track : tracks)
    {
        if (pointerY >= track->getY() && pointerY < track->getBottom())
        {
            anchor = track.get();
            offset = pointerY - track->getY();
            break;
        }
    }

    for (auto& track : tracks)
        track->setSize (track->getWidth(), ArrangementZoom::scaledLaneHeight (track->getHeight(), *factor));

    // Must come before the scroll, which reads the anchor's new top. Suppose the factor is 1.5,
    // the pointer is at y 140 and the anchor's top moves from 100 to 150: the offset of 40 becomes
    // 60, and the view moves by 150 + 60 - 140 = 70.
    restack();

    // The point under the pointer stays there.
    if (auto* viewport = findViewport(); viewport != nullptr && anchor != nullptr)
        viewport->setViewPosition (viewport->getViewPositionX(),
                                   viewport->getViewPositionY() + anchor->getY() + (int) (*factor * offset) - pointerY);

    repaint();
    sendChangeMessage();
}

void TrackNavigator::zoomHorizontally (const juce::MouseEvent& e, float deltaY)
{
    const double longest = longestTrackSeconds();
    const auto next = ArrangementZoom::wheelZoom (zoom, deltaY, projectTempo());

    if (tracks.empty() || longest <= 0.0)
    {
        // With no lanes or no length there is nothing to zoom. The event goes up with zeroed wheel
        // details, so the parents receive no distance to scroll by.
        Component::mouseWheelMove (e, {});
        return;
    }

    if (! next.has_value())
        return;

    // The old zoom and the pointer position are taken before setZoom(), since the scroll position
    // below is derived from the old and the new zoom together.
    const float old = zoom;
    const int pointerX = e.getEventRelativeTo (this).getPosition().x;
    setZoom (*next);

    // The time under the pointer stays there.
    if (auto* viewport = findViewport())
        viewport->setViewPosition (ArrangementZoom::viewXAfterZoom (pointerX, old, *next, viewport->getViewPositionX()),
                                   viewport->getViewPositionY());

    repaint();
    sendChangeMessage();
}

// A direction of -1 zooms out and 1 zooms in. Unlike the wheel there is no pointer to hold on to,
// so the scroll position is not adjusted here.
void TrackNavigator::zoomByKey (int direction)
{
    if (tracks.empty() || longestTrackSeconds() <= 0.0)
        return;

    setZoom (ArrangementZoom::keyZoom (zoom, direction, projectTempo()));
    repaint();
    sendChangeMessage();
}

//==============================================================================
bool TrackNavigator::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // With the focus here the press came through keyPressed (key) already.
    if (hasKeyboardFocus (true))
        return false;

    return keyPressed (key);
}

bool TrackNavigator::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isCommandDown())
        juce::Logger::writeToLog (juce::String (key.getKeyCode()));

    // The focus test includes child components, and its result goes into the choice of the action.
    return perform (ArrangementKeys::actionFor (key, hasKeyboardFocus (true)));
}

// The result tells JUCE whether the key was used. Apart from none, an action counts as used even
// if it found nothing to work on, so the key does not travel further.
bool TrackNavigator::perform (ArrangementKeys::Action action)
{
    using Action = ArrangementKeys::Action;

    switch (action)
    {
        case Action::none:            return false;
        case Action::togglePlayback:  togglePlaybackFromEditor(); break;
        case Action::zoomOut:         zoomByKey (-1); break;
        case Action::zoomIn:          zoomByKey (1); break;
        case Action::copy:            copySelectedRegions(); break;
        case Action::duplicate:       duplicateSelectedRegions(); break;
        case Action::split:           splitSelectedRegions(); break;
        case Action::paste:           pasteRegions(); break;
        case Action::cut:             cutSelectedRegions(); break;

        case Action::bounce:          bounceSelectedRegionsInPlace(); break;

        // Both editors open on the current region of the current lane. If there is no lane, no
        // region or no MIDI region, nothing opens, though the key is still consumed.
        case Action::openPianoRoll:
        case Action::openEventEditor:
            if (auto* region = currentTrack != nullptr ? dynamic_cast<MidiRegion*> (currentTrack->getCurrentRegion()) : nullptr)
            {
                if (action == Action::openPianoRoll)
                    openPianoRoll (region);
                else
                    openEventEditor (region);
            }
            break;

        case Action::logRegionStarts:
            for (auto& track : tracks)
                for (auto& region : track->getRegions())
                    juce::Logger::writeToLog (juce::String (region->getStartPosition()));
            break;

        // Each selected region is flipped by itself, so a mixed selection swaps its states instead
        // of ending up alike.
        case Action::toggleLoop:
            for (auto& track : tracks)
                for (auto& region : track->getRegions())
                    if (track->isRegionSelected (region.get()))
                        region->setLoop (! region->loop);
            break;
    }

    return true;
}

//==============================================================================
void TrackNavigator::paintOverChildren (juce::Graphics& g)
{
    const auto aqua = juce::Colours::aqua;

    if (dropPreviewVisible)
    {
        // The body is inset by 2 pixels at the top and bottom, so a box 60 high gets a body 56
        // high; jmax keeps it from turning negative for a very low box. The upright bar, 2 pixels
        // wide, is centred on the box's left edge.
        const auto& box = dropPreviewBounds;
        const juce::Rectangle<float> body ((float) box.getX(), (float) box.getY() + 2.0f, (float) juce::jmax (0, box.getWidth()),
                                           (float) juce::jmax (0, box.getHeight() - 4));
        g.setColour (aqua.withAlpha ((juce::uint8) 0x40));
        g.fillRoundedRectangle (body, 6.0f);
        g.setColour (aqua.withAlpha ((juce::uint8) 0xe6));
        g.drawRoundedRectangle (body, 6.0f, 1.5f);
        g.fillRect (box.getX() - 1, box.getY(), 2, box.getHeight());
    }

    if (rubberBand.isActive())
    {
        g.setColour (aqua.withAlpha ((juce::uint8) 0x2e));
        g.fillRect (rubberBand.getRect());
        g.setColour (aqua);
        g.drawRect (rubberBand.getRect(), 1);
    }
}

// Scrolling moves this component inside its viewport, so the x of the headers is worked out again
// from the new position. Their rows stay the same.
void TrackNavigator::moved()
{
    for (auto& header : trackControls)
        header->setTopLeftPosition (LaneLayout::headerX (getX()), header->getY());
}

void TrackNavigator::parentHierarchyChanged()
{
    // Taken off first, so that the forwarder is registered once however often the hierarchy
    // changes. The true makes it hear events from nested children too, which lets a pan start over
    // a lane or region.
    removeMouseListener (&panForwarder);
    addMouseListener (&panForwarder, true);

    auto* viewport = findViewport();

    // The component listener moves along with the viewport: it is removed from the former one, if
    // there still is one, and added to the new one. If the viewport is the same, the registration
    // stays.
    if (viewport != watchedViewport.getComponent())
    {
        if (watchedViewport != nullptr)
            watchedViewport->removeComponentListener (this);

        watchedViewport = viewport;

        if (viewport != nullptr)
            viewport->addComponentListener (this);
    }

    adjustHeight();
}

void TrackNavigator::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // A mere move of the viewport leaves its size as it was, so only a resize leads to a new
    // height.
    if (&component == watchedViewport.getComponent() && wasResized)
        adjustHeight();
}

void TrackNavigator::parentSizeChanged()
{
    adjustHeight();
}

//==============================================================================
std::vector<ArrangementDrop::Lane> TrackNavigator::dropLanes() const
{
    // The list follows the order of the lanes, so an index found in it is used to fetch the track
    // as well. A step of 0 stands for a lane with snapping off.
    std::vector<ArrangementDrop::Lane> lanes;

    for (const auto& track : tracks)
        lanes.push_back ({ track->getHeight(), track->snap ? ArrangementDrop::gridStep (track->sampleRate, track->tempo.load(),
                                                                                          track->gridDivision)
                                                           : 0 });

    return lanes;
}

void TrackNavigator::updateDragPreview (const juce::String& path, int x, int y)
{
    // The length is in seconds. The resulting box is what paintOverChildren() draws, so the fields
    // are set before the repaint is requested.
    const double length = dropLengths.lengthOf (path, Session::getInstance()->getFormatManager());
    const auto placement = ArrangementDrop::preview (dropLanes(), x, y, Region::currentDeviceRate(), zoom, projectTempo(), length);
    dropPreviewBounds = placement.box;
    dropPreviewSample = placement.sample;
    dropPreviewVisible = true;
    repaint();
}

void TrackNavigator::hideDragPreview()
{
    // Drag handlers may call this repeatedly; the check saves a repaint when nothing is shown.
    if (! dropPreviewVisible)
        return;

    dropPreviewVisible = false;
    repaint();
}

// With a patch loaded the track is created through the patch's root; otherwise a plain audio lane
// is added at the device rate. Callers handle a null result.
Track* TrackNavigator::createAudioTrackForDrop()
{
    if (patchEditor != nullptr && patchEditor->root != nullptr)
        return TrackUtil::createAudioTrack (patchEditor, this, patchEditor->root.get());

    return addTrack (Track::AUDIO, Region::currentDeviceRate());
}

Track* TrackNavigator::placeDroppedFile (Track* lane, const juce::File& file, juce::int64 start)
{
    auto* project = Project::getInstance();

    if (lane == nullptr || project == nullptr)
        return nullptr;

    const auto path = file.getFullPathName();
    // A second file of the same name gets an id of its own, so each region reopens with its own audio.
    const auto id = ClipReferences::idFor (project->audioFiles, file.getFileNameWithoutExtension(), path);

    if (lane->addRegion (file, id, start) == nullptr)
        return nullptr;

    // Claimed only after the region exists, so a failed file leaves no entry for its id in the
    // project.
    ClipReferences::claim (project->audioFiles, id, path);
    return lane;
}

bool TrackNavigator::isInterestedInDragSource (const SourceDetails& details)
{
    return ArrangementDrop::acceptsDescription (details.description.toString());
}

void TrackNavigator::itemDragEnter (const SourceDetails& details)
{
    updateDragPreview (details.description.toString(), details.localPosition.x, details.localPosition.y);
}

void TrackNavigator::itemDragMove (const SourceDetails& details)
{
    updateDragPreview (details.description.toString(), details.localPosition.x, details.localPosition.y);
}

void TrackNavigator::itemDragExit (const SourceDetails&)
{
    hideDragPreview();
}

void TrackNavigator::itemDropped (const SourceDetails& details)
{
    hideDragPreview();

    const auto path = details.description.toString();
    // Lanes are measured before a new track can be created, so laneIndex keeps referring to this
    // list. A negative index means that no lane was hit; it is passed on to startFor() in that
    // case too.
    const auto lanes = dropLanes();
    std::vector<int> heights;

    for (const auto& lane : lanes)
        heights.push_back (lane.height);

    const int laneIndex = LaneLayout::laneAt (heights, details.localPosition.y, headerOffset);
    auto* target = laneIndex >= 0 ? getTrack (laneIndex) : createAudioTrackForDrop();

    if (target == nullptr)
    {
        juce::Logger::writeToLog ("Drop: konnte keinen Audio-Track anlegen.");
        return;
    }

    const auto start = ArrangementDrop::startFor (lanes, laneIndex, details.localPosition.x, Region::currentDeviceRate(), zoom,
                                                  projectTempo(), false);
    placeDroppedFile (target, juce::File (path), start);
    selectOnly (target);
    adjustHeight();
    repaint();
    sendChangeMessage();
    juce::Logger::writeToLog (path);
}

bool TrackNavigator::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One acceptable file is enough to accept the drag, since filesDropped() skips the others.
    for (const auto& path : files)
        if (ArrangementDrop::acceptsFile (juce::File (path)))
            return true;

    return false;
}

void TrackNavigator::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDragMove (files, x, y);
}

void TrackNavigator::fileDragMove (const juce::StringArray& files, int x, int y)
{
    // The preview shows the first acceptable file alone, the one whose start is taken from the
    // pointer on a drop. If there is none, a preview from before is hidden.
    for (const auto& path : files)
    {
        if (ArrangementDrop::acceptsFile (juce::File (path)))
        {
            updateDragPreview (path, x, y);
            return;
        }
    }

    hideDragPreview();
}

void TrackNavigator::fileDragExit (const juce::StringArray&)
{
    hideDragPreview();
}

void TrackNavigator::filesDropped (const juce::StringArray& files, int x, int y)
{
    hideDragPreview();

    const auto lanes = dropLanes();
    std::vector<int> heights;

    for (const auto& lane : lanes)
        heights.push_back (lane.height);

    const int laneIndex = LaneLayout::laneAt (heights, y, headerOffset);
    const double rate = Region::currentDeviceRate();
    // Stays null for a drop outside the lanes until a file passes the checks below, so a drop of
    // unusable files creates no empty track. Once created, the track takes the remaining files
    // too.
    Track* target = laneIndex >= 0 ? getTrack (laneIndex) : nullptr;
    std::optional<juce::int64> start;

    for (const auto& path : files)
    {
        const juce::File file (path);

        if (! ArrangementDrop::acceptsFile (file))
            continue;

        if (ArrangementDrop::lacksReader (file))
        {
            juce::Logger::writeToLog ("Drop: no reader for " + file.getFileExtension() + " files here, no region made: " + path);
            continue;
        }

        if (target == nullptr && (target = createAudioTrackForDrop()) == nullptr)
            continue;

        // Worked out once, from the pointer. Later files are placed by adding the length of the
        // one before: at 44100, a file of 2.5 seconds puts the next 110250 samples further on. A
        // length that is not finite or too large for the conversion counts as 0, and the advance
        // is at least 1 sample, so two files never share a start.
        if (! start.has_value())
            start = ArrangementDrop::startFor (lanes, laneIndex, x, rate, zoom, projectTempo(), false);

        placeDroppedFile (target, file, *start);

        // The next file follows this one.
        const double samples = dropLengths.lengthOf (path, Session::getInstance()->getFormatManager()) * rate;
        *start += juce::jmax ((juce::int64) 1, std::isfinite (samples) && samples < 9.0e18 ? (juce::int64) samples : (juce::int64) 0);
    }

    // If no track was hit or created, the selection stays as it was.
    if (target != nullptr)
        selectOnly (target);

    adjustHeight();
    repaint();
    sendChangeMessage();
}

//==============================================================================
void TrackNavigator::togglePlaybackFromEditor()
{
    // Starts playback only from a full stop. While playing or recording, the same command ends
    // both, recording first.
    if (! isPlaying() && ! isRecording())
    {
        setPlaying (true);
        return;
    }

    if (isRecording())
        setRecording (false);

    setPlaying (false);
}

void TrackNavigator::openPianoRoll (MidiRegion* region)
{
    auto* main = findParentComponentOfClass<MainComponent>();

    // Without a main window to dock into, there is nothing to open.
    if (region != nullptr && main != nullptr)
        MidiEditorPanels::openPianoRoll (main->getDockManager(), this, *region);
}

void TrackNavigator::openEventEditor (MidiRegion* region)
{
    auto* main = findParentComponentOfClass<MainComponent>();

    if (region != nullptr && main != nullptr)
        MidiEditorPanels::openEventEditor (main->getDockManager(), *region);
}

void TrackNavigator::closeEditorPanels()
{
    auto* main = findParentComponentOfClass<MainComponent>();

    // Without a main window or dock nothing happens, and a panel that is not found is skipped.
    if (auto* dock = main != nullptr ? main->getDockManager() : nullptr)
        for (const auto* id : { "pianoroll", "eventeditor" })
            if (auto* panel = dock->findPanel (id))
                dock->closePanel (panel);
}

void TrackNavigator::ensureDefaultAudioTracks (int)
{
    // The tracks are made in the patch, so without a loaded one this does nothing. The number
    // passed in is not used.
    if (patchEditor != nullptr && patchEditor->root != nullptr)
        NewProject::ensureDefaultAudioTracks (*patchEditor, *this);
}
