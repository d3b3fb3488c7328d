#pragma once

#include "graph/Module.h"
#include "modules/sound/MonoProperty.h"
#include "modules/sound/dsp/ADSR.h"

#include <array>
#include <atomic>
#include <memory>

/** The "ADSR" prefab: turns gate events on "G" into envelope values on "Out",
    one envelope in mono play or one per MIDI note (in the pin's per-note values
    and flags) in polyphonic play. process() runs on the audio thread; gate events
    arrive on the sender's thread; notes outside 0...127 are ignored.

    Times are in seconds and become sample lengths at the module's rate; a change
    of the rate re-applies them, so stage times hold at any rate. */
class ADSRModule : public Module
{
public:
    ADSRModule (double sampleRate, int bufferSize);
    ~ADSRModule() override;

    void paint (juce::Graphics& g) override;
    void eventReceived (Event* event) override;
    void process() override;
    void configurePins() override;
    juce::String getCategory() override { return "Sound sources"; }
    juce::String getDescription() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;
    void setSampleRate (float rate) override;

    /** Each changes nothing when the value equals the stored one (NaN always changes). */
    void applyAttack (float seconds);
    void applyDecay (float seconds);
    void applySustain (float level);
    void applyRelease (float seconds);

    void setMono (bool on);
    bool isMono() const noexcept { return mono; }

    WireBank::ADSR& getMonoEnvelope() noexcept { return monoEnvelope; }
    WireBank::ADSR& getNoteEnvelope (int note) noexcept { return noteEnvelopes[(size_t) note]; }

    float attack = 0.005f, decay = 0.05f, sustain = 0.8f, release = 0.1f;
    std::atomic<bool> mono { false };
    int heldKeys = 0;

private:
    template <typename Apply>
    void forEachEnvelope (Apply apply)
    {
        apply (monoEnvelope);
        for (auto& envelope : noteEnvelopes)
            apply (envelope);
    }

    void applyAllSettings();

    std::array<WireBank::ADSR, 128> noteEnvelopes;
    WireBank::ADSR monoEnvelope;
    std::unique_ptr<MonoProperty> monoProperty;
    juce::BooleanPropertyComponent* monoComponent = nullptr;
    juce::Image icon;
};
