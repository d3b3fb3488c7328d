#include "project/AudioFileCheck.h"

namespace
{
    juce::Result refused (const juce::File& file, const juce::String& why)
    {
        return juce::Result::fail (file.getFileName() + ": " + why);
    }

    bool isFourCC (const char* bytes, const char* text) noexcept
    {
        return std::memcmp (bytes, text, 4) == 0;
    }
}

juce::Result AudioFileCheck::checkChunks (const juce::File& file)
{
    juce::FileInputStream in (file);

    // A file that cannot be opened has no claims: the reader reports it.
    if (in.failedToOpen())
        return juce::Result::ok();

    const auto fileSize = in.getTotalLength();
    char id[4] = {};

    if (in.read (id, 4) != 4)
        return juce::Result::ok();

    const bool riff = isFourCC (id, "RIFF"), rf64 = isFourCC (id, "RF64"), aiff = isFourCC (id, "FORM");

    if (! (riff || rf64 || aiff))
        return juce::Result::ok();

    // The outer size is not checked: writers that stream leave it 0 or too
    // large, and the reader bounds itself by the chunks it finds.
    in.skipNextBytes (8);
    juce::int64 dataSize64 = -1;   // RF64: the real size of "data", from "ds64"

    while (in.getPosition() + 8 <= fileSize)
    {
        char chunk[4] = {};
        in.read (chunk, 4);
        const auto size = (juce::uint32) (aiff ? in.readIntBigEndian() : in.readInt());
        const auto start = in.getPosition();
        juce::int64 claimed = size;

        if (rf64 && isFourCC (chunk, "ds64") && size >= 16)
        {
            in.readInt64();   // size of the whole file's chunk
            dataSize64 = in.readInt64();
        }

        if (rf64 && isFourCC (chunk, "data") && size == 0xffffffffu)
            claimed = dataSize64;

        if (claimed < 0 || claimed > fileSize - start)
            return refused (file, "a chunk claims more than the file holds");

        // Chunks start on even bytes: RIFF pads odd sizes, AIFF aligns the
        // next chunk's position (as the readers step over them).
        auto next = start + claimed;
        next += aiff ? (next & 1) : (claimed & 1);
        in.setPosition (juce::jmin (next, fileSize));
    }

    return juce::Result::ok();
}

juce::Result AudioFileCheck::checkClaims (const juce::AudioFormatReader& reader, juce::int64 fileSize)
{
    const auto frames = reader.lengthInSamples;
    const auto channels = (juce::int64) reader.numChannels;
    const auto name = reader.getFormatName();

    if (frames <= 0 || channels <= 0)
        return juce::Result::fail ("no audio");

    if (name.startsWithIgnoreCase ("WAV") || name.startsWithIgnoreCase ("AIFF"))
    {
        const auto bytesPerSample = juce::jmax ((juce::int64) 1, (juce::int64) reader.bitsPerSample / 8);

        // frames * channels * bytesPerSample > fileSize, without overflowing.
        if (frames > fileSize / channels / bytesPerSample)
            return juce::Result::fail ("the header claims more samples than the file holds");
    }
    else if (name.containsIgnoreCase ("MP3") && frames / channels > fileSize * maxFramesPerByte)
    {
        // An MP3 frame of 1152 samples takes tens of bytes at the lowest
        // rate; compressed formats whose silence packs tighter (FLAC, Ogg)
        // are left to their readers.
        return juce::Result::fail ("the header claims more audio than the file can hold");
    }

    return juce::Result::ok();
}
