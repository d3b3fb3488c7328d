#include "modules/control/ImageModule.h"

#include "modules/sound/PrefabSetup.h"

ImageModule::ImageModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
}

void ImageModule::setImage (juce::String path)
{
    // Only an absolute path names a file; anything else shows no picture.
    sourceImage = juce::File::isAbsolutePath (path) ? juce::ImageFileFormat::loadFrom (juce::File (path))
                                                    : juce::Image();
    imagePath = path;
    pathValue = path;
    repaint();
}

void ImageModule::configurePins()                {}
juce::String ImageModule::getCategory()          { return "Math"; }
Module::Layer ImageModule::getLayer()            { return CONTROLS; }
