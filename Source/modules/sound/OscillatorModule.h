#pragma once

#include "graph/Module.h"
#include "modules/sound/MonoProperty.h"
#include "modules/sound/Monophonic.h"

#include <array>
#include <atomic>
#include <memory>

class Pin;

/** The "Sawtooth", "Sine", "Pulse" and "White noise" prefabs: 128 voices of T,
    one per MIDI note, gated and scaled by the per-note data of the pin on "A",
    plus one mono voice. Writes the sum to "Out"; in mono play it also publishes
    |sample + 1| on "V". process() runs on the audio thread and does not allocate;
    properties and the mono switch live on the message thread.

    The voices follow the module's sample rate (setSampleRate), so pitch stays
    right after a rate change. */
template <typename T>
class OscillatorModule : public Module, public Monophonic
{
public:
    OscillatorModule (double sampleRate, int bufferSize, juce::Image* icon);
    ~OscillatorModule() override;

    void paint (juce::Graphics& g) override;
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override { return "Sound sources"; }
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;
    void setSampleRate (float rate) override;

    bool isMono() override { return mono; }
    void setMono (bool on) override;

    T& getNoteVoice (int note) noexcept { return *noteVoices[(size_t) note]; }
    T& getMonoVoice() noexcept { return *monoVoice; }
    bool isNoteActive (int note) const noexcept { return activeNotes[(size_t) note]; }
    int getPitchOffset() const noexcept { return pitchOffset; }
    float getBendFactor() const noexcept { return bendFactor; }

private:
    std::array<std::unique_ptr<T>, 128> noteVoices;
    std::unique_ptr<T> monoVoice;
    std::array<bool, 128> activeNotes {};
    std::atomic<bool> mono { false };
    int pitchOffset = 0;
    float fine = 0.0f;
    float bendFactor = 1.0f;
    Pin* gateSource = nullptr;
    std::unique_ptr<juce::Image> icon;
    juce::AudioBuffer<float>* outputBuffer = nullptr;
    std::unique_ptr<MonoProperty> monoProperty;
    juce::BooleanPropertyComponent* monoComponent = nullptr;
};

class Sine;
class Sawtooth;
class Pulse;
class WhiteNoise;

extern template class OscillatorModule<Sine>;
extern template class OscillatorModule<Sawtooth>;
extern template class OscillatorModule<Pulse>;
extern template class OscillatorModule<WhiteNoise>;
