#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/** What the main window's 40 ms timer shows: the processor load (every
    tick the newest figure, every tenth tick the mean of the last ten), the
    memory (refreshed every tenth tick), sample rate with block size (or
    that no audio device is open), and tempo. A plain model of the texts, driven by tests without a window.
    Message thread. */
class StatusReadout
{
public:
    struct Texts
    {
        juce::String cpu, ram, rate, tempo;
        /** Set on every tenth tick: the mean load for the load label and bar. */
        std::optional<int> meanLoad;
    };

    /** One tick with the newest load figure (percent) from the audio thread;
        without an open device the rate and block size mean nothing. */
    Texts tick (int newestLoad, bool deviceOpen, double sampleRate, int blockSize, double tempo);

    /** The mean of the ten stored figures, truncated, never below 0. */
    int getMeanLoad() const noexcept;
    int getLoad() const noexcept { return load; }

    static juce::String formatRate (double sampleRate, int blockSize);
    static constexpr const char* noDeviceText = "No audio device";
    static juce::String formatTempo (double tempo);
    static juce::String formatRam (std::optional<juce::int64> megabytes);

    /** The resident memory of this process in MiB (procfs statm), or none
        when it cannot be read. */
    static std::optional<juce::int64> readResidentMegabytes();

    /** Parses a statm line (pages) into MiB with this page size. */
    static std::optional<juce::int64> parseStatm (const juce::String& statm, juce::int64 pageSize);

private:
    std::array<int, 10> history {};
    int ringIndex = 0;
    int load = 0;
    juce::String ramText { "RAM: --" };
    int ramTick = 0;
};
