#pragma once

#include "project/tracks/TrackActionFixture.h"

#include "project/Project.h"
#include "project/Track.h"
#include "ui/main/FileImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** An arrangement with a selected track and the import commands' context
    around it; the message boxes are recorded as "title: text". */
class ImportFixture : public TrackActionFixture
{
public:
    ImportFixture()
    {
        Project::getInstance()->audioFiles.clear();
        Project::getInstance()->trackLength = 600;
    }

    ~ImportFixture() override { Project::getInstance()->audioFiles.clear(); }

    Track& selectTrack (Track::Type type, int channel = 1)
    {
        auto* track = navigator.addTrack (type, 44100.0);
        track->midiChannel = channel;
        return *track;
    }

    FileImport::Context context()
    {
        return { &navigator, 44100.0, [this] (juce::MessageBoxIconType, const juce::String& title, const juce::String& text)
                 {
                     boxes.add (title + ": " + text);
                 } };
    }

    juce::StringArray boxes;
};

/** Writes a WAV (or, with the AIFF format, an AIFF) file of numFrames frames (a first sample of 0.5, then silence). */
inline bool writeWavFile (const juce::File& file, int numFrames, int numChannels = 2, bool aiff = false)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiffFormat;
    auto& format = aiff ? static_cast<juce::AudioFormat&> (aiffFormat) : wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.release(), 44100.0, (unsigned int) numChannels, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, numFrames);
}

/** A MIDI file of the tracks given, in the time format given (ticks per quarter note, or negative for time code). */
inline bool writeMidiFile (const juce::File& file, short timeFormat, const std::vector<juce::MidiMessageSequence>& tracks)
{
    // The header's word as it stands, time code (negative) included: JUCE's
    // setSmpteTimeFormat would shift a negative number to build the same word.
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (timeFormat);

    for (const auto& track : tracks)
        midi.addTrack (track);

    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out, tracks.size() == 1 ? 0 : 1);
}
