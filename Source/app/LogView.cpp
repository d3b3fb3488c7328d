/*
 * Moves log lines from the logger into a text document on a timer. Each poll asks for the entries
 * after lastShown and appends them in a single insertion, then scrolls to the end if the toggle is
 * on. The buttons act on the view or open the log's location.
 */
#include "app/LogView.h"

#include "app/WirebankLogger.h"

LogView::LogView()
{
    textView.setReadOnly (true);
    textView.setLineNumbersShown (false);
    textView.setFont (juce::Font ("DejaVu Sans Mono", 12.0f, juce::Font::plain));

    autoScrollButton.setToggleState (true, juce::dontSendNotification);
    autoScrollButton.setClickingTogglesState (true);

    clearButton.onClick = [this]
    {
        // Empties the view alone: lastShown stays as it is, so the next poll does not ask for the
        // cleared lines again.
        document.replaceAllContent ({});
        document.clearUndoHistory();
    };

    openFileButton.onClick = []
    {
        const auto file = WirebankLogger::get().getOpenLogFile();

        if (file.existsAsFile())
            file.revealToUser();
    };

    showFolderButton.onClick = []
    {
        const auto folder = WirebankLogger::getLogDir();

        if (folder.isDirectory())
            folder.revealToUser();
    };

    for (auto* child : std::initializer_list<juce::Component*> { &textView, &clearButton, &openFileButton, &showFolderButton, &autoScrollButton })
        addAndMakeVisible (child);

    startTimer (125);
}

LogView::~LogView()
{
    stopTimer();
}

int LogView::poll()
{
    const auto lines = WirebankLogger::get().readSince (lastShown);

    if (lines.empty())
        return 0;

    const auto autoScroll = autoScrollButton.getToggleState();
    // One stream for all lines: appending to a juce::String copies it whole each time.
    juce::MemoryOutputStream text;

    for (const auto& entry : lines)
        text << entry.second << "\n";

    document.insertText (document.getNumCharacters(), text.toString());
    // Without this the undo history would keep a second copy of every appended line.
    document.clearUndoHistory();

    // The argument is the line to show at the top: 500 lines with 30 on screen give 470, and a
    // short log gives 0.
    if (autoScroll)
        textView.scrollToLine (juce::jmax (0, document.getNumLines() - textView.getNumLinesOnScreen()));

    return (int) lines.size();
}

void LogView::resized()
{
    auto area = getLocalBounds();
    auto row = area.removeFromTop (juce::jmin (26, area.getHeight()));

    const auto take = [&row] (int width) { return row.removeFromLeft (juce::jmin (width, row.getWidth())); };
    autoScrollButton.setBounds (take (110));
    take (4);
    clearButton.setBounds (take (70));
    take (4);
    openFileButton.setBounds (take (110));
    take (4);
    showFolderButton.setBounds (take (110));

    area.removeFromTop (juce::jmin (4, area.getHeight()));
    textView.setBounds (area);
}
