/*
 * Opens the piano roll or the event editor for a MIDI region as a dock panel. The overloads that
 * take only a region find the dock through the project's main component and pass on to those that
 * take a dock; these build the editor and hand it over to showInPanel. The piano roll is also
 * wired to the arrangement through callbacks. Callers get a plain pointer to an editor they do not
 * own, or null if no panel could be shown.
 */
#include "ui/midi/MidiEditorPanels.h"

#include "app/docking/DockManager.h"
#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/MainComponent.h"
#include "ui/midi/MidiRegionEventEditor.h"
#include "ui/midi/PianoRollEditor.h"

namespace MidiEditorPanels
{
namespace
{
    /** Replaces the panel of that id with one on the content, grouped with the mixer's tabs, and activates it. */
    docking::DockablePanel* showInPanel (docking::DockManager& dock, const juce::String& id, const juce::String& title,
                                         std::unique_ptr<juce::Component> content)
    {
        // The old panel is closed before the new one is created, so the two never compete for the
        // same id.
        if (auto* open = dock.findPanel (id))
            dock.closePanel (open);

        auto* panel = dock.createPanel (id, title, std::move (content), docking::centre);

        if (panel == nullptr)
            return nullptr;

        // The panel starts in the centre and moves only if the mixer has a tab node and the panel
        // is not already in it. It is detached before it is added, so it does not sit in two
        // nodes, and the tree is simplified last, after both changes.
        if (auto* mixer = dock.findPanel ("mixer"))
            if (auto* tabs = dock.findTabNodeOf (mixer); tabs != nullptr && tabs != dock.findTabNodeOf (panel))
            {
                dock.restoreMaximizedNode();
                dock.detachPanelFromLayout (panel);
                tabs->addPanel (panel);
                dock.simplifyTree();
            }

        dock.activatePanel (panel);
        return panel;
    }

    // Plays a note as if it had come from a MIDI input, with no source device. Without a view or a
    // current track it uses channel 1.
    void sendPreview (TrackNavigator* view, int note, int velocity, bool on)
    {
        auto* project = Project::getInstance();

        if (project == nullptr || project->midiInputCallback == nullptr)
            return;

        const auto* track = view != nullptr ? view->getCurrentTrack() : nullptr;
        const int channel = track != nullptr ? juce::jlimit (1, 16, track->midiChannel.load()) : 1;
        // The status byte holds the channel counted from 0: channel 3, note 60, velocity 100 gives
        // 0x92, 60, 100, and the release 0x82, 60, 0. The note is masked, so 128 would wrap to 0,
        // while the velocity is clamped.
        const auto message = on ? juce::MidiMessage (0x90 | (channel - 1), note & 0x7F, juce::jlimit (0, 127, velocity))
                                : juce::MidiMessage (0x80 | (channel - 1), note & 0x7F, 0);
        project->midiInputCallback->handleIncomingMidiMessage (nullptr, message);
    }

    void connectToArrangement (PianoRollComponent& roll, TrackNavigator* arrangement, MidiRegion& target)
    {
        // The callbacks may outlive the view or the region; these pointers then turn null, and
        // each callback checks for that.
        juce::Component::SafePointer<TrackNavigator> view (arrangement);
        juce::Component::SafePointer<MidiRegion> region (&target);

        roll.onTogglePlayback = [view]
        {
            if (view == nullptr)
                return;

            if (! view->isPlaying() && ! view->isRecording())
                return view->setPlaying (true);

            if (view->isRecording())
                view->setRecording (false);

            view->setPlaying (false);
        };

        roll.onPositionClicked = [view, region] (double regionTime)
        {
            // Converts a position in the region's source to one in the arrangement, in samples:
            // with the region at 48000 and its source start at 1000, a click at 5000 goes to
            // 52000. Negative results are raised to 0 before narrowing to int.
            if (view != nullptr && region != nullptr)
                view->setSamplePosition ((int) juce::jmax ((juce::int64) 0, region->getStartPosition()
                                                                             + (juce::int64) regionTime - region->getSourceStartSample()));
        };

        roll.onNotePreview = [view] (int note, int velocity, bool on) { sendPreview (view.getComponent(), note, velocity, on); };

        roll.playPositionSource = [view, region]() -> std::optional<double>
        {
            if (view == nullptr || region == nullptr)
                return std::nullopt;

            // The reverse of the click conversion: 52000 - 48000 + 1000 = 5000. The two must
            // change together, or the play position would be drawn away from where the user
            // clicked.
            return (double) view->getSamplePosition() - (double) region->getStartPosition() + (double) region->getSourceStartSample();
        };
    }

    MainComponent* mainWindow()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->mainComponent : nullptr;
    }
} // namespace

PianoRollEditor* openPianoRoll (docking::DockManager* dock, TrackNavigator* view, MidiRegion& region)
{
    if (dock == nullptr)
        return nullptr;

    auto editor = std::make_unique<PianoRollEditor> (&region, Region::currentDeviceRate());
    auto& roll = editor->getPianoRoll();

    // The tempo is copied once, on opening; without a project the roll keeps its own value.
    if (auto* project = Project::getInstance())
        roll.tempo = (double) project->tempo.load();

    roll.gridSize = 0.25f;
    connectToArrangement (roll, view, region);
    roll.repaint();

    // Taken before the move, which leaves the unique pointer empty.
    auto* shown = editor.get();
    return showInPanel (*dock, "pianoroll", "Piano Roll", std::move (editor)) != nullptr ? shown : nullptr;
}

MidiRegionEventEditor* openEventEditor (docking::DockManager* dock, MidiRegion& region)
{
    if (dock == nullptr)
        return nullptr;

    // One MIDI editor at a time edits a region's notes in place of the other.
    if (auto* pianoRoll = dock->findPanel ("pianoroll"))
        dock->closePanel (pianoRoll);

    auto editor = std::make_unique<MidiRegionEventEditor> (&region, Region::currentDeviceRate());
    auto* shown = editor.get();
    return showInPanel (*dock, "eventeditor", "Event Editor", std::move (editor)) != nullptr ? shown : nullptr;
}

PianoRollEditor* openPianoRoll (MidiRegion& region)
{
    auto* main = mainWindow();
    return main != nullptr ? openPianoRoll (main->getDockManager(), main->getTrackNavigator(), region) : nullptr;
}

MidiRegionEventEditor* openEventEditor (MidiRegion& region)
{
    auto* main = mainWindow();
    // The dock may be null here, as the called overload checks it.
    return main != nullptr ? openEventEditor (main->getDockManager(), region) : nullptr;
}
} // namespace MidiEditorPanels
