/*
 * Carries a shell command to the assistant and its answer back into the arrangement. run joins the
 * words into a prompt and hands it to the client; the answer then goes through
 * tryExecuteChatInstruction, which cuts out the JSON object, parses it and reads the notes. The
 * region is created only after every number has been accepted, so a refused answer leaves the
 * track as it was. Each outcome, good or bad, ends as a text passed to reply.
 */
#include "scripting/AssistantCommand.h"

#include "scripting/ChatGPTInterface.h"
#include "scripting/JsonDepth.h"
#include "NumberText.h"

#include "project/MidiRegion.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

#include <cmath>
#include <limits>

namespace
{
// Deeper JSON is refused before JUCE's parser, which descends recursively, gets to see it.
constexpr int maxInstructionDepth = 64;

/** A sample count or offset that MIDI regions can hold. */
bool fitsSamples (double value)
{
    // The limits lie one beyond the int range and are exclusive because the later cast cuts off
    // the fraction: 2147483647.5 still fits, 2147483648 does not.
    return std::isfinite (value) && value > (double) std::numeric_limits<int>::min() - 1.0
           && value < (double) std::numeric_limits<int>::max() + 1.0;
}

// Both offsets are in samples from the region's start; offOffset is where the note ends, not how
// long it is.
struct Note
{
    int pitch = 0;
    int onOffset = 0;
    int offOffset = 0;
};

/** The note as stored, or none when one of its numbers cannot be placed. */
std::optional<Note> readNote (const juce::var& element)
{
    const auto& pitchValue = element["pitch"];
    const double pitchNumber = NumberText::toDouble (pitchValue);

    // Converting a double outside the 64-bit range is undefined. The maximum rounds up to 2^63 as
    // a double, hence >= and not >.
    if (! std::isfinite (pitchNumber) || std::abs (pitchNumber) >= (double) std::numeric_limits<juce::int64>::max())
        return std::nullopt;

    const auto start = (float) NumberText::toDouble (element["start"]);
    const auto length = (float) NumberText::toDouble (element["length"]);
    // Start 1.5 and length 0.5 give an on offset of 66150 and an off offset of 88200.
    const float on = start * (float) AssistantCommand::samplesPerBeat;
    const float off = (start + length) * (float) AssistantCommand::samplesPerBeat;

    if (! fitsSamples (on) || ! fitsSamples (off))
        return std::nullopt;

    // Integers skip the double, which is exact only up to 2^53, because the mask below needs the
    // lowest bits. It wraps instead of clamping: 130 becomes 2 and -1 becomes 127.
    const auto pitch = pitchValue.isInt() || pitchValue.isInt64() ? (juce::int64) pitchValue : (juce::int64) pitchNumber;
    return Note { (int) (pitch & 0x7f), (int) on, (int) off };
}

juce::String withOneDecimal (double value)
{
    // Half away from zero: 2.25 shows as 2.3.
    return juce::String (std::round (value * 10.0) / 10.0, 1);
}
} // namespace

AssistantCommand::AssistantCommand (std::function<ChatGPTInterface*()> clientToUse, TrackNavigator* navigatorToUse)
    : client (std::move (clientToUse)), navigator (navigatorToUse)
{
}

void AssistantCommand::registerCommands (CommandParser& parser)
{
    // The handler captures this, so the command object must live as long as the parser can call
    // it.
    const auto handler = [this] (const CommandParser::Arguments& args, CommandParser::Reply reply) { run (args, std::move (reply)); };
    parser.registerDeferredCommand ("claude", handler, "Frage an Claude senden");
    parser.registerDeferredCommand ("chatgpt", handler, "Frage an Claude senden (alias)");
}

void AssistantCommand::run (const CommandParser::Arguments& args, CommandParser::Reply reply)
{
    if (args.empty())
    {
        reply ("Usage: claude <frage>");
        return;
    }

    auto* assistant = client ? client() : nullptr;

    if (assistant == nullptr)
    {
        // With no client the empty answer takes the normal path and yields the reply that no JSON
        // object was found.
        reply (tryExecuteChatInstruction ({}, navigator).toStdString());
        return;
    }

    // The navigator may be destroyed while the request is running. The pointer is null then, and
    // the answer ends in "Kein aktiver Track."
    juce::Component::SafePointer<TrackNavigator> arrangement (navigator);
    assistant->sendPromptAsync (buildPrompt (args), [arrangement, reply] (const juce::String& answer)
    {
        // The client's own failures (no key, no connection, an HTTP error)
        // are what the user needs to read, not a complaint about their JSON.
        if (answer.startsWith ("Error: "))
        {
            reply (answer.toStdString());
            return;
        }

        reply (tryExecuteChatInstruction (answer, arrangement.getComponent()).toStdString());
    });
}

