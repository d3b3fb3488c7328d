/*
 * Holds the sixteen built-in sounds as one table and registers them with the preset manager in row
 * order. A row carries bare numbers whose meaning comes from their position alone, and
 * addFactoryPreset turns these into values keyed by parameter ID.
 */
#include "LO1FactoryPresets.h"

#include "LO1Parameters.h"

// Pairs values[i] with LO1Parameters::ids[i], so both must keep the same order. In "Deep Sub" the
// fifth value, -1, lands under ids[4], the octave. Reordering the IDs without the table would
// silently give every preset wrong settings.
void LO1FactoryPresets::addFactoryPreset (PresetManager& manager, const juce::String& name, const std::array<float, 15>& values)
{
    PresetManager::FactoryPreset preset;
    preset.name = name;
    for (size_t i = 0; i < values.size(); ++i)
        preset.values[LO1Parameters::ids[i]] = values[i];
    manager.addFactoryPreset (std::move (preset));
}

void LO1FactoryPresets::addAll (PresetManager& manager)
{
    // Values are in the parameters' own units, not scaled to 0 to 1: an output of 1.5 is in
    // decibels, a factor of about 1.19. A row with too few numbers still compiles and fills the
    // rest with 0, so a new parameter needs a value added to each row.
    struct Row { const char* name; std::array<float, 15> values; };
    // tone drive sub noise octave cutoff reso envAmt fDecay attack sustain release glide warmth output
    static const Row rows[] {
        { "Init",              { 0.55f, 0.3f,  0.55f, 0.02f,  0, 500, 0.55f, 0.65f, 280,  6,   0.85f, 220,  60,  0.4f,  0 } },
        { "Deep Sub",          { 0.05f, 0.1f,  0.85f, 0,     -1, 220, 0.2f,  0.2f,  200,  8,   0.95f, 320,  30,  0.65f, 0 } },
        { "Round Reese",       { 0.85f, 0.45f, 0.4f,  0,      0, 650, 0.65f, 0.55f, 380,  10,  0.85f, 280,  80,  0.45f, -1 } },
        { "Acid 303",          { 0.95f, 0.55f, 0.1f,  0,      0, 280, 0.85f, 0.95f, 240,  4,   0.3f,  140,  50,  0.3f,  0 } },
        { "Pluck Bass",        { 0.7f,  0.35f, 0.45f, 0.01f,  0, 420, 0.55f, 0.85f, 180,  3,   0.2f,  160,  20,  0.4f,  0 } },
        { "808 Glide",         { 0.05f, 0.2f,  0.9f,  0,     -1, 240, 0.2f,  0.1f,  600,  5,   0.95f, 380,  180, 0.55f, 1 } },
        { "Dub Wob",           { 0.85f, 0.4f,  0.5f,  0,      0, 320, 0.75f, 0.65f, 520,  12,  0.8f,  320,  100, 0.5f,  -0.5f } },
        { "Funk Pick",         { 0.65f, 0.45f, 0.3f,  0.05f,  0, 900, 0.4f,  0.95f, 140,  2,   0.55f, 200,  5,   0.3f,  1 } },
        { "Synth Wave Pad",    { 0.55f, 0.2f,  0.55f, 0,      0, 800, 0.45f, 0.3f,  400,  80,  0.95f, 600,  40,  0.45f, -1 } },
        { "Hard Sync Stab",    { 0.95f, 0.65f, 0.2f,  0.05f,  0, 550, 0.85f, 0.85f, 220,  2,   0.2f,  120,  0,   0.3f,  0 } },
        { "Drum & Bass Reese", { 0.7f,  0.55f, 0.45f, 0,      0, 500, 0.7f,  0.45f, 360,  6,   0.85f, 280,  60,  0.4f,  0 } },
        { "Latex Funk",        { 0.75f, 0.4f,  0.4f,  0.04f,  0, 650, 0.55f, 0.9f,  180,  3,   0.4f,  160,  10,  0.3f,  0 } },
        { "Sub Drone",         { 0.05f, 0.05f, 0.95f, 0,     -2, 180, 0.1f,  0.1f,  1000, 200, 1,     1500, 0,   0.55f, 0 } },
        { "FM Snap",           { 0.85f, 0.6f,  0.3f,  0.02f,  0, 420, 0.8f,  0.95f, 160,  2,   0.1f,  100,  0,   0.3f,  0 } },
        { "Cinematic Sub Hit", { 0.1f,  0.3f,  0.9f,  0.05f, -1, 260, 0.45f, 0.6f,  800,  5,   0.3f,  1200, 60,  0.65f, 1.5f } },
        { "Velvet Round",      { 0.4f,  0.2f,  0.65f, 0,      0, 380, 0.3f,  0.4f,  320,  12,  0.85f, 260,  80,  0.55f, 0 } },
    };

    // The name "Init" in the first row is the one the processor's constructor sets as current.
    for (const auto& row : rows)
        addFactoryPreset (manager, row.name, row.values);
}
