#include "scripting/AutoCompletePopup.h"
#include "scripting/JavaScriptCodeEditor.h"
#include "scripting/JavaScriptCodeTokeniser.h"
#include "scripting/JavaScriptEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
    /** An editor over a document with its popup inside a parent the size of a panel; no window. */
    struct EditorRig
    {
        EditorRig()
        {
            parent.setSize (800, 600);
            editor.setBounds (4, 34, 792, 400);
            parent.addAndMakeVisible (editor);
            parent.addChildComponent (popup);
            editor.setPopup (&popup);
        }

        /** Replaces the text and puts the caret at its end (or at caretIndex). */
        void setText (const juce::String& text, int caretIndex = -1)
        {
            document.replaceAllContent (text);
            const auto index = caretIndex < 0 ? document.getNumCharacters() : caretIndex;
            editor.moveCaretTo (juce::CodeDocument::Position (document, index), false);
        }

        /** Types as the user does: one insertion at the caret per character. */
        void type (const juce::String& text)
        {
            for (auto c : text)
                editor.insertTextAtCaret (juce::String::charToString (c));
        }

        std::vector<juce::String> rows() const
        {
            std::vector<juce::String> names;

            for (auto& member : popup.getVisibleMembers())
                names.push_back (member.name);

            return names;
        }

        juce::String caretLineUpToCaret() const
        {
            const auto caret = editor.getCaretPos();
            return document.getLine (caret.getLineNumber()).substring (0, caret.getIndexInLine());
        }

        juce::CodeDocument document;
        JavaScriptCodeTokeniser tokeniser;
        juce::Component parent;
        JavaScriptCodeEditor editor { document, &tokeniser };
        AutoCompletePopup popup;
    };

    using Names = std::vector<juce::String>;
}

TEST (CodeEditorCompletion, ExtractsThePathAndPrefixBeforeTheCaret)
{
    struct Case { const char* text; int caret; const char* path; const char* prefix; };

    const Case cases[] = {
        { "wirebank.transport.pl", -1, "wirebank.transport", "pl" },
        { "x = wirebank.tr", -1, "wirebank", "tr" },
        { "foo(console.", -1, "console", "" },
        { "pri", -1, "", "pri" },
        { "", -1, "", "" },
        { ".", -1, "", "" },
        { "a..b", -1, "", "b" },
        { "wirebank.transport.play(); wirebank.tracks.co", -1, "wirebank.tracks", "co" },
        { "wirebank.transport.play", 12, "wirebank", "tra" },
        { "first line\n  $obj._x.y_1", -1, "$obj._x", "y_1" },
        { "\xc3\xa9l\xc3\xa8ve.n\xc3\xb4m", -1, "\xc3\xa9l\xc3\xa8ve", "n\xc3\xb4m" },
    };

    for (auto& c : cases)
    {
        EditorRig rig;
        const auto text = juce::String::fromUTF8 (c.text);
        rig.setText (text, c.caret);

        juce::String path, prefix;
        rig.editor.extractContext (path, prefix);
        EXPECT_EQ (path, juce::String::fromUTF8 (c.path)) << c.text;
        EXPECT_EQ (prefix, juce::String::fromUTF8 (c.prefix)) << c.text;
    }
}

TEST (CodeEditorCompletion, CatalogueHoldsElevenPathsOfSeventyEntries)
{
    const char* paths[] = { "", "console", "wirebank", "wirebank.transport", "wirebank.tracks", "wirebank.regions",
                            "wirebank.actions", "wirebank.plugins", "wirebank.ui", "wirebank.project", "wirebank.test" };
    size_t total = 0;

    for (auto* path : paths)
    {
        const auto& members = membersForPath (path);
        EXPECT_FALSE (members.empty()) << path;
        total += members.size();

        for (auto& member : members)
            EXPECT_EQ (member.insertText, member.kind == ApiMember::object ? member.name : member.name + "()") << path;
    }

    EXPECT_EQ (total, 70u);
    EXPECT_TRUE (membersForPath ("Wirebank").empty());
    EXPECT_TRUE (membersForPath ("wirebank.transport.play").empty());
    EXPECT_EQ (&membersForPath ("wirebank"), &membersForPath ("wirebank"));
}

