/*
 * Defines PresetManager's factory list for MZ-1, one row per preset. Each row passes through the
 * add lambda, which pairs the numbers with parameter IDs and appends an entry to factoryPresets.
 * The processor's constructor calls it once, before it names "Default" as the current preset.
 */
#include "XmlPresets/PresetManager.h"

// MZ-1's twenty factory presets, in list order; "Default" holds the parameters' defaults.
void PresetManager::buildFactoryPresets()
{
    // Makes a second call rebuild the list instead of doubling it.
    factoryPresets.clear();
    const auto add = [this] (const char* name, float size, float decay, float damping, float predelay, float modulation,
                             float diffusion, float width, float mix, float lowcut, float highcut, int character)
    {
        // Values are stored in the parameters' own units, not normalised: pre-delay in
        // milliseconds, the cuts in hertz. The character index becomes a float to fit beside the
        // others.
        factoryPresets.push_back ({ name, true,
                                    { { "size", size }, { "decay", decay }, { "damping", damping }, { "predelay", predelay },
                                      { "modulation", modulation }, { "diffusion", diffusion }, { "width", width },
                                      { "mix", mix }, { "lowcut", lowcut }, { "highcut", highcut },
                                      { "character", (float) character } },
                                    {} });
    };

    // Must equal the defaults in createParameterLayout, because the processor shows this name at
    // start-up without applying the row.
    add ("Default", 0.55f, 0.55f, 0.45f, 20, 0.3f, 0.72f, 1.0f, 0.3f, 90, 9000, 0);
    add ("Grand Hall", 0.85f, 0.78f, 0.4f, 35, 0.35f, 0.78f, 1.0f, 0.32f, 100, 8500, 0);
    add ("Concert Hall", 0.75f, 0.7f, 0.45f, 25, 0.25f, 0.75f, 0.95f, 0.3f, 90, 9000, 0);
    // The last number is an index into the character choices; 4 is Cathedral.
    add ("Cathedral", 0.95f, 0.92f, 0.55f, 50, 0.3f, 0.82f, 1.0f, 0.35f, 80, 7000, 4);
    add ("Vintage Plate", 0.45f, 0.65f, 0.3f, 10, 0.45f, 0.85f, 0.9f, 0.32f, 120, 10000, 1);
    add ("Bright Plate", 0.4f, 0.6f, 0.2f, 5, 0.4f, 0.85f, 0.95f, 0.3f, 150, 12000, 1);
    add ("Studio Room", 0.35f, 0.4f, 0.5f, 8, 0.2f, 0.7f, 0.9f, 0.22f, 100, 8000, 2);
    add ("Drum Room", 0.3f, 0.35f, 0.55f, 5, 0.15f, 0.68f, 1.0f, 0.25f, 110, 7500, 2);
    add ("Tight Chamber", 0.45f, 0.5f, 0.45f, 12, 0.25f, 0.74f, 0.85f, 0.28f, 100, 8500, 3);
    add ("Ambient Wash", 0.85f, 0.85f, 0.55f, 80, 0.55f, 0.8f, 1.0f, 0.42f, 60, 7000, 0);
    add ("Vocal Air", 0.55f, 0.55f, 0.35f, 18, 0.3f, 0.7f, 1.0f, 0.22f, 200, 11000, 0);
    add ("Lush Vocal", 0.65f, 0.65f, 0.4f, 30, 0.45f, 0.78f, 1.0f, 0.3f, 120, 10000, 0);
    // Character 5 is Spring, the last choice.
    add ("Spring Tank", 0.3f, 0.55f, 0.3f, 10, 0.85f, 0.75f, 0.85f, 0.32f, 150, 6000, 5);
    add ("Surf Spring", 0.25f, 0.45f, 0.25f, 5, 0.95f, 0.78f, 0.9f, 0.3f, 200, 6500, 5);
    add ("Synth Pad Bath", 0.9f, 0.88f, 0.6f, 60, 0.7f, 0.82f, 1.0f, 0.45f, 60, 8000, 0);
    add ("Dark Cellar", 0.55f, 0.6f, 0.8f, 25, 0.2f, 0.72f, 0.9f, 0.28f, 80, 4500, 3);
    add ("Endless", 1.0f, 0.98f, 0.3f, 30, 0.5f, 0.84f, 1.0f, 0.45f, 70, 9500, 4);
    add ("Snare Slap", 0.25f, 0.3f, 0.4f, 3, 0.1f, 0.66f, 1.0f, 0.2f, 150, 9000, 2);
    add ("80's Gated", 0.45f, 0.4f, 0.35f, 12, 0.2f, 0.78f, 1.0f, 0.3f, 120, 9500, 1);
    add ("Soft Bloom", 0.65f, 0.7f, 0.55f, 40, 0.4f, 0.78f, 1.0f, 0.25f, 100, 8000, 0);
}
