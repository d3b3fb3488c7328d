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

    void paintBody (Module& module, juce::Graphics& g)
    {
        const int w = module.getWidth();
        const int h = module.getHeight();
        const juce::Rectangle<int> body (4, 4, juce::jmax (0, w - 8), juce::jmax (0, h - 8));

        juce::DropShadow (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x4C)), 6, { 4, 4 })
            .drawForRectangle (g, body);

        g.setColour (juce::Colour (0xFF434242));
        g.fillRect (body);
        g.setColour (module.selected ? juce::Colours::orange : juce::Colours::grey);
        g.drawRect (body, 1);

        if (module.isInstrument && module.image.isValid())
        {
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
            g.fillEllipse (px - 4.0f, py - 4.0f, 18.0f, 18.0f);
        }

        g.setColour (Module::getPinRingColour (pin, activity));
        g.drawEllipse (px, py, pinSize, pinSize, 1.0f);
        g.fillEllipse (px + 2.0f, py + 2.0f, 6.0f, 6.0f);

        if (pin.direction == Terminal::OUT)
            g.drawText (pin.name, pin.x - 25, pin.y, 20, 10, juce::Justification::right, true);
        else
            g.drawText (pin.name, pin.x + 12, pin.y, 20, 10, juce::Justification::left, true);
    }

    juce::uint64 bitsOf (float value) noexcept
    {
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
        resting[i] = pin != nullptr && activities[i] == 0.0f && ! pin->selected;
    }

    // Drawn at the canvas's pixel scale, so that a zoomed canvas stays sharp.
    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto look = describeStillLook (module, scale);

    if (still.isNull() || look != stillLook)
    {
        renderStill (module, scale);
        stillLook = look;
    }

    // Images are drawn with the current colour's opacity.
    g.setOpacity (1.0f);

    if (scale == 1.0f)
        g.drawImageAt (still, 0, 0);
    else
        g.drawImageTransformed (still, juce::AffineTransform::scale (1.0f / scale));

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
}

juce::uint64 ModulePicture::describeStillLook (const Module& module, float scale) const
{
    LookHash hash;
    hash.add ((juce::uint64) module.getWidth()).add ((juce::uint64) module.getHeight());
    hash.add ((module.selected ? 1u : 0u) | (module.isInstrument ? 2u : 0u));
    hash.add ((juce::uint64) (juce::pointer_sized_uint) module.image.getPixelData());
    hash.add (bitsOf (scale));

    for (size_t i = 0; i < module.pins.size(); ++i)
    {
        const auto* pin = module.pins[i];

        if (pin == nullptr)
        {
            hash.add (0);
            continue;
        }

        hash.add ({ pin->x, pin->y });
        hash.add ((juce::uint64) pin->getType() | ((juce::uint64) pin->direction << 8) | (resting[i] ? 1ull << 16 : 0));
        hash.add ((juce::uint64) pin->name.hashCode64());
    }

    return hash.value;
}

void ModulePicture::renderStill (Module& module, float scale)
{
    const auto width = juce::jmax (1, juce::roundToInt (std::ceil ((float) module.getWidth() * scale)));
    const auto height = juce::jmax (1, juce::roundToInt (std::ceil ((float) module.getHeight() * scale)));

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
