#pragma once

#include "Support/TemporaryHome.h"

#include "project/MidiRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace midiediting
{
inline juce::MidiMessage on (int note, double time, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage (0x90 | (channel - 1), note, velocity, time);
}

inline juce::MidiMessage off (int note, double time, int channel = 1)
{
    return juce::MidiMessage (0x80 | (channel - 1), note, 0, time);
}

/** A region of a million samples at 48 kHz holding list (stored times as given). */
inline std::unique_ptr<MidiRegion> makeRegion (const MidiRegion::Messages& list, juce::int64 start = 0)
{
    auto region = std::make_unique<MidiRegion> (start, 1000000, 48000.0, nullptr);
    region->setMessageList (list);
    return region;
}

/** One message as "60+100@1000" (note-on, velocity), "60-@2000" (note-off) or "b0:7:1@5" (others). */
inline juce::String word (const juce::MidiMessage& m)
{
    const auto time = "@" + juce::String ((juce::int64) std::floor (m.getTimeStamp()));
    const auto channel = m.getChannel() > 1 ? "/" + juce::String (m.getChannel()) : juce::String();

    if (m.isNoteOn (false))
        return juce::String (m.getNoteNumber()) + "+" + juce::String (m.getVelocity()) + channel + time;

    if (m.isNoteOff (true))
        return juce::String (m.getNoteNumber()) + "-" + channel + time;

    juce::StringArray bytes;

    for (int i = 0; i < m.getRawDataSize(); ++i)
        bytes.add (juce::String::toHexString (m.getRawData()[i]));

    return bytes.joinIntoString (":") + time;
}

/** What playback reads of the region, in list order. */
inline juce::String played (const MidiRegion& region)
{
    juce::StringArray words;

    for (const auto& m : *region.getPlayableMessages())
        words.add (word (m));

    return words.joinIntoString (" ");
}

/** The same, sorted by time and then text: for results whose list order does not matter. */
inline juce::String playedByTime (const MidiRegion& region)
{
    auto list = *region.getPlayableMessages();
    std::stable_sort (list.begin(), list.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        return a.getTimeStamp() != b.getTimeStamp() ? a.getTimeStamp() < b.getTimeStamp() : word (a) < word (b);
    });

    juce::StringArray words;

    for (const auto& m : list)
        words.add (word (m));

    return words.joinIntoString (" ");
}
} // namespace midiediting
