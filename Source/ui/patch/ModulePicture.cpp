/*
 * Draws a module's body and pins, reusing images for whatever has not changed. paint first works
 * out which pins rest, then hashes everything the still image depends on and redraws that image
 * only if the hash differs. Live pins go over it, and the module's own drawing goes on top from a
 * second image with its own hash. The resting flags are shared by the hash, the still image and
 * the live pass, so they must be filled before any of these runs.
 */
#include "ui/patch/ModulePicture.h"

#include "graph/Module.h"
#include "graph/Pin.h"
#include "ui/patch/LookHash.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float pinSize = 10.0f;
    constexpr float pinFontHeight = 10.0f;

    juce::Rectangle<int> bodyOf (const Module& module)
    {
        // Inset by 4 pixels on each side: a module 100 wide has a body from 4 to 96. Very small
        // modules get an empty body, not a negative one.
        return { 4, 4, juce::jmax (0, module.getWidth() - 8), juce::jmax (0, module.getHeight() - 8) };
    }

    void paintBody (Module& module, juce::Graphics& g)
    {
        const int w = module.getWidth();
        const int h = module.getHeight();
        const auto body = bodyOf (module);

        juce::DropShadow (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x4C)), 6, { 4, 4 })
            .drawForRectangle (g, body);

        g.setColour (juce::Colour (0xFF434242));
        g.fillRect (body);
        g.setColour (module.selected ? juce::Colours::orange : juce::Colours::grey);
        g.drawRect (body, 1);

        if (module.isInstrument && module.image.isValid())
        {
            // The side stays between 16 and 64. A 100 x 100 module has 92 inside, less 16 is 76,
            // capped to 64, which is placed at 18 to leave it centred. A 40 x 40 module gets 16.
            const int side = juce::jmin (juce::jmax (juce::jmin (w - 8, h - 8), 32) - 16, 64);
            const juce::Rectangle<float> iconArea (static_cast<float> ((w - 8 - side) / 2 + 4),
                                                   static_cast<float> ((h - 8 - side) / 2 + 4),
                                                   static_cast<float> (side), static_cast<float> (side));
            g.drawImage (module.image, iconArea, juce::RectanglePlacement::centred);
        }
    }

    /** The glow (when active), ring, dot and name of one pin; the font is set by the caller. */
    void paintPin (juce::Graphics& g, const Pin& pin, float activity)
    {
        const auto px = static_cast<float> (pin.x);
        const auto py = static_cast<float> (pin.y);

        if (activity > 0.05f)
        {
            g.setColour (Module::getPinColour (pin.getType()).withAlpha (activity * 0.55f));
            // The glow is 18 wide and starts 4 before the ring, so both are centred on pin.x + 5.
            g.fillEllipse (px - 4.0f, py - 4.0f, 18.0f, 18.0f);
        }

        g.setColour (Module::getPinRingColour (pin, activity));
        g.drawEllipse (px, py, pinSize, pinSize, 1.0f);
        g.fillEllipse (px + 2.0f, py + 2.0f, 6.0f, 6.0f);

        // Output names end 5 pixels left of the pin and input names start 2 pixels right of its
        // ring, so both run into the module when pins sit on its edges.
        if (pin.direction == Terminal::OUT)
            g.drawText (pin.name, pin.x - 25, pin.y, 20, 10, juce::Justification::right, true);
        else
            g.drawText (pin.name, pin.x + 12, pin.y, 20, 10, juce::Justification::left, true);
    }

    juce::uint64 bitsOf (float value) noexcept
    {
        // Copying the bytes gives the hash the exact bit pattern, so even a tiny change of scale
        // counts as a new look.
        juce::uint32 bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }
}

void ModulePicture::paintDirectly (Module& module, juce::Graphics& g)
{
    paintBody (module, g);

    const auto now = juce::Time::getMillisecondCounter();
    g.setFont (pinFontHeight);

    for (auto* pin : module.pins)
        if (pin != nullptr)
            paintPin (g, *pin, Module::getPinActivity (*pin, now));

    if (module.describeKeptDrawing() != 0)
    {
        // The module's drawing starts from black and the default font, as it does on the fresh
        // context in renderKeptDrawing, so both ways of painting agree. The state set for the pins
        // comes back afterwards.
        juce::Graphics::ScopedSaveState fresh (g);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font());
        module.paintKeptDrawing (g);
    }
}

void ModulePicture::paint (Module& module, juce::Graphics& g)
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto numPins = module.pins.size();
    activities.resize (numPins);
    resting.resize (numPins);

    for (size_t i = 0; i < numPins; ++i)
    {
        const auto* pin = module.pins[i];
        activities[i] = pin != nullptr ? Module::getPinActivity (*pin, now) : 0.0f;
        // A null pin never rests, which is what lets renderStill use a resting pin without a null
        // check. The comparison with 0 is exact: a pin with any glow left is drawn live.
        resting[i] = pin != nullptr && activities[i] == 0.0f && ! pin->selected;
    }

    // Drawn at the canvas's pixel scale, so that a zoomed canvas stays sharp.
    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto look = describeStillLook (module, scale);

    // A pin that starts or stops resting changes the hash, so the image loses or gains it in the
    // same paint that moves it to or from the live pass.
    if (still.isNull() || look != stillLook)
    {
        renderStill (module, scale);
        stillLook = look;
    }

    // Images are drawn with the current colour's opacity.
    g.setOpacity (1.0f);

    drawAtScale (g, still, {}, scale);

    // Leaves the context as drawing everything directly would: the pin font,
    // and the colour of the last thing drawn.
    g.setFont (pinFontHeight);
    g.setColour (module.selected ? juce::Colours::orange : juce::Colours::grey);

    for (size_t i = 0; i < numPins; ++i)
    {
        if (const auto* pin = module.pins[i])
        {
            if (! resting[i])
                paintPin (g, *pin, activities[i]);
            else
                g.setColour (Module::getPinRingColour (*pin, 0.0f));
        }
    }

    paintKeptDrawing (module, g, scale);
}

