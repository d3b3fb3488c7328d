#pragma once

#include "graph/Module.h"

#include <atomic>

/** A lamp on the control surface, lit while its input value is above 0.
    process() on the audio thread only stores the value in an atomic; a
    message-thread timer repaints when what the lamp shows has changed, so
    the audio thread posts nothing. */
class LedModule : public Module,
                  private juce::Timer
{
public:
    static constexpr int refreshMs = 30;

    LedModule();
    ~LedModule() override;

    void process() override;
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    float getLevel() const noexcept { return level.load(); }
    bool isLit() const noexcept { return level.load() > 0.0f; }

    /** Repaints when the lamp's state differs from the one last painted; the timer calls it. */
    bool refresh();

private:
    void timerCallback() override;

    std::atomic<float> level { 0.0f };
    bool shownLit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedModule)
};