TEST (CodeEditorCompletion, FiltersByPrefixIgnoringCaseInCatalogueOrder)
{
    struct Case { const char* path; const char* prefix; Names rows; };

    const Case cases[] = {
        { "wirebank", "", { "transport", "tracks", "regions", "actions", "plugins", "ui", "project", "test" } },
        { "wirebank", "tr", { "transport", "tracks" } },
        { "wirebank.transport", "PL", { "play" } },
        { "wirebank.transport", "set", { "setPosition", "setBpm", "setRecording", "setMetronome" } },
        { "", "pr", { "print", "prompt" } },
        { "", "", { "wirebank", "console", "print", "alert", "prompt" } },
        { "wirebank.actions", "add", { "addMidiClip", "addNote", "addAudioTrack", "addMidiTrack", "addInstrumentTrack" } },
    };

    for (auto& c : cases)
    {
        AutoCompletePopup popup;   // no parent: shown at the anchor
        popup.showFor (c.path, c.prefix, { 10, 20 });

        Names rows;

        for (auto& member : popup.getVisibleMembers())
            rows.push_back (member.name);

        EXPECT_EQ (rows, c.rows) << c.path << " / " << c.prefix;
        EXPECT_TRUE (popup.isOpen());
        EXPECT_EQ (popup.getList().getSelectedRow(), 0);
        EXPECT_EQ (popup.getPosition(), juce::Point<int> (10, 20));
    }

    AutoCompletePopup popup;
    popup.showFor ("wirebank", "zz", { 0, 0 });
    EXPECT_FALSE (popup.isOpen());
    EXPECT_FALSE (popup.isVisible());
}

TEST (CodeEditorCompletion, PlacesThePopupInsideItsParent)
{
    struct Case { const char* what; const char* path; juce::Point<int> anchor; juce::Rectangle<int> bounds; };

    // Parent 800 x 600. Eight rows (178 high) for "wirebank", two (46) for "console".
    const Case cases[] = {
        { "below the caret", "wirebank", { 100, 200 }, { 100, 200, 360, 178 } },
        { "just fits below", "wirebank", { 100, 418 }, { 100, 418, 360, 178 } },
        { "above the caret's line near the bottom", "wirebank", { 100, 419 }, { 100, 419 - 176 - 24, 360, 178 } },
        { "pushed left near the right edge", "console", { 700, 100 }, { 436, 100, 360, 46 } },
        { "left margin", "console", { 2, 100 }, { 4, 100, 360, 46 } },
        { "top margin when above would leave the panel", "wirebank", { 10, 590 }, { 10, 590 - 176 - 24, 360, 178 } },
        { "a top below 5 becomes 4", "console", { 10, 3 }, { 10, 4, 360, 46 } },
    };

    for (auto& c : cases)
    {
        juce::Component parent;
        parent.setSize (800, 600);
        AutoCompletePopup popup;
        parent.addChildComponent (popup);

        popup.showFor (c.path, {}, c.anchor);
        EXPECT_EQ (popup.getBounds(), c.bounds) << c.what;
        EXPECT_TRUE (popup.isVisible()) << c.what;
    }

    juce::Component tiny;
    tiny.setSize (300, 100);
    AutoCompletePopup popup;
    tiny.addChildComponent (popup);
    popup.showFor ("wirebank", {}, { 50, 60 });
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (300 - 364, 4, 360, 178))
        << "too narrow a parent: the right-edge rule wins, the top margin holds";
}

TEST (CodeEditorCompletion, TypingADotOpensNarrowsAndAcceptingReplacesTheWord)
{
    EditorRig rig;
    rig.setText ("");
    rig.type ("wirebank.");
    ASSERT_TRUE (rig.popup.isOpen());
    EXPECT_EQ (rig.rows().size(), 8u);
    EXPECT_EQ (rig.popup.getBounds().getTopLeft(), rig.editor.getCaretAnchor());

    rig.type ("tr");
    EXPECT_EQ (rig.rows(), (Names { "transport", "tracks" }));
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (rig.popup.isOpen());
    EXPECT_EQ (rig.document.getAllContent(), "wirebank.transport");
    EXPECT_EQ (rig.caretLineUpToCaret(), "wirebank.transport");

    rig.type (".set");
    EXPECT_EQ (rig.rows().front(), "setPosition");
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (rig.document.getAllContent(), "wirebank.transport.setBpm()");
    EXPECT_EQ (rig.caretLineUpToCaret(), "wirebank.transport.setBpm(") << "between the parentheses";

    rig.setText ("wirebank.transport.pl");
    rig.document.newTransaction();
    rig.popup.showFor ("wirebank.transport", "pl", {});
    rig.editor.acceptMember (rig.popup.getVisibleMembers().front());
    EXPECT_EQ (rig.document.getAllContent(), "wirebank.transport.play()");
    EXPECT_EQ (rig.caretLineUpToCaret(), "wirebank.transport.play()") << "no arguments: after the parentheses";

    // Undo takes the accepted text back as an ordinary edit.
    rig.document.undo();
    EXPECT_EQ (rig.document.getAllContent(), "wirebank.transport.pl");
}

