/*
 * Fills the preset manager's factory list from a table with one row of fifteen numbers per sound.
 * A lambda pairs each number with the parameter id at the same position and stores it under that
 * id, so column order matters only inside this function. Values are in the parameters' own units
 * rather than normalised.
 */
#include "XmlPresets/PresetManager.h"

#include <array>

// OV-1's twenty factory presets, "Velvet Pad" first; the values follow the
// parameter layout's order (octave and character as whole numbers).
void PresetManager::buildFactoryPresets()
{
    // Position is the only link between a number and its parameter: index 9 is attack, so the
    // tenth value of Velvet Pad, 1.2, becomes its attack. Swapping two ids would silently alter
    // the presets.
    static constexpr const char* ids[] { "texture", "warmth", "brightness", "movement", "lushness", "space", "delay", "width",
                                         "drive", "attack", "release", "volume", "octave", "character", "lforate" };

    const auto add = [this] (const char* name, const std::array<float, 15>& values)
    {
        Preset preset;
        preset.name = name;
        preset.isFactory = true;
        // A row with too few numbers still compiles: std::array fills the rest with zeros, and
        // they are stored like given values. Too many is a compile error.
        for (size_t i = 0; i < values.size(); ++i)
            preset.values[ids[i]] = values[i];
        factoryPresets.push_back (std::move (preset));
    };

    // Makes a repeated call give twenty presets again instead of forty.
    factoryPresets.clear();
    // texture warmth bright move lush space delay width drive attack release volume oct char lfo
    add ("Velvet Pad",      { 0.45f, 0.55f, 0.5f,  0.3f,  0.55f, 0.5f,  0.18f, 0.85f, 0.18f, 1.2f, 2.4f, -6.0f,  0, 0, 0.3f });
    add ("Cinematic Sky",   { 0.65f, 0.5f,  0.6f,  0.55f, 0.75f, 0.78f, 0.35f, 0.95f, 0.2f,  2.4f, 4.8f, -7.0f,  0, 0, 0.22f });
    add ("Warm Strings",    { 0.3f,  0.65f, 0.45f, 0.2f,  0.45f, 0.55f, 0.15f, 0.8f,  0.15f, 0.9f, 1.8f, -6.5f,  0, 2, 0.3f });
    // Character counts from zero, so 4 is Glass here, while the editor's combo box ids count from
    // 1.
    add ("Glass Cathedral", { 0.55f, 0.4f,  0.78f, 0.45f, 0.65f, 0.8f,  0.25f, 0.95f, 0.1f,  1.8f, 5.5f, -8.0f,  1, 4, 0.18f });
    add ("Choir Of Light",  { 0.4f,  0.5f,  0.55f, 0.25f, 0.55f, 0.65f, 0.2f,  0.9f,  0.12f, 1.5f, 3.2f, -7.0f,  0, 3, 0.25f });
    add ("Dream Weaver",    { 0.7f,  0.45f, 0.68f, 0.65f, 0.85f, 0.75f, 0.45f, 1.0f,  0.18f, 2.8f, 6.0f, -7.5f,  0, 0, 0.2f });
    add ("Solar Drift",     { 0.55f, 0.5f,  0.62f, 0.4f,  0.7f,  0.72f, 0.3f,  0.95f, 0.2f,  2.0f, 4.5f, -7.0f,  0, 5, 0.16f });
    add ("Underwater",      { 0.5f,  0.7f,  0.3f,  0.5f,  0.8f,  0.7f,  0.4f,  0.95f, 0.15f, 1.8f, 4.2f, -7.5f, -1, 0, 0.18f });
    add ("Crystal Wash",    { 0.5f,  0.4f,  0.85f, 0.3f,  0.75f, 0.8f,  0.3f,  0.95f, 0.08f, 1.2f, 4.0f, -8.0f,  1, 4, 0.3f });
    add ("Lush Vintage",    { 0.65f, 0.6f,  0.45f, 0.3f,  0.7f,  0.5f,  0.2f,  0.85f, 0.3f,  1.4f, 2.6f, -6.0f,  0, 0, 0.3f });
    // Holds the table's longest attack and release and its slowest LFO, so check this row first
    // when narrowing those ranges.
    add ("Endless Horizon", { 0.8f,  0.5f,  0.55f, 0.55f, 0.85f, 0.85f, 0.55f, 1.0f,  0.18f, 3.8f, 8.5f, -7.5f,  0, 5, 0.12f });
    add ("Ambient Pulse",   { 0.55f, 0.55f, 0.5f,  0.7f,  0.65f, 0.62f, 0.3f,  0.9f,  0.2f,  1.6f, 3.0f, -6.5f,  0, 0, 0.85f });
    add ("Snow Field",      { 0.45f, 0.55f, 0.42f, 0.18f, 0.55f, 0.85f, 0.25f, 0.95f, 0.1f,  2.4f, 6.5f, -8.5f,  0, 5, 0.14f });
    add ("Deep Pulse",      { 0.3f,  0.75f, 0.3f,  0.5f,  0.4f,  0.45f, 0.15f, 0.7f,  0.4f,  0.5f, 1.5f, -5.5f, -1, 0, 0.65f });
    add ("Spectral Pad",    { 0.7f,  0.4f,  0.7f,  0.65f, 0.8f,  0.7f,  0.5f,  1.0f,  0.15f, 2.2f, 5.2f, -7.5f,  0, 4, 0.22f });
    add ("Old Tape Choir",  { 0.45f, 0.65f, 0.4f,  0.3f,  0.6f,  0.55f, 0.18f, 0.8f,  0.35f, 1.2f, 2.8f, -6.0f,  0, 3, 0.28f });
    add ("Dust And Stars",  { 0.62f, 0.45f, 0.68f, 0.5f,  0.8f,  0.78f, 0.4f,  1.0f,  0.18f, 2.8f, 6.5f, -8.0f,  0, 5, 0.18f });
    add ("Soft Bell Pad",   { 0.55f, 0.4f,  0.78f, 0.3f,  0.65f, 0.65f, 0.25f, 0.92f, 0.1f,  1.0f, 3.5f, -7.5f,  1, 4, 0.3f });
    add ("Neon Twilight",   { 0.6f,  0.55f, 0.55f, 0.45f, 0.7f,  0.65f, 0.4f,  0.95f, 0.25f, 1.4f, 3.0f, -6.5f,  0, 1, 0.4f });
    // An ordinary entry despite its name; nothing in this function treats it differently.
    add ("Default",         { 0.5f,  0.55f, 0.55f, 0.35f, 0.55f, 0.45f, 0.18f, 0.85f, 0.2f,  1.2f, 2.2f, -6.0f,  0, 0, 0.35f });
}
