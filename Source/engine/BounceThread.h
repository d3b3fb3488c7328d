#pragma once

#include "engine/OfflineRenderer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** Renders the arrangement offline on a thread of its own and writes it to a
    WAV file, and on request to an Ogg Vorbis file and an MP3 file made by
    the external encoder lame (started with an argument list, never through
    a shell). The audio is rendered at the engine's rate and converted to the
    chosen file rate, length and pitch kept.

    Every failure is logged with the file it concerns and kept as the outcome;
    a stopped export writes no file and says so. The engine's callback stays
    silent (bounce flag) while the thread runs; the flags and the arrangement
    position are restored at the end whatever happened.

    The hosted plug-ins are switched to offline processing when the thread
    object is made and back once the export has ended (a message posted to
    the message thread, which the thread does not wait for), or when the
    object goes away. Made and destroyed on the message thread. */
class BounceThread : public juce::Thread
{
public:
    struct Options
    {
        juce::File file;                 // the WAV file; the Ogg and MP3 files are named after it
        double seconds = 60.0;
        bool exportMp3 = false;
        bool exportOgg = false;
        double fileRate = 0.0;           // 0: the rate the engine renders at
        int bitDepth = 16;               // 16 or 24
        bool useMarkerRange = false;     // only the loop range, when one is set
        juce::String encoder;            // empty: Debian's /usr/bin/lame, else lame on the search path
        int encoderTimeoutMs = 3600000;
    };

    BounceThread (OfflineRenderer::Setup setup, Options options, std::function<void (float)> progress);
    ~BounceThread() override;

    void run() override;

    /** The outcome of the last run: ok, or the failures that were logged. */
    juce::Result getOutcome() const;

    /** Frames of an export that are refused as too long for memory. */
    static constexpr juce::int64 maxFrames = std::numeric_limits<int>::max() / 2;

    /** Writes the first numFrames frames of audio as WAV through a temporary
        file; a failure names the file. */
    static juce::Result writeWav (const juce::AudioBuffer<float>& audio, double rate, int bits, const juce::File& file);
    static juce::Result writeOgg (const juce::AudioBuffer<float>& audio, double rate, const juce::File& file);
    /** Runs the encoder on wav into mp3, draining its output; kills it after timeoutMs. */
    static juce::Result encodeMp3 (const juce::String& encoder, const juce::File& wav, const juce::File& mp3, int timeoutMs);

    /** The audio converted from one rate to another, length scaled. */
    static juce::AudioBuffer<float> convertRate (const juce::AudioBuffer<float>& audio, double fromRate, double toRate);

private:
    juce::Result render (juce::AudioBuffer<float>& audio, double rate);
    void finish (juce::Result outcome);

    OfflineRenderer::Setup setup;
    Options options;
    std::function<void (float)> progress;
    std::shared_ptr<OfflineRenderer::PluginMode> offlineMode;   // switched back on the message thread
    mutable juce::CriticalSection outcomeLock;
    juce::Result outcome { juce::Result::ok() };
};
