#include "ui/widgets/WidgetImages.h"

#include "KnobFilmStrip.h"

namespace
{
    // Hash codes under which the drawn pictures live in the image cache.
    constexpr juce::int64 faderHash = 0x57424661646572;   // "WBFader"
    constexpr juce::int64 closeHash = 0x5742436c6f7365;   // "WBClose"

    juce::Image cachedOrDrawn (juce::int64 hash, const std::function<juce::Image()>& draw)
    {
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (! image.isValid())
        {
            image = draw();
            juce::ImageCache::addImageToCache (image, hash);
        }

        return image;
    }

    // A fader cap seen from above: a grey body with ridges, a light line in
    // its middle that marks the value, drawn at twice the shown height.
    juce::Image drawFader()
    {
        juce::Image image (juce::Image::ARGB, 38, 72, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        const juce::Rectangle<float> body (3.0f, 4.0f, 32.0f, 64.0f);

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (body.translated (1.0f, 2.0f), 5.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8d9199), 0.0f, body.getY(),
                                                 juce::Colour (0xff3a3d43), 0.0f, body.getBottom(), false));
        g.fillRoundedRectangle (body, 5.0f);

        g.setColour (juce::Colour (0xff1b1c20));
        g.drawRoundedRectangle (body.reduced (0.5f), 5.0f, 1.0f);

        for (int i = 0; i < 6; ++i)
        {
            const auto y = body.getY() + 8.0f + (float) i * 4.0f;
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRect (body.getX() + 5.0f, y, body.getWidth() - 10.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (body.getX() + 5.0f, y + 1.0f, body.getWidth() - 10.0f, 1.0f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRect (body.getX() + 5.0f, body.getBottom() - 9.0f - (float) i * 4.0f, body.getWidth() - 10.0f, 1.0f);
        }

        g.setColour (juce::Colour (0xfff2f3f5));
        g.fillRect (body.getX() + 2.0f, body.getCentreY() - 1.0f, body.getWidth() - 4.0f, 2.0f);
        return image;
    }

    // A white cross in a ring; the tab's button tints it.
    juce::Image drawCloseIcon()
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
        juce::Graphics g (image);

        g.setColour (juce::Colours::white);
        g.drawEllipse (4.0f, 4.0f, 56.0f, 56.0f, 5.0f);
        g.drawLine (20.0f, 20.0f, 44.0f, 44.0f, 6.0f);
        g.drawLine (44.0f, 20.0f, 20.0f, 44.0f, 6.0f);
        return image;
    }

    // The hand JUCE's own dragging cursor shows, as a pixel map: '#' its
    // outline, 'o' its inside.
    juce::Image drawDraggingHand()
    {
        static const char* const rows[] = {
            ".......##.......",
            "...##.#oo###....",
            "..#oo##oo#oo#...",
            "..#oo##oo#oo#.#.",
            "...#oo#oo#oo##o#",
            "...#oo#oo#oo#oo#",
            ".##.#ooooooo#oo#",
            "#oo##oooooooooo#",
            "#ooo#ooooooooo#.",
            ".#oooooooooooo#.",
            "..#ooooooooooo#.",
            "..#oooooooooo#..",
            "...#ooooooooo#..",
            "....#ooooooo#...",
            ".....#oooooo#...",
            ".....#oooooo#...",
        };

        juce::Image image (juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());

        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (rows[y][x] != '.')
                    image.setPixelAt (x, y, rows[y][x] == '#' ? juce::Colours::black : juce::Colours::white);

        return image;
    }

    // One X cursor for every component that shows the hand; deleted at JUCE's
    // shutdown, before the windowing system it belongs to.
    struct DraggingHand : juce::DeletedAtShutdown
    {
        ~DraggingHand() override { clearSingletonInstance(); }

        const juce::MouseCursor cursor { drawDraggingHand(), 8, 7 };

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DraggingHand)
    };

    JUCE_IMPLEMENT_SINGLETON (DraggingHand)
}

juce::Image WidgetImages::getFader()
{
    return cachedOrDrawn (faderHash, drawFader);
}

juce::Image WidgetImages::getCloseIcon()
{
    return cachedOrDrawn (closeHash, drawCloseIcon);
}

juce::Image WidgetImages::getKnobFilmStrip()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size);
}

juce::MouseCursor WidgetImages::cursor (juce::MouseCursor::StandardCursorType type)
{
    if (type == juce::MouseCursor::DraggingHandCursor)
        return DraggingHand::getInstance()->cursor;

    return type;
}
