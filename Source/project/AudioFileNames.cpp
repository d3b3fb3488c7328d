/*
 * Turns audio held in memory into a WAV file on disk and gives that file an id in the project's
 * table. The steps are separate static functions: a name is composed, a folder chosen, the buffer
 * written, and the resulting path entered under a clip id. The folder choice and the registration
 * consult the open Project and have a fallback for when there is none. Writing reports through a
 * juce::Result whose failure text starts with the path concerned.
 */
#include "project/AudioFileNames.h"

#include "project/AtomicFileWriter.h"
#include "project/Project.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

juce::String AudioFileNames::fileName (const juce::String& trackName, const juce::String& infix,
                                       juce::int64 startSample, double sampleRate)
{
    static const juce::String replaced (" /\\:*?\"<>|\t\n\r");
    // Milliseconds counted from sample 0; a rate of zero or less gives 0. 3,000,000 samples at
    // 44100 Hz are 68027 ms, which prints as "01m08s027".
    const auto ms = sampleRate > 0.0 ? (juce::int64) std::llround ((double) startSample / sampleRate * 1000.0) : 0;
    const auto tail = infix + juce::String::formatted ("%02lldm%02llds%03lld", (long long) (ms / 60000),
                                                       (long long) ((ms / 1000) % 60), (long long) (ms % 1000))
                    + ".wav";

    // Room for the counter a second file of the same name gets.
    const auto budget = (size_t) maxFileNameBytes - tail.getNumBytesAsUTF8() - 8;
    juce::String safeName;

    for (auto character : trackName)
    {
        const juce::juce_wchar next = replaced.containsChar (character) ? juce::juce_wchar ('_') : character;

        // Counts UTF-8 bytes, not characters, and stops before the one that would not fit, so a
        // multi-byte character is not cut in half. With the 13-byte tail "01m08s027.wav" the track
        // name may take 255 - 13 - 8 = 234 bytes.
        if (safeName.getNumBytesAsUTF8() + juce::CharPointer_UTF8::getBytesRequiredFor (next) > budget)
            break;

        safeName << juce::String::charToString (next);
    }

    return safeName + tail;
}

juce::File AudioFileNames::projectFolder (const juce::String& child)
{
    if (auto* project = Project::getInstance())
    {
        const auto path = project->file.getFullPathName();

        if (path.isNotEmpty() && ! project->untitled && project->file.getParentDirectory().isDirectory())
            return project->file.getParentDirectory().getChildFile (child);
    }

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Wirebank").getChildFile (child);
}

juce::Result AudioFileNames::writeWav (const juce::AudioBuffer<float>& buffer, double sampleRate, int channels,
                                       const juce::File& folder, const juce::String& name, juce::File& written)
{
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return juce::Result::fail (folder.getChildFile (name).getFullPathName());

    // Chosen once and used for the write, the failure text and the result, so the caller learns
    // the numbered name.
    const auto target = folder.getChildFile (name).getNonexistentSibling (true);
    const auto failure = juce::Result::fail (target.getFullPathName());
    channels = juce::jlimit (1, 2, channels);

    // The negated comparison also catches NaN, which "sampleRate <= 0.0" would let through.
    if (! (sampleRate > 0.0))
        return failure;

    wirebank::AtomicFileWriter file (target);

    {
        // This scope ends the writer before commit(): its destructor completes the WAV header and
        // closes the stream, so the commit works on finished bytes.
        auto stream = file.createStream();

        if (stream == nullptr)
            return failure;

        juce::WavAudioFormat wav;
        // The writer takes over the stream only when it is created successfully, so the unique_ptr
        // keeps it until the null check has passed.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) channels,
                                                                               16, {}, 0));
        if (writer == nullptr)
            return failure;

        stream.release();  // the writer owns it now

        if (buffer.getNumChannels() > 0 && ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return failure;
    }

    // Every write, the flush, the sync and the rename are checked there.
    if (const auto committed = file.commit(); committed.failed())
        return juce::Result::fail (target.getFullPathName() + " (" + committed.getErrorMessage() + ")");

    // Set only after a successful commit; on failure the caller's File keeps its value.
    written = target;
    return juce::Result::ok();
}

juce::String AudioFileNames::registerFile (const juce::File& file)
{
    const auto base = file.getFileNameWithoutExtension();
    const auto path = file.getFullPathName();
    auto* project = Project::getInstance();

    if (project == nullptr)
        return base;

    auto id = base;

    for (int counter = 2;; ++counter)
    {
        const auto found = project->audioFiles.find (id);

        if (found == project->audioFiles.end())
        {
            project->audioFiles.emplace (id, path);
            return id;
        }

        // An id that already maps to this path is reused, so registering a file twice in an
        // unchanged table adds no second entry.
        if (found->second == path)
            return id;

        id = base + "(" + juce::String (counter) + ")";
    }
}

void AudioFileNames::showWriteFailure (const juce::String& text)
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio not written",
                                                text + "\n\nThe audio stays in the project and is written again with the next save.");
}
