/*
 * Drives a script editor panel from the outside: a test calls its button handlers, file methods or
 * snippet menu actions, then reads back the document, the file label, the coloured output runs,
 * the bytes on disk or the painted pixels. The tests built on the fixture each get a new panel,
 * while the last test makes its own so that it can destroy it early. Work that goes through JUCE's
 * message queue, such as a triggered click or the editor rebuilding its lines, shows up only after
 * messages have been dispatched, so those tests pump the queue before they check anything.
 */
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include "scripting/JavaScriptEditorComponent.h"
#include "scripting/ScriptSnippets.h"

#include <gtest/gtest.h>

namespace
{
    class ScriptPanel : public TemporaryHomeTest
    {
    protected:
        // Finds a button by its visible caption, so renaming one breaks the tests that press it. A
        // miss throws instead of returning null: GoogleTest reports the exception as a failure
        // that names the caption.
        juce::TextButton& button (const juce::String& text)
        {
            for (auto* b : panel.getButtons())
                if (b->getButtonText() == text)
                    return *b;

            throw std::runtime_error ("no button " + text.toStdString());
        }

        // Gives an empty string while nothing has been printed, because back() on an empty vector
        // is undefined.
        juce::String lastOutput() const
        {
            const auto& runs = panel.getOutputRuns();
            return runs.empty() ? juce::String() : runs.back().text;
        }

        /** The item of the Snippets menu with that title, in that sub-menu. */
        static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& subMenu,
                                                      const juce::String& title)
        {
            // Neither iterator recurses, so a title counts only when it sits directly in the named
            // sub-menu. The pointer returned refers to an item owned by the menu passed in and is
            // valid only as long as that menu lives.
            for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
                if (top.getItem().text == subMenu && top.getItem().subMenu != nullptr)
                    for (juce::PopupMenu::MenuItemIterator inner (*top.getItem().subMenu); inner.next();)
                        if (inner.getItem().text == title)
                            return &inner.getItem();

            return nullptr;
        }

        JavaScriptEditorComponent panel;
    };
}

TEST_F (ScriptPanel, StartsWithTheDefaultTextAndRunsItAsScript)
{
    const auto text = panel.getDocument().getAllContent();
    EXPECT_EQ (text, JavaScriptEditorComponent::getDefaultText());
    EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), 44);
    EXPECT_TRUE (text.startsWith ("// Wirebank JavaScript editor (Duktape)\n"));
    EXPECT_TRUE (text.endsWith ("}\n"));
    EXPECT_EQ (panel.getFileNameLabel().getText(), "Untitled.js");
    EXPECT_EQ (panel.getButtons().size(), 7u);

    // triggerClick() only posts the click, so the script has not run when it returns. The dispatch
    // loop below delivers it.
    button ("Run").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto& runs = panel.getOutputRuns();
    // An assertion that ends the test, since runs[1] and runs[2] are read below. Four is the start
    // line, two lines from the default script and the end line.
    ASSERT_GE (runs.size(), 4u);
    EXPECT_EQ (runs.front().text, "--- Running script ---\n");
    EXPECT_EQ (runs[1].text, "BPM: 120 Position: 0.000 s\n");
    EXPECT_EQ (runs[2].text, "Tracks: 0\n");
    EXPECT_EQ (runs.back().text, "--- Done ---\n");
}

TEST_F (ScriptPanel, NewEmptiesTheEditorAndUndoBringsTheTextBack)
{
    const auto before = panel.getDocument().getAllContent();
    // Calls the handler directly, so the effect is there on return and no message loop is needed.
    panel.buttonClicked (&button ("New"));
    EXPECT_TRUE (panel.getDocument().getAllContent().isEmpty());
    EXPECT_EQ (panel.getFileNameLabel().getText(), "Untitled.js");
    EXPECT_TRUE (panel.getOutputRuns().empty()) << "New prints nothing";

    // One undo has to be enough: New must empty the document as an undoable edit and keep the
    // history.
    panel.getDocument().undo();
    EXPECT_EQ (panel.getDocument().getAllContent(), before);
}

