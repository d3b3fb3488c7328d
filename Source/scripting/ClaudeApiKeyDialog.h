#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChatGPTInterface;

/** The "Claude API Key" dialog: a hidden-character field filled with the
    stored key; OK stores the trimmed text in the key file and gives it to the
    client, Cancel changes nothing. A key file that cannot be written is
    reported (without the key); the client still uses the new key.

    Message thread; the window is asynchronous and deletes itself. */
class ClaudeApiKeyDialog
{
public:
    /** Opens the dialog and returns at once. client may be null; it must
        outlive the dialog or be the main window's (which closes its dialogs first). */
    static juce::AlertWindow* show (ChatGPTInterface* client, juce::LookAndFeel* lookAndFeel = nullptr);

    /** What OK does with the field's text: stores it and updates the client.
        Returns the outcome of the write. */
    static juce::Result apply (const juce::String& fieldText, ChatGPTInterface* client);

    ClaudeApiKeyDialog() = delete;
};
