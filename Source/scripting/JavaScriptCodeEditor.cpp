/*
 * Adds code completion and run shortcuts to JUCE's code editor. Edits arrive through the document
 * listener, which opens, refreshes or closes the popup; keys reach an open popup first and the
 * editor afterwards. Both routes use extractContext() to split the text before the caret into an
 * object path and the prefix being typed, and a chosen entry ends in acceptMember(). The popup
 * pointer may be null, so its users check it.
 */
#include "scripting/JavaScriptCodeEditor.h"

#include "scripting/JavaScriptCodeTokeniser.h"
#include "scripting/JavaScriptEditorComponent.h"

namespace
{
    // Letters (beyond ASCII too) and digits, '_' and '$'.
    bool isIdentifierCharacter (juce::juce_wchar c)
    {
        return JavaScriptCodeTokeniser::isLetterOrDigit (c) || c == '_' || c == '$';
    }

    // Returns index itself when no identifier character precedes it. In "ab.cd", 5 gives 3, and 3
    // stays 3 because of the dot.
    int wordStartBefore (const juce::String& line, int index)
    {
        while (index > 0 && isIdentifierCharacter (line[index - 1]))
            --index;

        return index;
    }
}

JavaScriptCodeEditor::JavaScriptCodeEditor (juce::CodeDocument& documentToEdit, juce::CodeTokeniser* tokeniser)
    : juce::CodeEditorComponent (documentToEdit, tokeniser), document (documentToEdit)
{
    document.addListener (this);
}

JavaScriptCodeEditor::~JavaScriptCodeEditor()
{
    // The document is held by reference and can outlive the editor; it would otherwise go on
    // calling a destroyed listener.
    document.removeListener (this);
}

void JavaScriptCodeEditor::setPopup (AutoCompletePopup* popupToUse)
{
    popup = popupToUse;

    // The callback captures this editor, so the popup must not call it once the editor is gone.
    if (popup != nullptr)
        popup->onSelect = [this] (const ApiMember& member) { acceptMember (member); };
}

//==============================================================================
void JavaScriptCodeEditor::extractContext (juce::String& path, juce::String& prefix) const
{
    // Walks left from the caret. For "x = foo.bar.ba" with the caret at 14, the word starts at 12,
    // so the prefix is "ba"; the walk then goes over "bar" and "foo" and stops at the space, which
    // leaves the path "foo.bar".
    const auto caretPosition = getCaretPos();
    const auto line = document.getLine (caretPosition.getLineNumber());
    const auto c = juce::jmin (caretPosition.getIndexInLine(), line.length());

    const auto w = wordStartBefore (line, c);
    prefix = line.substring (w, c);

    if (w == 0 || line[w - 1] != '.')
    {
        path = {};
        return;
    }

    const auto dot = w - 1;
    auto s = dot;

    for (;;)
    {
        const auto s2 = wordStartBefore (line, s);

        // Two separators with no name between them, or a call as in "foo().bar.ba", end the walk.
        // The path is then ".bar", its leading dot keeping it distinct from a plain "bar".
        if (s2 == s)
            break;

        if (s2 > 0 && line[s2 - 1] == '.')
        {
            s = s2 - 1;
            continue;
        }

        s = s2;
        break;
    }

    path = line.substring (s, dot);
}

juce::Point<int> JavaScriptCodeEditor::getCaretAnchor() const
{
    // The bounds are relative to this editor; adding its own position turns them into the parent's
    // coordinates.
    return getCharacterBounds (getCaretPos()).getBottomLeft() + getPosition();
}

// Runs on an explicit key, so it accepts an empty path too and can offer names that follow no dot.
void JavaScriptCodeEditor::openCompletion()
{
    juce::String path, prefix;
    extractContext (path, prefix);

    if (membersForPath (path).empty())
    {
        if (popup != nullptr)
            popup->dismiss();
    }
    else if (popup != nullptr)
    {
        popup->showFor (path, prefix, getCaretAnchor());
    }
}

void JavaScriptCodeEditor::refreshPopup()
{
    if (popup == nullptr)
        return;

    juce::String path, prefix;
    extractContext (path, prefix);

    if (membersForPath (path).empty())
        popup->dismiss();
    else
        popup->showFor (path, prefix, getCaretAnchor());
}

void JavaScriptCodeEditor::triggerPopupFromDot()
{
    juce::String path, prefix;
    extractContext (path, prefix);

    // Typing a dot after something that is not a name, such as ")", gives an empty path. Stopping
    // here keeps the list for an empty path from opening unasked.
    if (path.isEmpty() || popup == nullptr)
        return;

    if (membersForPath (path).empty())
        popup->dismiss();
    else
        popup->showFor (path, prefix, getCaretAnchor());
}

void JavaScriptCodeEditor::acceptMember (const ApiMember& member)
{
    if (popup != nullptr)
        popup->dismiss();

    const auto caretPosition = getCaretPos();
    const auto line = document.getLine (caretPosition.getLineNumber());
    const auto c = juce::jmin (caretPosition.getIndexInLine(), line.length());
    // The offset is negative: with the caret at 14 and the word starting at 12 it moves back by 2.
    const auto wordStart = caretPosition.movedBy (wordStartBefore (line, c) - c);

    // Selects from the word's start to the caret, so the insertion replaces the typed prefix;
    // characters after the caret stay.
    moveCaretTo (wordStart, false);
    moveCaretTo (caretPosition, true);

    // The edit comes back through the document listener, and the flag keeps it from refreshing or
    // reopening the popup.
    insertingCompletion = true;
    insertTextAtCaret (member.insertText);
    insertingCompletion = false;

    // Compares by position in the enum, so reordering the kinds of ApiMember changes which
    // insertions leave the caret one character back.
    if (member.kind > ApiMember::functionNoArgs)
        moveCaretLeft (false, false);

    grabKeyboardFocus();
}

