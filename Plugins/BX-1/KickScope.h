#pragma once

#include "DrumScope.h"
#include "KickVoice.h"

/** BX-1's display: one offline kick hit with its pitch sweep. Message thread. */
class KickScope : public DrumScope
{
public:
    static constexpr int previewSamples = 66150;   // 1.5 s at 44.1 kHz

    KickScope();

    KickVoice::Params params;

protected:
    float renderPreview() override;
    juce::String getSummary() const override;
    void paintOverlays (juce::Graphics&, const Plot&) override;

private:
    KickVoice voice;
};
