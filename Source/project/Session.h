#pragma once

#include "ui/widgets/CustomLookAndFeel.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class Region;

/** Transient editing state of the arrangement that is not part of the
    document: the region clipboard and the audio format manager that tracks
    read their audio files with. Message thread only; creation is safe from
    any thread. */
class Session : public juce::ChangeBroadcaster
{
public:
    Session();  // use getInstance(); public only for the singleton holder
    ~Session() override;

    /** Shared by every new track; basic formats registered; owned. */
    juce::AudioFormatManager* getFormatManager() noexcept { return formatManager; }

    /** Empties the clipboard, deleting its copies. */
    void clearClipboard();

    /** Appends a copy of the part of the region that is heard (its trim and
        length, at its start); the clipboard owns the copy, so a cut region
        can be pasted after its track deleted it. */
    void addToClipboard (Region* region);

    /** The copies in the order they were added (owned by the session). */
    std::vector<Region*> getClipboard() const;

    /** A copy of what is heard of region at the same start, or null for a region of no known kind. */
    static std::unique_ptr<Region> copyOfHeardPart (Region& region, juce::AudioFormatManager& formats);

    /** When playback last started or stopped, or a recording started: whole
        seconds of the high-resolution millisecond counter. */
    juce::int64 playbackStartTime = 0;
    /** When a recording last stopped, in the same seconds. */
    juce::int64 recordingStopTime = 0;

    /** The high-resolution millisecond counter in whole seconds, as the two stamps hold it. */
    static juce::int64 secondsNow();

    JUCE_DECLARE_SINGLETON (Session, false)

private:
    std::vector<std::unique_ptr<Region>> regionClipboard;
    CustomLookAndFeel lookAndFeel;
    juce::AudioFormatManager* formatManager = nullptr;  // owned

    JUCE_DECLARE_NON_COPYABLE (Session)
};
