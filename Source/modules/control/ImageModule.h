#pragma once

#include "graph/Module.h"

/** Shows a picture file on the patch and the control surface. It has no
    pins; the picture's path is its saved state. Message thread. */
class ImageModule : public Module
{
public:
    ImageModule();

    /** Reads the file and decodes it with the PNG, JPEG or GIF reader that
        understands it (no picture when none does); stores the path and its
        property value. */
    void setImage (juce::String path);

    juce::String getImagePath() const { return imagePath; }
    const juce::Image& getSourceImage() const noexcept { return sourceImage; }

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    juce::Value pathValue;

private:
    juce::String imagePath;
    juce::Image sourceImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageModule)
};
