/*
 * Turns the command line into one start mode and supplies the usage text, with a unit test that
 * fixes the expected mode for sample lines. Matching is by whole tokens in a fixed priority:
 * runTests, runUnitTests, help, then normal for an empty line and unknown for anything else.
 */
#include "app/CommandLineMode.h"

CommandLineMode parseCommandLineMode (const juce::String& commandLine)
{
    juce::StringArray tokens;
    // The true keeps a quoted stretch together as one token, quotes included, so a quoted path
    // containing the word runTests does not start the tests.
    tokens.addTokens (commandLine, true);
    tokens.trim();

    // "runTests" is checked first: a line naming both asks for the verdict.
    if (tokens.contains ("runTests"))
        return CommandLineMode::runTests;

    if (tokens.contains ("runUnitTests"))
        return CommandLineMode::runUnitTests;

    // Blank tokens have to go before the isEmpty() test below, or a line of spaces could count as
    // an unknown word.
    tokens.removeEmptyStrings();

    // Help wins over unknown words beside it, but not over a test mode: "runTests --help" runs the
    // tests.
    if (tokens.contains ("--help") || tokens.contains ("-h"))
        return CommandLineMode::help;

    return tokens.isEmpty() ? CommandLineMode::normal : CommandLineMode::unknown;
}

juce::String commandLineUsage (const juce::String& programName)
{
    return "Usage: " + programName + " [runTests | runUnitTests]\n"
           "  (no argument)  open the studio\n"
           "  runTests       run the built-in unit tests and exit with their verdict\n"
           "  runUnitTests   start without a window\n";
}

//==============================================================================
class CommandLineModeTests final : public juce::UnitTest
{
public:
    CommandLineModeTests() : juce::UnitTest ("Command line modes", "app") {}

    void runTest() override
    {
        struct Case { const char* line; CommandLineMode expected; };

        const Case cases[] {
            { "",                         CommandLineMode::normal },
            { "runTests",                 CommandLineMode::runTests },
            { "  runTests  ",             CommandLineMode::runTests },
            { "--foo runTests",           CommandLineMode::runTests },
            { "runUnitTests",             CommandLineMode::runUnitTests },
            { "runUnitTests runTests",    CommandLineMode::runTests },
            { "runTestsX",                CommandLineMode::unknown },
            { "\"/path/with runTests\"",  CommandLineMode::unknown },
            { "--help",                   CommandLineMode::help },
            { "-h",                       CommandLineMode::help },
            { "--version --help",         CommandLineMode::help },
            { "--verbose",                CommandLineMode::unknown },
            { "   ",                      CommandLineMode::normal },
        };

        beginTest ("modes are read from whole tokens");

        for (const auto& c : cases)
            expect (parseCommandLineMode (c.line) == c.expected, juce::String ("line: ") + c.line);
    }
};

// Constructing the object registers it in JUCE's global test list; without this instance a test
// run would not find the class.
static CommandLineModeTests commandLineModeTests;
