#pragma once

#include <juce_core/juce_core.h>

#include <duktape.h>

/** The globals every script run gets besides `wirebank`: print, console.log,
    console.error, alert and prompt. Their output goes to the panel whose
    script runs (nothing when there is none); the dialogs stop the run's clock
    while they wait. Message thread. */
namespace ScriptGlobals
{
    /** The first count arguments (all when negative or too many) as text, joined by blanks; never throws.
        Stops early when the run's heap passes its deadline: a call with many
        arguments converts them natively, where the interrupt never looks at
        the clock. */
    juce::String collectAllArgsAsString (duk_context* ctx, int count);

    /** Registers print, console, alert and prompt on the context's global object. */
    void install (duk_context* ctx);
}
