/*
 * Runs scripts and shows their output, with an editor, file commands and a snippets menu around
 * that. runScript and runFile both end in runScriptText, which makes a fresh ScriptHeap, evaluates
 * the text and destroys the heap. Messages go through appendOutput into outputRuns; during a run
 * they only gather there, and the closing line of the outermost run makes showPendingOutput write
 * them to the pane. appendOutput also takes calls from other threads and moves them to the message
 * thread.
 */
#include "scripting/JavaScriptEditorComponent.h"

#include "project/AtomicFileWriter.h"
#include "scripting/ScriptGlobals.h"
#include "scripting/ScriptSnippets.h"
#include "scripting/ScriptingObject.h"

namespace
{
    // The panel whose script is running on this thread, or null when there is none. Being
    // thread_local, it does not show one thread's run to another.
    thread_local JavaScriptEditorComponent* currentEditor = nullptr;

    /** Sets the running panel for the run and gives the outer run its panel
        back afterwards (a run started from another run's dialog). */
    class CurrentEditorScope
    {
    public:
        explicit CurrentEditorScope (JavaScriptEditorComponent* editor) : outer (currentEditor)
        {
            currentEditor = editor;
        }

        ~CurrentEditorScope() { currentEditor = outer; }

    private:
        JavaScriptEditorComponent* outer;
    };

    const juce::Colour panelColour { 0xff1b1b25 };

    /** Every line break as CR LF, whatever the text had. */
    juce::String withCrLf (const juce::String& text)
    {
        // All breaks become a single LF first; replacing LF straight away would turn an existing
        // CR LF into CR CR LF.
        return text.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
    }
}

JavaScriptEditorComponent::JavaScriptEditorComponent()
{
    fileNameLabel.setText ("Untitled.js", juce::dontSendNotification);
    fileNameLabel.setColour (juce::Label::textColourId, juce::Colours::lightgrey);
    fileNameLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    addAndMakeVisible (fileNameLabel);

    for (auto* button : getButtons())
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // The editor keeps a reference to the document and a pointer to the tokeniser, so both must
    // outlive it.
    codeEditor = std::make_unique<JavaScriptCodeEditor> (document, &tokeniser);
    codeEditor->setColourScheme (tokeniser.getDefaultColourScheme());
    codeEditor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff1e1e1e));
    codeEditor->setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colours::white);
    codeEditor->setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xff2a2a2a));
    codeEditor->setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xff7a7a7a));
    codeEditor->setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xff3a3a55));
    codeEditor->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    addAndMakeVisible (*codeEditor);

    // The popup is a sibling of the editor, added after it so that it lies over it.
    // addChildComponent leaves it hidden until something opens it.
    autoCompletePopup = std::make_unique<AutoCompletePopup>();
    addChildComponent (*autoCompletePopup);
    codeEditor->setPopup (autoCompletePopup.get());

    output.setMultiLine (true, true);
    output.setReadOnly (true);
    output.setCaretVisible (false);
    output.setScrollbarsShown (true);
    output.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff141414));
    output.setColour (juce::TextEditor::textColourId, juce::Colours::lightgrey);
    output.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff333333));
    output.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
    addAndMakeVisible (output);

    document.replaceAllContent (getDefaultText());
}

JavaScriptEditorComponent::~JavaScriptEditorComponent()
{
    for (auto* button : getButtons())
        button->removeListener (this);

    if (currentEditor == this)
        currentEditor = nullptr;
}

// One list for the constructor and the destructor. A new button also needs its place in resized
// and its branch in buttonClicked.
std::vector<juce::TextButton*> JavaScriptEditorComponent::getButtons()
{
    return { &newButton, &openButton, &saveButton, &saveAsButton, &runButton, &snippetsButton, &clearOutputButton };
}

