#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** Per-channel level display of the device input, in dB (-60 ... +6).

    The audio callback writes the levels of the entries that exist; the number
    of entries changes only on the message thread (setNumChannels). The entries
    live in a fixed array, so changing their number never moves memory that
    the audio thread is writing.

    This form holds the entries and their count; the drawing is added by the
    widgets' own work. */
class AudioLevelMeter : public juce::Component
{
public:
    static constexpr int maxChannels = 64;
    static constexpr float minimumLevel = -60.0f;

    struct ChannelData
    {
        std::atomic<float> level { minimumLevel };  // dB
    };

    AudioLevelMeter();
    ~AudioLevelMeter() override;

    /** Message thread. The count is limited to 0 ... maxChannels. */
    void setNumChannels (int numChannels);
    int getNumChannels() const noexcept { return channelCount.load(); }

    /** The entry of a channel, or null when the meter has none for it. */
    ChannelData* getChannel (int channel) noexcept;

private:
    std::array<ChannelData, maxChannels> channels;
    std::atomic<int> channelCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLevelMeter)
};
