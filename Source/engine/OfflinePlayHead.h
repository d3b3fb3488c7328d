#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The play head a hosted plug-in is given: the position the hosting module
    stored for the block it is about to process, in 4/4.

    The position is written and read on the processing thread only (the
    hosting module stores it under its processing lock right before the
    plug-in runs); the two flags are set from other threads. */
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    OfflinePlayHead()
    {
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        position.setIsPlaying (false);
        position.setIsRecording (false);
    }

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void setPosition (const PositionInfo& newPosition) noexcept { position = newPosition; }

    std::atomic<bool> playing { false };
    std::atomic<bool> recording { false };

private:
    PositionInfo position;
};
