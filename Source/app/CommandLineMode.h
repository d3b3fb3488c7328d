#pragma once

#include <juce_core/juce_core.h>

/** What a start of the program is asked to do, read from its command line. */
enum class CommandLineMode
{
    normal,       ///< open the main window
    runTests,     ///< run every registered unit test, then exit with its verdict
    runUnitTests  ///< start without a window
};

/** Reads the mode from the command line's whitespace-separated tokens. */
CommandLineMode parseCommandLineMode (const juce::String& commandLine);
