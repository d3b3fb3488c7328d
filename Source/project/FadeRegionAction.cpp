/*
 * Fades the start and end of an audio region with lengths typed into a dialog. Performing the
 * action picks a region, keeps its audio for undo and opens the dialog, then returns before any
 * fade is made. The dialog's apply callback later reads the fields, builds a faded copy of the
 * audio and hands it to the region.
 */
#include "project/FadeRegionAction.h"

#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/widgets/FadeDialog.h"

#include <cstdlib>

namespace
{
void closeDialogOf (juce::Component& dialog)
{
    if (auto* window = dialog.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

juce::String messageFor (RegionAudioEdit::PickFailure failure)
{
    switch (failure)
    {
        case RegionAudioEdit::PickFailure::noTrack:  return "No track selected.";
        case RegionAudioEdit::PickFailure::noRegion: return "No region selected.";
        case RegionAudioEdit::PickFailure::notAudio: return "Selected region is not an audio region.";
        case RegionAudioEdit::PickFailure::noAudio:  return "No audio data found in the selected region.";
        case RegionAudioEdit::PickFailure::none:     break;
    }

    return {};
}
} // namespace

FadeRegionAction::FadeRegionAction (TrackNavigator* view) : navigator (view)
{
    showError = [] (const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error", text);
    };

    launchDialog = [view] (std::unique_ptr<FadeDialog> dialog)
    {
        Project::launchDialog (std::move (dialog), "Fade In/Out", view != nullptr ? view->getTopLevelComponent() : nullptr);
    };
}

bool FadeRegionAction::perform()
{
    AudioRegion* region = nullptr;

    // A redo must not pick again: the selection or play position may have changed since the first
    // run.
    if (edit.wasPicked())
    {
        region = edit.getRegion();   // redo: the region first acted on

        if (region == nullptr || region->getAudio() == nullptr)
            return false;
    }
    else
    {
        const auto picked = RegionAudioEdit::pick (navigator);

        if (picked.region == nullptr)
        {
            if (showError)
                showError (messageFor (picked.failure));

            return false;
        }

        region = picked.region;
    }

    // Kept before the dialog opens, because the apply callback replaces the audio without going
    // through this action.
    edit.keep (*region);
    openDialog (*region);
    return true;
}

bool FadeRegionAction::undo()
{
    return edit.restore();
}

void FadeRegionAction::openDialog (AudioRegion& region)
{
    auto dialog = std::make_unique<FadeDialog>();
    // Taken before the dialog is moved into launchDialog; the callbacks are stored in the dialog
    // itself, so the pointer is good whenever they run.
    auto* form = dialog.get();
    juce::Component::SafePointer<AudioRegion> target (&region);

    // The callbacks outlive neither the dialog nor need the action: the
    // action may leave the undo history while the dialog is still open.
    form->onApply = [form, target]
    {
        applyFromDialog (target.getComponent(), *form, Region::currentDeviceRate());
        closeDialogOf (*form);
    };

    form->onCancel = [form] { closeDialogOf (*form); };

    if (launchDialog)
        launchDialog (std::move (dialog));
}

void FadeRegionAction::applyFromDialog (AudioRegion* region, const FadeDialog& dialog, double sampleRate)
{
    if (region == nullptr)
        return;

    // Read as the C library reads a leading integer: empty or no digits give 0.
    const int inMs = std::atoi (dialog.fadeInEditor.getText().toRawUTF8());
    const int outMs = std::atoi (dialog.fadeOutEditor.getText().toRawUTF8());
    const int curve = dialog.fadeTypeBox.getSelectedId();
    // Milliseconds become whole samples, cut towards zero: 500 ms at 44100 Hz gives 22050.
    const int nIn = (int) ((double) inMs / 1000.0 * sampleRate);
    const int nOut = (int) ((double) outMs / 1000.0 * sampleRate);

    // Stays null when the region has no audio or when neither fade applies.
    AudioRegion::Audio audio;

    if (region->getAudio() != nullptr)
        audio = faded (*region->getAudio(), nIn, nOut, curve);

    RegionAudioEdit::replaceAudio (*region, std::move (audio));
}

AudioRegion::Audio FadeRegionAction::faded (const juce::AudioBuffer<float>& audio, int nIn, int nOut, int curve)
{
    const int length = audio.getNumSamples();
    // Zero and negative lengths switch a fade off, as does a length above the sample count; the
    // other fade is still made.
    const bool fadeIn = nIn > 0 && length >= nIn;
    const bool fadeOut = nOut > 0 && length >= nOut;

    if (! fadeIn && ! fadeOut)
        return nullptr;

    // Halfway through a fade the linear gain is 0.5 and the exponential one 0.25. Any curve value
    // other than exponential is treated as linear.
    const auto gainAt = [curve] (float x) { return curve == exponential ? x * x : x; };
    auto result = std::make_shared<juce::AudioBuffer<float>>();
    result->makeCopyOf (audio);

    for (int c = 0; c < result->getNumChannels(); ++c)
    {
        auto* samples = result->getWritePointer (c);   // the written buffer no longer counts as silent

        // With nIn = 4 the linear gains are 0, 0.25, 0.5 and 0.75, so full level is reached at the
        // first sample after the fade.
        if (fadeIn)
            for (int j = 0; j < nIn; ++j)
                samples[j] *= gainAt ((float) j / (float) nIn);

        // With nOut = 4 the linear gains are 1, 0.75, 0.5 and 0.25. Where both fades cover a
        // sample, their gains multiply.
        if (fadeOut)
            for (int j = 0; j < nOut; ++j)
                samples[length - nOut + j] *= gainAt (1.0f - (float) j / (float) nOut);
    }

    return result;
}
