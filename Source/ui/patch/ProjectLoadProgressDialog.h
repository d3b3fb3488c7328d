#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the window shown while a project loads holds: a progress bar over
    progress (0...1). The load runs on the message thread, so the opener
    paints it explicitly after each module. Message thread. */
class ProjectLoadProgressDialog : public juce::Component
{
public:
    ProjectLoadProgressDialog();
    ~ProjectLoadProgressDialog() override;

    void resized() override;

    /** Sets the value and paints the bar at once, without the message loop. */
    void show (double value);

    double progress = 0.0;

private:
    juce::ProgressBar bar { progress };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectLoadProgressDialog)
};
