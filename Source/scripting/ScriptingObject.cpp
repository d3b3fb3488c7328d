/*
 * Builds the global `wirebank` object from tables of native functions and holds the natives of its
 * test member. install() passes each table to putObject, which makes one member object and relies
 * on the parent object being on top of the Duktape value stack. The test natives signal failure by
 * raising a script error and success by returning without a value.
 */
#include "scripting/ScriptingObject.h"

#include "scripting/ScriptNatives.h"

namespace
{
    using ScriptNatives::raise;

    /** The message argument at index, or the fallback when it is omitted; the
        text lives on the value stack, so raising with it leaks nothing. */
    const char* messageOr (duk_context* ctx, duk_idx_t index, const char* fallback)
    {
        // Only undefined selects the fallback; an explicit null becomes the text "null".
        return duk_is_undefined (ctx, index) ? fallback : duk_safe_to_string (ctx, index);
    }

    duk_ret_t testAssert (duk_context* ctx)
    {
        if (! duk_to_boolean (ctx, 0))
            return raise (ctx, DUK_ERR_ERROR, messageOr (ctx, 1, "assertion failed"));

        return 0;
    }

    duk_ret_t testAssertEquals (duk_context* ctx)
    {
        // Compared as by ===, so 1 and "1" differ, NaN never equals itself, and two separate
        // objects with the same content fail.
        if (duk_strict_equals (ctx, 0, 1))
            return 0;

        const auto* message = messageOr (ctx, 2, "assertEquals failed");
        const auto* expected = duk_safe_to_string (ctx, 1);
        const auto* actual = duk_safe_to_string (ctx, 0);
        return raise (ctx, DUK_ERR_ERROR, duk_push_sprintf (ctx, "%s: expected %s but got %s", message, expected, actual));
    }

    duk_ret_t testAssertThrows (duk_context* ctx)
    {
        if (! duk_is_function (ctx, 0))
            return raise (ctx, DUK_ERR_TYPE_ERROR, "assertThrows: first argument must be a function");

        // duk_pcall takes the function from the top of the stack, above a possible message at
        // index 1, and replaces the copy with one result or error; hence the single pop on both
        // paths.
        duk_dup (ctx, 0);

        if (duk_pcall (ctx, 0) != DUK_EXEC_SUCCESS)
        {
            duk_pop (ctx);
            return 0;
        }

        duk_pop (ctx);
        return raise (ctx, DUK_ERR_ERROR, messageOr (ctx, 1, "assertThrows: function did not throw"));
    }

    void putObject (duk_context* ctx, const char* name, const std::vector<ScriptNatives::Native>& natives)
    {
        duk_push_object (ctx);

        for (auto& native : natives)
        {
            duk_push_c_function (ctx, native.function, native.argumentCount);
            duk_put_prop_string (ctx, -2, native.name);
        }

        // The parent is at -2 again here, and storing pops the new object, so the next putObject
        // finds the parent on top.
        duk_put_prop_string (ctx, -2, name);
    }
}

const std::vector<ScriptNatives::Native>& ScriptNatives::test()
{
    static const std::vector<Native> natives {
        { "assert", testAssert, 2 },
        { "assertEquals", testAssertEquals, 3 },
        { "assertThrows", testAssertThrows, 2 },
    };

    return natives;
}

void ScriptingObject::install (duk_context* ctx)
{
    duk_push_object (ctx);
    putObject (ctx, "transport", ScriptNatives::transport());
    putObject (ctx, "tracks", ScriptNatives::tracks());
    putObject (ctx, "regions", ScriptNatives::regions());
    putObject (ctx, "actions", ScriptNatives::actions());
    putObject (ctx, "plugins", ScriptNatives::plugins());
    putObject (ctx, "ui", ScriptNatives::ui());
    putObject (ctx, "project", ScriptNatives::project());
    putObject (ctx, "test", ScriptNatives::test());
    duk_put_global_string (ctx, "wirebank");
}
