/*
 * Turns the arrangement entries of a menu into calls on the view, its tracks and the host window.
 * perform() first handles the items that can open the arrangement view themselves or report their
 * own problems, then those that work only on a view that already exists, with its current track
 * and region. Edits that are undoable actions go through performTransaction(); the others call
 * each track directly. Lengths in samples come from the project's sample rate and tempo, read at
 * the moment of the click. The stem import uses the project's undo manager itself, because it
 * needs many tracks in one transaction.
 */
#include "ui/main/ArrangementMenuActions.h"

#include "project/AudioFileTable.h"
#include "project/AudioRegion.h"
#include "project/FadeRegionAction.h"
#include "project/NormalizeRegionAction.h"
#include "project/Project.h"
#include "project/Session.h"
#include "project/Track.h"
#include "project/TrackDeleteAction.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/MainMenuHost.h"
#include "ui/main/MainMenuIds.h"
#include "ui/patch/SynthEditor.h"

namespace
{
    // Without a project the rate falls back to 44100, so the lengths computed from it stay usable.
    double projectSampleRate()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? project->sampleRate.load() : 44100.0;
    }

    // Falls back to 120 beats per minute without a project. The value can still be 0 or less if
    // the project holds that; the length functions below catch it.
    double projectTempo()
    {
        auto* project = Project::getInstance();
        return project != nullptr ? (double) project->tempo.load() : 120.0;
    }

    /** Every lane in order; the list is asked again before each one, so an
        action that removes lanes cannot make the walk skip or repeat past the end. */
    template <typename Action>
    void forEachTrack (TrackNavigator& view, Action&& action)
    {
        for (int i = 0; i < view.getNumTracks(); ++i)
            if (auto* track = view.getTrack (i))
                action (*track);
    }

    // Takes over the action: callers pass a fresh one and must not use it afterwards. Without a
    // patch editor it is performed once and deleted here, so that change cannot be undone.
    void performTransaction (MainMenuHost& host, juce::UndoableAction* action)
    {
        if (auto* editor = host.getPatchEditor())
        {
            editor->performTransaction (action);
            editor->repaint();
            return;
        }

        std::unique_ptr<juce::UndoableAction> owned (action);
        owned->perform();
    }
}

// Four beats of 60 / tempo seconds each, cut to whole samples: at 44100 Hz and 120 bpm, 0.5 * 4 *
// 44100 = 88200. A tempo of 0 or below gives 0 instead of dividing by it.
juce::int64 ArrangementMenuActions::barLength (double sampleRate, double tempo)
{
    return tempo > 0.0 ? (juce::int64) (60.0 / tempo * 4.0 * sampleRate) : 0;
}

int ArrangementMenuActions::sixteenthLength (double sampleRate, double tempo)
{
    return tempo > 0.0 ? (int) (sampleRate * 60.0 / tempo * 0.25) : 0;
}

void ArrangementMenuActions::addTrack (MainMenuHost& host, AddTrackAction::Type type, const juce::String& name,
                                       const juce::File& moduleFile)
{
    auto* view = host.openTrackView();

    if (view == nullptr)
        return;

    // The patch editor may be null here; the action is then created with a null editor and
    // performed without undo.
    performTransaction (host, new AddTrackAction (host.getPatchEditor(), view, type, name, moduleFile));
}

