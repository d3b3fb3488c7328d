#pragma once

#include "scripting/HTTPRequest.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/** The remote-control server: a small HTTP/1.1 responder that lists, reads and
    sets the float topics of the MessageBus. It runs on its own thread named
    "Server" from start-up to shutdown, answers one request per connection and
    then closes it.

    It listens on the loopback address unless the options open other
    interfaces. Several connections are read at once, each whole request under
    a size cap and within one deadline, so a slow, idle or oversized client is
    dropped without a reply and never holds up another one. Requests from a web
    page (with an Origin header) are served only for a loopback origin or one
    the options list, and the Host must name this machine's loopback address,
    so a page the user opens cannot set topics behind their back.

    Constructed and stopped on the message thread; everything else happens on
    the server thread. */
class HTTPServer : private juce::Thread
{
public:
    struct Options
    {
        int port = 8080;                      // 0 picks a free port (tests)
        bool allInterfaces = false;           // listen beyond the loopback address
        juce::StringArray allowedOrigins;     // origins besides http://localhost and http://127.0.0.1
        int requestDeadlineMs = 2000;         // from accept to the last byte of the reply
        int maxConnections = 32;
        int maxCreatedTopics = 1024;          // topics requests may bring into being
    };

    /** Binds, logs "Server startup" and starts the thread. When the port
        cannot be bound the thread still runs, serving nothing, and the failure
        is logged. */
    explicit HTTPServer (Options options);

    /** Stops the server (see stop()). */
    ~HTTPServer() override;

    /** Clears running, closes the listener and every connection and waits at
        most 2000 ms for the thread. Safe to call twice. */
    void stop();

    bool isListening() const noexcept { return listening; }

    /** The port actually bound (the chosen one when the options asked for 0), or -1. */
    int getPort() const noexcept { return boundPort; }

    /** The reply to one complete request, or nothing when the request gets no
        reply. Public so the replies can be checked without sockets. */
    std::optional<std::string> respond (const HTTPRequest& request);

private:
    struct Connection;

    void run() override;
    void acceptPending();
    void serve (Connection& connection);
    bool isAllowedBrowserRequest (const HTTPRequest& request) const;
    bool isAllowedOrigin (const juce::String& origin) const;
    float readTopicValue (const juce::String& name);
    void reportRefusals (juce::uint32 now);

    const Options options;
    std::unique_ptr<juce::StreamingSocket> listener;
    std::vector<std::unique_ptr<Connection>> connections;  // server thread only
    std::atomic<bool> running { false };
    bool listening = false;
    int boundPort = -1;
    int createdTopics = 0;  // server thread only
    int refusedRequests = 0;  // server thread only, since the last report
    juce::uint32 lastRefusalReport = 0;

    JUCE_DECLARE_NON_COPYABLE (HTTPServer)
};
