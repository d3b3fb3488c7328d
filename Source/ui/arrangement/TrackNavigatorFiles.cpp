// The arrangement's files: the tracks file's content, recorded takes and
// bounces written as WAV files. Message thread.

#include "ui/arrangement/TrackNavigator.h"
#include "ui/arrangement/TimeLine.h"

#include "engine/TrackIn.h"
#include "graph/Module.h"
#include "project/AudioFileNames.h"
#include "project/Project.h"
#include "project/TrackUtil.h"
#include "project/TracksFileWriter.h"
#include "ui/patch/SynthEditor.h"

#include <unordered_map>

namespace
{
    /** The open device's rate; 0 without a device. */
    double deviceRateOrZero()
    {
        if (auto* project = Project::getInstance(); project != nullptr && project->deviceManager != nullptr)
            if (auto* device = project->deviceManager->getCurrentAudioDevice())
                return device->getCurrentSampleRate();

        return 0.0;
    }
}

// The link from a lane to the TrackIn that plays it is read from the patch: one pass over the
// modules builds a map, and the writer queries it for each lane through the lambda. Raw track
// pointers are the keys, so the map is valid only during this call.
juce::ValueTree TrackNavigator::getConfiguration() const
{
    // The editor's patch comes first; the project's root steps in when there is no editor or the
    // editor has no root. With neither, the map stays empty and the lanes are still written,
    // without an index.
    Module* root = patchEditor != nullptr ? patchEditor->root.get() : nullptr;

    if (auto* project = Project::getInstance(); root == nullptr && project != nullptr)
        root = project->root;

    std::unordered_map<const Track*, juce::int64> trackInIndex;

    if (root != nullptr && root->modules != nullptr)
        for (auto* module : *root->modules)
            if (auto* bridge = dynamic_cast<TrackIn*> (module); bridge != nullptr && bridge->getTrack() != nullptr)
                trackInIndex.emplace (bridge->getTrack(), bridge->index);   // the first TrackIn of a track plays it

    // The ruler's markers as the file stores them; none without a ruler.
    std::vector<TracksFileWriter::Marker> markers;

    if (timeLine != nullptr)
        for (const auto& marker : timeLine->getMarkers())
            markers.push_back ({ marker.position, marker.name, marker.type == TimelineMarker::Loop, marker.loopRepeats });

    // A null marker pointer means there is no ruler, which the writer can tell apart from a ruler
    // with an empty marker list.
    return TracksFileWriter::build (getTracks(), timeLine != nullptr ? &markers : nullptr, deviceRateOrZero(),
                                    [&trackInIndex] (const Track& track)
    {
        const auto found = trackInIndex.find (&track);
        // A lane without a TrackIn gives nullopt, not 0, since 0 would read as a module index.
        return found != trackInIndex.end() ? std::optional<juce::int64> (found->second) : std::nullopt;
    });
}

//==============================================================================
void TrackNavigator::persistTake (Track& track, AudioRegion& region, juce::int64 startSample)
{
    const auto audio = region.getAudio();
    const auto rate = Region::currentDeviceRate();   // the project's rate without a device

    // Written as a negated comparison so that a NaN rate is turned away along with zero and
    // negative ones.
    if (audio == nullptr || audio->getNumSamples() < 1 || ! (rate > 0.0))
        return;

    juce::File written;
    // One channel stays mono; two or more are written as stereo.
    const auto result = AudioFileNames::writeWav (*audio, rate, audio->getNumChannels() < 2 ? 1 : 2,
                                                  AudioFileNames::projectFolder ("recordings"),
                                                  AudioFileNames::fileName (track.name, "_rec_", startSample, rate), written);

    if (result.failed())
    {
        const auto line = "Recording-Persist: konnte WAV nicht schreiben: " + result.getErrorMessage();
        juce::Logger::writeToLog (line);

        // Kept as edited audio: the next save writes it into the edits folder.
        region.audioEdited = true;
        AudioFileNames::showWriteFailure (line);
        return;
    }

    // Reached only after a successful write, so the region never takes the id of a file that
    // failed. Clearing audioEdited marks the file as holding the take.
    const auto id = AudioFileNames::registerFile (written);
    region.clipReference = id;
    region.audioEdited = false;
    juce::Logger::writeToLog ("Recording-Persist: " + written.getFullPathName() + " (refId=" + id + ")");
}

//==============================================================================
void TrackNavigator::bounceSelectedRegionsInPlace()
{
    if (patchEditor == nullptr || patchEditor->root == nullptr)
        return;

    // The work list is complete before the first bounce, because the loop below adds and moves
    // lanes. A region counts when either its own flag or the dragger has it selected.
    std::vector<std::pair<Track*, Region*>> work;

    for (auto* track : getTracks())
        for (const auto& region : track->getRegions())
            if (region->selected || dragger.isSelected (region.get()))
                work.emplace_back (track, region.get());

    if (work.empty())
        return;

    const auto rate = Region::currentDeviceRate();
    int block = 64;

    // At least 64 frames per block: a project buffer of 32 renders with 64, one of 512 with 512.
    if (auto* project = Project::getInstance())
        block = juce::jmax (64, project->bufferSize.load());

    // Each bounce gets its own lane directly below the source. Two regions of lane 0 therefore end
    // up in reverse: the first bounce lands at 1, then the second takes 1 and pushes it to 2.
    for (auto& [track, region] : work)
    {
        // Only MIDI regions are rendered, and the track must still be a lane before it is used.
        if (dynamic_cast<MidiRegion*> (region) == nullptr || indexOfTrack (track) < 0)
            continue;

        const auto start = region->getStartPosition();
        const auto result = track->bounceRegionToBuffer (region, rate, block);

        if (result == nullptr)
            continue;

        juce::File written;
        const auto wrote = AudioFileNames::writeWav (*result, rate, 2, AudioFileNames::projectFolder ("bounces"),
                                                     AudioFileNames::fileName (track->name, "_bounce_", start, rate), written);
        juce::String id;

        // A failed write does not end the bounce: id stays empty, and the region placed below
        // keeps the audio in memory.
        if (wrote.wasOk())
        {
            id = AudioFileNames::registerFile (written);
        }
        else
        {
            const auto line = "Bounce-in-Place: konnte WAV nicht schreiben: " + wrote.getErrorMessage();
            juce::Logger::writeToLog (line);
            AudioFileNames::showWriteFailure (line);
        }

        auto* newTrack = TrackUtil::createAudioTrack (patchEditor, this, patchEditor->root.get());

        if (newTrack == nullptr)
            continue;

        const auto source = indexOfTrack (track);

        // The new lane goes right below its source; the moves take the engine lock.
        if (source >= 0 && indexOfTrack (newTrack) != source + 1)
        {
            int from = 0;
            auto detached = detachTrack (newTrack, from);
            // The source's index is looked up again after detaching, since removing a lane above
            // it would shift it by one.
            insertTrackAt (std::move (detached), indexOfTrack (track) + 1);
        }

        // The region starts where the source does but spans the whole rendered buffer, whatever
        // the source region's length.
        auto* placed = newTrack->addRegion (result.get(), rate, start, (juce::int64) result->getNumSamples());

        // Named after the region is in: a lane's first region would otherwise name it "new".
        newTrack->setName (track->name + " (bounce)");

        if (placed == nullptr)
            continue;

        if (id.isNotEmpty())
        {
            placed->name = id;
            placed->clipReference = id;
        }
        else
        {
            // Only in memory: the next save writes it into the edits folder.
            placed->audioEdited = true;
        }
    }
}