juce::String JavaScriptEditorComponent::getDefaultText()
{
    // The js delimiter is needed because the text itself contains a closing parenthesis followed
    // by a quote, which would end a plain raw string. Keep the text ASCII, as juce::String expects
    // of a plain char literal.
    return R"js(// Wirebank JavaScript editor (Duktape)
// console.log() and print() write to the output panel below.
// alert(msg) / prompt(msg, default) show modal dialogs.
// Run with Ctrl-R / Ctrl-Enter, or the Run button.
// Autocomplete: Ctrl-Space (requires disabling the input method's
// shortcut) or Ctrl-I as a kollisionsfreier fallback.
//
// Available API:
//   wirebank.transport.play() / stop() / toggle()
//   wirebank.transport.isPlaying() / getPosition() / setPosition(s)
//   wirebank.transport.getBpm() / setBpm(value)
//
//   wirebank.tracks.count() / list()
//   wirebank.tracks.getName(i) / getType(i) / isMute(i) / isSolo(i)
//   wirebank.tracks.getGain(i) / getVolume(i) / getPan(i)
//   wirebank.tracks.isSelected(i) / regionCount(i)
//
//   wirebank.regions.getName(t, r) / getStart(t, r) / getLength(t, r)
//   wirebank.regions.isSelected(t, r) / isLoop(t, r) / getGain(t, r)
//
//   wirebank.actions.moveRegion(t, r, deltaSeconds)
//   wirebank.actions.setRegionGain(t, r, gain)  // 1.0 = unity
//   wirebank.actions.addAudioTrack() / addMidiTrack() -> new index
//   wirebank.actions.deleteTrack(t)
// (Ctrl-Z undoes any of the above.)

console.log("BPM:", wirebank.transport.getBpm(),
            "Position:", wirebank.transport.getPosition().toFixed(3), "s");

var count = wirebank.tracks.count();
console.log("Tracks:", count);

for (var i = 0; i < count; i += 1) {
    var rc = wirebank.tracks.regionCount(i);
    console.log("  [" + i + "]", wirebank.tracks.getName(i),
                "(" + wirebank.tracks.getType(i) + ")",
                "gain=" + wirebank.tracks.getGain(i).toFixed(2),
                rc + " region" + (rc === 1 ? "" : "s"));
    for (var r = 0; r < rc; r++) {
        console.log("      " + wirebank.regions.getName(i, r),
                    "@" + wirebank.regions.getStart(i, r).toFixed(3) + "s",
                    "len=" + wirebank.regions.getLength(i, r).toFixed(3) + "s");
    }
}
)js";
}

JavaScriptEditorComponent* JavaScriptEditorComponent::getCurrentEditor() noexcept
{
    return currentEditor;
}

//==============================================================================
void JavaScriptEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

void JavaScriptEditorComponent::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto stripHeight = juce::jmin (30, height);

    // The buttons stand in the strip inset by 4; each cut takes what is left at most.
    juce::Rectangle<int> row (4, 4, juce::jmax (0, width - 8), juce::jmax (0, stripHeight - 8));
    const auto place = [&row] (juce::Component& component, int size, int gap)
    {
        component.setBounds (row.removeFromLeft (size));
        row.removeFromLeft (gap);
    };

    place (newButton, 70, 4);
    place (openButton, 70, 4);
    place (saveButton, 70, 4);
    place (saveAsButton, 70, 12);
    place (runButton, 70, 12);
    place (snippetsButton, 80, 12);
    place (clearOutputButton, 100, 12);
    fileNameLabel.setBounds (row);

    const auto remaining = height - stripHeight;
    // The output gets a quarter of the height below the strip, at least 80, but no more than there
    // is. With a height of 600, 570 remain: the output's share is 142 and the editor gets 570 -
    // 142 - 8 = 420. With 90, the output's share is all of the remaining 60 and the editor's
    // height is held at 0.
    const auto outputShare = juce::jmin (juce::jmax (80, remaining / 4), remaining);
    output.setBounds (4, stripHeight + remaining - outputShare + 4, juce::jmax (0, width - 8), juce::jmax (0, outputShare - 8));

    if (codeEditor != nullptr)
        codeEditor->setBounds (4, stripHeight + 4, juce::jmax (0, width - 8), juce::jmax (0, remaining - outputShare - 8));

    // A resize always closes the completion list.
    if (autoCompletePopup != nullptr)
        autoCompletePopup->dismiss();
}

void JavaScriptEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == &newButton)
    {
        // Its own undo step, so undo in the editor brings the old text back.
        document.newTransaction();
        document.replaceAllContent ({});
        currentFile = juce::File();
        refreshFileNameLabel();
    }
    else if (button == &openButton)
    {
        openFile();
    }
    else if (button == &saveButton)
    {
        // A file that was deleted or moved since it was opened counts as none, so Save asks for a
        // name.
        if (currentFile.existsAsFile())
            writeToFile (currentFile);
        else
            saveFileAs();
    }
    else if (button == &saveAsButton)
    {
        saveFileAs();
    }
    else if (button == &runButton)
    {
        runScript();
    }
    else if (button == &snippetsButton)
    {
        showSnippetsMenu();
    }
    else if (button == &clearOutputButton)
    {
        clearOutput();
    }
}

void JavaScriptEditorComponent::refreshFileNameLabel()
{
    fileNameLabel.setText (currentFile.existsAsFile() ? currentFile.getFileName() : juce::String ("Untitled.js"),
                           juce::dontSendNotification);
}

//==============================================================================
juce::File JavaScriptEditorComponent::getMacrosFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Wirebank").getChildFile ("macros");
}

void JavaScriptEditorComponent::launchChooser (const juce::String& title, bool save)
{
    const auto macros = getMacrosFolder();
    macros.createDirectory();   // a failure shows in the dialog, which starts there all the same

    const auto start = currentFile.existsAsFile() ? currentFile.getParentDirectory() : macros;

    // Destroys the previous chooser first; the assignment below would otherwise build the new one
    // while the old one still exists.
    fileChooser = nullptr;
    fileChooser = std::make_unique<AttachedFileChooser> (title, start, "*.js", this);

    if (save)
    {
        fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [this] (const AttachedFileChooser& chooser)
                                  {
                                      if (chooser.getResult() != juce::File())
                                          saveChosenFile (chooser.getResult());
                                  });
    }
    else
    {
        fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [this] (const AttachedFileChooser& chooser) { openChosenFile (chooser.getResult()); });
    }
}

void JavaScriptEditorComponent::openFile()
{
    launchChooser ("Open macro", false);
}

void JavaScriptEditorComponent::saveFileAs()
{
    launchChooser ("Save as macro", true);
}

void JavaScriptEditorComponent::openChosenFile (const juce::File& chosen)
{
    if (! chosen.existsAsFile())
        return;

    // An unreadable file reads as empty text.
    document.newTransaction();
    document.replaceAllContent (chosen.loadFileAsString());
    currentFile = chosen;
    refreshFileNameLabel();
    appendOutput ("Loaded " + chosen.getFullPathName() + "\n", juce::Colours::cornflowerblue);
}

void JavaScriptEditorComponent::saveChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // "loop" becomes "loop.js", while "loop.txt" keeps its extension.
    currentFile = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension ("js") : chosen;
    // Written before the label is refreshed, because refreshFileNameLabel shows the name only if
    // the file exists. If writing a new file fails and leaves none behind, the label reads
    // Untitled.js and Save opens the dialog again.
    writeToFile (currentFile);
    refreshFileNameLabel();
}

bool JavaScriptEditorComponent::writeToFile (const juce::File& file)
{
    const auto text = withCrLf (document.getAllContent());
    const auto written = wirebank::AtomicFileWriter::writeText (file, text);

    if (written.wasOk())
    {
        appendOutput ("Saved " + file.getFullPathName() + "\n", juce::Colours::cornflowerblue);
    }
    else
    {
        juce::Logger::writeToLog (written.getErrorMessage());
        appendOutput ("Failed to save " + file.getFullPathName() + "\n", juce::Colours::tomato);
    }

    return written.wasOk();
}

