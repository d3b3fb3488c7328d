/*
 * Turns polled key states into note-on and note-off messages by comparing them with what was sent
 * before. Two records are kept in step: soundingByKey remembers the note and channel each key
 * started, and held marks which notes are on. Every note-on sets both and every note-off clears
 * both.
 */
#include "ui/main/ComputerKeyboard.h"

ComputerKeyboard::ComputerKeyboard()
    : keyToNote { { 'a', 36 }, { 'w', 37 }, { 's', 38 }, { 'e', 39 }, { 'd', 40 }, { 'f', 41 }, { 't', 42 },
                  { 'g', 43 }, { 'z', 44 }, { 'h', 45 }, { 'u', 46 }, { 'j', 47 }, { 'k', 48 }, { 'o', 49 } }
{
}

void ComputerKeyboard::update (const KeyIsDown& isDown, int channel, const NoteSink& sink)
{
    for (const auto& [key, offset] : keyToNote)
    {
        // The table holds lower-case codes, while the query expects upper-case ones.
        const auto down = isDown (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key));
        auto& sounding = soundingByKey[key];

        if (down && ! sounding.has_value())
        {
            const auto note = octave * 12 + offset;

            // At octave 7 the key g gives 84 + 43 = 127, the highest note sent. After an octave
            // change two keys can mean the same note; the second is skipped, so its release cannot
            // cut off the first.
            if (note > 127 || held[(size_t) note])
                continue;

            sink (juce::MidiMessage::noteOn (statusChannel (channel), note, velocity));
            held[(size_t) note] = true;
            sounding = Sounding { note, statusChannel (channel) };
        }
        else if (! down && sounding.has_value())
        {
            // The note-off goes where its note-on went, even when the octave
            // or the track changed while the key was down.
            sink (juce::MidiMessage::noteOff (sounding->channel, sounding->note, (juce::uint8) 0));
            held[(size_t) sounding->note] = false;
            sounding.reset();
        }
    }
}

void ComputerKeyboard::releaseAll (const NoteSink& sink)
{
    for (auto& [key, sounding] : soundingByKey)
    {
        if (sounding.has_value())
        {
            sink (juce::MidiMessage::noteOff (sounding->channel, sounding->note, (juce::uint8) 0));
            held[(size_t) sounding->note] = false;
            sounding.reset();
        }
    }
}

bool ComputerKeyboard::raiseOctave() noexcept
{
    if (octave >= maxOctave)
        return false;

    // Only later note-ons use the new octave; notes already sounding keep their recorded pitch.
    ++octave;
    return true;
}

bool ComputerKeyboard::lowerOctave() noexcept
{
    if (octave <= 0)
        return false;

    --octave;
    return true;
}

int ComputerKeyboard::getNumHeld() const noexcept
{
    int count = 0;
    for (auto isHeldNow : held)
        count += isHeldNow ? 1 : 0;

    return count;
}
