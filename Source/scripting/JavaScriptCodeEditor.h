#pragma once

#include "scripting/AutoCompletePopup.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** The script panel's code editor: JUCE's code editor with keys that run the
    script (Ctrl+Return, Ctrl+R) and member completion. A '.' after a known
    object path, Ctrl+Space or Ctrl+I open the completion list under the
    caret; typing refilters it; Up, Down, Tab, Return and Escape steer it while
    it is open. The panel owns the document and the popup. Message thread. */
class JavaScriptCodeEditor : public juce::CodeEditorComponent,
                             public juce::CodeDocument::Listener,
                             private juce::AsyncUpdater
{
public:
    JavaScriptCodeEditor (juce::CodeDocument& document, juce::CodeTokeniser* tokeniser);
    ~JavaScriptCodeEditor() override;

    /** Gives the editor its completion list (owned by the panel). */
    void setPopup (AutoCompletePopup* popupToUse);

    bool keyPressed (const juce::KeyPress& key) override;

    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;

    /** The object path before the partly typed word on the caret's line and
        that word: "wirebank.transport.pl" gives "wirebank.transport" and "pl". */
    void extractContext (juce::String& path, juce::String& prefix) const;

    /** Refilters an open list for the caret's context, or closes it. */
    void refreshPopup();

    /** After a typed '.': opens the list for the path before it, if the catalogue knows it. */
    void triggerPopupFromDot();

    /** Replaces the partly typed word with the entry's text (the caret goes
        between the parentheses of a function that takes arguments). */
    void acceptMember (const ApiMember& member);

    /** Where the list opens: the bottom-left of the caret's character, in the
        coordinates of the editor's parent. */
    juce::Point<int> getCaretAnchor() const;

private:
    void openCompletion();
    void repaintRightEdgeAfterRebuild();
    void handleAsyncUpdate() override;
    bool runEnclosingScript (const juce::KeyPress& key);

    juce::CodeDocument& document;
    AutoCompletePopup* popup = nullptr;
    bool insertingCompletion = false;
    int postsBeforeEdgeRepaint = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavaScriptCodeEditor)
};
