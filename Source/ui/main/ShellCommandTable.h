#pragma once

#include "scripting/CommandParser.h"
#include "scripting/ShellHost.h"

#include <memory>

class AssistantCommand;
class ChatGPTInterface;
class ShellCommands;

/** The main window's shell commands: fills its CommandParser, in this
    order, with help, scan, add, list, set, get, export, stop and run, then
    creates the assistant client with the stored key and the model
    "claude-sonnet-4-6", then registers claude and chatgpt on one handler.
    It owns the handlers' state and the client, so it must live as long as
    the parser; the main window keeps both for its lifetime.

    Message thread. */
class ShellCommandTable
{
public:
    ShellCommandTable();
    ~ShellCommandTable();

    /** Registers every command on parser. apiKey is the key the client starts
        with (the main window's loadClaudeApiKey()). */
    void fill (CommandParser& parser, const ShellHost& host, const juce::String& apiKey);

    /** The assistant client; null before fill(). The key dialog updates its key. */
    ChatGPTInterface* getAssistant() const noexcept { return assistant.get(); }

    static constexpr const char* assistantModel = "claude-sonnet-4-6";

private:
    std::unique_ptr<ShellCommands> builtIns;
    std::unique_ptr<ChatGPTInterface> assistant;
    std::unique_ptr<AssistantCommand> assistantCommand;
};
