#pragma once

#include <duktape.h>

/** The global scripting object `wirebank` and its natives. The natives reach
    the application through the panel whose script runs and return neutral
    values when there is none. Message thread. */
namespace ScriptingObject
{
    /** Creates `wirebank` with its member objects and stores it as a global. */
    void install (duk_context* ctx);
}
