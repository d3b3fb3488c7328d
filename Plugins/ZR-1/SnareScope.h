#pragma once

#include "DrumScope.h"
#include "SnareVoice.h"

/** ZR-1's display: one offline snare hit with its pitch sweep and noise
    envelope, and a strip of six wires that shimmer on every hit. Message thread. */
class SnareScope : public DrumScope
{
public:
    static constexpr int previewSamples = 79380;   // 1.8 s at 44.1 kHz

    SnareScope();

    SnareVoice::Params params;
    float wirePhase = 0.0f;
    float wireGlow = 0.0f;

protected:
    float renderPreview() override;
    juce::String getSummary() const override;
    float reservedBelowPlot() const override { return 28.0f; }
    void paintOverlays (juce::Graphics&, const Plot&) override;
    void paintAfterPlayhead (juce::Graphics&, const Plot&) override;
    void triggered (float) override { wireGlow = 1.0f; }
    void tickBeforeFlash() override;
    void tickAfterFlash() override;

private:
    SnareVoice voice;
};
