#include "scripting/JavaScriptEditorComponent.h"

#include "scripting/ScriptGlobals.h"
#include "scripting/ScriptingObject.h"

namespace
{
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
}

JavaScriptEditorComponent::JavaScriptEditorComponent()
{
    output.setMultiLine (true, true);
    output.setReadOnly (true);
    output.setCaretVisible (false);
    output.setScrollbarsShown (true);
    output.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain));
    addAndMakeVisible (output);
}

JavaScriptEditorComponent::~JavaScriptEditorComponent()
{
    if (currentEditor == this)
        currentEditor = nullptr;
}

JavaScriptEditorComponent* JavaScriptEditorComponent::getCurrentEditor() noexcept
{
    return currentEditor;
}

void JavaScriptEditorComponent::resized()
{
    output.setBounds (getLocalBounds());
}

void JavaScriptEditorComponent::appendOutput (const juce::String& text, juce::Colour colour)
{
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

    outputRuns.push_back ({ text, colour });
    output.setColour (juce::TextEditor::textColourId, colour);
    output.moveCaretToEnd (false);
    output.insertTextAtCaret (text);
}

void JavaScriptEditorComponent::clearOutput()
{
    outputRuns.clear();
    output.clear();
}

void JavaScriptEditorComponent::installGlobals (duk_context* ctx)
{
    ScriptGlobals::install (ctx);
    ScriptingObject::install (ctx);
}

bool JavaScriptEditorComponent::runScriptText (const juce::String& code, const juce::String& name)
{
    auto heap = std::make_unique<ScriptHeap> (scriptLimits);

    if (heap->getContext() == nullptr)
    {
        appendOutput ("Could not create Duktape heap.\n", juce::Colours::tomato);
        return false;
    }

    bool succeeded = false;

    {
        const CurrentEditorScope scope (this);
        auto* ctx = heap->getContext();

        try
        {
            installGlobals (ctx);
            appendOutput ("--- Running " + name + " ---\n", juce::Colours::cornflowerblue);

            const auto utf8 = code.toStdString();

            if (duk_peval_lstring (ctx, utf8.data(), utf8.size()) != 0)
            {
                appendOutput ("Error: " + juce::String::fromUTF8 (duk_safe_to_string (ctx, -1)) + "\n",
                              juce::Colours::tomato);
            }
            else
            {
                if (! duk_is_undefined (ctx, -1))
                    appendOutput ("=> " + juce::String::fromUTF8 (duk_safe_to_string (ctx, -1)) + "\n",
                                  juce::Colours::lightgreen);

                succeeded = true;
            }

            duk_pop (ctx);
        }
        catch (const ScriptHeap::FatalError& error)
        {
            // The heap's state is unknown after a fatal error: it is left, not destroyed.
            heap->abandon();
            appendOutput ("Error: " + juce::String (error.what()) + "\n", juce::Colours::tomato);
            succeeded = false;
        }

        heap.reset();
    }

    appendOutput ("--- Done ---\n", juce::Colours::cornflowerblue);
    return succeeded;
}

bool JavaScriptEditorComponent::runFile (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        appendOutput ("Macro file not found: " + file.getFullPathName() + "\n", juce::Colours::tomato);
        return false;
    }

    return runScriptText (file.loadFileAsString(), file.getFileName());
}
