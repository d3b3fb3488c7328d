/*
 * Stores a module's volume and keeps an editable property in step with it, whether the change
 * starts in code or at the slider.
 */
#include "engine/VolumeAdjustable.h"

#include "NumberText.h"

void VolumeAdjustable::setVolume (float newVolume)
{
    volume.store (newVolume);
    sendChangeMessage();
}

float VolumeAdjustable::getVolume()
{
    return volume.load();
}

VolumeAdjustable::VolumeProperty::VolumeProperty (VolumeAdjustable& owner)
    : module (owner)
{
    value = owner.getVolume();
    value.addListener (this);
}

VolumeAdjustable::VolumeProperty::~VolumeProperty()
{
    value.removeListener (this);
}

juce::PropertyComponent* VolumeAdjustable::VolumeProperty::makeSlider()
{
    slider = new juce::SliderPropertyComponent (value, "Volume", 0.0, 1.0, 0.01);
    return slider;
}

void VolumeAdjustable::VolumeProperty::setVolume (float newVolume)
{
    value = newVolume;
    // Names the base class to bypass the virtual call: an override that forwards to this method
    // would otherwise call itself without end. valueChanged does use the virtual call, so slider
    // moves reach such an override.
    module.VolumeAdjustable::setVolume (newVolume);
}

void VolumeAdjustable::VolumeProperty::valueChanged (juce::Value& changed)
{
    // Value listeners are called asynchronously: a value that setVolume itself
    // moved comes back here later and then equals the volume already.
    const auto newVolume = (float) NumberText::toDouble (changed.toString());

    if (newVolume != module.getVolume())
        module.setVolume (newVolume);
}
