#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class AssistantRequestQueue;

/** The assistant's client for the Anthropic Messages API: it holds the
    user's key and the model name and sends one prompt per request, returning
    the text of the answer or one of its German error texts.

    The key travels only in the "x-api-key" header of a request to an https
    endpoint (plain http only to the loopback address, for local test
    services); redirects are never followed, and the key is never logged.
    sendPrompt() blocks its caller; sendPromptAsync() runs the request on the
    client's worker thread and hands the answer to the message thread.

    Owned by the main window; its members are changed on the message thread. */
class ChatGPTInterface
{
public:
    /** What one request carries, taken on the message thread. */
    struct Request
    {
        juce::String apiKey;
        juce::String model;
        juce::String prompt;
        juce::String endpoint;
    };

    /** Lets another thread abort a request in flight. */
    class Cancellation
    {
    public:
        void cancel();
        bool isCancelled() const;

    private:
        friend class ChatGPTInterface;
        juce::CriticalSection lock;
        juce::WebInputStream* stream = nullptr;
        bool cancelled = false;
    };

    ChatGPTInterface (juce::String apiKeyToUse, juce::String modelToUse, juce::String endpointToUse);
    ~ChatGPTInterface();

    /** Sends the prompt and waits for the answer. It reads the members on the
        calling thread, so it belongs where they are changed (the message
        thread), which it then blocks; the shell uses sendPromptAsync(). */
    juce::String sendPrompt (const juce::String& prompt) const;

    /** Queues the prompt for the worker thread; onAnswer is called with the
        result on the message thread, unless this client is gone by then.
        Requests run one after the other. */
    void sendPromptAsync (const juce::String& prompt, std::function<void (const juce::String&)> onAnswer);

    /** Whether a queued or running request has not yet delivered its answer. */
    bool isBusy() const;

    /** The blocking request itself; the error texts of a failure. */
    static juce::String send (const Request& request, Cancellation* cancellation = nullptr);

    /** https anywhere, or http to 127.0.0.1, ::1 or localhost. */
    static bool isAllowedEndpoint (const juce::String& endpoint);

    /** The request body: model, max_tokens, system text and the one user message, on one line. */
    static juce::String buildRequestBody (const juce::String& model, const juce::String& prompt);

    /** The fixed system text that asks for the JSON instruction. */
    static juce::String getSystemText();

    /** Longest answer body read; the rest is left unread. */
    static constexpr int maxAnswerBytes = 8 * 1024 * 1024;
    static constexpr int connectionTimeoutMs = 20000;

    juce::String apiKey;
    juce::String model;
    juce::String endpoint;

private:
    std::unique_ptr<AssistantRequestQueue> queue;

    JUCE_DECLARE_NON_COPYABLE (ChatGPTInterface)
};
