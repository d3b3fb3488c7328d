/*
 * Runs the shell console panel and the API key dialog through their own widgets and compares what
 * they show and store. For the panel, a line put into the input field goes on Return to a shared
 * parser, whose reply is printed in the output box; the fixture's small commands keep the
 * arguments or the reply callback so a test can look at them or answer later. The dialog test
 * stands apart, with a key file and a client of its own.
 */
#include "../ui/GuiTestSupport.h"

#include "Support/TemporaryHome.h"

#include "scripting/ChatGPTInterface.h"
#include "scripting/ClaudeApiKeyDialog.h"
#include "scripting/ClaudeApiKeyStore.h"
#include "scripting/ShellConsoleComponent.h"

#include <gtest/gtest.h>

namespace
{
/** A parser with an echoing command, an empty one and a deferred one whose
    reply the test hands over when it likes. */
struct ShellFixture : ::testing::Test
{
    ShellFixture()
    {
        parser.registerCommand ("help", [this] (const CommandParser::Arguments& args) { received = args; return std::string ("helped"); }, "Show help.");
        // Puts a bar after each argument, so the transcript shows where the line was split.
        parser.registerCommand ("say", [this] (const CommandParser::Arguments& args)
        {
            received = args;
            std::string text;
            for (const auto& a : args)
                text += a + "|";
            return text;
        }, "");
        parser.registerCommand ("quiet", [] (const CommandParser::Arguments&) { return std::string(); }, "");
        // Keeps a copy of the reply callback, which can then be called after the command has
        // returned or the panel is gone. Running the command again replaces it.
        parser.registerDeferredCommand ("later", [this] (const CommandParser::Arguments&, CommandParser::Reply reply) { pendingReply = reply; }, "");
    }

    // Calls the Return callback directly, so no focus or message loop is needed. It also gets
    // through while the input field is disabled, which the busy test relies on.
    void enter (ShellConsoleComponent& shell, const juce::String& text)
    {
        shell.getInputLine().setText (text, false);
        shell.textEditorReturnKeyPressed (shell.getInputLine());
    }

    // Gives an empty string when the banner is missing, so it is no use after a test has cleared
    // the output box itself.
    static juce::String transcriptAfterBanner (ShellConsoleComponent& shell)
    {
        return shell.getOutputBox().getText().fromFirstOccurrenceOf (juce::String (ShellConsoleComponent::banner) + "\n", false, false);
    }

    static bool press (ShellConsoleComponent& shell, int key, juce::ModifierKeys modifiers = {})
    {
        return shell.getInputLine().keyPressed (juce::KeyPress (key, modifiers, 0));
    }

    CommandParser parser;
    CommandParser::Arguments received;
    CommandParser::Reply pendingReply;
};
} // namespace

TEST_F (ShellFixture, EchoesTrimmedLinesAndPrintsRepliesAndErrors)
{
    ShellConsoleComponent shell (parser);
    EXPECT_EQ (shell.getOutputBox().getText(), juce::String (ShellConsoleComponent::banner) + "\n");
    EXPECT_EQ (shell.getHistoryIndex(), -1);

    // A reply follows its echo after a blank line, an error follows directly. An empty reply still
    // prints its own line break, and quotes do not group words: "x y" arrives as two arguments.
    const struct { const char* line; const char* transcript; } cases[] {
        { "   help  ", "$ help\n\nhelped\n" },
        { "HELP", "$ HELP\nError: Command not recognized.\n" },
        { "say a \t b\t\tc", "$ say a \t b\t\tc\n\na|b|c|\n" },
        { "quiet", "$ quiet\n\n\n" },
        { " \t  ", "" },
        { "say \"x y\"", "$ say \"x y\"\n\n\"x|y\"|\n" },
    };

    for (const auto& c : cases)
    {
        shell.getOutputBox().clear();
        enter (shell, c.line);
        EXPECT_EQ (shell.getOutputBox().getText(), juce::String (c.transcript)) << c.line;
        EXPECT_TRUE (shell.getInputLine().getText().isEmpty()) << c.line;
    }

    // Blank lines are not stored; everything else is, failures too.
    EXPECT_EQ (shell.getHistory(), juce::StringArray ({ "help", "HELP", "say a \t b\t\tc", "quiet", "say \"x y\"" }));
    // One past the newest entry, where an Up press then starts; a new panel has -1 instead.
    EXPECT_EQ (shell.getHistoryIndex(), 5);
}

