#include "scripting/ClaudeApiKeyDialog.h"

#include "scripting/ChatGPTInterface.h"
#include "scripting/ClaudeApiKeyStore.h"

juce::AlertWindow* ClaudeApiKeyDialog::show (ChatGPTInterface* client, juce::LookAndFeel* lookAndFeel)
{
    auto* window = new juce::AlertWindow ("Claude API Key",
                                          "Trage hier deinen Anthropic API Key ein. Er wird in ~/.Wirebank/claude_api_key.txt gespeichert.",
                                          juce::MessageBoxIconType::NoIcon);

    if (lookAndFeel != nullptr)
        window->setLookAndFeel (lookAndFeel);

    window->addTextEditor ("apiKey", ClaudeApiKeyStore::load(), "API Key:", true);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, client] (int result)
    {
        if (result != 1)
            return;

        auto* field = window->getTextEditor ("apiKey");
        const auto outcome = apply (field != nullptr ? field->getText() : juce::String(), client);

        if (outcome.failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Claude API Key",
                                                    "Der Key konnte nicht gespeichert werden.\n" + outcome.getErrorMessage());
    }), true);

    return window;
}

juce::Result ClaudeApiKeyDialog::apply (const juce::String& fieldText, ChatGPTInterface* client)
{
    const auto key = fieldText.trim();
    const auto written = ClaudeApiKeyStore::save (key);

    if (client != nullptr)
        client->apiKey = key;

    return written;
}
