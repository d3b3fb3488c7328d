// Scripting surfaces: HTTP round trips to the topic server on loopback, a
// publisher's topic update while the server is busy, tokenising a script of
// 2,000 lines, and the fixed cost of one script run (fresh heap, globals,
// evaluation, teardown).

#include "scripting/HTTPServer.h"
#include "scripting/JavaScriptCodeTokeniser.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "scripting/MessageBus.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
    /** Requests are logged; the benchmark keeps the log out of the timing. */
    struct SilentLogger : juce::Logger
    {
        // JUCE keeps only a raw pointer to the current logger, so the destructor must clear it
        // before this object goes.
        SilentLogger() { juce::Logger::setCurrentLogger (this); }
        ~SilentLogger() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String&) override {}
    };

    std::unique_ptr<HTTPServer> startServer()
    {
        HTTPServer::Options options;
        // Port 0 lets the system pick a free port, so callers must ask getPort() for the real one.
        options.port = 0;
        return std::make_unique<HTTPServer> (options);
    }

    // Opens a new connection for each request and reads until the server closes it. Only the byte
    // count matters: the reply is not parsed, so an HTTP error status also counts as a success.
    bool roundTrip (int port, const std::string& request)
    {
        juce::StreamingSocket socket;

        if (! socket.connect ("127.0.0.1", port, 1000))
            return false;

        socket.write (request.data(), (int) request.size());
        char buffer[2048];
        int total = 0;

        for (;;)
        {
            // A server that kept the connection open after replying would end here, as a failure
            // after one second of silence.
            if (socket.waitUntilReady (true, 1000) != 1)
                return false;

            const auto count = socket.read (buffer, sizeof (buffer), false);

            if (count <= 0)
                return total > 0;

            total += count;
        }
    }

    void timeRoundTrips (benchmark::State& state, const std::string& request)
    {
        SilentLogger logger;
        auto server = startServer();
        // Gives the GET request an existing topic to read.
        MessageBus::getInstance()->updateTopic ("level", 0.5f);

        for (auto _ : state)
            if (! roundTrip (server->getPort(), request))
                state.SkipWithError ("no reply");

        state.SetItemsProcessed (state.iterations());
        // The server stops before the bus is deleted, so that no request is served while the
        // singleton goes away.
        server.reset();
        MessageBus::deleteInstance();
    }

    void httpGetRoundTrip (benchmark::State& state)
    {
        timeRoundTrips (state, "GET /topics/level HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    void httpPutRoundTrip (benchmark::State& state)
    {
        const std::string body = "{\"level\": 0.25}";
        // The length is taken from the body, here 15 bytes, so the body can be edited freely.
        timeRoundTrips (state, "PUT /topics HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                                   + std::to_string (body.size()) + "\r\n\r\n" + body);
    }

    /** What a publisher module does once per 512-frame block, with a client
        hammering the server (range 1) or with the server idle (range 0). */
    void publisherUpdatePerBlock (benchmark::State& state)
    {
        SilentLogger logger;
        auto server = startServer();
        auto* bus = MessageBus::getInstance();
        std::atomic<bool> hammering { state.range (0) != 0 };
        std::thread client ([&]
        {
            // Writes a different topic from the timed one. The result is ignored, so a failed
            // request is simply followed by the next. The literal Content-Length of 12 must match
            // the body.
            while (hammering)
                roundTrip (server->getPort(), "PUT /topics HTTP/1.1\r\nHost: localhost\r\nContent-Length: 12\r\n\r\n{\"other\": 1}");
        });

        float value = 0.0f;

        for (auto _ : state)
        {
            bus->updateTopic ("published", value);
            // Ramps from 0 to about 1 and wraps, so each update carries a value different from the
            // last.
            value = value < 1.0f ? value + 0.001f : 0.0f;
        }

        // The flag must fall before the join or the client would never finish, and the join must
        // come before the reset because the thread uses the server by reference. With range 0 the
        // thread ends at once but still has to be joined.
        hammering = false;
        client.join();
        server.reset();
        MessageBus::deleteInstance();
    }

    void tokeniseTwoThousandLines (benchmark::State& state)
    {
        juce::String text;

        // Four lines per pass, so 500 passes give the 2,000 lines.
        for (int i = 0; i < 500; ++i)
            text << "// line " << i << " of a longer script\n"
                 << "var track = wirebank.tracks.getName(" << i << ", 'name');\n"
                 << "if (track !== undefined && 1.5e3 > 0x1F) { print(`value ${track}`); }\n"
                 << "/* block */ for (let n = 0; n < 10; n++) total += n * 2;\n";

        juce::CodeDocument document;
        document.replaceAllContent (text);
        JavaScriptCodeTokeniser tokeniser;

        for (auto _ : state)
        {
            // Reading moves the iterator, so each pass needs a new one at the start of the
            // document.
            juce::CodeDocument::Iterator source (document);
            int tokens = 0;

            // At the end a token of type 0 consumes nothing.
            for (;;)
            {
                const auto before = source.getPosition();

                // Both tests are needed: a type 0 token that moved the position is an ordinary
                // token and is counted.
                if (tokeniser.readNextToken (source) == 0 && source.getPosition() == before)
                    break;

                ++tokens;
            }

            benchmark::DoNotOptimize (tokens);
        }
    }

    void scriptRunFixedCost (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        JavaScriptEditorComponent panel;

        for (auto _ : state)
        {
            // A script of one literal leaves almost nothing to evaluate, so the time is mostly
            // setup and teardown.
            if (! panel.runScriptText ("1", "script"))
                state.SkipWithError ("run failed");

            // Keeps output from piling up over the iterations; this call is part of the measured
            // time.
            panel.clearOutput();
        }
    }
}

BENCHMARK (httpGetRoundTrip)->Unit (benchmark::kMicrosecond);
BENCHMARK (httpPutRoundTrip)->Unit (benchmark::kMicrosecond);
// Argument 0 leaves the server idle and 1 keeps the client thread sending.
BENCHMARK (publisherUpdatePerBlock)->Arg (0)->Arg (1);
BENCHMARK (tokeniseTwoThousandLines)->Unit (benchmark::kMillisecond);
BENCHMARK (scriptRunFixedCost)->Unit (benchmark::kMicrosecond);
