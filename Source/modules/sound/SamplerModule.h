#pragma once

#include "graph/Module.h"
#include "modules/sound/SampleRenderThread.h"
#include "modules/sound/dsp/Sampler.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <memory>

class SampleEditor;

/** The "Sampler" prefab: one sample slot per MIDI note, all playing at once; a
    gate on "E" restarts its note's slot, the per-note values on "A" set the slot
    volumes, "P" the pitch of the selected slot. It can record its two audio inputs
    into a WAV file in ~/.Wirebank and load the take into the selected slot.

    Threads: process() runs on the audio thread and neither allocates, renders nor
    frees sample memory; pitch changes are rendered on the shared render thread.
    Gates arrive on the sender's thread; selectSample() may run there (slots come
    from a pool made at construction, the waveform is refreshed on the message
    thread). Recording control, file loads and drawing run on the message thread. */
class SamplerModule : public Module, public juce::Timer
{
public:
    static constexpr int numSlots = 128;
    static constexpr int recordBufferFrames = 1048576;

    SamplerModule (double sampleRate, int bufferSize, juce::AudioFormatManager* formatManager);
    ~SamplerModule() override;

    void paint (juce::Graphics& g) override;
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override { return "Sound sources"; }
    void setSampleRate (float rate) override;
    void setBuffersize (int size) override;
    void timerCallback() override;

    /** Selects slot (0...127; others are ignored), making its Sampler when it has
        none yet, and shows its waveform. */
    void selectSample (int slot);

    /** Starts recording the "L"/"R" inputs into the record ring (message thread). */
    void startRecording();

    /** Stops recording, writes the take as a 16-bit stereo WAV named after the
        millisecond counter into ~/.Wirebank (never over an earlier file) and loads
        it into the selected slot. Returns the failure when the take could not be
        written or loaded; without a running recording it does nothing. */
    juce::Result stopRecording();

    /** The outcome of the last stopRecording() that wrote (or failed to write) a take. */
    juce::Result getLastRecordingResult() const { return lastRecordingResult; }

    /** Renders the pitch changes that process() asked for, now, on the calling
        thread (the render thread does this by itself). */
    void renderPendingPitches();

    /** Resets the module's waveform to the selected slot's sample and repaints. */
    void showSelectedWaveform();

    Sampler* getSlot (int slot) const noexcept
    {
        return slot >= 0 && slot < numSlots ? slots[(size_t) slot].load() : nullptr;
    }

    int getSelectedSlot() const noexcept { return selectedSlot; }
    bool isRecording() const noexcept { return recording; }
    int getRecordedCount() const noexcept { return recordedCount; }
    SampleEditor* getEditor() const noexcept { return editor.get(); }
    juce::AudioThumbnail& getThumbnail() noexcept { return *thumbnail; }

    std::array<std::atomic<Sampler*>, numSlots> slots {};
    std::array<juce::String, numSlots> samplePaths;
    std::atomic<int> selectedSlot { 64 };
    juce::AudioFormatManager* formatManager;
    float markerX = 20.0f;

private:
    struct PitchRenderer : public juce::TimeSliceClient
    {
        explicit PitchRenderer (SamplerModule& m) : module (m) {}
        int useTimeSlice() override;
        SamplerModule& module;
    };

    struct WaveformRefresher : public juce::AsyncUpdater
    {
        explicit WaveformRefresher (SamplerModule& m) : module (m) {}
        void handleAsyncUpdate() override { module.showSelectedWaveform(); }
        SamplerModule& module;
    };

    void playSlots (float* left, float* right, int frames);
    void recordBlock (int frames);
    juce::Result writeTake (int frames, juce::File& target);

    std::array<std::unique_ptr<Sampler>, numSlots> slotPool;
    std::array<std::atomic<bool>, numSlots> restartPending {};
    std::unique_ptr<juce::AudioThumbnailCache> thumbnailCache;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    juce::AudioBuffer<float> recordBuffer;
    std::atomic<bool> recording { false };
    std::atomic<int> activeRecordWriters { 0 };
    std::atomic<int> recordPosition { 0 };
    std::atomic<int> recordedCount { 0 };
    juce::Result lastRecordingResult = juce::Result::ok();
    WaveformRefresher waveformRefresher { *this };
    PitchRenderer pitchRenderer { *this };
    juce::SharedResourcePointer<SampleRenderThread> renderThread;
    std::unique_ptr<SampleEditor> editor;
};