TEST_F (ScriptPanel, SavesUtf8WithCrLfThroughATemporaryFileAndReportsFailures)
{
    // Mixes three line endings: a lone LF, a CR LF and a last line with none. The bytes checked
    // below show the LF becoming CR LF, the existing CR LF not being doubled and nothing being
    // added after "last".
    panel.getDocument().replaceAllContent (juce::String::fromUTF8 ("print('gr\xc3\xbc\xc3\x9f');\nvar a = 1;\r\nlast"));

    // A name without extension gets ".js"; another extension is kept.
    const auto chosen = home().getChildFile ("macros/first");
    // The folder has to exist first, because saving does not create it; the missing/folder case
    // further down relies on that.
    ASSERT_TRUE (chosen.getParentDirectory().createDirectory());
    panel.saveChosenFile (chosen);

    const auto saved = chosen.withFileExtension ("js");
    EXPECT_EQ (panel.getCurrentFile(), saved);
    EXPECT_EQ (panel.getFileNameLabel().getText(), "first.js");
    EXPECT_EQ (lastOutput(), "Saved " + saved.getFullPathName() + "\n");
    EXPECT_EQ (panel.getOutputRuns().back().colour, juce::Colours::cornflowerblue);

    juce::MemoryBlock bytes;
    // Reads raw bytes, because loading the file as a string would swallow a byte-order mark and
    // hide it from the check for 0xef below.
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("print('gr\xc3\xbc\xc3\x9f');\r\nvar a = 1;\r\nlast"));
    EXPECT_NE ((unsigned char) bytes[0], 0xef) << "no byte-order mark";

    const auto other = home().getChildFile ("macros/second.txt");
    panel.saveChosenFile (other);
    EXPECT_TRUE (other.existsAsFile());
    // The name must be kept as second.txt, not turned into second.js. The folder then holds
    // first.js and second.txt, so a count of 2 leaves no room for a leftover temporary file.
    EXPECT_FALSE (other.withFileExtension ("js").exists());
    EXPECT_EQ (home().getChildFile ("macros").getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file left";

    // Save writes back to the current file without a dialog.
    panel.getDocument().replaceAllContent ("changed\n");
    panel.buttonClicked (&button ("Save"));
    EXPECT_EQ (other.loadFileAsString(), "changed\r\n");

    // A folder that does not exist: reported in tomato, the file stays current, the label says untitled.
    const auto impossible = home().getChildFile ("missing/folder/third.js");
    panel.saveChosenFile (impossible);
    EXPECT_EQ (lastOutput(), "Failed to save " + impossible.getFullPathName() + "\n");
    EXPECT_EQ (panel.getOutputRuns().back().colour, juce::Colours::tomato);
    EXPECT_EQ (panel.getCurrentFile(), impossible);
    EXPECT_EQ (panel.getFileNameLabel().getText(), "Untitled.js");
    EXPECT_FALSE (impossible.exists());

    // A target that cannot be replaced (a folder holding a file) stays as it was.
    const auto folder = home().getChildFile ("macros/folder.js");
    // create() also makes the missing parent, which turns folder.js into a directory with content.
    // The later count stays at 2 because it takes in only files lying directly in macros, neither
    // folder.js nor inside.txt.
    ASSERT_TRUE (folder.getChildFile ("inside.txt").create().wasOk());
    EXPECT_FALSE (panel.writeToFile (folder));
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (lastOutput(), "Failed to save " + folder.getFullPathName() + "\n");
    EXPECT_EQ (home().getChildFile ("macros").getNumberOfChildFiles (juce::File::findFiles), 2) << "the temporary file went";
}

TEST_F (ScriptPanel, OpenReplacesTheTextNamesTheFileAndRunsStillAsScript)
{
    const auto file = home().getChildFile ("song.js");
    // The line ending is passed explicitly because JUCE's default here is CR LF, and the document
    // is compared with a text ending in a plain LF.
    ASSERT_TRUE (file.replaceWithText ("6 * 7\n", false, false, "\n"));

    panel.openChosenFile (home().getChildFile ("none.js"));
    EXPECT_TRUE (panel.getOutputRuns().empty()) << "a missing file changes nothing";

    panel.openChosenFile (file);
    EXPECT_EQ (panel.getDocument().getAllContent(), "6 * 7\n");
    EXPECT_EQ (panel.getFileNameLabel().getText(), "song.js");
    EXPECT_EQ (lastOutput(), "Loaded " + file.getFullPathName() + "\n");

    // Removes the "Loaded" line, so that front() is the first line of the run. That line says
    // "script" although song.js is open: only runFile() puts a file's name there.
    panel.clearOutput();
    panel.runScript();
    EXPECT_EQ (panel.getOutputRuns().front().text, "--- Running script ---\n");

    // Run a file: document, file and label stay.
    const auto other = home().getChildFile ("other.js");
    ASSERT_TRUE (other.replaceWithText ("1"));
    EXPECT_TRUE (panel.runFile (other));
    EXPECT_EQ (panel.getCurrentFile(), file);
    EXPECT_EQ (panel.getDocument().getAllContent(), "6 * 7\n");

    button ("Clear Output").triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (panel.getOutputPane().isEmpty());
    EXPECT_TRUE (panel.getOutputPane().isReadOnly());
}