void ModulePicture::drawAtScale (juce::Graphics& g, const juce::Image& image, juce::Point<int> topLeft, float scale)
{
    // The image is in physical pixels, so dividing by the scale cancels the context's own. At
    // scale 2, an image kept at (30, 10) lands at (15, 5) in the module's coordinates.
    if (scale == 1.0f)
        g.drawImageAt (image, topLeft.x, topLeft.y);
    else
        g.drawImageTransformed (image, juce::AffineTransform::translation (topLeft.toFloat()).scaled (1.0f / scale));
}

void ModulePicture::paintKeptDrawing (Module& module, juce::Graphics& g, float scale)
{
    const auto key = module.describeKeptDrawing();

    // A key of 0 means the module has no drawing of its own.
    if (key == 0)
        return;

    LookHash hash;
    hash.add (key).add ({ module.getWidth(), module.getHeight() }).add (bitsOf (scale));

    // The render count forces the first render, even if the hash happened to equal the initial
    // keptLook.
    if (keptRenders == 0 || hash.value != keptLook)
    {
        renderKeptDrawing (module, scale);
        keptLook = hash.value;
    }

    // Stays invalid when the drawing covered no pixel; the unchanged hash then keeps it from being
    // rendered again on every paint.
    if (kept.isValid())
    {
        g.setOpacity (1.0f);
        drawAtScale (g, kept, keptTopLeft, scale);
    }
}

void ModulePicture::renderKeptDrawing (Module& module, float scale)
{
    ++keptRenders;
    kept = {};

    // Rounded up so that a partly covered last pixel is kept: 101 at scale 1.5 is 151.5 and gives
    // 152. At least 1, because an image cannot have zero size.
    const auto width = juce::jmax (1, juce::roundToInt (std::ceil ((float) module.getWidth() * scale)));
    const auto height = juce::jmax (1, juce::roundToInt (std::ceil ((float) module.getHeight() * scale)));
    juce::Image whole (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (whole);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (module.getLocalBounds());
        module.paintKeptDrawing (g);
    }

    // Only the pixels the drawing covers are drawn on every paint.
    int left = width, top = height, right = -1, bottom = -1;
    {
        // Read after the block above has ended, so the Graphics has finished with the image.
        const juce::Image::BitmapData pixels (whole, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
    }

    // The far edges are exclusive, hence the + 1: columns 3 to 7 give a width of 5. With no pixel
    // found, left is still the full width and right is -1, so the rectangle is empty.
    const auto covered = juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);

    if (! covered.isEmpty())
    {
        // A clipped image shares the pixels of the whole one; the copy lets the large image be
        // freed.
        kept = whole.getClippedImage (covered).createCopy();
        keptTopLeft = covered.getTopLeft();
    }
}

juce::uint64 ModulePicture::describeStillLook (const Module& module, float scale) const
{
    LookHash hash;
    hash.add ((juce::uint64) module.getWidth()).add ((juce::uint64) module.getHeight());
    hash.add ((module.selected ? 1u : 0u) | (module.isInstrument ? 2u : 0u));
    // The address of the pixel data stands for the icon, so a replaced image is noticed without
    // reading its pixels.
    hash.add ((juce::uint64) (juce::pointer_sized_uint) module.image.getPixelData());
    hash.add (bitsOf (scale));

    for (size_t i = 0; i < module.pins.size(); ++i)
    {
        const auto* pin = module.pins[i];

        if (pin == nullptr)
        {
            // Keeps a place for the null pin, so that the hash still reflects the order of the
            // pins.
            hash.add (0);
            continue;
        }

        hash.add ({ pin->x, pin->y });
        // Type, direction and resting flag share one number: type 3, direction 1 and resting give
        // 3 + 256 + 65536 = 65795.
        hash.add ((juce::uint64) pin->getType() | ((juce::uint64) pin->direction << 8) | (resting[i] ? 1ull << 16 : 0));
        hash.add ((juce::uint64) pin->name.hashCode64());
    }

    return hash.value;
}

void ModulePicture::renderStill (Module& module, float scale)
{
    const auto width = juce::jmax (1, juce::roundToInt (std::ceil ((float) module.getWidth() * scale)));
    const auto height = juce::jmax (1, juce::roundToInt (std::ceil ((float) module.getHeight() * scale)));

    // An image of the right size is reused but must be cleared, or the translucent shadow would
    // build up with each render.
    if (still.isNull() || still.getWidth() != width || still.getHeight() != height)
        still = juce::Image (juce::Image::ARGB, width, height, true);
    else
        still.clear (still.getBounds());

    juce::Graphics g (still);
    g.addTransform (juce::AffineTransform::scale (scale));
    paintBody (module, g);
    g.setFont (pinFontHeight);

    for (size_t i = 0; i < module.pins.size(); ++i)
        if (resting[i])
            paintPin (g, *module.pins[i], 0.0f);

    ++stillRenders;
}
