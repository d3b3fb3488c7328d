#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The display frame of the drum synthesizers' editors: a dark rounded panel
    with a grid, one offline-rendered hit drawn as filled, glowing min/max
    columns (one or two lanes), a title, a summary line and a playhead that
    sweeps across the plot when the editor reports a hit.

    A derived display owns the private voice, renders the preview into
    previewLeft (and previewRight for a stereo lane pair) in rebuildPreview,
    and adds its overlays. Everything runs on the message thread; the flash
    members are guarded by `lock`. */
class DrumScope : public juce::Component,
                  public juce::Timer
{
public:
    struct Palette
    {
        juce::Colour gridA, gridB, gridC;
        juce::Colour fill1, fill2;
        float glowWidths[3];
        juce::Colour glowColours[3];
        bool glowEachOutlineInTurn;   ///< all three strokes per outline, else one width across outlines
        juce::Colour playhead1, playhead2, dot1;
        juce::String title;
        juce::Colour titleColour;
        int titleWidth;
        int summaryWidth;
    };

    /** Where the plot lies for the current size. */
    struct Plot
    {
        float x0 = 17.0f, y0 = 27.0f, width = 0.0f, height = 0.0f, centreY = 0.0f;
        int columns = 0;
        float columnWidth = 0.0f;
        int previewLength = 0;

        /** The first preview sample of a column, limited to the preview. */
        int firstSampleOf (int column) const noexcept;
        float columnX (int column) const noexcept { return x0 + (float) column * columnWidth; }
    };

    DrumScope (Palette, int previewLength, bool stereo);
    ~DrumScope() override;

    /** The editor saw new hits: restart the playhead with the latest velocity. */
    void notifyTriggered (float velocity);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    Plot getPlot() const;

    /** Set by the editor after it wrote new parameters; the next tick rebuilds. */
    bool needsRebuild = true;

    float peak = 0.0f;
    float displaySeconds = 0.6f;

    juce::CriticalSection lock;
    bool flashActive = false;
    float flashPos = 0.0f;
    float flashVelocity = 1.0f;

    std::vector<float> previewLeft, previewRight;

protected:
    /** The derived constructor calls this last: one rebuild, then a 22 ms timer. */
    void startDisplay();

    /** Renders the preview from the current parameters and returns the playhead's travel time. */
    virtual float renderPreview() = 0;
    virtual juce::String getSummary() const = 0;

    /** Pixels kept free below the plot (the snare's wire strip). */
    virtual float reservedBelowPlot() const { return 0.0f; }
    virtual void paintOverlays (juce::Graphics&, const Plot&) {}
    virtual void paintAfterPlayhead (juce::Graphics&, const Plot&) {}
    /** Under `lock`, after the flash restarted. */
    virtual void triggered (float) {}
    virtual void tickBeforeFlash() {}
    virtual void tickAfterFlash() {}

    /** The curve of a pitch falling from tune + pitchAmt semitones to tune
        over pitchTime ms, on a log axis in the top 30 % of the plot. */
    static void paintPitchSweep (juce::Graphics&, const Plot&, float tune, float pitchAmt, float pitchTime, float capHz);
    /** Strokes a polyline of one point per column as dashes. */
    static void strokeDashed (juce::Graphics&, const juce::Path&, float width, float on, float off, juce::Colour);

    /** "peak -12.3 dB", never below -100 dB. */
    juce::String peakText() const;

private:
    void rebuild();
    void paintLane (juce::Graphics&, const Plot&, const std::vector<float>& samples, float centre, float scale,
                    juce::Path& top, juce::Path& bottom);

    const Palette palette;
    const bool isStereo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumScope)
};
