#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <memory>
#include <optional>

/** Shows a picture file on the patch and the control surface. It has no
    pins; the picture's path and the module's size are its saved state. A
    patch is outside input, so files and sizes beyond the limits below are
    refused before anything is decoded or rescaled. Message thread. */
class ImageModule : public Module
{
public:
    static constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;
    static constexpr int maxPixelsPerSide = 8192;
    static constexpr juce::int64 maxPixels = 4096 * 4096;  // decoded or rescaled

    ImageModule();
    ~ImageModule() override;

    /** Reads the file and decodes it with the PNG, JPEG or GIF reader that
        understands it, when its size and its stated dimensions are within the
        limits (no picture otherwise); stores the path and its property value
        and takes the picture's size. */
    void setImage (juce::String path);
    juce::String getImagePath() const { return imagePath; }
    const juce::Image& getSourceImage() const noexcept { return sourceImage; }
    const juce::Image& getDisplayImage() const noexcept { return displayImage; }

    /** The width and height a PNG, GIF or JPEG file states in its header, or
        nothing when it is none of these or the header is damaged. */
    static std::optional<juce::Point<int>> statedSize (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    /** "Select image", "Path" and "Display at root". */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    juce::Value imageFileValue;
    juce::Value pathValue;

private:
    juce::String imagePath;
    juce::Image sourceImage;
    juce::Image displayImage;
    std::unique_ptr<ValueCallback> imageListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageModule)
};
