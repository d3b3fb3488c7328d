/*
 * Turns a chosen audio or MIDI file into a region of the track selected in the arrangement view.
 * The track is looked up through the Context at each call, and a failed precondition ends the
 * import before the track is touched. Audio is tied to the project's file table by an id, so the
 * region and the table entry must carry the same one. MIDI is first converted to a complete event
 * list, and a region is made only when that worked.
 */
#include "ui/main/FileImport.h"

#include "project/AudioFileTable.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/MidiFileImport.h"

#include <limits>

namespace
{
    // A context without a view counts as having no selection, so callers test one pointer for both
    // cases.
    Track* selectedTrack (const FileImport::Context& context)
    {
        return context.view != nullptr ? context.view->getCurrentTrack() : nullptr;
    }

    void warn (const FileImport::Context& context, const juce::String& title, const juce::String& text)
    {
        // The function may be empty; a refusal then passes without a message.
        if (context.showMessage)
            context.showMessage (juce::MessageBoxIconType::WarningIcon, title, text);
    }

    /** Samples a region starting at start may span before the project's track length. */
    juce::int64 roomFrom (juce::int64 start, double sampleRate)
    {
        auto* project = Project::getInstance();

        // With no project or no positive length, the bound is the largest int, 2147483647 samples,
        // whatever start is.
        if (project == nullptr || project->trackLength <= 0)
            return std::numeric_limits<int>::max();

        // The track length is in seconds: 60 at 44100 Hz gives 2646000 samples, and a start of
        // 441000 leaves 2205000. The result is zero or negative once start reaches the end.
        return (juce::int64) ((double) project->trackLength * sampleRate) - start;
    }
}

bool FileImport::canImportAudio (const Context& context)
{
    return selectedTrack (context) != nullptr;
}

bool FileImport::canImportMidi (const Context& context)
{
    auto* track = selectedTrack (context);

    if (track == nullptr)
    {
        warn (context, "No Track Selected", "Please select a MIDI or Instrument track before importing MIDI files.");
        return false;
    }

    if (track->getType() != Track::MIDI && track->getType() != Track::INSTRUMENT)
    {
        warn (context, "Invalid Track Type", "MIDI files can only be imported to MIDI or Instrument tracks.");
        return false;
    }

    return true;
}

void FileImport::importAudio (const Context& context, const juce::File& file)
{
    auto* track = selectedTrack (context);

    if (track == nullptr)
        return;

    const auto extension = file.getFileExtension().toLowerCase();

    // Ends silently, unlike importMidi, which warns about a wrong extension.
    if (extension != ".wav" && extension != ".aif" && extension != ".mp3")
        return;

    auto* project = Project::getInstance();

    if (project == nullptr)
        return;

    // A name that another file already holds gets a free id, so a reopened
    // project plays this region's own file.
    const auto id = AudioFileTable::idFor (project->audioFiles, file);

    // The region comes before the table entry, so a file that cannot be read leaves no entry
    // behind.
    if (track->addRegion (file, id, 0) == nullptr)
    {
        warn (context, "Import Error", "Failed to read audio file: " + file.getFileName());
        return;
    }

    project->audioFiles.emplace (id, file.getFullPathName());
    // The view needs no test here: selectedTrack returned a track, which it does only when there
    // is a view.
    context.view->repaint();
}

void FileImport::importMidi (const Context& context, const juce::File& file)
{
    // Besides warning the user, this check guarantees the view and the track that are dereferenced
    // without a test below.
    if (! canImportMidi (context))
        return;

    const auto extension = file.getFileExtension().toLowerCase();

    if (extension != ".mid" && extension != ".midi")
    {
        warn (context, "Invalid File Type", "Please select a valid MIDI file (.mid or .midi)");
        return;
    }

    auto& view = *context.view;
    auto& track = *view.getCurrentTrack();
    const juce::int64 start = view.getSamplePosition();
    auto converted = MidiFileImport::convert (file, context.sampleRate, track.midiChannel.load(),
                                                    roomFrom (start, context.sampleRate));

    if (! converted.has_value())
    {
        warn (context, "Import Error", "Failed to read MIDI file: " + file.getFileName());
        return;
    }

    // A file that converts but holds no tracks adds no region, yet still counts as imported and is
    // logged as such.
    if (converted->numTracks > 0)
    {
        auto* region = track.addMidiRegion (context.sampleRate, start, converted->length);

        if (region == nullptr)
        {
            warn (context, "Import Error", "Failed to read MIDI file: " + file.getFileName());
            return;
        }

        // All events at once: one thumbnail rebuild and one hand-over to playback.
        region->setMessageList (std::move (converted->events));
        region->repaint();
        juce::Logger::writeToLog ("Imported MIDI file with " + juce::String (converted->numTracks) + " tracks");
    }

    view.repaint();
    juce::Logger::writeToLog ("Successfully imported MIDI file: " + file.getFileName());
}
