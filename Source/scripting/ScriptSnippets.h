#pragma once

#include <array>
#include <vector>

/** The ready-made script fragments of the script panel's Snippets menu: one
    constant table covering every area of `wirebank`, with whole templates and
    two self-tests. Every text ends with one line feed. */
namespace ScriptSnippets
{
    struct Snippet
    {
        const char* group;   // the sub-menu
        const char* title;
        const char* text;    // UTF-8
    };

    /** The sub-menus in menu order. */
    inline constexpr std::array<const char*, 7> groups { "Transport", "Tracks", "Regions", "Actions", "Plugins",
                                                         "Dialogs / Logging", "Templates" };

    /** All snippets in menu order. */
    const std::vector<Snippet>& all();
}