TEST_F (ShellFixture, HistoryKeysWalkBackStopAtTheOldestAndClearPastTheNewest)
{
    ShellConsoleComponent shell (parser);

    // Nothing to show in a new panel.
    EXPECT_TRUE (press (shell, juce::KeyPress::upKey));
    EXPECT_TRUE (shell.getInputLine().getText().isEmpty());
    EXPECT_EQ (shell.getHistoryIndex(), -1);

    for (auto* line : { "say 1", "say 2", "say 3" })
        enter (shell, line);

    // The index starts at 3. Up takes it to 2, 1 and 0 and holds it there; Down takes it to 1 and
    // 2, then to 3, where the line is empty and further presses change nothing.
    const struct { int key; const char* shows; } walk[] {
        { juce::KeyPress::upKey, "say 3" }, { juce::KeyPress::upKey, "say 2" }, { juce::KeyPress::upKey, "say 1" },
        { juce::KeyPress::upKey, "say 1" }, { juce::KeyPress::downKey, "say 2" }, { juce::KeyPress::downKey, "say 3" },
        { juce::KeyPress::downKey, "" }, { juce::KeyPress::downKey, "" },
    };

    for (const auto& step : walk)
    {
        EXPECT_TRUE (press (shell, step.key));
        EXPECT_EQ (shell.getInputLine().getText(), juce::String (step.shows));
        EXPECT_EQ (shell.getInputLine().getCaretPosition(), (int) strlen (step.shows));
    }

    // With Shift the arrow goes to the text editor and the history stays where it is.
    shell.getInputLine().setText ("typed", false);
    press (shell, juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (shell.getInputLine().getText(), "typed");
    EXPECT_EQ (shell.getHistoryIndex(), 3);

    // Clear empties the transcript but keeps the history.
    shell.buttonClicked (&shell.getClearButton());
    EXPECT_EQ (shell.getOutputBox().getText(), juce::String (ShellConsoleComponent::banner) + "\n");
    shell.getInputLine().clear();
    // The index was still 3 after the clear, so Up lands on the newest line again.
    press (shell, juce::KeyPress::upKey);
    EXPECT_EQ (shell.getInputLine().getText(), "say 3");

    // The same line twice is stored twice.
    enter (shell, "say 3");
    EXPECT_EQ (shell.getHistory().size(), 4);
}

TEST_F (ShellFixture, TwoPanelsShareTheCommandsButNotTheirHistories)
{
    ShellConsoleComponent first (parser), second (parser);
    enter (first, "say one");
    EXPECT_TRUE (second.getHistory().isEmpty());
    enter (second, "say two");
    EXPECT_EQ (transcriptAfterBanner (second), "$ say two\n\ntwo|\n");
    EXPECT_EQ (first.getHistory(), juce::StringArray ("say one"));
}

TEST_F (ShellFixture, ADeferredCommandKeepsThePanelBusyUntilItsReplyArrives)
{
    ShellConsoleComponent shell (parser);
    enter (shell, "later please");
    ASSERT_TRUE (pendingReply != nullptr);
    EXPECT_TRUE (shell.isBusy());
    EXPECT_FALSE (shell.getInputLine().isEnabled());
    EXPECT_EQ (transcriptAfterBanner (shell), "$ later please\n");

    // Return while busy runs nothing.
    enter (shell, "say no");
    // The line is not even stored, so only "later please" is in the history.
    EXPECT_EQ (shell.getHistory().size(), 1);

    pendingReply ("done");
    EXPECT_FALSE (shell.isBusy());
    EXPECT_TRUE (shell.getInputLine().isEnabled());
    EXPECT_EQ (transcriptAfterBanner (shell), "$ later please\n\ndone\n");

    // A reply for a panel that is gone goes nowhere.
    auto closing = std::make_unique<ShellConsoleComponent> (parser);
    enter (*closing, "later");
    closing = nullptr;
    pendingReply ("late");
}

TEST_F (ShellFixture, LayoutFollowsTheSizeDownToNothing)
{
    // Space is handed out in turn: 18 for the prompt, up to 70 for the button, the rest for the
    // input. At width 80 the button gets 80 - 18 = 62 and the input 0. The row is 26 high with a
    // gap of 4 below, both cut to the height there is: at 28 the output starts at 28 with height
    // 0. The input is inset by 1 above and below, and its height stops at 0.
    const struct
    {
        int w, h;
        juce::Rectangle<int> prompt, button, input, output;
    } cases[] {
        { 600, 300, { 0, 0, 18, 26 }, { 530, 0, 70, 26 }, { 18, 1, 512, 24 }, { 0, 30, 600, 270 } },
        { 80, 20, { 0, 0, 18, 20 }, { 18, 0, 62, 20 }, { 18, 1, 0, 18 }, { 0, 20, 80, 0 } },
        { 10, 28, { 0, 0, 10, 26 }, { 10, 0, 0, 26 }, { 10, 1, 0, 24 }, { 0, 28, 10, 0 } },
        { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 } },
    };

    ShellConsoleComponent shell (parser);

    for (const auto& c : cases)
    {
        shell.setSize (c.w, c.h);
        EXPECT_EQ (shell.getPromptLabel().getBounds(), c.prompt) << c.w << "x" << c.h;
        EXPECT_EQ (shell.getClearButton().getBounds(), c.button) << c.w << "x" << c.h;
        EXPECT_EQ (shell.getInputLine().getBounds(), c.input) << c.w << "x" << c.h;
        EXPECT_EQ (shell.getOutputBox().getBounds(), c.output) << c.w << "x" << c.h;
    }
}

