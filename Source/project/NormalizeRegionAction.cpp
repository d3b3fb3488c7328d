/*
 * Scales a region's audio to full level as an undoable step. The first perform() picks the region
 * and later ones take it from the edit; either way the present audio is kept before the scaled
 * copy replaces it, so that undo() can restore it.
 */
#include "project/NormalizeRegionAction.h"

#include "project/Project.h"

NormalizeRegionAction::NormalizeRegionAction (TrackNavigator* view) : navigator (view)
{
}

AudioRegion::Audio NormalizeRegionAction::normalised (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = juce::jmax (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));

    if (peak <= 0.0f || peak == 1.0f || audio.hasBeenCleared())
        return nullptr;

    auto scaled = std::make_shared<juce::AudioBuffer<float>> ();
    scaled->makeCopyOf (audio);
    // A peak of 0.5 gives a gain of 2. The gain is applied to a copy, so the audio passed in stays
    // as it was.
    scaled->applyGain (1.0f / peak);
    return scaled;
}

bool NormalizeRegionAction::perform()
{
    AudioRegion* region = nullptr;

    if (edit.wasPicked())
    {
        region = edit.getRegion();   // redo: the region first acted on, or nothing when it is gone
    }
    else
    {
        const auto picked = RegionAudioEdit::pick (navigator);

        if (picked.region == nullptr)
            return false;

        region = picked.region;
    }

    if (region == nullptr || region->getAudio() == nullptr)
        return false;

    edit.keep (*region);
    // The result is null for silent audio or a peak of exactly 1.0; perform() still answers true
    // then.
    RegionAudioEdit::replaceAudio (*region, normalised (*region->getAudio()));

    if (auto* project = Project::getInstance(); project != nullptr && project->commandManager != nullptr)
        project->commandManager->commandStatusChanged();

    return true;
}

bool NormalizeRegionAction::undo()
{
    return edit.restore();
}
