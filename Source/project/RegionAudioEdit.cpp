#include "project/RegionAudioEdit.h"

#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

RegionAudioEdit::Pick RegionAudioEdit::pick (TrackNavigator* navigator)
{
    auto* track = navigator != nullptr ? navigator->getCurrentTrack() : nullptr;

    if (track == nullptr)
        return { nullptr, PickFailure::noTrack };

    auto* found = track->getCurrentRegion();

    if (found == nullptr)
        return { nullptr, PickFailure::noRegion };

    auto* audioRegion = dynamic_cast<AudioRegion*> (found);

    if (audioRegion == nullptr)
        return { nullptr, PickFailure::notAudio };

    if (audioRegion->getAudio() == nullptr)
        return { nullptr, PickFailure::noAudio };

    return { audioRegion, PickFailure::none };
}

void RegionAudioEdit::keep (AudioRegion& r)
{
    setRegion (&r);
    kept = r.getAudio();
}

void RegionAudioEdit::replaceAudio (AudioRegion& r, AudioRegion::Audio audio)
{
    // The thumbnail refresh measures the region anew from its audio; a trimmed
    // region keeps the extent it had, since its audio keeps its length.
    const auto extent = r.captureResizeState();

    if (audio != nullptr)
        r.setAudio (std::move (audio));

    r.audioEdited = true;
    r.updateThumb();

    if (r.captureResizeState() != extent)
        r.applyResizeState (extent);
}

bool RegionAudioEdit::restore()
{
    auto* r = region.getComponent();

    if (r == nullptr || kept == nullptr || r->getAudio() == nullptr)
        return false;

    const auto& present = *r->getAudio();

    if (present.getNumChannels() == kept->getNumChannels() && present.getNumSamples() == kept->getNumSamples())
    {
        replaceAudio (*r, kept);
        return true;
    }

    auto restored = std::make_shared<juce::AudioBuffer<float>> ();
    restored->makeCopyOf (present);
    const int channels = juce::jmin (present.getNumChannels(), kept->getNumChannels());
    const int frames = juce::jmin (present.getNumSamples(), kept->getNumSamples());

    for (int c = 0; c < channels; ++c)
        restored->copyFrom (c, 0, *kept, c, 0, frames);

    replaceAudio (*r, std::move (restored));
    return true;
}
