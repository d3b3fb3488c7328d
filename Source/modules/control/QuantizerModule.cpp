/*
 * Rounds a pitch to a whole semitone and moves it to the nearest note of a chosen scale and key.
 * process() reads pitch, scale and root from the first three pins and writes the result of
 * quantize() to the fourth. quantize() keeps no state: it splits the pitch into octave and degree
 * above the root, searches one row of the scale table, and puts the parts together again.
 */
#include "modules/control/QuantizerModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

QuantizerModule::QuantizerModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Quantizer");
}

void QuantizerModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In", "Eingangs-Pitch in Halbtoeneinheiten (MIDI-Range typisch)." },
                               { Terminal::IN, Terminal::VALUE, "S", "Skalen-Index. 0=Chromatisch (Pass-Through), 1=Dur, 2=Moll nat., ... 9=Ganzton." },
                               { Terminal::IN, Terminal::VALUE, "R", "Root-Note 0..11. Default 0 (= C)." },
                               { Terminal::OUT, Terminal::VALUE, "Out", "Gerasteter Pitch." } });
}

juce::String QuantizerModule::getCategory()   { return "Math"; }

namespace
{
    struct Scale
    {
        // Number of offsets in use. Shorter scales leave the rest of the array at zero, so a loop
        // must stop at size.
        int size;
        int offsets[12];
    };

    // Semitones above the root, ascending, within one octave.
    constexpr Scale kScales[] {
        { 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },  // chromatic
        { 7, { 0, 2, 4, 5, 7, 9, 11 } },                   // major
        { 7, { 0, 2, 3, 5, 7, 8, 10 } },                   // natural minor
        { 7, { 0, 2, 3, 5, 7, 8, 11 } },                   // harmonic minor
        { 5, { 0, 2, 4, 7, 9 } },                          // major pentatonic
        { 5, { 0, 3, 5, 7, 10 } },                         // minor pentatonic
        { 6, { 0, 3, 5, 6, 7, 10 } },                      // blues
        { 7, { 0, 2, 3, 5, 7, 9, 10 } },                   // dorian
        { 7, { 0, 2, 4, 5, 7, 9, 10 } },                   // mixolydian
        { 6, { 0, 2, 4, 6, 8, 10 } },                      // whole tone
    };

    // Follows the table, 9 for its ten rows. The row position is the number the "S" input selects,
    // so inserting a row in the middle would change what existing patches play.
    constexpr int lastScale = static_cast<int> (std::size (kScales)) - 1;

    // Pitches far outside any musical range are held at +-2^20 semitones, so
    // the integer arithmetic below cannot overflow.
    constexpr int pitchLimit = 1 << 20;

    int floorDivide (int n, int d) noexcept
    {
        // Plain division truncates toward zero, which would put notes below the root into the
        // wrong octave. For d = 12, -1 gives -1, -12 gives -1 and -13 gives -2.
        return n >= 0 ? n / d : -((-n + d - 1) / d);
    }
}

float QuantizerModule::quantize (float pitch, float scale, float root) noexcept
{
    const auto scaleIndex = ControlPins::roundClamped (scale, 0, lastScale);
    auto key = ControlPins::roundClamped (std::isnan (root) ? 0.0f : root, -pitchLimit, pitchLimit) % 12;

    // The remainder keeps the sign of the root, so -1 arrives here as -1 and becomes 11.
    if (key < 0)
        key += 12;

    // Counted from the root, degree ends up in 0..11. Pitch 61 in C major gives octave 5 and
    // degree 1; offsets 0 and 2 are equally near, the lower wins, and the result is 60.
    const auto n = ControlPins::roundClamped (std::isnan (pitch) ? 0.0f : pitch, -pitchLimit, pitchLimit) - key;
    const auto octave = floorDivide (n, 12);
    const auto degree = n - 12 * octave;
    const auto& scaleNotes = kScales[scaleIndex];

    auto bestNote = scaleNotes.offsets[0];
    auto bestShift = 0;
    auto bestDistance = std::abs (bestNote - degree);

    // Among equally near notes the lower offset wins, and for one offset the
    // same octave before the octave up before the octave down.
    for (int i = 0; i < scaleNotes.size; ++i)
    {
        const auto u = scaleNotes.offsets[i];

        // The nearest note may lie in the next octave. In C major pentatonic, pitch 71 has degree
        // 11: offset 9 is 2 away, but offset 0 an octave up is 1 away, so the result is 72.
        for (const auto shift : { 0, 1, -1 })
        {
            const auto distance = std::abs (u + 12 * shift - degree);

            if (distance < bestDistance)
            {
                bestDistance = distance;
                bestNote = u;
                bestShift = shift;
            }
        }
    }

    return static_cast<float> (key + 12 * octave + bestNote + 12 * bestShift);
}

juce::String QuantizerModule::getDescription()
{
    return "Quantizer. Rastet Pitch-CV (Halbtoeneinheiten, MIDI-Range) auf eine musikalische Skala. "
           "S = Skalen-Index (0=Chromatisch, 1=Dur, 2=Moll nat., 3=Moll harm., 4=Pentatonisch Dur, "
           "5=Pentatonisch Moll, 6=Blues, 7=Dorisch, 8=Mixolydisch, 9=Ganzton). R = Root-Note (0=C, 1=C#, ... 11=H).";
}

void QuantizerModule::process()
{
    if (pins.size() < 4)
        return;

    ControlPins::write (pins[3], quantize (ControlPins::readSingle (pins[0], 0.0f),
                                           ControlPins::readSingle (pins[1], 0.0f),
                                           ControlPins::readSingle (pins[2], 0.0f)));
}
