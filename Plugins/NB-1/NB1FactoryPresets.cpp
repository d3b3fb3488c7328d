/*
 * Fills PresetManager's factory list from a table compiled into the plugin. A local helper turns a
 * row into a map from parameter ID to value, pairing the seventeen middle numbers with middleIds
 * by position alone. Values are in the parameters' own units, such as milliseconds, semitones and
 * decibels, not 0 to 1. This member of PresetManager is defined with the plugin's own sounds, and
 * only one definition can be linked into a binary.
 */
#include "XmlPresets/PresetManager.h"

#include <array>

// NB-1's sixteen factory presets, "Default" last. Each row gives the source,
// seventeen values from position to volume, the octave and the LFO rate.
void PresetManager::buildFactoryPresets()
{
    // Entry i names column i of the table, so a change in order here must be made in the rows too.
    // The IDs must match those of the parameter layout.
    static constexpr const char* middleIds[17] { "position", "spray", "grainsize", "density", "pitch", "pitchspray", "reverse", "panspread",
                                                  "movement", "attack", "release", "tone", "drive", "lushness", "space", "width", "volume" };
    // Enumerators count from 0 and are stored as the source parameter's choice index, so Bell
    // becomes 3. Their order has to follow the engine's source numbers.
    enum Source { Vocal, Strings, Choir, Bell, Glass, Air };

    // A row with more than seventeen numbers does not compile, but a shorter one does and its last
    // values become 0.
    const auto add = [this] (const char* name, Source source, const std::array<float, 17>& values, int octave, float lfoRate)
    {
        Preset preset;
        preset.name = name;
        preset.isFactory = true;
        preset.values["source"] = (float) source;
        for (size_t i = 0; i < values.size(); ++i)
            preset.values[middleIds[i]] = values[i];
        preset.values["octave"] = (float) octave;
        preset.values["lforate"] = lfoRate;
        factoryPresets.push_back (std::move (preset));
    };

    // Clearing first means a second call rebuilds the list instead of doubling it.
    factoryPresets.clear();
    //                                    pos    spray  size  dens  pitch pspray rev    pan    move   att   rel   tone   drive  lush   space  width  vol
    add ("Velvet Cloud",     Vocal,   { 0.3f,  0.2f,  140, 30, 0,   0.04f, 0.1f,  0.65f, 0.3f,  0.8f, 2.2f, 0.55f, 0.1f,  0.55f, 0.55f, 0.85f, -7.0f },  0, 0.3f);
    add ("Cathedral Voices", Choir,   { 0.4f,  0.35f, 220, 25, 0,   0.03f, 0.05f, 0.85f, 0.45f, 1.8f, 4.5f, 0.45f, 0.08f, 0.65f, 0.85f, 1.0f,  -8.0f },  0, 0.2f);
    // Traced through add: Glass is stored as source 4, the fifth number as pitch 12, then octave 1
    // and lforate 0.25.
    add ("Glass Shimmer",    Glass,   { 0.5f,  0.3f,  80,  80, 12,  0.05f, 0.2f,  0.95f, 0.55f, 0.4f, 3.0f, 0.78f, 0.05f, 0.7f,  0.78f, 1.0f,  -9.0f },  1, 0.25f);
    add ("Bell Rain",        Bell,    { 0.55f, 0.5f,  60,  70, 0,   0.1f,  0.25f, 0.95f, 0.6f,  0.2f, 2.2f, 0.65f, 0.1f,  0.55f, 0.62f, 0.95f, -8.0f },  0, 0.4f);
    add ("Strings Garden",   Strings, { 0.35f, 0.25f, 200, 28, 0,   0.02f, 0.05f, 0.65f, 0.3f,  1.4f, 3.2f, 0.5f,  0.18f, 0.55f, 0.55f, 0.9f,  -6.5f },  0, 0.25f);
    add ("Air Drift",        Air,     { 0.5f,  0.4f,  180, 22, 0,   0.03f, 0.1f,  0.85f, 0.55f, 2.4f, 5.5f, 0.55f, 0.05f, 0.7f,  0.8f,  1.0f,  -8.5f },  0, 0.18f);
    add ("Twilight Vox",     Vocal,   { 0.45f, 0.3f,  160, 25, -12, 0.06f, 0.1f,  0.85f, 0.4f,  1.2f, 3.2f, 0.42f, 0.1f,  0.65f, 0.65f, 0.95f, -7.0f }, -1, 0.22f);
    add ("Frozen Aurora",    Glass,   { 0.4f,  0.5f,  100, 50, 0,   0.2f,  0.15f, 1.0f,  0.65f, 0.8f, 5.0f, 0.78f, 0.06f, 0.75f, 0.88f, 1.0f,  -8.5f },  1, 0.18f);
    add ("Underwater Choir", Choir,   { 0.3f,  0.4f,  240, 18, -12, 0.04f, 0.1f,  0.9f,  0.55f, 2.0f, 4.8f, 0.3f,  0.15f, 0.6f,  0.78f, 0.95f, -7.5f }, -1, 0.2f);
    add ("Bowed Whispers",   Strings, { 0.45f, 0.4f,  280, 14, 0,   0.04f, 0.1f,  0.75f, 0.4f,  2.8f, 5.5f, 0.5f,  0.1f,  0.5f,  0.6f,  0.9f,  -7.5f },  0, 0.18f);
    add ("Cinematic Sky",    Choir,   { 0.5f,  0.4f,  250, 18, 7,   0.04f, 0.05f, 0.95f, 0.5f,  3.2f, 7.0f, 0.55f, 0.1f,  0.65f, 0.85f, 1.0f,  -8.0f },  0, 0.16f);
    add ("Crystal Bells",    Bell,    { 0.4f,  0.35f, 50,  90, 12,  0.05f, 0.1f,  0.9f,  0.5f,  0.2f, 3.5f, 0.78f, 0.04f, 0.55f, 0.78f, 1.0f,  -9.0f },  1, 0.25f);
    add ("Sub Hum Pad",      Vocal,   { 0.55f, 0.2f,  200, 22, -12, 0.02f, 0.05f, 0.55f, 0.2f,  2.2f, 4.0f, 0.3f,  0.2f,  0.45f, 0.5f,  0.85f, -6.0f }, -1, 0.2f);
    add ("Hyperspace",       Glass,   { 0.55f, 0.65f, 120, 60, 0,   0.3f,  0.3f,  1.0f,  0.85f, 1.0f, 4.5f, 0.65f, 0.15f, 0.8f,  0.85f, 1.0f,  -8.5f },  0, 0.18f);
    add ("Vocal Rain",       Vocal,   { 0.4f,  0.55f, 80,  70, 0,   0.1f,  0.2f,  0.95f, 0.55f, 0.4f, 2.5f, 0.5f,  0.1f,  0.55f, 0.65f, 0.95f, -7.5f },  0, 0.3f);
    // Differs from the parameter layout's defaults in two places: pitch spray is 0 instead of 0.04
    // and reverse 0.15 instead of 0.1. Editing one set does not change the other.
    add ("Default",          Vocal,   { 0.3f,  0.2f,  120, 30, 0,   0.0f,  0.15f, 0.65f, 0.3f,  0.5f, 1.8f, 0.5f,  0.15f, 0.55f, 0.55f, 0.85f, -6.0f },  0, 0.3f);
}