TEST_F (ScriptPanel, LaysOutTheStripTheEditorAndTheOutputShare)
{
    panel.setSize (330, 200);
    const auto buttons = panel.getButtons();
    // Buttons are 70 wide with gaps of 4, so the fourth starts at 4 + 3 * 74 = 226. The fifth
    // starts at 308 and is cut at the right margin, 330 - 4 = 326, which leaves it 18. Nothing
    // remains for the two after it or for the label.
    EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (4, 4, 70, 22));
    EXPECT_EQ (buttons[3]->getBounds(), juce::Rectangle<int> (226, 4, 70, 22));
    EXPECT_EQ (buttons[4]->getBounds(), juce::Rectangle<int> (308, 4, 18, 22));
    EXPECT_EQ (buttons[5]->getWidth(), 0);
    EXPECT_EQ (buttons[6]->getWidth(), 0);
    EXPECT_EQ (panel.getFileNameLabel().getWidth(), 0);

    // 170 below the strip: the output takes 80, the editor the rest.
    EXPECT_EQ (panel.getOutputPane().getBounds(), juce::Rectangle<int> (4, 124, 322, 72));
    // Both areas lose a margin of 4 on each side. The output's 80 start at y = 120 and shrink to
    // 124 and 72; the editor's 90 start at y = 30 and shrink to 34 and 82.
    EXPECT_EQ (panel.getCodeEditor()->getBounds(), juce::Rectangle<int> (4, 34, 322, 82));

    panel.setSize (1200, 1030);
    // With 1000 below the strip the output takes a quarter, 250, from y = 780, or 242 high inside
    // its margins. A quarter of the 170 above would have been about 42, so there the 80 acts as a
    // minimum.
    EXPECT_EQ (panel.getOutputPane().getBounds(), juce::Rectangle<int> (4, 784, 1192, 242));
    EXPECT_EQ (panel.getFileNameLabel().getBounds(), juce::Rectangle<int> (594, 4, 602, 22));

    // Lower than the strip itself: the buttons shrink to 20 - 8 = 12, and the panes must end at
    // height 0, not at a negative one.
    panel.setSize (100, 20);
    EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (4, 4, 70, 12));
    EXPECT_EQ (panel.getOutputPane().getHeight(), 0);
    EXPECT_EQ (panel.getCodeEditor()->getHeight(), 0);

    panel.getAutoCompletePopup()->showFor ("wirebank", {}, { 10, 10 });
    ASSERT_TRUE (panel.getAutoCompletePopup()->isOpen());
    panel.setSize (900, 600);
    EXPECT_FALSE (panel.getAutoCompletePopup()->isOpen()) << "a resize closes the list";
}

TEST_F (ScriptPanel, SnippetsMenuHasSevenSubMenusAndInsertsAtTheCaret)
{
    EXPECT_EQ (ScriptSnippets::all().size(), 34u);

    // Exactly one line feed at the end is what puts the caret at the start of the next line after
    // an insertion, without a blank line in between.
    for (auto& snippet : ScriptSnippets::all())
        EXPECT_TRUE (juce::String (snippet.text).endsWith ("\n") && ! juce::String (snippet.text).endsWith ("\n\n")) << snippet.title;

    auto menu = panel.createSnippetsMenu();
    juce::StringArray subMenus;

    for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
        subMenus.add (top.getItem().text);

    EXPECT_EQ (subMenus, juce::StringArray ({ "Transport", "Tracks", "Regions", "Actions", "Plugins", "Dialogs / Logging", "Templates" }));

    auto& document = panel.getDocument();
    auto* editor = panel.getCodeEditor();

    // Into an empty document: the text and its line feed, caret on the new line.
    document.replaceAllContent ({});
    const auto* play = findItem (menu, "Transport", "Play");
    ASSERT_NE (play, nullptr);
    // Invokes the item's callback directly, so the menu never has to be shown.
    play->action();
    EXPECT_EQ (document.getAllContent(), "wirebank.transport.play();\n");
    EXPECT_EQ (editor->getCaretPos().getLineNumber(), 1);
    EXPECT_EQ (editor->getCaretPos().getIndexInLine(), 0);

    // Into the middle of a line, without a line break in front.
    document.replaceAllContent ("ab");
    editor->moveCaretTo ({ document, 1 }, false);
    findItem (menu, "Transport", "Stop")->action();
    EXPECT_EQ (document.getAllContent(), "awirebank.transport.stop();\nb");

    // Over a selection, which it replaces; an open completion list closes.
    document.replaceAllContent ("keep SELECTED keep");
    // The first move sets the anchor at 5, just after "keep ", and the second extends the
    // selection over the 8 letters of SELECTED to 13.
    editor->moveCaretTo ({ document, 5 }, false);
    editor->moveCaretTo ({ document, 13 }, true);
    panel.getAutoCompletePopup()->showFor ("wirebank", {}, { 0, 0 });
    findItem (menu, "Dialogs / Logging", "print")->action();
    EXPECT_EQ (document.getAllContent(), "keep print(\"...\");\n keep");
    // The snippet is 14 characters long with its line feed, so the caret lands right behind it, at
    // 19.
    EXPECT_EQ (editor->getCaretPos().getPosition(), 5 + 14);
    EXPECT_FALSE (panel.getAutoCompletePopup()->isOpen());
}