TEST_F (ShellFixture, ShowsInAWindowAndRunsALineFromTheKeyboard)
{
    // Declared before the window and handed over as non-owned, so the window never deletes it; it
    // is detached again at the end.
    ShellConsoleComponent shell (parser);
    juce::DocumentWindow window ("Console", juce::Colours::darkgrey, 0);
    window.setContentNonOwned (&shell, false);
    window.setBounds (100, 100, 520, 240);
    window.setVisible (true);
    deliverMessages (200);

    shell.getInputLine().grabKeyboardFocus();
    shell.getInputLine().setText ("say typed", false);
    // Return takes the text editor's own key handling here, unlike in enter(), and the message
    // loop is run before the transcript is read.
    EXPECT_TRUE (shell.getInputLine().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    deliverMessages (100);

    EXPECT_EQ (transcriptAfterBanner (shell), "$ say typed\n\ntyped|\n");
    EXPECT_EQ (shell.getPromptLabel().getText(), "$");
    EXPECT_EQ (shell.getClearButton().getButtonText(), "Clear");
    EXPECT_EQ (shell.getOutputBox().getFont().getTypefaceName(), "DejaVu Sans Mono");
    saveSnapshot (shell, "ShellConsole");
    window.clearContentComponent();
}

TEST (ClaudeApiKeyDialogGui, OkStoresTheTrimmedKeyForTheNextRequestAndEscapeChangesNothing)
{
    // Set up before the first save, because ClaudeApiKeyStore writes a real file.
    ScopedTemporaryHome home;
    ASSERT_TRUE (ClaudeApiKeyStore::save ("stored-key").wasOk());
    ChatGPTInterface client ("stored-key", "claude-sonnet-4-6", "https://api.anthropic.com/v1/messages");

    const auto runDialog = [&client] (const juce::String& typed, int result)
    {
        // The safe pointer turns null once the window is deleted, which happens only when messages
        // are delivered after exitModalState. A result of 1 accepts the typed text, 0 drops it.
        juce::Component::SafePointer<juce::AlertWindow> window (ClaudeApiKeyDialog::show (&client));
        deliverMessages (100);
        EXPECT_EQ (window->getName(), "Claude API Key");
        auto* field = window->getTextEditor ("apiKey");
        EXPECT_NE (field->getPasswordCharacter(), 0) << "the key must not be readable on screen";
        // The field opens with the stored key, so the second run also shows that the cancelled
        // text was not kept.
        EXPECT_EQ (field->getText(), ClaudeApiKeyStore::load());
        field->setText (typed);
        window->exitModalState (result);
        deliverMessages (100);
        EXPECT_EQ (window.getComponent(), nullptr) << "the dialog deletes itself";
    };

    runDialog ("typed-but-cancelled", 0);
    EXPECT_EQ (client.apiKey, "stored-key");
    EXPECT_EQ (ClaudeApiKeyStore::load(), "stored-key");

    // Blanks and the line break around the key are cut, and both the live client and the file
    // receive the result.
    runDialog ("  fresh-key \n", 1);
    EXPECT_EQ (client.apiKey, "fresh-key");
    EXPECT_EQ (ClaudeApiKeyStore::getKeyFile().loadFileAsString(), "fresh-key");
}
