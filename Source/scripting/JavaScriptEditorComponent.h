#pragma once

#include "scripting/ScriptHeap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class SynthEditor;
class TrackNavigator;
class TransportDisplayComponent;

/** The script editor panel: runs JavaScript against the scripting object
    `wirebank` and shows what happens in its output pane. Every run gets a
    fresh Duktape heap with a time limit and a memory cap; the natives reach
    the application through the four links while a run is under way.

    For now the panel is its output pane; the code editor and its toolbar
    join it later. Message thread, except appendOutput(). */
class JavaScriptEditorComponent : public juce::Component
{
public:
    JavaScriptEditorComponent();
    ~JavaScriptEditorComponent() override;

    /** Runs one script; true when it compiled and ran without an uncaught error. */
    bool runScriptText (const juce::String& code, const juce::String& name);

    /** Runs a script file named after the file; a missing file or a folder
        appends "Macro file not found: " and returns false. */
    bool runFile (const juce::File& file);

    /** Appends text in a colour; from another thread the append is posted to
        the message thread (and dropped when the panel is gone by then). */
    void appendOutput (const juce::String& text, juce::Colour colour);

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

    void clearOutput();

    juce::TextEditor& getOutputPane() noexcept { return output; }

    void resized() override;

    // Links to the application, filled by the main window; null until then.
    TrackNavigator* trackNavigator = nullptr;
    SynthEditor* synthEditor = nullptr;
    TransportDisplayComponent* transportDisplay = nullptr;
    std::function<void()> onOpenTrackView;

    /** The limits every run gets. */
    ScriptHeap::Limits scriptLimits;

private:
    void installGlobals (duk_context* ctx);

    juce::TextEditor output;
    std::vector<OutputRun> outputRuns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavaScriptEditorComponent)
};
