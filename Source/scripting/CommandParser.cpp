#include "scripting/CommandParser.h"

void CommandParser::registerCommand (const std::string& name, const Handler& handler, const std::string& help)
{
    deferredCommands.erase (name);
    commands[name] = handler;
    helpTexts[name] = help;
}

void CommandParser::registerDeferredCommand (const std::string& name, const DeferredHandler& handler, const std::string& help)
{
    commands.erase (name);
    deferredCommands[name] = handler;
    helpTexts[name] = help;
}