//==============================================================================
void JavaScriptCodeEditor::repaintRightEdgeAfterRebuild()
{
    // JUCE's editor rebuilds its lines from a posted message after an edit
    // and repaints the rebuilt lines only up to where its vertical scroll bar
    // stands, yet draws text there while the bar is hidden: the glyphs of
    // replaced text stayed at the right edge. This listener hears of an edit
    // before the editor posts its rebuild, so the edge is repainted from a
    // second posted message, which comes after the rebuild.
    postsBeforeEdgeRepaint = 2;
    triggerAsyncUpdate();
}

void JavaScriptCodeEditor::handleAsyncUpdate()
{
    // Counts 2 to 1 and posts again, then 1 to 0 and repaints. An edit in between sets the count
    // back to 2, so the repaint follows the latest one.
    if (--postsBeforeEdgeRepaint > 0)
    {
        triggerAsyncUpdate();
        return;
    }

    const auto edgeWidth = getScrollbarThickness();
    repaint (getWidth() - edgeWidth, 0, edgeWidth, getHeight());
}

void JavaScriptCodeEditor::codeDocumentTextInserted (const juce::String& newText, int)
{
    repaintRightEdgeAfterRebuild();

    if (insertingCompletion)
        return;

    const auto open = popup != nullptr && popup->isOpen();

    // One or two characters are taken as typing, a "\r\n" line end included, and update the list.
    // Anything longer, such as a paste, closes it.
    if (newText.length() < 3)
    {
        if (open)
            refreshPopup();
        else if (newText == ".")
            triggerPopupFromDot();
    }
    else if (open)
    {
        popup->dismiss();
    }
}

void JavaScriptCodeEditor::codeDocumentTextDeleted (int, int)
{
    repaintRightEdgeAfterRebuild();

    if (! insertingCompletion && popup != nullptr && popup->isOpen())
        refreshPopup();
}

//==============================================================================
bool JavaScriptCodeEditor::runEnclosingScript (const juce::KeyPress& key)
{
    // Looked up at each key press, so the editor also works outside such a panel, where the key
    // goes to the base class.
    if (auto* panel = findParentComponentOfClass<JavaScriptEditorComponent>())
    {
        panel->runScript();
        return true;
    }

    return juce::CodeEditorComponent::keyPressed (key);
}

bool JavaScriptCodeEditor::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Keys not handled in this block fall through to the editor, and the edit they cause updates
    // the open list through the listener.
    if (popup != nullptr && popup->isOpen())
    {
        auto& list = popup->getList();
        const auto rows = popup->getNumRows();
        const auto selected = list.getSelectedRow();

        if (code == juce::KeyPress::downKey)
        {
            if (rows > 0)
            {
                // With nothing selected, Down goes to row 1 as if row 0 were current; the clamp
                // brings that back to 0 in a list of one row. At the last of five rows, min(5, 4)
                // stays at 4.
                const auto next = selected < 0 ? 1 : juce::jmin (selected + 1, rows - 1);
                list.selectRow (juce::jmin (next, rows - 1));
                list.scrollToEnsureRowIsOnscreen (list.getSelectedRow());
            }

            return true;
        }

        if (code == juce::KeyPress::upKey)
        {
            if (rows > 0)
            {
                list.selectRow (selected < 0 ? 0 : juce::jmax (selected - 1, 0));
                list.scrollToEnsureRowIsOnscreen (list.getSelectedRow());
            }

            return true;
        }

        if (code == juce::KeyPress::escapeKey)
        {
            popup->dismiss();
            return true;
        }

        if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey)
        {
            const auto& members = popup->getVisibleMembers();

            // Without a valid selection, Tab and Return keep their ordinary meaning in the editor.
            if (juce::isPositiveAndBelow (selected, (int) members.size()))
            {
                // A copy, because acceptMember() takes a reference and dismisses the popup, which
                // hands out this list, before it reads the member.
                const auto chosen = members[(size_t) selected];
                acceptMember (chosen);
                return true;
            }
        }
    }

    const auto mods = key.getModifiers();

    // Must come before the Command branch: where Command is Ctrl, that branch would pass
    // Ctrl+Space on to the base editor.
    if (code == juce::KeyPress::spaceKey && mods.isCtrlDown())
    {
        openCompletion();
        return true;
    }

    // Command is Ctrl on this platform, so the Command keys come first and
    // the Ctrl-only rule serves where the two differ.
    const auto isRunKey = code == juce::KeyPress::returnKey || code == 'R' || code == 'r';

    if (mods.isCommandDown())
    {
        if (isRunKey)
            return runEnclosingScript (key);

        if (code == 'I' || code == 'i')
        {
            openCompletion();
            return true;
        }

        // Leaves the remaining shortcuts, such as copy and paste, to the base editor.
        return juce::CodeEditorComponent::keyPressed (key);
    }

    if (mods.isCtrlDown() && isRunKey)
        return runEnclosingScript (key);

    return juce::CodeEditorComponent::keyPressed (key);
}
