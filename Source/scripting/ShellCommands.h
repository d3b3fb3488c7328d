#pragma once

#include "scripting/CommandParser.h"
#include "scripting/ShellHost.h"

#include <memory>
#include <string>

class ShellTrackBuilder;
class Track;

/** The shell's built-in commands: help, scan, add, list, set, get, export,
    stop and run. They read and change the arrangement's current track and
    its regions, add tracks with their patch modules, start an export, open
    the plug-in scan and switch the engine. Every reply is plain text;
    errors begin "Error: ".

    Owned by the main window beside its CommandParser (the handlers refer to
    this object); message thread. */
class ShellCommands
{
public:
    explicit ShellCommands (ShellHost hostToUse);
    ~ShellCommands();

    /** Registers the nine commands in their fixed order. */
    void registerCommands (CommandParser& parser);

    std::string help (const CommandParser& parser) const;
    std::string scan();
    std::string add (const CommandParser::Arguments& args);
    std::string list (const CommandParser::Arguments& args) const;
    std::string set (const CommandParser::Arguments& args);
    std::string get (const CommandParser::Arguments& args) const;
    std::string exportAudio (const CommandParser::Arguments& args);
    std::string stop();
    std::string run();

    /** A word read as the C library's atoi reads it (leading blanks, a sign,
        digits up to the first other character; 0 without digits), held to
        the range of int instead of overflowing. */
    static int readInteger (const std::string& word);

    /** A word's leading decimal number (0 when there is none). */
    static double readDecimal (const std::string& word);

private:
    Track* currentTrack() const;

    ShellHost host;
    std::unique_ptr<ShellTrackBuilder> trackBuilder;
};
