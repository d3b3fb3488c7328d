/*
 * Loads a picture from an absolute path and draws it at the module's current size. A change of
 * imageFileValue reaches setImage() through the listener made in createProperties(). setImage()
 * judges the file by its header before decoding, keeps the result in sourceImage and resizes the
 * module, whereupon resized() derives displayImage for paint(). Scaling starts from sourceImage
 * every time, so repeated resizing does not add up losses.
 */
#include "modules/control/ImageModule.h"

#include "modules/sound/PrefabSetup.h"
#include "ui/widgets/FileButtonPropertyComponent.h"

#include <cstring>
#include <limits>

ImageModule::ImageModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 30);
    nameLabel->setJustificationType (juce::Justification::left);
    nameLabel->setTopLeftPosition (2, 2);
    createProperties();
    setResizable (true);
    setInterceptsMouseClicks (false, true);
}

ImageModule::~ImageModule()
{
    // The callback captures this, so it is removed before the other members go.
    imageListener.reset();
}

void ImageModule::createProperties()
{
    // The constructor already calls this; a repeated call keeps the one listener instead of
    // replacing it.
    if (imageListener != nullptr)
        return;

    imageListener = std::make_unique<ValueCallback> (imageFileValue, [this] (juce::Value& v) { setImage (v.toString()); });
}

juce::Array<juce::PropertyComponent*>* ImageModule::getProperties()
{
    properties.clear();
    properties.add (new FileButtonPropertyComponent ("Select image", imageFileValue));
    properties.add (new juce::TextPropertyComponent (pathValue, "Path", 16, false));

    if (displayRootValue != nullptr)
        properties.add (new juce::BooleanPropertyComponent (*displayRootValue, "Display at root", "Enabled"));

    return &properties;
}

std::optional<juce::Point<int>> ImageModule::statedSize (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::uint8 header[32] {};

    // The furthest field taken from this buffer, the PNG height, ends at byte 24, so 26 bytes
    // cover both fixed layouts below.
    if (in.read (header, (int) sizeof (header)) < 26)
        return std::nullopt;

    const auto big16 = [] (const juce::uint8* p) { return (int) p[0] << 8 | (int) p[1]; };
    // Widened to 64 bits so that a set top bit does not turn the value negative. The bytes 80 00
    // 00 00 give 2147483648, which clampSide lowers to the largest int, still far beyond the limit
    // per side.
    const auto big32 = [] (const juce::uint8* p) { return (juce::int64) p[0] << 24 | (juce::int64) p[1] << 16 | (juce::int64) p[2] << 8 | (juce::int64) p[3]; };
    const auto clampSide = [] (juce::int64 v) { return (int) juce::jmin<juce::int64> (v, std::numeric_limits<int>::max()); };

    // The first chunk follows the 8-byte signature; its length and type take 8 more, which puts
    // the width at 16 and the height at 20.
    if (memcmp (header, "\x89PNG\r\n\x1a\n", 8) == 0)
        return juce::Point<int> (clampSide (big32 (header + 16)), clampSide (big32 (header + 20)));

    // GIF stores its sizes low byte first: 40 01 means 320.
    if (memcmp (header, "GIF8", 4) == 0)
        return juce::Point<int> ((int) header[6] | (int) header[7] << 8, (int) header[8] | (int) header[9] << 8);

    if (header[0] != 0xff || header[1] != 0xd8)
        return std::nullopt;

    // JPEG: walk the segments to the first start-of-frame marker.
    in.setPosition (2);

    // The cap on segments bounds the work on a file that strings together endless tiny ones.
    for (int segments = 0; segments < 1000 && ! in.isExhausted(); ++segments)
    {
        juce::uint8 marker[4];

        if (in.read (marker, 4) != 4 || marker[0] != 0xff)
            return std::nullopt;

        const auto length = big16 (marker + 2);
        // C4, C8 and CC lie within the range of frame markers but do not start a frame, so they
        // are skipped like other segments.
        const bool startOfFrame = marker[1] >= 0xc0 && marker[1] <= 0xcf && marker[1] != 0xc4 && marker[1] != 0xc8 && marker[1] != 0xcc;

        if (startOfFrame)
        {
            juce::uint8 frame[5];

            if (in.read (frame, 5) != 5)
                return std::nullopt;

            // The frame header holds one precision byte, then the height, then the width, hence
            // the swapped order here.
            return juce::Point<int> (big16 (frame + 3), big16 (frame + 1));
        }

        // The length includes its own two bytes, which are already read: a length of 16 skips 14.
        // A value below 2 would move the position backwards.
        if (length < 2 || ! in.setPosition (in.getPosition() + length - 2))
            return std::nullopt;
    }

    return std::nullopt;
}

void ImageModule::setImage (juce::String path)
{
    juce::Image loaded;

    // Only an absolute path names a file; anything else shows no picture.
    if (juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);
        const auto size = statedSize (file);

        // Both sides can pass while the area does not: 8192 x 8192 is 67108864 pixels, over the
        // 16777216 allowed. The product is taken in 64 bits.
        if (file.getSize() > maxFileBytes || ! size.has_value() || size->x <= 0 || size->y <= 0
            || size->x > maxPixelsPerSide || size->y > maxPixelsPerSide || (juce::int64) size->x * size->y > maxPixels)
        {
            if (file.existsAsFile())
                juce::Logger::writeToLog ("Image: not loading " + path + ": not a picture within "
                                          + juce::String (maxPixelsPerSide) + " pixels a side and 32 MB");
        }
        else
        {
            loaded = juce::ImageFileFormat::loadFrom (file);
        }
    }

    // After a refusal or failed decode the image is null, which clears the previous picture and
    // shrinks the module to 0 x 0, though the path is still stored. sourceImage must be set before
    // setSize(), because resized() scales from it.
    sourceImage = loaded;
    displayImage = loaded;
    imagePath = path;
    pathValue = path;
    setSize (loaded.getWidth(), loaded.getHeight());
    repaint();
}

void ImageModule::resized()
{
    Module::resized();

    // A size from a patch file is outside input: a huge one shows no picture
    // rather than allocate for it.
    const auto w = getWidth();
    const auto h = getHeight();

    // The area is multiplied in 64 bits so that a huge size cannot wrap around and pass the limit.
    // With a zero side, displayImage is left as it was.
    if (w > 0 && h > 0)
        displayImage = sourceImage.isValid() && (juce::int64) w * h <= maxPixels ? sourceImage.rescaled (w, h) : juce::Image();
}

void ImageModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    if (displayImage.isValid() && displayImage.getWidth() > 0 && displayImage.getHeight() > 0)
        g.drawImageAt (displayImage, 0, 0);

    // Drawn after the picture, which would otherwise cover the outline.
    if (selected)
    {
        g.setColour (juce::Colours::orange);
        g.drawRect (getLocalBounds().toFloat(), 1.0f);
    }
}

void ImageModule::configurePins()                {}
juce::String ImageModule::getCategory()          { return "Math"; }
Module::Layer ImageModule::getLayer()            { return CONTROLS; }
