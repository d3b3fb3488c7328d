#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The command shell's table: command names with their handlers and help
    texts. Both maps are ordered by byte-wise comparison of the names, so the
    help lists upper case before lower case; look-ups are exact.

    A plain handler returns its reply at once. A deferred handler gets a
    reply callback that it calls exactly once, later, on the message thread;
    commands that wait for the network use it, so the user interface keeps
    running meanwhile. Registering a name again replaces handler and help
    text, whichever kind it was; nothing is ever removed.

    Owned by the main window; filled and called on the message thread. */
class CommandParser
{
public:
    using Arguments = std::vector<std::string>;
    using Handler = std::function<std::string (const Arguments&)>;
    using Reply = std::function<void (const std::string&)>;
    using DeferredHandler = std::function<void (const Arguments&, Reply)>;

    void registerCommand (const std::string& name, const Handler& handler, const std::string& help);
    void registerDeferredCommand (const std::string& name, const DeferredHandler& handler, const std::string& help);

    std::map<std::string, Handler> commands;
    std::map<std::string, DeferredHandler> deferredCommands;
    std::map<std::string, std::string> helpTexts;
};
