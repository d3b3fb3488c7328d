/*
 * Builds the factory list from one table of sounds. A local helper turns each row into a Preset,
 * pairing parameter names with plain values in the units the engine's mirrors use, such as
 * semitones, cents and Hz, and appends it. Row order is therefore list order, and a new sound
 * needs just one more row.
 */
#include "XmlPresets/PresetManager.h"

// TN-1's factory presets, in the order the preset list shows them. They live
// in memory only; "Default" equals the parameter defaults.
void PresetManager::buildFactoryPresets()
{
    // Makes a second call rebuild the list instead of appending every preset again.
    factoryPresets.clear();

    // Nearly all arguments are floats, so two swapped values still compile. The order follows the
    // column heading above the rows, with mix and feedback ahead of formant and width.
    const auto add = [this] (const char* name, float pitch, float fine, float mix, float feedback, float formant, float width,
                             float drive, float lowcut, float highcut, int character, float quality)
    {
        Preset preset;
        preset.name = name;
        preset.isFactory = true;
        // The values are all floats, so the character goes in as its index: crystal is stored as
        // 4.0.
        preset.values = { { "pitch", pitch }, { "fine", fine }, { "mix", mix }, { "feedback", feedback },
                          { "formant", formant }, { "width", width }, { "drive", drive }, { "lowcut", lowcut },
                          { "highcut", highcut }, { "character", (float) character }, { "quality", quality } };
        factoryPresets.push_back (std::move (preset));
    };

    // The order must match VelourPitchShifter::Character, because the preset holds just the number
    // and the engine compares it with its own enum.
    enum { smooth, tight, wide, shimmer, crystal };

    //   name                pitch  fine  mix   fdbk  frmt  width drive lowcut highcut character quality
    add ("Default",            0,    0,   1.0f, 0.0f, 0.0f, 0.5f, 0.0f,  30, 18000, smooth,  0.6f);
    add ("Octave Up",         12,    0,  0.65f, 0.0f, 0.5f, 0.4f, 0.0f,  60, 12000, smooth,  0.7f);
    add ("Octave Down",      -12,    0,  0.65f, 0.0f, 0.4f, 0.5f, 0.05f, 30, 14000, smooth,  0.75f);
    // The engine limits the formant shelf to one octave of shift, so 24 semitones with formant
    // 0.55 give -2.75 dB, the same as 12 would.
    add ("Two Octaves Up",    24,    0,  0.55f, 0.0f, 0.55f, 0.45f, 0.0f, 120, 11000, crystal, 0.85f);
    add ("Sub Octave",       -12,    0,  0.55f, 0.0f, 0.4f, 0.3f, 0.1f,  25,  6000, smooth,  0.85f);
    add ("Perfect Fifth",      7,    0,  0.45f, 0.0f, 0.35f, 0.55f, 0.0f, 60, 13000, smooth,  0.65f);
    add ("Perfect Fourth",     5,    0,  0.45f, 0.0f, 0.3f, 0.55f, 0.0f,  60, 13000, smooth,  0.65f);
    add ("Major Third",        4,    0,  0.4f,  0.0f, 0.2f, 0.6f, 0.0f,   80, 14000, smooth,  0.65f);
    add ("Minor Third",        3,    0,  0.4f,  0.0f, 0.2f, 0.6f, 0.0f,   80, 14000, smooth,  0.65f);
    add ("Detune Doubler",     0,   12,  0.5f,  0.0f, 0.1f, 0.8f, 0.0f,   40, 16000, wide,    0.55f);
    add ("Wide Chorus",        0,   -8,  0.45f, 0.0f, 0.0f, 0.95f, 0.0f,  40, 16000, wide,    0.55f);
    add ("Subtle Thicken",     0,    4,  0.3f,  0.0f, 0.0f, 0.65f, 0.0f,  30, 18000, smooth,  0.5f);
    add ("Vocal Shimmer",     12,    0,  0.4f,  0.55f, 0.45f, 0.55f, 0.0f, 80, 11000, shimmer, 0.75f);
    add ("Crystal Cascade",   12,    0,  0.45f, 0.65f, 0.55f, 0.55f, 0.05f, 100, 12000, crystal, 0.85f);
    // Each trip round the feedback loop is shifted again, so repeats climb by octaves. 0.78 stays
    // below the engine's feedback limit of 0.85.
    add ("Infinite Octaves",  12,    0,  0.45f, 0.78f, 0.5f, 0.55f, 0.1f, 100, 11000, crystal, 0.9f);
    add ("Heaven Pad",        12,    3,  0.45f, 0.6f, 0.5f, 0.7f, 0.05f, 120,  9500, crystal, 0.85f);
    add ("Cinematic Drop",   -12,    0,  0.5f,  0.4f, 0.45f, 0.45f, 0.2f,  30,  7000, smooth,  0.85f);
    // Pitch and fine add up: -12 semitones and -25 cents make -12.25 semitones, a ratio of about
    // 0.493.
    add ("Monster Voice",    -12,  -25,  0.65f, 0.1f, 0.65f, 0.3f, 0.3f,  25,  5000, smooth,  0.8f);
    add ("Chipmunk",          12,    0,  0.85f, 0.0f, 0.0f, 0.3f, 0.0f,  120, 14000, tight,   0.4f);
    add ("Whisper Boy",        7,    0,  0.5f,  0.0f, 0.3f, 0.4f, 0.0f,  120, 14000, tight,   0.5f);
    add ("Bass Power",       -12,    0,  0.55f, 0.0f, 0.0f, 0.4f, 0.1f,   25,  4500, tight,   0.85f);
    add ("Synth Octaver",    -12,    0,  0.5f,  0.0f, 0.0f, 0.5f, 0.05f,  30,  9000, tight,   0.7f);
    add ("Gentle Lift",        2,    0,  0.35f, 0.0f, 0.2f, 0.55f, 0.0f,  40, 16000, smooth,  0.6f);
    add ("Dreamy Fifths",      7,   -3,  0.4f,  0.3f, 0.3f, 0.65f, 0.0f,  80, 12500, shimmer, 0.75f);
    add ("Glass Bells",       19,    0,  0.4f,  0.55f, 0.5f, 0.6f, 0.0f, 150, 11500, crystal, 0.8f);
}
