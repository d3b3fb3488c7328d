#pragma once

#include "scripting/CommandParser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A console panel of the command shell: the user types a line, presses
    Return, and the line is echoed, split into words at white space, and the
    first word's command in the shared CommandParser is called with the rest;
    its reply is printed below. Up and Down walk this panel's own history.

    A deferred command (one that waits for the network) leaves the panel busy
    until its reply arrives: the command line is disabled and the panel shows
    a wait cursor, so no second line is run meanwhile. The reply reaches only
    a panel that still exists.

    Message thread. The parser must outlive the panel. */
class ShellConsoleComponent : public juce::Component,
                              public juce::TextEditor::Listener,
                              public juce::Button::Listener
{
public:
    /** The command line: Up and Down without modifiers go to the panel's
        history, everything else to the text editor. */
    class HistoryInput : public juce::TextEditor
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;

        std::function<void()> onUpKey;
        std::function<void()> onDownKey;
    };

    explicit ShellConsoleComponent (CommandParser& parserToUse);
    ~ShellConsoleComponent() override;

    /** Appends text and a line feed at the end of the transcript and keeps the view at the end. */
    void appendLine (const juce::String& text);

    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;

    /** Whether a deferred command's reply is still awaited. */
    bool isBusy() const noexcept { return busy; }

    // Read by tests and the main window's docking.
    juce::TextEditor& getOutputBox() noexcept { return outputBox; }
    HistoryInput& getInputLine() noexcept { return inputLine; }
    juce::Label& getPromptLabel() noexcept { return promptLabel; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    const juce::StringArray& getHistory() const noexcept { return history; }
    int getHistoryIndex() const noexcept { return historyIndex; }

    static constexpr const char* banner = "Welcome to Wirebank Shell! Type 'help' for a list of commands.";

private:
    void runLine (const juce::String& line);
    void setBusy (bool isBusy);
    void showHistoryEntry();

    CommandParser& parser;
    juce::TextEditor outputBox;
    HistoryInput inputLine;
    juce::Label promptLabel;
    juce::TextButton clearButton { "Clear" };
    juce::StringArray history;
    int historyIndex = -1;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShellConsoleComponent)
};
