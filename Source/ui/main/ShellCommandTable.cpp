/*
 * Creates the handlers behind the shell's commands and registers them on the parser, built-ins
 * first and the assistant's after them.
 */
#include "ui/main/ShellCommandTable.h"

#include "project/Settings.h"
#include "scripting/AssistantCommand.h"
#include "scripting/ChatGPTInterface.h"
#include "scripting/ShellCommands.h"

ShellCommandTable::ShellCommandTable() = default;

ShellCommandTable::~ShellCommandTable()
{
    // The command goes before the client it calls.
    assistantCommand = nullptr;
    assistant = nullptr;
}

void ShellCommandTable::fill (CommandParser& parser, const ShellHost& host, const juce::String& apiKey)
{
    builtIns = std::make_unique<ShellCommands> (host);
    builtIns->registerCommands (parser);

    // Frees a client from an earlier fill() before the new one is constructed, so the two never
    // coexist.
    assistant = nullptr;
    assistant = std::make_unique<ChatGPTInterface> (apiKey, assistantModel, Settings::getInstance().assistantEndpoint);

    // The lambda fetches the client at each call instead of keeping a pointer to it.
    assistantCommand = std::make_unique<AssistantCommand> ([this] { return assistant.get(); }, host.navigator);
    assistantCommand->registerCommands (parser);
}