//==============================================================================
juce::PopupMenu JavaScriptEditorComponent::createSnippetsMenu()
{
    // An item's action may run after the panel is gone; the SafePointer is then null and the
    // action does nothing.
    const juce::Component::SafePointer<JavaScriptEditorComponent> panel (this);
    juce::PopupMenu menu;

    for (const auto* group : ScriptSnippets::groups)
    {
        juce::PopupMenu subMenu;

        // Going through the snippets once per group keeps the submenus in the order of groups. A
        // snippet whose group is not in that list appears nowhere.
        for (const auto& snippet : ScriptSnippets::all())
        {
            if (juce::String (snippet.group) != group)
                continue;

            const juce::String text (juce::CharPointer_UTF8 (snippet.text));
            subMenu.addItem (juce::String (snippet.title), [panel, text]
            {
                if (panel == nullptr || panel->codeEditor == nullptr)
                    return;

                // Separates the insertion from earlier typing, so that undo can take the snippet
                // back on its own.
                panel->document.newTransaction();
                panel->codeEditor->insertTextAtCaret (text);
                panel->codeEditor->grabKeyboardFocus();
            });
        }

        menu.addSubMenu (group, subMenu);
    }

    return menu;
}

void JavaScriptEditorComponent::showSnippetsMenu()
{
    createSnippetsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&snippetsButton));
}

//==============================================================================
void JavaScriptEditorComponent::appendOutput (const juce::String& text, juce::Colour colour)
{
    // Text from another thread is posted, and this method runs again on the message thread, where
    // the run's state is read as it is by then. Text for a panel deleted meanwhile is dropped.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::Component::SafePointer<JavaScriptEditorComponent> panel (this);
        juce::MessageManager::callAsync ([panel, text, colour]
        {
            if (panel != nullptr)
                panel->appendOutput (text, colour);
        });
        return;
    }

    // Only output written during an evaluation counts towards the limit. In an outermost run the
    // panel's own lines, such as the error and the closing line, come with scriptRunning off and
    // so appear even after a cut.
    if (scriptRunning)
    {
        if (outputCut)
            return;

        outputBytesThisRun += text.getNumBytesAsUTF8();

        // The text that crosses the limit is dropped whole and one notice takes its place;
        // outputCut then silences the rest of the evaluation. Reaching the limit exactly is still
        // allowed.
        if (outputBytesThisRun > maxOutputBytesPerRun)
        {
            outputCut = true;
            outputRuns.push_back ({ "(Output cut: the script wrote more than "
                                    + juce::String ((int) (maxOutputBytesPerRun / 1024)) + " KiB.)\n", juce::Colours::tomato });
            return;
        }
    }

    outputRuns.push_back ({ text, colour });

    if (! running)
        showPendingOutput();
}

void JavaScriptEditorComponent::showPendingOutput()
{
    // Neighbouring runs of one colour go into the pane in one insertion: the
    // pane's cost grows with the number of insertions, not of lines.
    while (firstUnshownRun < outputRuns.size())
    {
        const auto colour = outputRuns[firstUnshownRun].colour;
        juce::MemoryOutputStream text;

        // Runs coloured blue, grey, grey, blue make three insertions. Shown entries stay in
        // outputRuns; only firstUnshownRun moves past them.
        for (; firstUnshownRun < outputRuns.size() && outputRuns[firstUnshownRun].colour == colour; ++firstUnshownRun)
            text << outputRuns[firstUnshownRun].text;

        // The pane uses this colour for text inserted from now on; text already there keeps its
        // own.
        output.setColour (juce::TextEditor::textColourId, colour);
        // Also drops a selection, which the insertion would otherwise replace.
        output.moveCaretToEnd (false);
        output.insertTextAtCaret (text.toString());
    }
}

void JavaScriptEditorComponent::clearOutput()
{
    outputRuns.clear();
    // Has to go back together with the list: a stale index of 5 would hide the next five entries.
    firstUnshownRun = 0;
    output.clear();   // also drops the pane's undo history and repaints
}

