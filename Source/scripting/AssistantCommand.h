#pragma once

#include "scripting/CommandParser.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

class ChatGPTInterface;
class TrackNavigator;

/** The shell's "claude" command (also "chatgpt"): the words are sent as one
    prompt to the assistant, and the first JSON object of the answer, when it
    asks for a MIDI region, becomes a MIDI region with its notes on the
    current track, one beat counted as 44100 samples. The request runs on the
    client's worker thread; the region is made on the message thread when the
    answer arrives. The region and its notes are not undo steps.

    Owned by the main window beside its CommandParser; message thread. */
class AssistantCommand
{
public:
    AssistantCommand (std::function<ChatGPTInterface*()> clientToUse, TrackNavigator* navigatorToUse);

    /** Registers the handler under "claude" and "chatgpt". */
    void registerCommands (CommandParser& parser);

    /** The handler: a usage reply without words, otherwise the prompt is sent
        and reply gets the outcome of tryExecuteChatInstruction. */
    void run (const CommandParser::Arguments& args, CommandParser::Reply reply);

    /** Every word followed by one blank. */
    static juce::String buildPrompt (const CommandParser::Arguments& args);

    /** The text from the answer's first "{" to the brace that closes it
        (braces inside strings and escaped quotes skipped); none when it never closes. */
    static std::optional<juce::String> findJsonObject (const juce::String& answer);

    /** Turns an answer into a MIDI region on the navigator's current track
        and returns the reply text. Numbers that are not finite, or whose
        sample positions do not fit, are refused before anything is made. */
    static juce::String tryExecuteChatInstruction (const juce::String& answer, TrackNavigator* navigator);

    /** The beat as this command counts it, whatever the tempo or device rate. */
    static constexpr double samplesPerBeat = 44100.0;

private:
    std::function<ChatGPTInterface*()> client;
    TrackNavigator* navigator;
};
