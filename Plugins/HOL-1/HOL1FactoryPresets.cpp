/*
 * Fills factoryPresets from a table in code, one row per preset. A local helper turns a row into a
 * record of name, parameter values keyed by string, and room name. The room names equal those that
 * IRLibrary::buildFactoryEntries lists, so renaming a room there means renaming it here too.
 */
#include "XmlPresets/PresetManager.h"

// HOL-1's sixteen factory presets, in list order; "Default" holds the parameters'
// defaults. Each names the room it loads; "output" is 0 dB throughout.
void PresetManager::buildFactoryPresets()
{
    // Without this a second call would append the same presets again.
    factoryPresets.clear();
    // The eight numbers are plain floats, so two swapped values still compile; a row reads size,
    // decay, predelay, lowcut, highcut, modulation, width, mix.
    const auto add = [this] (const char* name, const char* irName, float size, float decay, float predelay, float lowcut,
                             float highcut, float modulation, float width, float mix)
    {
        factoryPresets.push_back ({ name, true,
                                    { { "size", size }, { "decay", decay }, { "predelay", predelay }, { "lowcut", lowcut },
                                      { "highcut", highcut }, { "modulation", modulation }, { "width", width }, { "mix", mix },
                                      { "output", 0.0f } },
                                    irName });
    };

    add ("Default", "Concert Hall", 0.5f, 0.5f, 20, 90, 10000, 0.25f, 1.0f, 0.3f);
    add ("Grand Cathedral", "Grand Cathedral", 0.65f, 0.7f, 40, 70, 8500, 0.3f, 1.05f, 0.32f);
    add ("Symphony Hall", "Symphony Hall", 0.55f, 0.55f, 22, 90, 9500, 0.22f, 1.0f, 0.3f);
    add ("Lush Opera", "Opera House", 0.6f, 0.65f, 25, 85, 9000, 0.3f, 1.1f, 0.32f);
    add ("Vintage Plate", "Vintage Plate", 0.45f, 0.55f, 12, 140, 11000, 0.35f, 0.95f, 0.3f);
    add ("Bright Plate", "Studio Plate", 0.45f, 0.5f, 6, 180, 13000, 0.3f, 1.0f, 0.3f);
    add ("Warm Chamber", "Wood Chamber", 0.5f, 0.55f, 14, 110, 8500, 0.25f, 0.95f, 0.3f);
    add ("Crystal Chamber", "Bright Chamber", 0.5f, 0.5f, 10, 130, 11500, 0.28f, 1.0f, 0.28f);
    add ("Tight Drum Room", "Drum Room", 0.4f, 0.4f, 4, 110, 10000, 0.18f, 1.0f, 0.25f);
    add ("Air Around Vocals", "Vocal Room", 0.5f, 0.45f, 18, 200, 12000, 0.3f, 1.0f, 0.22f);
    add ("Ambient Cavern", "Ambient Cavern", 0.7f, 0.75f, 55, 60, 8000, 0.45f, 1.1f, 0.4f);
    add ("Infinite Bloom", "Infinite Bloom", 0.8f, 0.9f, 65, 55, 7500, 0.55f, 1.1f, 0.45f);
    // A room may serve two presets: this row uses the same Wood Chamber as "Warm Chamber", with
    // highcut at 4500 instead of 8500.
    add ("Dark Cellar", "Wood Chamber", 0.55f, 0.6f, 20, 70, 4500, 0.2f, 0.9f, 0.28f);
    add ("Synth Pad Bath", "Ambient Cavern", 0.75f, 0.8f, 50, 60, 7000, 0.6f, 1.15f, 0.42f);
    add ("Snare Slap", "Drum Room", 0.3f, 0.3f, 3, 150, 9500, 0.15f, 1.0f, 0.2f);
    add ("Vintage 80s Vocal", "Studio Plate", 0.55f, 0.55f, 25, 120, 12000, 0.4f, 1.05f, 0.3f);
}