TEST (CodeEditorCompletion, WhatOpensRefreshesAndClosesTheList)
{
    EditorRig rig;

    rig.setText ("Wirebank");
    rig.type (".");
    EXPECT_FALSE (rig.popup.isOpen()) << "paths are matched with case";

    rig.setText ("foo");
    rig.type (".");
    EXPECT_FALSE (rig.popup.isOpen());

    rig.setText ("");
    rig.type (".");
    EXPECT_FALSE (rig.popup.isOpen()) << "a dot at the start of a line";

    // Ctrl+Space on an empty line and after "pr"; Ctrl+I the same.
    rig.setText ("");
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (rig.rows(), (Names { "wirebank", "console", "print", "alert", "prompt" }));
    rig.popup.dismiss();
    rig.setText ("pr");
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress ('i', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (rig.rows(), (Names { "print", "prompt" }));

    // Two characters refresh the open list, three or more close it.
    rig.setText ("wirebank.");
    rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0));
    rig.editor.insertTextAtCaret ("pr");
    EXPECT_EQ (rig.rows(), (Names { "project" }));
    rig.editor.insertTextAtCaret ("oje");
    EXPECT_FALSE (rig.popup.isOpen());

    // A dot after an unknown name closes an open list.
    rig.setText ("wirebank.");
    rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0));
    rig.type ("xy.");
    EXPECT_FALSE (rig.popup.isOpen());

    // Backspace refilters; deleting back over the dot offers the top level for the prefix.
    rig.setText ("x = wirebank.t");
    rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (rig.rows(), (Names { "transport", "tracks", "test" }));
    rig.editor.deleteBackwards (false);
    EXPECT_EQ (rig.rows().size(), 8u);
    rig.editor.deleteBackwards (false);
    EXPECT_EQ (rig.rows(), (Names { "wirebank" })) << "the path is empty after the dot is gone";

    // Escape closes; nothing else but the rules above does.
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.popup.isOpen());
}

TEST (CodeEditorCompletion, UpAndDownStayInsideTheRowsAndTabIndentsWhenClosed)
{
    EditorRig rig;
    rig.setText ("wirebank.tracks.");
    ASSERT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_EQ (rig.rows().size(), 13u);
    EXPECT_EQ (rig.popup.getHeight(), 178) << "eight rows seen, the list scrolls";

    auto& list = rig.popup.getList();
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (list.getSelectedRow(), 0);

    for (int i = 0; i < 20; ++i)
        rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    EXPECT_EQ (list.getSelectedRow(), 12);

    list.deselectAllRows();
    rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (list.getSelectedRow(), 1) << "row 1 when nothing was selected";

    list.deselectAllRows();
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)))
        << "without a selected row Tab goes to the editor";
    EXPECT_EQ (rig.document.getAllContent().substring (0, 16), "wirebank.tracks.");
    EXPECT_GT (rig.document.getNumCharacters(), 16) << "the base editor indented";

    rig.popup.dismiss();
    rig.setText ("x");
    EXPECT_TRUE (rig.editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (rig.document.getAllContent().trimEnd(), "x");
    EXPECT_GT (rig.document.getNumCharacters(), 1);
}

TEST (CodeEditorCompletion, RunKeysRunTheEnclosingPanelsScript)
{
    JavaScriptEditorComponent panel;
    panel.setSize (900, 600);
    panel.getDocument().replaceAllContent ("6 * 7");

    const juce::KeyPress keys[] = {
        juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0),
        juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 0),
        juce::KeyPress ('R', juce::ModifierKeys::ctrlModifier, 0),
        juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0),
    };

    for (auto& key : keys)
    {
        panel.clearOutput();
        EXPECT_TRUE (panel.getCodeEditor()->keyPressed (key)) << key.getTextDescription();

        const auto& runs = panel.getOutputRuns();
        ASSERT_EQ (runs.size(), 3u) << key.getTextDescription();
        EXPECT_EQ (runs[0].text, "--- Running script ---\n");
        EXPECT_EQ (runs[1].text, "=> 42\n");
    }

    // Outside a panel the keys go to the base editor and run nothing.
    EditorRig rig;
    rig.setText ("1");
    rig.editor.keyPressed (juce::KeyPress ('r', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (rig.document.getAllContent(), "1");
}
