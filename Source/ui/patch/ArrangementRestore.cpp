/*
 * Restores a patch's arrangement from two side files, one with the tempo and audio file paths, the
 * other with tracks and markers. openTracks reads the audio side first and stops if that fails; it
 * then applies tempo and paths, reads the tracks file and hands its tree to TracksFileReader.
 * Audio side values therefore stay applied even when the tracks file turns out missing or damaged.
 * The outcome goes back as a juce::Result, with reasons also written to the log.
 */
#include "ui/patch/ArrangementRestore.h"

#include "NumberText.h"
#include "ui/arrangement/TimeLine.h"

#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "project/Project.h"
#include "project/Region.h"
#include "project/TracksFileReader.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/ProjectSaver.h"
#include "ui/patch/SynthEditor.h"

#include <cmath>
#include <sys/stat.h>

namespace
{
    void log (const juce::String& line)
    {
        juce::Logger::writeToLog (line);
    }

    // Wrapped in CharPointer_UTF8 because juce::String expects plain ASCII from an ordinary char
    // pointer.
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
}

ArrangementRestore::SideFile ArrangementRestore::readSideFile (const juce::File& file, juce::ValueTree& tree)
{
    struct stat info {};

    // Every failure of stat counts as missing, not only an absent file.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return SideFile::missing;

    // Checked before loading: directories, pipes and other special files are turned away unread,
    // and the size limit keeps a huge file out of memory. A file of exactly maxSideFileBytes still
    // passes.
    if (! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxSideFileBytes)
        return SideFile::damaged;

    return ModuleUtils::parsePatch (file.loadFileAsString(), tree).wasOk() ? SideFile::read : SideFile::damaged;
}

void ArrangementRestore::applyAudioSide (const juce::ValueTree& side)
{
    auto* project = Project::getInstance();

    if (project == nullptr)
        return;

    // A side file without a tempo sets 120 BPM; one with a tempo out of range leaves the project's
    // current tempo in place.
    const auto tempo = side.hasProperty ("tempo") ? NumberText::toDouble (side.getProperty ("tempo").toString()) : 120.0;

    // The program's widest tempo range; anything else would stretch every
    // audio region that follows the tempo beyond use.
    if (std::isfinite (tempo) && tempo >= 20.0 && tempo <= 999.0)
        project->setTempoAndPublish ((float) tempo);
    else
        log ("openTracks: tempo " + side.getProperty ("tempo").toString() + " is outside 20 to 999 BPM; not applied");

    // Without a first child, getChild returns an invalid tree and the loop runs zero times.
    for (const auto& entry : side.getChild (0))
    {
        const auto refId = entry.getProperty ("refId").toString();
        project->audioFiles.emplace (refId, entry.getProperty ("path").toString());   // an id present keeps its path
    }
}

juce::Result ArrangementRestore::openTracks (SynthEditor& editor, const juce::File& patchFile)
{
    const auto audioFile = ProjectSaver::audioSideFileFor (patchFile);
    const auto tracksFile = ProjectSaver::tracksSideFileFor (patchFile);

    juce::ValueTree side;
    const auto audioState = readSideFile (audioFile, side);

    if (audioState != SideFile::read)
    {
        // Without the audio side file nothing of the arrangement is restored;
        // a save would then replace a tracks file that still holds it.
        if (audioState == SideFile::missing && ! tracksFile.exists())
            return juce::Result::ok();

        const auto why = "openTracks: audio side file " + juce::String (audioState == SideFile::missing ? "missing" : "unreadable")
                       + " at " + audioFile.getFullPathName() + dash + "arrangement not restored.";
        log (why);
        return juce::Result::fail (why);
    }

    applyAudioSide (side);

    juce::ValueTree tracks;
    const auto tracksState = readSideFile (tracksFile, tracks);

    if (tracksState != SideFile::read)
    {
        const auto why = "openTracks: tracks XML missing or unparsable at " + tracksFile.getFullPathName()
                       + dash + "skipping track restore.";
        log (why);
        // A missing tracks file is logged but counts as success; one that exists and cannot be
        // read is reported as a failure.
        return tracksState == SideFile::missing ? juce::Result::ok() : juce::Result::fail (why);
    }

    auto* navigator = editor.navigator;

    // Without a navigator or a root there is nowhere to put the tracks; this is logged only if the
    // file holds something, and still counts as success.
    if (navigator == nullptr || editor.root == nullptr)
    {
        if (tracks.getNumChildren() > 0)
            log ("openTracks: no arrangement view" + dash + "the tracks of " + tracksFile.getFullPathName() + " are not restored.");

        return juce::Result::ok();
    }

    // Stays off until the tracks, headers and markers are in place. A return added before the
    // matching setRunning (true) would leave the editor stopped.
    editor.setRunning (false);
    TracksFileReader reader (*navigator, *editor.root, editor.mixerPanel.get(), Region::currentDeviceRate());
    reader.restore (tracks);

    // Each header was made when its lane was added, before the lane took the
    // name and the values the file gives it.
    navigator->syncTrackControls();

    // The ruler's markers: those the file holds replace the ones on screen.
    if (auto* ruler = navigator->getTimeLine())
    {
        ruler->clearMarkers();

        for (const auto& marker : TracksFileReader::readMarkers (tracks.getChildWithName ("Markers")))
            navigator->addMarker (TimelineMarker::at (marker.position, marker.name,
                                                      marker.loop ? TimelineMarker::Loop : TimelineMarker::Normal,
                                                      marker.loopRepeats));
    }

    editor.setRunning (true);
    return juce::Result::ok();
}