bool ArrangementMenuActions::perform (MainMenuHost& host, int itemId)
{
    using namespace MainMenuIds;

    switch (itemId)
    {
        case addAudioTrack:  addTrack (host, AddTrackAction::Audio, {}, {}); return true;
        case addMidiTrack:   addTrack (host, AddTrackAction::Midi, {}, {}); return true;

        // The view is opened before the chooser, so no plugin is asked for when there is nowhere
        // to put the track. The callback keeps a reference to host, which must still exist when
        // the choice arrives; an empty name adds nothing.
        case addInstrumentTrack:
            if (host.openTrackView() != nullptr)
                host.chooseInstrumentPlugin ([&host] (juce::String name)
                {
                    if (name.isNotEmpty())
                        addTrack (host, AddTrackAction::PluginInstrument, name, {});
                });
            return true;

        case importStems: importStemsFromFolder (host); return true;
        case detectBpm:   detectTempoOfRegion (host); return true;
        default: break;
    }

    // The two range tests rely on the numeric order of the ids in MainMenuIds. An id inserted
    // inside a range is claimed here and reported as handled, even without a case in the switch
    // below.
    const bool isArrangementItem = itemId == play || itemId == addMidiClip || itemId == quantize
                                || (itemId >= duplicateRegions && itemId <= consolidateRegions)
                                || itemId == deleteTrack || (itemId >= bounceInPlace && itemId <= openMessageEditor);

    if (! isArrangementItem)
        return false;

    auto* view = host.getTrackNavigator();

    // The item belongs to this class even though nothing can be done, so the answer is true and
    // the caller need not look for another handler.
    if (view == nullptr)
        return true;

    auto* track = view->getCurrentTrack();
    // Either pointer may be null from here on; each case that uses one checks it first.
    auto* region = track != nullptr ? track->getCurrentRegion() : nullptr;

    switch (itemId)
    {
        case play: view->setPlaying (true); break;

        case addMidiClip:
            if (track != nullptr)
                track->addMidiRegion (projectSampleRate(), view->getSamplePosition(), barLength (projectSampleRate(), projectTempo()));
            break;

        case quantize:
            if (region != nullptr)
                region->quantize (sixteenthLength (projectSampleRate(), projectTempo()));
            break;

        case duplicateRegions: forEachTrack (*view, [] (Track& t) { t.duplicateSelectedRegions(); }); break;
        case splitAtMarker:    forEachTrack (*view, [] (Track& t) { t.splitRegion(); }); break;
        case deleteRegions:    forEachTrack (*view, [] (Track& t) { t.removeSelectedRegions(); }); break;
        case reverseRegions:   forEachTrack (*view, [] (Track& t) { t.reverseSelectedAudioRegions(); }); break;
        case normalizeRegion:  performTransaction (host, new NormalizeRegionAction (view)); break;
        case fadeRegion:       performTransaction (host, new FadeRegionAction (view)); break;

        case consolidateRegions:
            forEachTrack (*view, [] (Track& t)
            {
                // Merging is tried first, and consolidating is the fallback for a track whose
                // merge reports false. The choice is made per track, so one click can do both on
                // different tracks.
                if (! t.mergeSelectedRegions())
                    t.consolidateSelectedRegions();
            });
            break;

        case deleteTrack:
            if (track != nullptr)
                performTransaction (host, new TrackDeleteAction (view, host.getPatchEditor(), track));
            break;

        case bounceInPlace: host.bounceSelectedRegionsInPlace (*view); break;

        case cutRegions:
        case copyRegions:
            // Cleared once before the walk, so that what one track copies is not thrown away when
            // the next track's turn comes.
            Session::getInstance()->clearClipboard();
            forEachTrack (*view, [] (Track& t) { t.copySelectedRegions(); });

            // Cutting removes only after every track has copied; the other order would leave no
            // selected regions to copy.
            if (itemId == cutRegions)
                forEachTrack (*view, [] (Track& t) { t.removeSelectedRegions(); });
            break;

        case pasteAtMarker:
            if (track != nullptr)
                track->pasteRegions (view->getSamplePosition());
            break;

        case openPianoRoll:
        case openMessageEditor:
            // The cast gives null both for no region and for one that is not MIDI, so neither
            // editor opens then.
            if (auto* midiRegion = dynamic_cast<MidiRegion*> (region))
            {
                if (itemId == openPianoRoll)
                    host.openPianoRoll (*midiRegion);
                else
                    host.openEventEditor (*midiRegion);
            }
            break;

        default: break;
    }

    return true;
}

void ArrangementMenuActions::importStemsFromFolder (MainMenuHost& host)
{
    const auto folder = host.chooseFolder (stemsChooserTitle);

    // An empty File stands for no choice. The view is opened only after this test, so backing out
    // leaves the window as it was.
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    auto* view = host.openTrackView();
    auto* editor = host.getPatchEditor();

    if (view == nullptr)
        return;

    // Looks in the folder itself, not in its subfolders. Sorting fixes the order in which the
    // tracks are added, which the file system does not guarantee.
    auto stems = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    stems.sort();   // by full path

    auto* project = Project::getInstance();

    if (project == nullptr || project->getUndoManager() == nullptr)
        return;

    // All stems form one undoable step.
    auto& undoManager = *project->getUndoManager();
    // Started once, before the loop; a new transaction per stem would need one undo for each
    // track.
    undoManager.beginNewTransaction();

    for (const auto& stem : stems)
    {
        const auto name = stem.getFileNameWithoutExtension();
        auto* action = new AddTrackAction (editor, view, AddTrackAction::Audio, name, juce::File());

        // The undo manager deletes an action that fails.
        if (! undoManager.perform (action))
            continue;

        auto* track = action->getTrack();

        if (track == nullptr)
            continue;

        track->setName (name);

        // A name that another file holds already gets a free id (see AudioFileTable).
        const auto id = AudioFileTable::idFor (project->audioFiles, stem);

        // The file is entered in the project's table only when a region really uses it. A stem
        // whose region fails keeps its new track, and the loop goes on.
        if (track->addRegion (stem, id, 0) != nullptr)
            project->audioFiles.emplace (id, stem.getFullPathName());
    }

    view->adjustHeight();
    view->repaint();

    if (editor != nullptr)
        editor->repaint();
}

// Works on the existing view and does not open one. No selected region ends it silently, while a
// region of the wrong kind or without audio gets a message.
void ArrangementMenuActions::detectTempoOfRegion (MainMenuHost& host)
{
    auto* view = host.getTrackNavigator();
    auto* track = view != nullptr ? view->getCurrentTrack() : nullptr;
    auto* region = track != nullptr ? track->getCurrentRegion() : nullptr;

    if (region == nullptr)
        return;

    auto* audioRegion = dynamic_cast<AudioRegion*> (region);

    if (audioRegion == nullptr)
    {
        host.showMessage (juce::MessageBoxIconType::WarningIcon, "Error", "Selected region is not an audio region.");
        return;
    }

    const auto audio = audioRegion->getAudio();

    if (audio == nullptr)
    {
        host.showMessage (juce::MessageBoxIconType::WarningIcon, "Error", "No audio data found in the selected region.");
        return;
    }

    // The detector is given the project's sample rate. An empty result means no tempo was found
    // and gets its own text.
    if (const auto bpm = host.detectTempo (*audio, projectSampleRate()))
        host.showMessage (juce::MessageBoxIconType::WarningIcon, "BPM Result", "The region has " + juce::String (*bpm) + " bpm");
    else
        host.showMessage (juce::MessageBoxIconType::WarningIcon, "BPM Result", "The tempo of the region could not be detected.");
}
