#pragma once

#include "ui/widgets/CustomLookAndFeel.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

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

    /** Empties the clipboard; the regions themselves are not touched. */
    void clearClipboard();

    /** Appends a region that its track still owns; no copy is made until paste. */
    void addToClipboard (Region* region);

    /** The listed regions in the order they were added, leaving out any that
        has been deleted since the copy. */
    std::vector<Region*> getClipboard() const;

    /** When playback last started, in milliseconds. */
    juce::int64 playbackStartTime = 0;

    JUCE_DECLARE_SINGLETON (Session, false)

private:
    // The clipboard refers to regions owned by their tracks; a region deleted
    // later (for example with its track) drops out instead of dangling.
    std::vector<juce::Component::SafePointer<Region>> regionClipboard;
    CustomLookAndFeel lookAndFeel;
    juce::AudioFormatManager* formatManager = nullptr;  // owned

    JUCE_DECLARE_NON_COPYABLE (Session)
};
