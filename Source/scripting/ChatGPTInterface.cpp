#include "scripting/ChatGPTInterface.h"

#include "scripting/AssistantRequestQueue.h"
#include "scripting/JsonDepth.h"

namespace
{
constexpr int maxAnswerJsonDepth = 64;

const juce::String connectionFailed = "Error: Verbindung zur Claude API fehlgeschlagen.";

juce::var parseAnswer (const juce::String& body)
{
    juce::var parsed;

    if (! wirebank::isShallowJson (body, maxAnswerJsonDepth) || ! wirebank::hasReadableNumbers (body)
        || juce::JSON::parse (body, parsed).failed())
        return {};

    return parsed;
}

juce::String readBody (juce::WebInputStream& stream)
{
    juce::MemoryOutputStream body;
    char buffer[8192];

    while (! stream.isExhausted() && body.getDataSize() < (size_t) ChatGPTInterface::maxAnswerBytes)
    {
        const auto read = stream.read (buffer, (int) sizeof (buffer));

        if (read <= 0)
            break;

        body.write (buffer, (size_t) read);
    }

    return body.toUTF8();
}
} // namespace

void ChatGPTInterface::Cancellation::cancel()
{
    const juce::ScopedLock scope (lock);
    cancelled = true;

    if (stream != nullptr)
        stream->cancel();
}

bool ChatGPTInterface::Cancellation::isCancelled() const
{
    const juce::ScopedLock scope (lock);
    return cancelled;
}

//==============================================================================
ChatGPTInterface::ChatGPTInterface (juce::String apiKeyToUse, juce::String modelToUse, juce::String endpointToUse)
    : apiKey (std::move (apiKeyToUse)), model (std::move (modelToUse)), endpoint (std::move (endpointToUse)),
      queue (std::make_unique<AssistantRequestQueue>())
{
}

ChatGPTInterface::~ChatGPTInterface() = default;

juce::String ChatGPTInterface::sendPrompt (const juce::String& prompt) const
{
    return send ({ apiKey, model, prompt, endpoint });
}

void ChatGPTInterface::sendPromptAsync (const juce::String& prompt, std::function<void (const juce::String&)> onAnswer)
{
    queue->add ({ apiKey, model, prompt, endpoint }, std::move (onAnswer));
}

bool ChatGPTInterface::isBusy() const
{
    return queue->isBusy();
}

bool ChatGPTInterface::isAllowedEndpoint (const juce::String& endpoint)
{
    const auto scheme = endpoint.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto authority = endpoint.fromFirstOccurrenceOf ("://", false, false).initialSectionNotContaining ("/?#");

    // No user part: "http://127.0.0.1@host/" goes to host.
    if (! endpoint.contains ("://") || authority.containsChar ('@'))
        return false;

    const auto host = (authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                      : authority.upToFirstOccurrenceOf (":", false, false)).toLowerCase();

    if (host.isEmpty())
        return false;

    if (scheme == "https")
        return true;

    return scheme == "http" && (host == "127.0.0.1" || host == "[::1]" || host == "localhost");
}

juce::String ChatGPTInterface::getSystemText()
{
    // Built from juce::Strings: a list of char pointers would be read as Latin-1.
    const juce::String lines[] {
        juce::CharPointer_UTF8 ("Du bist ein Musiksystem. Wenn du eine Melodie erzeugst, gib bitte eine JSON-Struktur zur\xc3\xbc" "ck im folgenden Format zur\xc3\xbc" "ck:"),
        "",
        "{",
        "  \"action\": \"create_midi_region\",",
        "  \"track\": \"current\",",
        "  \"length_beats\": 16,",
        "  \"notes\": [",
        "    { \"pitch\": 60, \"start\": 0.0, \"length\": 0.5 },",
        "    { \"pitch\": 62, \"start\": 0.5, \"length\": 0.5 },",
        "    { \"pitch\": 64, \"start\": 1.0, \"length\": 0.5 }",
        "  ]",
        "}",
        "",
        juce::CharPointer_UTF8 ("Antworte ausschlie\xc3\x9f" "lich mit dem rohen JSON-Objekt \xe2\x80\x94 keine Erkl\xc3\xa4rungen, kein Begleittext, "
                                "keine Markdown-Codebl\xc3\xb6" "cke (insbesondere kein ```json ... ```). Das erste Zeichen deiner Antwort muss '{' sein, "
                                "das letzte '}'. Die (length) L\xc3\xa4nge der Noten darf variabel sein.")
    };

    return juce::StringArray (lines, (int) std::size (lines)).joinIntoString ("\n");
}

juce::String ChatGPTInterface::buildRequestBody (const juce::String& model, const juce::String& prompt)
{
    auto message = std::make_unique<juce::DynamicObject>();
    message->setProperty ("role", "user");
    message->setProperty ("content", prompt);

    auto body = std::make_unique<juce::DynamicObject>();
    body->setProperty ("model", model);
    body->setProperty ("max_tokens", 4096);
    body->setProperty ("system", getSystemText());
    body->setProperty ("messages", juce::Array<juce::var> { juce::var (message.release()) });

    return juce::JSON::toString (juce::var (body.release()), true);
}

juce::String ChatGPTInterface::send (const Request& request, Cancellation* cancellation)
{
    if (request.apiKey.isEmpty())
        return juce::CharPointer_UTF8 ("Error: Kein Claude API Key gesetzt. \xc3\x9c" "ber File > Claude API Key... eintragen.");

    if (! isAllowedEndpoint (request.endpoint))
    {
        // The endpoint is logged, never the key.
        juce::Logger::writeToLog ("Assistant: endpoint refused (https only, plain http only to loopback): " + request.endpoint);
        return connectionFailed;
    }

    const auto url = juce::URL (request.endpoint).withPOSTData (buildRequestBody (request.model, request.prompt));
    juce::WebInputStream stream (url, true);
    stream.withExtraHeaders ("Content-Type: application/json\r\nx-api-key: " + request.apiKey
                             + "\r\nanthropic-version: 2023-06-01\r\n")
          .withConnectionTimeout (connectionTimeoutMs)
          .withNumRedirectsToFollow (0);

    if (cancellation != nullptr)
    {
        const juce::ScopedLock scope (cancellation->lock);

        if (cancellation->cancelled)
            return connectionFailed;

        cancellation->stream = &stream;
    }

    const bool connected = stream.connect (nullptr);
    const int status = connected ? stream.getStatusCode() : 0;
    const auto body = connected && status != 0 ? readBody (stream) : juce::String();

    if (cancellation != nullptr)
    {
        const juce::ScopedLock scope (cancellation->lock);
        cancellation->stream = nullptr;
    }

    if (! connected || status == 0)
        return connectionFailed;

    const auto answer = parseAnswer (body);

    if (status >= 200 && status <= 299)
    {
        if (const auto* blocks = answer["content"].getArray())
            for (const auto& block : *blocks)
                if (block["type"].toString() == "text" && block["text"].isString())
                    return block["text"].toString();

        return "Error: Unerwartete Antwort von Claude: " + body;
    }

    const auto message = answer["error"]["message"].toString();
    return "Error: Claude API HTTP " + juce::String (status) + (message.isNotEmpty() ? " - " + message : juce::String());
}
