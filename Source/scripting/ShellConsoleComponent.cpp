/*
 * Runs the shell's console panel, from key press to printed reply. Return hands the trimmed line
 * to runLine, which records it, echoes it, splits it into words and looks the first one up in the
 * parser's tables. An immediate command prints its reply at once; a deferred one sets the busy
 * state, which its reply callback ends. The history keys share historyIndex with runLine, which
 * resets it after each entry.
 */
#include "scripting/ShellConsoleComponent.h"

namespace
{
    juce::Font consoleFont (int style = juce::Font::plain)
    {
        return juce::Font ("DejaVu Sans Mono", 14.0f, style);
    }

    /** The words of a line, split at runs of space, tab, LF, CR, VT and FF; no quoting. */
    CommandParser::Arguments splitWords (const std::string& line)
    {
        CommandParser::Arguments words;
        std::string word;

        for (const char c : line)
        {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            {
                // Only non-empty words are stored, so "add   midi" gives two words, and blanks at
                // either end give none.
                if (! word.empty())
                    words.push_back (std::move (word));

                // The string may just have been moved from; clearing it restores a known empty
                // state.
                word.clear();
            }
            else
            {
                word.push_back (c);
            }
        }

        // The last word usually has no separator after it to store it in the loop.
        if (! word.empty())
            words.push_back (std::move (word));

        return words;
    }
}

bool ShellConsoleComponent::HistoryInput::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // With a modifier held, the arrows keep their editor meaning, such as selecting text with
    // Shift.
    const bool plain = ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown());

    if (plain && key.getKeyCode() == juce::KeyPress::upKey && onUpKey)
    {
        onUpKey();
        return true;
    }

    if (plain && key.getKeyCode() == juce::KeyPress::downKey && onDownKey)
    {
        onDownKey();
        return true;
    }

    return juce::TextEditor::keyPressed (key);
}

ShellConsoleComponent::ShellConsoleComponent (CommandParser& parserToUse)
    : parser (parserToUse)
{
    outputBox.setMultiLine (true, false);
    outputBox.setReadOnly (true);
    outputBox.setCaretVisible (false);
    outputBox.setScrollbarsShown (true);
    outputBox.setPopupMenuEnabled (true);
    outputBox.setFont (consoleFont());

    inputLine.setMultiLine (false);
    inputLine.setReturnKeyStartsNewLine (false);
    inputLine.setCaretVisible (true);
    inputLine.setScrollbarsShown (false);
    inputLine.setPopupMenuEnabled (true);
    inputLine.setFont (consoleFont());
    inputLine.addListener (this);

    promptLabel.setText ("$", juce::dontSendNotification);
    promptLabel.setFont (consoleFont (juce::Font::bold));
    promptLabel.setJustificationType (juce::Justification::centred);

    clearButton.addListener (this);

    addAndMakeVisible (outputBox);
    addAndMakeVisible (inputLine);
    addAndMakeVisible (promptLabel);
    addAndMakeVisible (clearButton);

    inputLine.onUpKey = [this]
    {
        if (history.isEmpty())
            return;

        // The index runs from 0 to history.size(), the latter meaning the blank line after the
        // newest entry. With two entries it starts at 2; Up goes to 1, then 0, and stays there.
        historyIndex = juce::jmax (historyIndex - 1, 0);
        showHistoryEntry();
    };

    inputLine.onDownKey = [this]
    {
        if (history.isEmpty())
            return;

        // Going down past the newest entry returns to the blank line, so the next Up shows the
        // newest entry again.
        if (historyIndex < history.size() - 1)
        {
            ++historyIndex;
            showHistoryEntry();
            return;
        }

        historyIndex = history.size();
        inputLine.clear();
        inputLine.moveCaretToEnd();
    };

    appendLine (banner);
}

ShellConsoleComponent::~ShellConsoleComponent()
{
    inputLine.removeListener (this);
    clearButton.removeListener (this);
}

void ShellConsoleComponent::showHistoryEntry()
{
    inputLine.setText (history[historyIndex], false);
    inputLine.moveCaretToEnd();
}

void ShellConsoleComponent::appendLine (const juce::String& text)
{
    // Text is inserted at the caret, which a click in the transcript may have moved, so it goes to
    // the end first.
    outputBox.moveCaretToEnd();
    outputBox.insertTextAtCaret (text + "\n");
    outputBox.moveCaretToEnd();
}

void ShellConsoleComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // The limits keep every size from going negative in a small panel. At width 200 the prompt
    // gets 18, the button 70 and the input 112; at width 50 the button shrinks to 32 and the input
    // to 0.
    const int top = juce::jmin (height, 26);
    const int prompt = juce::jmin (width, 18);
    const int button = juce::jmin (width - prompt, 70);

    promptLabel.setBounds (0, 0, prompt, top);
    clearButton.setBounds (width - button, 0, button, top);
    inputLine.setBounds (prompt, 1, width - prompt - button, juce::jmax (top - 2, 0));

    const int gap = juce::jmin (height - top, 4);
    outputBox.setBounds (0, top + gap, width, height - top - gap);
}

void ShellConsoleComponent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != &inputLine || busy)
        return;

    const auto line = inputLine.getText().trim();

    // A blank line leaves no trace in the history or transcript, but the input is still cleared.
    if (line.isNotEmpty())
        runLine (line);

    inputLine.clear();
}

void ShellConsoleComponent::runLine (const juce::String& line)
{
    // Recorded before the lookup, so a mistyped command can be recalled and corrected.
    history.add (line);
    historyIndex = history.size();
    appendLine ("$ " + line);

    auto words = splitWords (line.toStdString());

    if (words.empty())
    {
        appendLine ("Error: No command entered.");
        return;
    }

    const auto name = words.front();
    words.erase (words.begin());

    // Immediate commands are looked up first, so a name present in both tables runs the immediate
    // one.
    if (const auto found = parser.commands.find (name); found != parser.commands.end())
    {
        appendLine (juce::String::fromUTF8 (("\n" + found->second (words)).c_str()));
        return;
    }

    if (const auto found = parser.deferredCommands.find (name); found != parser.deferredCommands.end())
    {
        // Set before the handler is called: if the reply came within that call, setting it
        // afterwards would leave the panel locked.
        setBusy (true);
        // Becomes null when the panel is deleted, so a late reply is dropped instead of reaching a
        // dead object.
        juce::Component::SafePointer<ShellConsoleComponent> self (this);
        // A copy: the handler may replace the table's entry while its request runs.
        const auto handler = found->second;
        handler (words, [self] (const std::string& reply)
        {
            if (auto* panel = self.getComponent())
            {
                panel->appendLine (juce::String::fromUTF8 (("\n" + reply).c_str()));
                panel->setBusy (false);
            }
        });
        return;
    }

    appendLine ("Error: Command not recognized.");
}

void ShellConsoleComponent::setBusy (bool isBusy)
{
    busy = isBusy;
    inputLine.setEnabled (! isBusy);
    setMouseCursor (isBusy ? juce::MouseCursor::WaitCursor : juce::MouseCursor::NormalCursor);

    // A component can take the keyboard focus only while it is showing, and the input must be
    // enabled again first.
    if (! isBusy && isShowing())
        inputLine.grabKeyboardFocus();
}

void ShellConsoleComponent::buttonClicked (juce::Button* button)
{
    if (button != &clearButton)
        return;

    // Only the transcript is reset; the history and a pending deferred command are unaffected.
    outputBox.clear();
    appendLine (banner);

    if (isShowing())
        inputLine.grabKeyboardFocus();
}
