#pragma once

#include <juce_core/juce_core.h>

/** What a start of the program is asked to do, read from its command line. */
enum class CommandLineMode
{
    normal,       ///< open the main window
    runTests,     ///< run every registered unit test, then exit with its verdict
    runUnitTests, ///< start without a window
    help,         ///< print the usage and exit (help asked for)
    unknown       ///< print the usage and exit with an error (a word the program does not know)
};

/** Reads the mode from the command line's whitespace-separated tokens. A
    line naming a test mode runs it; otherwise "--help" or "-h", or any word
    that is not a mode, asks for the usage instead of a second studio. */
CommandLineMode parseCommandLineMode (const juce::String& commandLine);

/** The short usage that help and unknown words print. */
juce::String commandLineUsage (const juce::String& programName);