namespace
{
    /** The pixels of the panel's code editor as a window shows them: the
        editor keeps what it painted last and repaints only what was marked,
        as a window's backing store does. */
    juce::Image shownEditor (JavaScriptEditorComponent& panel)
    {
        // The editor rebuilds its lines from posted messages: all of them are delivered first.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}

        // Taken through the panel and cropped to the editor, because JUCE uses a child's buffered
        // image when the parent paints it, not when the child is snapshotted itself.
        return panel.createComponentSnapshot (panel.getCodeEditor()->getBounds());
    }

    void savePng (const juce::Image& image, const juce::String& name)
    {
        const auto file = getTestArtifactsFolder().getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        // A FileOutputStream appends to an existing file, so an image from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // Returns -1 for images of different size, so only 0 means identical and a size mismatch fails
    // the caller's check too.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;

        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return count;
    }
}

TEST_F (ScriptPanel, ReplacedTextLeavesNoGlyphOfTheOldTextOnScreen)
{
    // Lines running past the right edge, fewer than fill the editor, so no
    // vertical scroll bar covers the right edge and the text is drawn there.
    juce::String oldText;

    for (int line = 0; line < 8; ++line)
        oldText << juce::String::repeatedString ("W#", 150) << "\n";

    const auto replacement = home().getChildFile ("short.js");
    ASSERT_TRUE (replacement.replaceWithText ("var x = 1;\nprint(x);\n", false, false, "\n"));

    struct Case
    {
        const char* what;
        std::function<void (JavaScriptEditorComponent&)> replace;
    };

    const Case cases[] = {
        { "a file opened", [&replacement] (JavaScriptEditorComponent& p) { p.openChosenFile (replacement); } },
        { "a snippet inserted over the whole text", [] (JavaScriptEditorComponent& p)
          {
              p.getCodeEditor()->selectAll();
              // The temporary menu lives until the end of this statement, which keeps the item
              // found in it valid while its action runs.
              findItem (p.createSnippetsMenu(), "Templates", "Project summary")->action();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        JavaScriptEditorComponent shown;
        shown.setSize (700, 500);
        // Makes the editor keep its painted image between snapshots. Without it each snapshot
        // would paint everything anew, and an area the editor failed to mark for repainting would
        // go unnoticed.
        shown.getCodeEditor()->setBufferedToImage (true);
        shown.getDocument().replaceAllContent (oldText);
        // The image is dropped on purpose: the call paints the old text into the buffer, so that
        // there is something stale to be left behind.
        shownEditor (shown);

        c.replace (shown);
        const auto afterReplacement = shownEditor (shown);

        // The reference: an unbuffered editor that never held the old text. It gets the same size,
        // content and caret, and the scroll position is asserted to match, so that a differing
        // pixel points to a remnant of the old text.
        JavaScriptEditorComponent fresh;
        fresh.setSize (700, 500);
        fresh.getDocument().replaceAllContent (shown.getDocument().getAllContent());
        fresh.getCodeEditor()->moveCaretTo (shown.getCodeEditor()->getCaretPos(), false);
        ASSERT_EQ (fresh.getCodeEditor()->getFirstLineOnScreen(), shown.getCodeEditor()->getFirstLineOnScreen());

        const auto freshImage = shownEditor (fresh);
        const auto differing = differingPixels (afterReplacement, freshImage);
        EXPECT_EQ (differing, 0);

        if (differing != 0)
        {
            savePng (afterReplacement, juce::String ("ScriptEditorAfterReplacement ") + c.what);
            savePng (freshImage, juce::String ("ScriptEditorFresh ") + c.what);
        }
    }
}

TEST (ScriptPanelSnippets, AMenuOutlivingItsPanelDoesNothing)
{
    juce::PopupMenu menu;

    {
        // Only the menu leaves this block. Its actions are called after the panel's destructor has
        // run, so they must notice that the panel is gone and must not keep a bare reference to
        // it.
        JavaScriptEditorComponent panel;
        menu = panel.createSnippetsMenu();
    }

    int items = 0;

    for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
        for (juce::PopupMenu::MenuItemIterator inner (*top.getItem().subMenu); inner.next(); ++items)
            inner.getItem().action();   // the panel is gone: nothing happens

    // Shows that the loop really called an action for each of the 34 snippets; with an empty menu
    // the test would otherwise pass without testing anything.
    EXPECT_EQ (items, 34);
}
