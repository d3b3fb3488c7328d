/*
 * Chooses a picture for a prefab id in three steps: a fixed picture from the sound or effect
 * icons, then a glyph tile from a table, then a blank tile for the remaining ids that should have
 * an icon. Tiles are drawn on demand and shared through JUCE's image cache, keyed by a hash made
 * from the id.
 */
#include "graph/PrefabIcons.h"

#include "modules/sound/EffectIcons.h"
#include "modules/sound/SoundIcons.h"

#include <map>

namespace
{
    // Roles that no module draws itself: a short glyph on a rounded tile.
    struct DrawnRole
    {
        const char* glyph;
        int size;
    };

    // The map is built on the first call and reused after that.
    const std::map<int, DrawnRole>& drawnRoles()
    {
        static const std::map<int, DrawnRole> roles {
            { 38, { "T", 64 } },    { 39, { "M", 64 } },   { 42, { "|x|", 64 } }, { 44, { "v", 64 } },
            { 45, { "#", 64 } },    { 55, { "Hz", 64 } },  { 56, { "-x", 64 } },  { 57, { "x", 64 } },
            { 58, { "#", 64 } },    { 59, { "+", 64 } },   { 60, { "+", 64 } },   { 61, { "IN", 64 } },
            { 62, { "OUT", 64 } },  { 63, { "N", 64 } },   { 66, { "SPK", 64 } }, { 69, { "K", 64 } },
            { 75, { "~", 64 } },    { 76, { "MIC", 64 } }, { 77, { "AUX", 64 } }, { 79, { "FX", 64 } },
            { 80, { "SEQ", 64 } },  { 82, { "MIX", 64 } }, { 86, { "IN", 64 } },  { 87, { "REC", 64 } },
            { 89, { "CLK", 64 } },  { 94, { "CH", 64 } },  { 95, { "LED", 128 } }, { 96, { "&", 64 } },
            { 97, { ">=1", 64 } }, { 98, { "1o", 64 } },
        };
        return roles;
    }

    // The base plus the id gives each tile its own key, so id 38 cannot fetch the tile of id 39.
    // Size, text and colour are not part of the key.
    juce::Image drawn (int id, const DrawnRole& role)
    {
        const auto hash = (juce::int64) 0x57b9c0de0000LL + id;

        if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
            return cached;

        juce::Image image (juce::Image::ARGB, role.size, role.size, true);
        {
            // The inner block ends the Graphics object, and with it the drawing, before the image
            // goes into the cache.
            juce::Graphics g (image);
            const auto bounds = image.getBounds().toFloat().reduced ((float) role.size / 16.0f);
            g.setColour (id == 95 ? juce::Colours::red : juce::Colours::lightgrey);
            g.drawRoundedRectangle (bounds, (float) role.size / 10.0f, (float) role.size / 32.0f);
            g.setFont (juce::Font ((float) role.size / 3.5f, juce::Font::bold));
            g.drawText (role.glyph, bounds, juce::Justification::centred, false);
        }

        juce::ImageCache::addImageToCache (image, hash);
        return image;
    }

    // Uses id 0, which is no prefab's id, so the ids that fall back to it share one cached tile.
    juce::Image generic()
    {
        static const DrawnRole role { "", 64 };
        return drawn (0, role);
    }
}

juce::Image PrefabIcons::forPrefab (int id)
{
    using S = SoundIcons::Role;
    using E = EffectIcons::Role;

    switch (id)
    {
        case 37:  return EffectIcons::get (E::infinity);
        case 53:  return SoundIcons::get (S::sampler);
        case 64:  case 110: return SoundIcons::get (S::sawWave);
        case 65:  return SoundIcons::get (S::whiteNoise);
        case 68:  return EffectIcons::get (E::lowPass);
        case 70:  return SoundIcons::get (S::envelope);
        case 71:  return SoundIcons::get (S::sineWave);
        case 72:  return SoundIcons::get (S::random);
        case 73:  return EffectIcons::get (E::stereoDelay);
        case 74:  return EffectIcons::get (E::highPass);
        case 81:  return SoundIcons::get (S::pulseWave);
        default:  break;
    }

    if (auto role = drawnRoles().find (id); role != drawnRoles().end())
        return drawn (id, role->second);

    // Reached by ids with neither a fixed picture nor a glyph: 40 gets the blank tile, 113 an
    // invalid image.
    const bool hasIcon = (id >= 37 && id <= 112) || id == 116 || id == 117;
    return hasIcon ? generic() : juce::Image();
}
