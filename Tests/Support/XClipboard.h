#pragma once

#include <juce_core/juce_core.h>

/** The text another program on the X display holds in the clipboard (the
    CLIPBOARD selection, as UTF-8), read through a connection of its own: a
    test reads what the application under test copied. Empty when no program
    holds the clipboard or none answers within the time. */
juce::String readClipboardText (int timeoutMs = 2000);
