#include "ui/main/NewProject.h"

#include "project/TrackUtil.h"
#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

bool NewProject::start (SynthEditor& editor, TrackNavigator* arrangement)
{
    if (! editor.confirmDiscardIfDirty())
        return false;

    editor.setRunning (false);

    if (auto* project = Project::getInstance())
        project->untitled = true;

    // Before the patch goes: the tracks let go of their bridges and mixer strips first.
    if (arrangement != nullptr)
        arrangement->clearTracks();

    editor.cleanUp();
    editor.newFile();

    if (arrangement != nullptr)
        ensureDefaultAudioTracks (editor, *arrangement);

    // The default tracks are part of the empty project, not a change to save.
    editor.setDirty (false);

    editor.setRunning (true);
    return true;
}

void NewProject::ensureDefaultAudioTracks (SynthEditor& editor, TrackNavigator& arrangement)
{
    if (editor.root == nullptr)
        return;

    while (arrangement.getNumTracks() < defaultTrackCount)
        if (TrackUtil::createAudioTrack (&editor, &arrangement, editor.root.get()) == nullptr)
            break;

    if (auto* project = Project::getInstance())
        if (auto* undo = project->getUndoManager())
            undo->clearUndoHistory();
}