// Called for each run, because each has a heap of its own; no global set by one script reaches the
// next.
void JavaScriptEditorComponent::installGlobals (duk_context* ctx)
{
    ScriptGlobals::install (ctx);
    ScriptingObject::install (ctx);
}

void JavaScriptEditorComponent::runScript()
{
    runScriptText (document.getAllContent(), "script");
}

// Returns true only if the code evaluated without an error, and blocks the caller until the script
// ends or is stopped. A run may start inside another: the scopes below then put back the outer
// run's panel and flags, and the inner output waits for the outer run to end.
bool JavaScriptEditorComponent::runScriptText (const juce::String& code, const juce::String& name)
{
    auto heap = std::make_unique<ScriptHeap> (scriptLimits);

    if (heap->getContext() == nullptr)
    {
        appendOutput ("Could not create Duktape heap.\n", juce::Colours::tomato);
        return false;
    }

    bool succeeded = false;
    // Completes the error texts. The time limit is asked about first and so wins if both were hit;
    // a timeLimitMs of 2500 reads as 2.5 s.
    const auto limitReason = [this, &heap]
    {
        if (heap == nullptr)
            return juce::String();

        if (heap->hasTimedOut())
            return " (stopped: the script ran longer than its limit of " + juce::String (scriptLimits.timeLimitMs / 1000.0, 1) + " s)";

        if (heap->hasRefusedAllocation())
            return " (stopped: the script needed more than its memory limit of "
                   + juce::String ((juce::int64) (scriptLimits.memoryLimitBytes / (1024 * 1024))) + " MiB)";

        return juce::String();
    };

    {
        const CurrentEditorScope scope (this);
        const juce::ScopedValueSetter<bool> collecting (running, true);
        outputBytesThisRun = 0;
        outputCut = false;
        auto* ctx = heap->getContext();

        try
        {
            installGlobals (ctx);
            appendOutput ("--- Running " + name + " ---\n", juce::Colours::cornflowerblue);

            const auto utf8 = code.toStdString();

            // The lambda puts scriptRunning back as soon as the evaluation returns or throws,
            // before the error or result line is appended.
            const auto evaluated = [&]
            {
                const juce::ScopedValueSetter<bool> capped (scriptRunning, true);
                // A protected call: an ordinary script error comes back as a non-zero result.
                // Either way one value, the result or the error, is left on the stack for the
                // duk_pop below.
                return duk_peval_lstring (ctx, utf8.data(), utf8.size());
            }();

            if (evaluated != 0)
            {
                appendOutput ("Error: " + juce::String::fromUTF8 (duk_safe_to_string (ctx, -1)) + limitReason() + "\n",
                              juce::Colours::tomato);
            }
            else
            {
                // A script that ends in undefined prints no result line; "1 + 2" prints "=> 3".
                if (! duk_is_undefined (ctx, -1))
                    appendOutput ("=> " + juce::String::fromUTF8 (duk_safe_to_string (ctx, -1)) + "\n",
                                  juce::Colours::lightgreen);

                succeeded = true;
            }

            duk_pop (ctx);
        }
        catch (const ScriptHeap::FatalError& error)
        {
            // Duktape's state is unknown after a fatal error or a collection
            // cut short: the heap's blocks are freed without it.
            heap->abandon();
            appendOutput ("Error: " + juce::String (error.what()) + limitReason() + "\n", juce::Colours::tomato);
            // A fatal error can still come after succeeded was set, as late as duk_pop.
            succeeded = false;
        }

        // Destroyed inside the block, while this panel is still current and output is still being
        // gathered; text written during the teardown, for example by a finaliser, then lands in
        // front of the closing line.
        heap.reset();
    }

    appendOutput ("--- Done ---\n", juce::Colours::cornflowerblue);  // shows the run's output
    return succeeded;
}

// Runs the file without loading it into the editor: the document and the current file stay as they
// are.
bool JavaScriptEditorComponent::runFile (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        appendOutput ("Macro file not found: " + file.getFullPathName() + "\n", juce::Colours::tomato);
        return false;
    }

    return runScriptText (file.loadFileAsString(), file.getFileName());
}
