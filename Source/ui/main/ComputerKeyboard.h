#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <map>
#include <optional>

/** The computer keyboard as a note source: fourteen letter keys laid out like
    a piano on a German (QWERTZ) keyboard (a..o give notes 36..49 at octave
    0), an octave offset from 0 to 8 (x up, y down), and the notes it holds.
    Notes go to a sink as MIDI messages; tests drive it with their own key
    state. Message thread. */
class ComputerKeyboard
{
public:
    using NoteSink = std::function<void (const juce::MidiMessage&)>;
    using KeyIsDown = std::function<bool (int upperCaseKeyCode)>;

    ComputerKeyboard();

    /** Compares the keys' state with the held notes: sends a note-on
        (velocity 100) for each key newly down and a note-off (velocity 0) for
        each held note whose key is up. Notes above 127 are never sent. The
        channel (1..16; clamped) is the one the notes go out on. */
    void update (const KeyIsDown& isDown, int channel, const NoteSink& sink);

    /** Sends a note-off for every held note and clears them (the window lost
        the keyboard focus, so the key releases would never arrive). */
    void releaseAll (const NoteSink& sink);

    bool raiseOctave() noexcept;   ///< false when already at 8
    bool lowerOctave() noexcept;   ///< false when already at 0
    int getOctave() const noexcept { return octave; }
    bool isHeld (int note) const noexcept { return note >= 0 && note < 128 && held[(size_t) note]; }
    int getNumHeld() const noexcept;

    /** Lower-case key code to note at octave 0. */
    const std::map<int, int>& getKeyToNote() const noexcept { return keyToNote; }

    static constexpr int maxOctave = 8;
    static constexpr juce::uint8 velocity = 100;

private:
    static int statusChannel (int channel) noexcept { return juce::jlimit (1, 16, channel); }

    std::map<int, int> keyToNote;
    int octave = 0;
    struct Sounding
    {
        int note = 0, channel = 1;
    };

    std::array<bool, 128> held {};
    std::map<int, std::optional<Sounding>> soundingByKey;
};
