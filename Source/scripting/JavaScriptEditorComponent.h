#pragma once

#include "scripting/AutoCompletePopup.h"
#include "scripting/JavaScriptCodeEditor.h"
#include "scripting/JavaScriptCodeTokeniser.h"
#include "scripting/ScriptHeap.h"
#include "ui/widgets/AttachedFileChooser.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

class SynthEditor;
class TrackNavigator;
class TransportDisplayComponent;

/** The script editor panel: a coloured code editor with member completion, a
    row of command buttons (New, Open, Save, Save As, Run, Snippets, Clear
    Output) with the current file's name, and the output pane in which script
    runs write. Every run gets a fresh Duktape heap with a time limit and a
    memory cap; the natives of `wirebank` reach the application through the
    four links while a run is under way (the main window fills them).

    Message thread, except appendOutput(). */
class JavaScriptEditorComponent : public juce::Component,
                                  public juce::Button::Listener
{
public:
    JavaScriptEditorComponent();
    ~JavaScriptEditorComponent() override;

    // Running -------------------------------------------------------------------
    /** Runs one script; true when it compiled and ran without an uncaught error. */
    bool runScriptText (const juce::String& code, const juce::String& name);

    /** Runs a script file named after the file; a missing file or a folder
        appends "Macro file not found: " and returns false. */
    bool runFile (const juce::File& file);

    /** Runs the whole document under the name "script" (Run button and keys). */
    void runScript();

    /** Appends text in a colour; from another thread the append is posted to
        the message thread (and dropped when the panel is gone by then).
        During a run the text is kept and shown when the run ends, so output
        costs the same for every line however much came before; a run's
        output past maxOutputBytesPerRun is dropped with one note. */
    void appendOutput (const juce::String& text, juce::Colour colour);

    static constexpr size_t maxOutputBytesPerRun = 64 * 1024;

    /** The panel whose script runs on this thread, or null outside a run. */
    static JavaScriptEditorComponent* getCurrentEditor() noexcept;

    /** One stretch of output in its colour, in the order appended. */
    struct OutputRun
    {
        juce::String text;
        juce::Colour colour;
    };

    /** Everything appended since the pane was last cleared, as the pane shows it. */
    const std::vector<OutputRun>& getOutputRuns() const noexcept { return outputRuns; }

    /** Removes all output text and the pane's undo history. */
    void clearOutput();

    // Files ---------------------------------------------------------------------
    /** The Open dialog ("Open macro", *.js), asynchronous. */
    void openFile();
    /** The Save As dialog ("Save as macro", *.js), asynchronous. */
    void saveFileAs();

    /** What the Open dialog does with its result: an existing file replaces
        the text and becomes the current file; anything else changes nothing. */
    void openChosenFile (const juce::File& chosen);

    /** What the Save As dialog does with a non-empty result: ".js" is added
        to a name without extension, the file becomes current and is written. */
    void saveChosenFile (const juce::File& chosen);

    /** Writes the document as UTF-8 without a byte-order mark with CR LF line
        breaks, through a temporary file; reports "Saved ..." or "Failed to
        save ..." in the output. Returns whether the file was written. */
    bool writeToFile (const juce::File& file);

    /** The menu of ready-made fragments at the Snippets button, asynchronous. */
    void showSnippetsMenu();

    /** The Snippets menu as the button shows it; each item inserts its text
        at the caret of this panel's editor (nothing once the panel is gone). */
    juce::PopupMenu createSnippetsMenu();

    /** ~/.Wirebank/macros, where the dialogs start. */
    static juce::File getMacrosFolder();

    /** The text a new panel starts with: a comment on the API and an example. */
    static juce::String getDefaultText();

    const juce::File& getCurrentFile() const noexcept { return currentFile; }

    // Component -----------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::CodeDocument& getDocument() noexcept { return document; }
    JavaScriptCodeEditor* getCodeEditor() const noexcept { return codeEditor.get(); }
    AutoCompletePopup* getAutoCompletePopup() const noexcept { return autoCompletePopup.get(); }
    juce::TextEditor& getOutputPane() noexcept { return output; }
    juce::Label& getFileNameLabel() noexcept { return fileNameLabel; }

    /** The command buttons in display order: New, Open, Save, Save As, Run, Snippets, Clear Output. */
    std::vector<juce::TextButton*> getButtons();

    // Links to the application, filled by the main window; null until then.
    TrackNavigator* trackNavigator = nullptr;
    SynthEditor* synthEditor = nullptr;
    TransportDisplayComponent* transportDisplay = nullptr;
    std::function<void()> onOpenTrackView;

    /** The limits every run gets. */
    ScriptHeap::Limits scriptLimits;

private:
    void installGlobals (duk_context* ctx);
    void refreshFileNameLabel();
    void launchChooser (const juce::String& title, bool save);

    juce::CodeDocument document;
    JavaScriptCodeTokeniser tokeniser;
    std::unique_ptr<JavaScriptCodeEditor> codeEditor;
    std::unique_ptr<AutoCompletePopup> autoCompletePopup;
    juce::TextButton newButton { "New" }, openButton { "Open" }, saveButton { "Save" }, saveAsButton { "Save As" },
                     runButton { "Run" }, snippetsButton { "Snippets" }, clearOutputButton { "Clear Output" };
    juce::Label fileNameLabel;
    juce::TextEditor output;
    std::vector<OutputRun> outputRuns;
    size_t firstUnshownRun = 0;      // runs from here on are not in the pane yet
    bool running = false;            // output waits for the end of the run
    bool scriptRunning = false;      // output counts against the run's cap
    size_t outputBytesThisRun = 0;
    bool outputCut = false;

    void showPendingOutput();
    juce::File currentFile;
    std::unique_ptr<AttachedFileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavaScriptEditorComponent)
};
