#pragma once

#include "DrumScope.h"
#include "HiHatVoice.h"

/** TK-1's display: the left and right channels of one offline hi-hat hit,
    its amplitude envelope, the six partials and both filter frequencies on a
    log axis, and sparks thrown on every hit. Message thread. */
class HiHatScope : public DrumScope
{
public:
    static constexpr int previewFrames = 70560;   // 1.6 s at 44.1 kHz

    struct Spark
    {
        float x, y, vx, vy, life, decay, size;
    };

    HiHatScope();

    HiHatVoice::Params params;
    std::vector<Spark> sparks;

protected:
    float renderPreview() override;
    juce::String getSummary() const override;
    void paintOverlays (juce::Graphics&, const Plot&) override;
    void paintAfterPlayhead (juce::Graphics&, const Plot&) override;
    void triggered (float velocity) override;
    void tickAfterFlash() override;

private:
    HiHatVoice voice;
    juce::Random sparkRandom;
};
