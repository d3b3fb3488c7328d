#pragma once

#include "GranularEngine.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/** What the grain display shows, kept apart from its drawing: the twinkling
    specks, the waveform envelope of the selected table, the smoothed levels,
    position and spray, and the fading trails of newly started grains, all
    advanced by tick() from the engine's display feeds.

    Message thread only. It never writes to the engine and never waits for
    it: a table that is being rebuilt is read again on a later tick. */
class GrainField
{
public:
    struct Particle { float x = 0.5f, y = 0.5f, size = 0.5f, speed = 1.0f, phase = 0.0f; };
    struct Trail { float x = 0.0f, y = 0.0f, life = 1.0f; int voice = 0; };

    /** One pool slot as the display sees it. */
    struct GrainView
    {
        bool active = false;
        float position = 0.0f, progress = 0.0f, rate = 1.0f;
        int voice = 0;
    };
    using Snapshot = std::array<GrainView, GranularEngine::poolSize>;

    static constexpr int numParticles = 70;
    static constexpr size_t maximumTrails = 800;

    /** Random draws for the specks come from the given generator. */
    GrainField (const GranularEngine&, juce::Random& specks);

    /** One 22 ms step for a display of the given width. */
    void tick (int width);

    /** Copies the engine's grain feeds. */
    void takeSnapshot (Snapshot&) const noexcept;

    /** Voices whose state is not idle. */
    int countSoundingVoices() const noexcept;
    /** "3 voices  -  41 grains" */
    juce::String getCountsText() const;
    /** "SOURCE - Bell" */
    juce::String getSourceLabel() const;

    static float lifeOf (const GrainView&) noexcept;
    /** 0 two octaves down or lower, 0.5 at the original pitch, 1 two octaves up or higher. */
    static float pitchHeightOf (float rate) noexcept;
    static juce::Colour voiceColour (int voice);

    const GranularEngine& engine;
    std::array<Particle, numParticles> particles;
    int envelopeSourceIndex = -1;
    int envelopeSourceLength = 0;
    std::vector<float> envelopeMin, envelopeMax;
    int envelopeColumns = 0;
    float smoothPeakLeft = 0.0f, smoothPeakRight = 0.0f;
    float smoothPosition = 0.3f, smoothSpray = 0.2f;
    std::vector<Trail> trails;

private:
    void updateEnvelope (int width);
};
