#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/** The export's progress bar: reads the progress value every 100 ms and
    closes its dialog window once the export has ended, then reports the
    export's outcome. Message thread. */
class BounceProgressDialog : public juce::Component,
                             private juce::Timer
{
public:
    BounceProgressDialog (const std::atomic<double>& progressSource, std::function<bool()> finished,
                          std::function<void()> onFinished);

    void resized() override;

    double progress = 0.0;

private:
    void timerCallback() override;

    const std::atomic<double>& source;
    std::function<bool()> isFinished;
    std::function<void()> finishedCallback;
    juce::ProgressBar bar { progress };
};
