/*
 * Turns script calls to print, console, alert and prompt into panel output and modal windows. Each
 * native reads its arguments from Duktape's value stack as text, then appends a coloured line to
 * the current panel or runs a window. The deadline kept by the context's ScriptHeap ties them
 * together: output tests it before and after a line and raises a script error once it has passed,
 * while dialogs pause it. Scripts see these names only after install has run on their context.
 */
#include "scripting/ScriptGlobals.h"

#include "project/Project.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "scripting/ScriptHeap.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"

namespace
{
    const juce::String defaultDialogTitle = "Wirebank Script";

    // The safe conversion replaces the stack value with its string; a toString that throws yields
    // the error's text instead of unwinding through C++ frames.
    juce::String argumentText (duk_context* ctx, duk_idx_t index)
    {
        duk_size_t length = 0;
        const auto* text = duk_safe_to_lstring (ctx, index, &length);
        return juce::String::fromUTF8 (text, (int) length);
    }

    bool hasTimedOut (duk_context* ctx)
    {
        auto* heap = ScriptHeap::fromContext (ctx);
        return heap != nullptr && heap->hasTimedOut();
    }

    void appendLine (duk_context* ctx, juce::Colour colour)
    {
        if (auto* editor = JavaScriptEditorComponent::getCurrentEditor())
        {
            auto line = ScriptGlobals::collectAllArgsAsString (ctx, -1);

            // A line cut short by the deadline is not shown.
            if (! hasTimedOut (ctx))
                editor->appendOutput (line + "\n", colour);
        }
    }

    void appendToCurrentEditor (duk_context* ctx, juce::Colour colour)
    {
        // Checked between lines too: a loop of prints may run natively for
        // long. The error is raised where no C++ object is alive: it unwinds
        // without running destructors.
        if (! hasTimedOut (ctx))
            appendLine (ctx, colour);

        // Asked again because converting the line may itself have crossed the deadline. By now
        // appendLine has returned and its strings are destroyed.
        if (hasTimedOut (ctx))
            (void) duk_range_error (ctx, "execution timeout");
    }

    duk_ret_t print (duk_context* ctx)
    {
        appendToCurrentEditor (ctx, juce::Colours::lightgrey);
        return 0;
    }

    duk_ret_t consoleError (duk_context* ctx)
    {
        appendToCurrentEditor (ctx, juce::Colours::tomato);
        return 0;
    }

    void useProjectLook (juce::AlertWindow& window)
    {
        if (auto* project = Project::getInstance())
            if (project->lookAndFeel != nullptr)
                window.setLookAndFeel (project->lookAndFeel);
    }

    int runDialog (duk_context* ctx, juce::AlertWindow& window)
    {
        // The user's time at a dialog does not count against the run's limit.
        const ScriptHeap::PausedClock pause (ScriptHeap::fromContext (ctx));
       #if JUCE_MODAL_LOOPS_PERMITTED
        return window.runModalLoop();
       #else
        // Without modal loops no window is shown, and prompt takes this 0 as Cancel.
        juce::ignoreUnused (window);
        return 0;
       #endif
    }

    duk_ret_t alert (duk_context* ctx)
    {
        auto count = (int) duk_get_top (ctx);
        auto title = defaultDialogTitle;

        // With two or more arguments, a string in last place is the title and leaves the message:
        // alert("a", "b", "T") shows "a b" under "T". In alert("a", 5) the last one is a number,
        // so "a 5" appears under the default title.
        if (count >= 2 && duk_is_string (ctx, count - 1))
            title = argumentText (ctx, --count);

        juce::AlertWindow window (title, ScriptGlobals::collectAllArgsAsString (ctx, count),
                                  juce::MessageBoxIconType::InfoIcon);
        useProjectLook (window);
        window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        runDialog (ctx, window);
        return 0;
    }

    duk_ret_t prompt (duk_context* ctx)
    {
        const auto count = (int) duk_get_top (ctx);
        const auto message = count > 0 ? argumentText (ctx, 0) : juce::String();
        const auto defaultText = count > 1 ? argumentText (ctx, 1) : juce::String();
        const auto title = count > 2 ? argumentText (ctx, 2) : defaultDialogTitle;

        juce::AlertWindow window (title, message, juce::MessageBoxIconType::QuestionIcon);
        useProjectLook (window);
        window.addTextEditor ("input", defaultText, {}, false);
        window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // Only OK gives 1. Cancel and Escape return null to the script, which can so tell them
        // from an empty text confirmed with OK.
        if (runDialog (ctx, window) != 1)
        {
            duk_push_null (ctx);
            return 1;
        }

        const auto* field = window.getTextEditor ("input");
        const auto entered = field != nullptr ? field->getText() : juce::String();
        duk_push_lstring (ctx, entered.toRawUTF8(), entered.getNumBytesAsUTF8());
        return 1;
    }
}

juce::String ScriptGlobals::collectAllArgsAsString (duk_context* ctx, int count)
{
    const auto available = (int) duk_get_top (ctx);

    if (count < 0 || count > available)
        count = available;

    juce::StringArray parts;
    auto* heap = ScriptHeap::fromContext (ctx);

    for (int i = 0; i < count; ++i)
    {
        // First true at i = 1023, then at 2047, so the clock is read once per 1024 arguments. The
        // parts gathered so far are still joined.
        if (i % 1024 == 1023 && heap != nullptr && heap->hasTimedOut())
            break;

        parts.add (argumentText (ctx, i));
    }

    return parts.joinIntoString (" ");
}

void ScriptGlobals::install (duk_context* ctx)
{
    duk_push_c_function (ctx, print, DUK_VARARGS);
    duk_put_global_string (ctx, "print");

    // The object stays on the stack while its members are added: each pushed function is on top,
    // which puts the object at -2, and each put pops its value. The last put pops the object too,
    // leaving the stack as it was.
    duk_push_object (ctx);
    duk_push_c_function (ctx, print, DUK_VARARGS);
    duk_put_prop_string (ctx, -2, "log");
    duk_push_c_function (ctx, consoleError, DUK_VARARGS);
    duk_put_prop_string (ctx, -2, "error");
    duk_put_global_string (ctx, "console");

    duk_push_c_function (ctx, alert, DUK_VARARGS);
    duk_put_global_string (ctx, "alert");
    duk_push_c_function (ctx, prompt, DUK_VARARGS);
    duk_put_global_string (ctx, "prompt");
}
