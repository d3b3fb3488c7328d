#pragma once

#include "graph/Module.h"
#include "modules/sound/MonoProperty.h"
#include "modules/sound/dsp/Sawtooth.h"

#include <array>
#include <atomic>
#include <memory>

/** The "SuperSaw" prefab: seven detuned Sawtooth voices per note, spread between
    "L" and "R", with the centre voice mixed against the six side voices. Plays a
    mono stack or up to 128 note stacks gated by the per-note data on "A".
    process() runs on the audio thread and does not allocate; frequencies and
    volumes change at block boundaries. The voices follow the module's rate. */
class SuperSawModule : public Module
{
public:
    static constexpr int voicesPerNote = 7;

    SuperSawModule (double sampleRate, int bufferSize);
    ~SuperSawModule() override;

    void paint (juce::Graphics& g) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override { return "Sound sources"; }
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;
    void setSampleRate (float rate) override;

    /** Voice k of row note (the mono voices for a negative note) gets
        base x 2^(offset k / 1200) + fine. */
    void updateVoiceFrequencies (int note, double baseFrequency);

    void setMono (bool on);
    bool isMono() const noexcept { return mono; }

    float getLeftGain (int voice) const noexcept { return leftGains[(size_t) voice]; }
    float getRightGain (int voice) const noexcept { return rightGains[(size_t) voice]; }
    float getVoiceOffset (int voice) const noexcept { return voiceOffsets[(size_t) voice]; }
    Sawtooth& getVoice (int note, int voice) noexcept;

    float detune = 0.5f, mix = 0.5f, width = 1.0f;
    int pitch = 0;
    float fine = 0.0f;

private:
    using Stack = std::array<std::unique_ptr<Sawtooth>, voicesPerNote>;

    void layout();
    void renderStack (Stack& stack, float* left, float* right, int frames);

    Stack monoVoices;
    std::array<Stack, 128> noteVoices;
    std::array<bool, 128> activeNotes {};
    std::atomic<bool> mono { false };
    std::array<float, voicesPerNote> voiceOffsets {}, leftGains {}, rightGains {};
    Pin* gateSource = nullptr;
    juce::AudioBuffer<float>* leftBuffer = nullptr;
    juce::AudioBuffer<float>* rightBuffer = nullptr;
    std::unique_ptr<MonoProperty> monoProperty;
    juce::BooleanPropertyComponent* monoComponent = nullptr;
    juce::Image icon;
};
