#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Checks, before anything is allocated for it, that what an audio file's
    header claims fits the file: a file of a few bytes must not make the
    program reserve gigabytes. Files come from anyone (drops, imports,
    projects, sampler slots). Any thread; no state. */
class AudioFileCheck
{
public:
    /** For RIFF/RF64 (WAV) and FORM (AIFF) files: every top-level chunk lies
        within the file. Other files pass. */
    static juce::Result checkChunks (const juce::File& file);

    /** The reader's length and channels against the file's size: for the
        uncompressed formats (WAV, AIFF) the sample data must be in the file,
        for MP3 no more than maxFramesPerByte frames per byte of file; other
        formats pass. */
    static juce::Result checkClaims (const juce::AudioFormatReader& reader, juce::int64 fileSize);

    /** More than MP3 packs into a byte (at its lowest rate it gives fewer
        than 50 frames per byte). */
    static constexpr juce::int64 maxFramesPerByte = 64;
};
