#pragma once

#include "project/RegionAudioEdit.h"

#include <functional>
#include <memory>

class FadeDialog;

/** Undoable fade of the audio region under the play position of the
    arrangement's current track. Perform keeps the region's audio and opens
    the fade dialog; the fade is applied when the user presses "Apply". Redo
    opens the dialog again for the region first acted on; a region deleted
    since makes perform and undo answer false. Message thread. */
class FadeRegionAction : public juce::UndoableAction
{
public:
    enum Curve { linear = 1, exponential = 2 };

    explicit FadeRegionAction (TrackNavigator* navigator);

    bool perform() override;
    bool undo() override;

    /** The audio with a fade-in of fadeInSamples and a fade-out of
        fadeOutSamples; a fade longer than the audio is skipped. */
    static AudioRegion::Audio faded (const juce::AudioBuffer<float>& audio, int fadeInSamples, int fadeOutSamples, int curve);

    /** Reads the dialog and fades the region (the dialog's apply callback). */
    static void applyFromDialog (AudioRegion* region, const FadeDialog& dialog, double sampleRate);

    /** Seams for tests: how the dialog is opened and how a failure is shown. */
    std::function<void (std::unique_ptr<FadeDialog>)> launchDialog;
    std::function<void (const juce::String&)> showError;

private:
    void openDialog (AudioRegion& region);

    TrackNavigator* navigator;
    RegionAudioEdit edit;
};