juce::String AssistantCommand::buildPrompt (const CommandParser::Arguments& args)
{
    juce::String prompt;

    for (const auto& word : args)
        prompt << juce::String::fromUTF8 (word.c_str()) << " ";

    return prompt;
}

std::optional<juce::String> AssistantCommand::findJsonObject (const juce::String& answer)
{
    const int first = answer.indexOfChar ('{');

    if (first < 0)
        return std::nullopt;

    int depth = 0;
    // Returning false stops the scan at the closing brace. In "ok {a{}} {}" the depth runs 1, 2,
    // 1, 0, so the second object is ignored.
    const int last = wirebank::scanOutsideJsonStrings (answer, first, [&depth] (int, juce::juce_wchar c)
    {
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;

        return depth > 0;
    });

    if (last < 0)
        return std::nullopt;

    return answer.substring (first, last + 1);
}

juce::String AssistantCommand::tryExecuteChatInstruction (const juce::String& answer, TrackNavigator* navigator)
{
    const auto objectText = findJsonObject (answer);

    if (! objectText.has_value())
        return juce::CharPointer_UTF8 ("Claude-Antwort enth\xc3\xa4lt kein JSON-Objekt.");

    juce::var instruction;

    // The order matters: both text checks must pass before the parser runs, and instruction is
    // inspected only after parsing succeeded.
    if (! wirebank::isShallowJson (*objectText, maxInstructionDepth) || ! wirebank::hasReadableNumbers (*objectText)
        || juce::JSON::parse (*objectText, instruction).failed()
        || instruction.getDynamicObject() == nullptr)
        return "Claude-Antwort konnte nicht als JSON-Objekt geparst werden.";

    const auto action = instruction["action"].toString();
    // "Create MIDI-Region" and "create_midi_region" both become "createmidiregion". An array of
    // notes is enough even when the action is unknown or absent.
    const auto normalised = action.toLowerCase().removeCharacters ("_- ");
    const auto& notes = instruction["notes"];

    if (! normalised.contains ("midiregion") && ! notes.isArray())
        return "Unbekannte Aktion: \"" + action + "\".";

    const double lengthBeats = NumberText::toDouble (instruction["length_beats"]);

    if (! notes.isArray())
        return "Keine Noten gefunden.";

    auto* track = navigator != nullptr ? navigator->getCurrentTrack() : nullptr;

    if (track == nullptr)
        return "Kein aktiver Track.";

    const double lengthSamples = lengthBeats * samplesPerBeat;
    // Collected first, so one bad note among ten means no region at all. An empty array passes and
    // makes a region without notes.
    std::vector<Note> parsedNotes;

    for (const auto& element : *notes.getArray())
    {
        const auto note = readNote (element);

        if (! note.has_value())
            return juce::CharPointer_UTF8 ("Ung\xc3\xbcltige Zahl in der Claude-Antwort: keine MIDI-Region erstellt.");

        parsedNotes.push_back (*note);
    }

    if (! fitsSamples (lengthSamples))
        return juce::CharPointer_UTF8 ("Ung\xc3\xbcltige Zahl in der Claude-Antwort: keine MIDI-Region erstellt.");

    const juce::int64 start = navigator->getSamplePosition();
    // The beat length doubles as the region's sample rate, so one beat is one second of the
    // region.
    auto* region = track->addMidiRegion (samplesPerBeat, start, (juce::int64) lengthSamples);
    const int channel = juce::jlimit (1, 16, track->midiChannel.load());

    // Messages are placed at absolute positions: with start at 1000, an offset of 66150 lands at
    // 67150.
    for (const auto& note : parsedNotes)
    {
        region->addMessage (juce::MidiMessage::noteOn (channel, note.pitch, (juce::uint8) 100), 0.0, start + note.onOffset);
        region->addMessage (juce::MidiMessage::noteOff (channel, note.pitch, (juce::uint8) 0), 0.0, start + note.offOffset);
    }

    return "MIDI-Region erstellt: " + juce::String ((int) parsedNotes.size()) + " Noten, " + withOneDecimal (lengthBeats) + " beats.";
}
