/*
 * Gives modules with a volume their common set-up and passes volume changes through one property
 * object, which must exist before setVolume or getProperties is called.
 */
#include "engine/RoutingModule.h"

#include "modules/sound/PrefabSetup.h"

RoutingModule::RoutingModule (const juce::String& name, bool labelAtTopLeft)
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140);

    if (labelAtTopLeft)
        PrefabSetup::labelAtTopLeft (*this);

    setName (name);
    // Within a constructor a subclass's override is not reached, and the qualified name says so.
    RoutingModule::createProperties();
}

RoutingModule::~RoutingModule()
{
    volumeProperty.reset();
}

void RoutingModule::setVolume (float newVolume)
{
    volumeProperty->setVolume (newVolume);
}

void RoutingModule::process()
{
}

juce::String RoutingModule::getCategory()
{
    return "Input / Output";
}

void RoutingModule::createProperties()
{
    volumeProperty = std::make_unique<VolumeProperty> (*this);
}

juce::Array<juce::PropertyComponent*>* RoutingModule::getProperties()
{
    properties.clear();
    properties.add (volumeProperty->makeSlider());
    return &properties;
}
