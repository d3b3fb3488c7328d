#pragma once

#include "scripting/FastTopic.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <tuple>

/** The transport strip of the main window: the play position as clock time
    and as bar.beat.sixteenth, the sample rate, the time signature, a blinking
    activity light, the metronome and loop switches and the "BPM:" tempo entry.

    It holds no transport logic: the arrangement writes position, sampleRate
    and tempo (message thread), the audio callback reads the metronome switch
    (an atomic), the arrangement listens to the loop switch, and the tempo
    entry sets the project tempo and publishes the "tempo" topic, which the
    display follows while it exists. Everything else runs on the message thread. */
class TransportDisplayComponent : public juce::Component,
                                  public juce::ChangeBroadcaster,
                                  private juce::Timer
{
public:
    TransportDisplayComponent();
    ~TransportDisplayComponent() override;

    /** bar.beat.sixteenth of a position; "0.0.0" without a positive tempo and
        rate or with a denominator below 1 (a numerator below 1 counts as 1). */
    static juce::String getBarBeatString (double position, double sampleRate, double tempo,
                                          int numerator, int denominator);

    /** hh:mm:ss.mmm of a position; "--:--:--.---" without a positive rate. */
    static juce::String getClockString (double position, double sampleRate);

    bool isMetronomeEnabled() const noexcept { return metronomeOn.load(); }
    void setMetronomeEnabled (bool shouldClick) noexcept { metronomeOn = shouldClick; }
    void toggleMetronome() noexcept { metronomeOn = ! metronomeOn.load(); }

    /** Whether the activity light is lit at this frame count. */
    static bool isLightOn (int frame) noexcept { return (2 * frame) % 60 <= 9; }

    /** What Return in the tempo field does (see the class comment). */
    void commitTempoText();

    juce::TextEditor& getTempoEditor() noexcept { return tempoEditor; }
    juce::Rectangle<int> getMetronomeArea() const noexcept { return metronomeArea; }
    juce::Rectangle<int> getLoopArea() const noexcept { return loopArea; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onMetronomeToggled;
    std::function<void()> onLoopToggled;

    double position = 0.0;       // samples
    double sampleRate = 44100.0;
    double tempo = 120.0;        // beats per minute
    int numerator = 4;
    int denominator = 4;
    std::atomic<bool> metronomeOn { false };
    bool loopOn = false;
    int frameCounter = 0;

private:
    /** What the strip shows besides the light; compared against what was last painted. */
    using ShownState = std::tuple<double, double, double, int, int, bool, bool>;
    ShownState getShownState() const noexcept;

    void timerCallback() override;
    void drawMetronomeButton (juce::Graphics&, const juce::Rectangle<int>&);
    void drawLoopButton (juce::Graphics&, const juce::Rectangle<int>&);

    juce::Rectangle<int> metronomeArea, loopArea, lightArea;
    ShownState paintedState;

    const juce::Colour baseColour { 0xff14161c }, gradientTopColour { 0xff1e2026 }, gradientBottomColour { 0xff0f1117 },
                       outlineColour { 0xff3c414b }, textColour { 0xffdcdce1 }, secondaryTextColour { 0xffa0a5af },
                       accentColour { 0xff6496ff }, ledColour { 0xffff8c32 }, metronomeOnColour { 0xff32c850 },
                       metronomeOffColour { 0xff782828 }, loopOnColour { 0xffffb432 }, loopOffColour { 0xff50505a },
                       glassColour { 0x19ffffff };
    const float cornerRadius = 12.0f, outlineThickness = 1.5f;
    const juce::Font largeFont { 17.0f, juce::Font::bold }, smallFont { 15.0f, juce::Font::plain };

    juce::Label tempoLabel { "TempoLabel", "BPM:" };
    juce::TextEditor tempoEditor { "TempoEditor" };
    FastTopic<float>::ScopedSubscription tempoSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportDisplayComponent)
};
