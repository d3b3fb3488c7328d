#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

/** Per-channel level display of the device input: one vertical bar per
    channel on a -60 ... +6 dB scale with a smoothed level, a peak-hold line,
    the channel number and the level as text, and a "PRE"/"POST" toggle.

    The audio callback writes each channel's level (one relaxed float store);
    everything else, including the 16 ms ballistics timer, runs on the message
    thread. The entries live in a fixed array, so changing their number never
    moves memory that the audio thread is writing. */
class AudioLevelMeter : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int maxChannels = 64;
    static constexpr float minimumLevel = -60.0f;
    static constexpr float maximumLevel = 6.0f;
    static constexpr int peakHoldTicks = 90;         // about 1.44 s at 16 ms
    static constexpr int activeTickMs = 16, restingTickMs = 100;
    static constexpr float peakFallPerTick = 1.0f / 60.0f;

    struct ChannelData
    {
        std::atomic<float> level { minimumLevel };  // dB, written by the audio thread
        float peak = minimumLevel;                  // dB, message thread
        float displayLevel = minimumLevel;          // dB, message thread
        int peakHoldTicks = 0;

        void reset() noexcept;
    };

    AudioLevelMeter();
    ~AudioLevelMeter() override;

    /** Called with the new toggle state (true = "PRE") after a click on it. */
    std::function<void (bool)> onPrePostChanged;

    /** Message thread. A new count (limited to 0 ... maxChannels) resets every channel. */
    void setNumChannels (int numChannels);
    int getNumChannels() const noexcept { return channelCount.load(); }

    /** The entry of a channel, or null when the meter has none for it. */
    ChannelData* getChannel (int channel) noexcept;

    /** One step of the ballistics (what the timer runs every 16 ms); returns
        whether anything visible moved. */
    bool advanceBallistics();

    juce::ToggleButton& getPrePostButton() noexcept { return prePostButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The colour of a bar filled to this fraction of the scale (0 ... 1). */
    static juce::Colour barColour (float fraction) noexcept;

private:
    void timerCallback() override;

    std::array<ChannelData, maxChannels> channels;
    std::atomic<int> channelCount { 0 };
    juce::ToggleButton prePostButton { "POST" };
    juce::Colour backgroundColour { 0xff2a2a2a };
    juce::Colour barFrameColour { 0xff555555 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLevelMeter)
};
