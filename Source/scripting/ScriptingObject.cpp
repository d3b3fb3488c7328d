#include "scripting/ScriptingObject.h"

#include <juce_core/juce_core.h>

namespace
{
    // Errors raised here name this place, as scripts see it in their traces.
    constexpr const char* errorOrigin = "JavaScriptEditorComponent";

    struct Native
    {
        const char* name;
        duk_c_function function;
        duk_idx_t argumentCount;
    };

    juce::String textOf (duk_context* ctx, duk_idx_t index)
    {
        duk_size_t length = 0;
        const auto* text = duk_safe_to_lstring (ctx, index, &length);
        return juce::String::fromUTF8 (text, (int) length);
    }

    juce::String messageOr (duk_context* ctx, duk_idx_t index, const char* fallback)
    {
        return duk_is_undefined (ctx, index) ? juce::String (fallback) : textOf (ctx, index);
    }

    /** Throws into the script; does not come back. */
    duk_ret_t raise (duk_context* ctx, duk_errcode_t type, const juce::String& message)
    {
        duk_error_raw (ctx, type, errorOrigin, __LINE__, "%s", message.toRawUTF8());
        return 0;
    }

    duk_ret_t testAssert (duk_context* ctx)
    {
        if (! duk_to_boolean (ctx, 0))
            return raise (ctx, DUK_ERR_ERROR, messageOr (ctx, 1, "assertion failed"));

        return 0;
    }

    duk_ret_t testAssertEquals (duk_context* ctx)
    {
        if (! duk_strict_equals (ctx, 0, 1))
            return raise (ctx, DUK_ERR_ERROR, messageOr (ctx, 2, "assertEquals failed") + ": expected "
                                           + textOf (ctx, 1) + " but got " + textOf (ctx, 0));
        return 0;
    }

    duk_ret_t testAssertThrows (duk_context* ctx)
    {
        if (! duk_is_function (ctx, 0))
            return raise (ctx, DUK_ERR_TYPE_ERROR, "assertThrows: first argument must be a function");

        duk_dup (ctx, 0);

        if (duk_pcall (ctx, 0) != DUK_EXEC_SUCCESS)
        {
            duk_pop (ctx);
            return 0;
        }

        duk_pop (ctx);
        return raise (ctx, DUK_ERR_ERROR, messageOr (ctx, 1, "assertThrows: function did not throw"));
    }

    const Native testNatives[] = {
        { "assert", testAssert, 2 },
        { "assertEquals", testAssertEquals, 3 },
        { "assertThrows", testAssertThrows, 2 },
    };

    template <size_t count>
    void putObject (duk_context* ctx, const char* name, const Native (&natives)[count])
    {
        duk_push_object (ctx);

        for (auto& native : natives)
        {
            duk_push_c_function (ctx, native.function, native.argumentCount);
            duk_put_prop_string (ctx, -2, native.name);
        }

        duk_put_prop_string (ctx, -2, name);
    }
}

void ScriptingObject::install (duk_context* ctx)
{
    duk_push_object (ctx);
    putObject (ctx, "test", testNatives);
    duk_put_global_string (ctx, "wirebank");
}
