/*
 * Starts a real HTTP server on a free loopback port and talks to it over plain sockets, so replies
 * can be compared byte for byte. The helpers build requests and expected replies as strings,
 * roundTrip() exchanges them, and the tests then check what the request did to the MessageBus
 * topics. Each test begins with a new bus and must call start() before it uses the server. Beyond
 * the routes, the tests cover refused origins and values, slow and idle clients, log size, valid
 * JSON and the release of the port.
 */
#include "scripting/HTTPServer.h"
#include "scripting/MessageBus.h"

#include "Support/CapturedLog.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
    /** Sends the bytes to the server and returns everything it answers until it closes. */
    std::string roundTrip (int port, const std::string& request, int timeoutMs = 3000)
    {
        juce::StreamingSocket socket;

        // A text of its own, because an empty result already means that the server closed without
        // answering.
        if (! socket.connect ("127.0.0.1", port, timeoutMs))
            return "(no connection)";

        // An empty request connects and stays silent, which is how the deadline test plays an idle
        // client.
        if (! request.empty())
            socket.write (request.data(), (int) request.size());

        std::string received;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (timeoutMs * wirebank::test::timeScale);

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (socket.waitUntilReady (true, 50) != 1)
                continue;

            char buffer[4096];
            const auto count = socket.read (buffer, sizeof (buffer), false);

            // The server's close marks the end of the reply, so the Content-Length is left for the
            // caller to compare.
            if (count <= 0)
                return received;

            received.append (buffer, (size_t) count);
        }

        // The suffix makes an exact comparison fail when the server keeps the connection open,
        // even if the reply itself was complete.
        return received + "(timed out)";
    }

    // Extra headers must each end in a line break, since the blank line that closes the head
    // follows them directly.
    std::string getRequest (const std::string& path, const std::string& extraHeaders = {})
    {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n" + extraHeaders + "\r\n";
    }

    std::string putRequest (const std::string& body, const std::string& extraHeaders = {})
    {
        // std::string::size() counts bytes, so the length is also right for a body with non-ASCII
        // UTF-8 text.
        return "PUT /topics HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" + extraHeaders
               + "Content-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body;
    }

    std::string okReply (const std::string& headers, const std::string& body)
    {
        // There is no space after the colon because the comparison is exact: the 8-byte body {"b":
        // 2} gives "Content-Length:8".
        return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length:" + std::to_string (body.size()) + "\r\n\r\n" + body;
    }

    const std::string statusBody = "<html><head><title>Wirebank server</title></head><body><h1>Wirebank</h1>"
                                   "<p>Server is running .</p></body></html>\r\n";
    const std::string putHeaders = "Content-Type:application/json\r\nAccess-Control-Allow-Origin: *\r\n"
                                   "Access-Control-Allow-Methods: PUT\r\nAccess-Control-Allow-Headers: Content-Type\r\n"
                                   "Access-Control-Max-Age: 1728000\r\n";
    // Although this announces keep-alive, the preflight case passes only if the server closes the
    // connection after the reply, as roundTrip() waits for that.
    const std::string preflightHeaders = "Content-Type:application/json\r\nAccess-Control-Allow-Origin: *\r\n"
                                         "Access-Control-Allow-Methods: PUT, OPTIONS\r\n"
                                         "Access-Control-Allow-Headers: Content-Type\r\n"
                                         "Access-Control-Request-Method: PUT\r\n"
                                         "Access-Control-Request-Headers:X-PINGOTHER, Content-Type\r\n"
                                         "Access-Control-Max-Age: 1728000\r\nConnection: keep-alive\r\n";
    const std::string forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length:0\r\n\r\n";

    class HTTPServerTest : public ::testing::Test
    {
    protected:
        // Topics left by an earlier test would otherwise appear in the lists that are compared
        // byte for byte.
        void SetUp() override { MessageBus::deleteInstance(); }

        void TearDown() override
        {
            // The server goes before the bus, so no request can be working on topics while the bus
            // is deleted.
            server.reset();
            MessageBus::deleteInstance();
        }

        void start (HTTPServer::Options options = {})
        {
            // Replaces whatever port the options hold with 0, so the system picks a free one;
            // tests read the real one from getPort().
            options.port = 0;
            server = std::make_unique<HTTPServer> (options);
            ASSERT_TRUE (server->isListening());
        }

        // getTopic() creates a topic that is missing, so a test that expects a name to be absent
        // has to ask exists() and must not call this first.
        float topic (const juce::String& name) { return MessageBus::getInstance()->getTopic (name)->getValue(); }
        bool exists (const juce::String& name) { return MessageBus::getInstance()->findTopic (name) != nullptr; }

        std::unique_ptr<HTTPServer> server;
    };
}

TEST_F (HTTPServerTest, AnswersEachRouteWithItsExactBytes)
{
    struct Case { const char* what; std::string request; std::string reply; };

    // The rows run in this order on one server, and an empty reply means that the connection is
    // closed without an answer. The list and the single read come before the PUT, and a refused
    // row must leave both topics as they were.
    const Case cases[] = {
        { "status page", getRequest ("/"), okReply ("Content-Type:text/html\r\n", statusBody) },
        { "path test is case-sensitive", getRequest ("/TOPICS"), okReply ("Content-Type:text/html\r\n", statusBody) },
        { "method test is not", "get /topics HTTP/1.1\r\nHost: localhost\r\n\r\n",
          okReply ("Content-Type:text/json\r\n", "[\r\n  \"a\",\r\n  \"b\"\r\n]") },
        { "one topic", getRequest ("/topics/a"), okReply ("Content-Type:text/json\r\n", "{\r\n      \"a\": 0.5\r\n    }") },
        { "put echoes the body", putRequest ("{\"b\": 2}"), okReply (putHeaders, "{\"b\": 2}") },
        { "preflight on any path", "OPTIONS /anything HTTP/1.1\r\nHost: localhost\r\n\r\n", okReply (preflightHeaders, "") },
        { "DELETE gets nothing", "DELETE /topics/a HTTP/1.1\r\nHost: localhost\r\n\r\n", "" },
        { "first line without a path", "GARBAGE\r\nHost: localhost\r\n\r\n", "" },
        { "empty first line", "\r\nHost: localhost\r\n\r\n", "" },
        { "PUT outside /topics", "PUT /other HTTP/1.1\r\nHost: localhost\r\nContent-Length: 8\r\n\r\n{\"a\": 1}", "" },
        { "array body", putRequest ("[1, 2]"), "" },
        { "number body", putRequest ("5"), "" },
        { "body cut short", putRequest ("{\"a\": "), "" },
        { "trailing line break", putRequest ("{\"a\": 9}\r\n"), "" },
        { "nesting deeper than the reader's stack", putRequest ("{\"a\": " + std::string (5000, '[') + "}"), "" },
        { "bad Content-Length", "PUT /topics HTTP/1.1\r\nHost: localhost\r\nContent-Length: -3\r\n\r\n{}", "" },
    };

    start();
    // Several of the refused bodies name this topic with another value, such as 9, so a body
    // wrongly accepted would show in the final check.
    MessageBus::getInstance()->updateTopic ("a", 0.5f);
    MessageBus::getInstance()->updateTopic ("b", 1.0f);

    for (auto& c : cases)
        EXPECT_EQ (roundTrip (server->getPort(), c.request), c.reply) << c.what;

    // None of the refused bodies changed a topic.
    EXPECT_EQ (topic ("a"), 0.5f);
    // The one accepted PUT took this topic from 1 to 2.
    EXPECT_EQ (topic ("b"), 2.0f);
}

TEST_F (HTTPServerTest, PutSetsTheFirstPropertyOnly)
{
    struct Case { std::string body; const char* name; float value; };

    const Case cases[] = {
        { "{\"level\": 0.5, \"other\": 2}", "level", 0.5f },
        { "{}", "", 0.0f },
        { "{\"quoted\": \"0.25\"}", "quoted", 0.25f },
        { "{\"yes\": true}", "yes", 1.0f },
        { "{\"no\": false}", "no", 0.0f },
        { "{\"Grüße\": 3}", "Grüße", 3.0f },
    };

    start();
    // An empty object sets the topic with the empty name to 0. Starting it at 7 makes that
    // visible, since a new topic would read 0 anyway.
    MessageBus::getInstance()->updateTopic ("", 7.0f);

    for (auto& c : cases)
    {
        EXPECT_EQ (roundTrip (server->getPort(), putRequest (c.body)), okReply (putHeaders, c.body)) << c.body;
        // The names are UTF-8, and a plain char pointer given to juce::String is taken as ASCII,
        // so the encoding is stated here.
        EXPECT_EQ (topic (juce::CharPointer_UTF8 (c.name)), c.value) << c.body;
    }

    // The second property of the first body must not even have created its topic.
    EXPECT_FALSE (exists ("other"));
}

TEST_F (HTTPServerTest, ReadingCreatesTheTopicAndNonAsciiNamesCountBytes)
{
    start();

    const auto reply = roundTrip (server->getPort(), getRequest ("/topics/Grüße"));
    // JUCE's JSON writer escapes the name; the length counts the bytes sent.
    const std::string body = "{\r\n      \"Gr\\u00fc\\u00dfe\": 0.0\r\n    }";
    // The name is 7 bytes in the request but 15 in the reply, where two letters become
    // six-character escapes. The Content-Length has to count the escaped form.
    EXPECT_EQ (reply, okReply ("Content-Type:text/json\r\n", body));
    EXPECT_TRUE (exists (juce::CharPointer_UTF8 ("Grüße")));

    EXPECT_EQ (roundTrip (server->getPort(), getRequest ("/topics")),
               okReply ("Content-Type:text/json\r\n", "[\r\n  \"Gr\\u00fc\\u00dfe\"\r\n]"));
}

TEST_F (HTTPServerTest, CapsTheTopicsRequestsCreate)
{
    HTTPServer::Options options;
    // The cap counts topics created by requests, so the one the test makes directly on the bus
    // uses up none of it.
    options.maxCreatedTopics = 2;
    start (options);
    MessageBus::getInstance()->updateTopic ("existing", 4.0f);

    // This read and the PUT after it use up the cap of 2.
    roundTrip (server->getPort(), getRequest ("/topics/one"));
    roundTrip (server->getPort(), putRequest ("{\"two\": 2}"));

    // Beyond the cap: a read answers as for a new topic, a PUT of a new name changes nothing.
    EXPECT_EQ (roundTrip (server->getPort(), getRequest ("/topics/three")),
               okReply ("Content-Type:text/json\r\n", "{\r\n      \"three\": 0.0\r\n    }"));
    roundTrip (server->getPort(), putRequest ("{\"four\": 4}"));
    // The name is known already, so the PUT works even with the cap reached.
    roundTrip (server->getPort(), putRequest ("{\"existing\": 5}"));

    // These checks go through exists() because topic() would create the very names that have to be
    // missing.
    EXPECT_TRUE (exists ("one"));
    EXPECT_EQ (topic ("two"), 2.0f);
    EXPECT_FALSE (exists ("three"));
    EXPECT_FALSE (exists ("four"));
    EXPECT_EQ (topic ("existing"), 5.0f);
}

TEST_F (HTTPServerTest, ServesBrowsersOnlyFromLoopbackOrListedOrigins)
{
    struct Case { const char* what; std::string request; bool served; };

    // Each PUT writes a number of its own, at most 4 where it should be served and 10 or more
    // where it should be refused, so the final value shows which ones got through.
    const Case cases[] = {
        { "no Origin (curl)", putRequest ("{\"t\": 1}"), true },
        { "localhost page", putRequest ("{\"t\": 2}", "Origin: http://localhost:3000\r\n"), true },
        { "127.0.0.1 page", putRequest ("{\"t\": 3}", "Origin: http://127.0.0.1\r\n"), true },
        { "listed origin", putRequest ("{\"t\": 4}", "Origin: http://studio.example:8000\r\n"), true },
        { "foreign page", putRequest ("{\"t\": 10}", "Origin: https://evil.example\r\n"), false },
        { "look-alike", putRequest ("{\"t\": 11}", "Origin: http://localhost.evil.example\r\n"), false },
        { "null origin", putRequest ("{\"t\": 12}", "Origin: null\r\n"), false },
        { "rebound host name", "GET /topics HTTP/1.1\r\nHost: evil.example:8080\r\n\r\n", false },
        { "no Host", "GET /topics HTTP/1.1\r\n\r\n", false },
        { "foreign preflight", "OPTIONS /topics HTTP/1.1\r\nHost: localhost\r\nOrigin: http://evil.example\r\n\r\n", false },
    };

    HTTPServer::Options options;
    // The entry includes scheme and port, just as the browser sends them in the Origin header.
    options.allowedOrigins.add ("http://studio.example:8000");
    start (options);

    for (auto& c : cases)
    {
        const auto reply = roundTrip (server->getPort(), c.request);

        // rfind with position 0 can match only at the start, so this tests the status line and
        // ignores the rest.
        if (c.served)
            EXPECT_EQ (reply.rfind ("HTTP/1.1 200 OK\r\n", 0), 0u) << c.what;
        else
            EXPECT_EQ (reply, forbidden) << c.what;
    }

    // 4 comes from the last PUT that was served; a refused one that still reached the bus would
    // leave 10, 11 or 12.
    EXPECT_EQ (topic ("t"), 4.0f);
}

TEST_F (HTTPServerTest, HostileClientsDoNotDelayANormalRequest)
{
    HTTPServer::Options options;
    options.requestDeadlineMs = 1500;
    // Fewer than the 20 idle clients below, so the server has to cope with a full set of
    // connections.
    options.maxConnections = 8;
    start (options);
    const auto port = server->getPort();

    // Idle clients, more than the server keeps open at once.
    std::vector<std::unique_ptr<juce::StreamingSocket>> idle;

    for (int i = 0; i < 20; ++i)
    {
        // The vector keeps the sockets open and silent until the test ends.
        idle.push_back (std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE (idle.back()->connect ("127.0.0.1", port, 1000));
    }

    // A client trickling its request one byte at a time, forever.
    std::atomic<bool> trickling { true };
    std::string trickleReply;
    std::thread trickler ([&]
    {
        juce::StreamingSocket socket;

        if (! socket.connect ("127.0.0.1", port, 1000))
            return;

        // The blank line that ends a head never comes. At 20 ms a byte, these 1030 bytes would
        // take over 20 seconds, far beyond the 1.5 second deadline.
        const std::string slow = "GET /topics HTTP/1.1\r\nX-Slow: " + std::string (1000, 'x');

        for (size_t i = 0; i < slow.size() && trickling; ++i)
        {
            // A failed write means the server has dropped this client, which is an acceptable end
            // for it.
            if (socket.write (slow.data() + i, 1) != 1)
                break;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    });

    juce::Thread::sleep (200);  // the trickler is under way

    // An oversized head is dropped without a reply.
    EXPECT_EQ (roundTrip (port, "GET / HTTP/1.1\r\nX-Big: " + std::string (20000, 'x') + "\r\n\r\n"), "");

    for (int i = 0; i < 5; ++i)
    {
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_EQ (roundTrip (port, getRequest ("/")), okReply ("Content-Type:text/html\r\n", statusBody));
        // A request that had to wait a full deadline for an idle client to be dropped would fail
        // here. The unsigned subtraction stays right when the millisecond counter wraps.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) options.requestDeadlineMs);
    }

    // Cleared before the join, which would otherwise wait for the rest of the slow request.
    trickling = false;
    trickler.join();
}

TEST_F (HTTPServerTest, DropsAClientThatSendsNothingWithinTheDeadline)
{
    HTTPServer::Options options;
    options.requestDeadlineMs = 300;
    start (options);

    const auto started = juce::Time::getMillisecondCounter();
    // An empty result means that the server closed the connection itself; had it stayed open, the
    // text would end in "(timed out)".
    EXPECT_EQ (roundTrip (server->getPort(), {}, 3000), "");
    // The limit lies between the server's 300 ms and the client's 3000 ms, which leaves room for a
    // slow machine but not for a deadline that is ignored.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u * wirebank::test::timeScale);
}

TEST_F (HTTPServerTest, StopsInTimeWithClientsHanging)
{
    start();

    std::vector<std::unique_ptr<juce::StreamingSocket>> hanging;

    for (int i = 0; i < 5; ++i)
    {
        hanging.push_back (std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE (hanging.back()->connect ("127.0.0.1", server->getPort(), 1000));
        // Seven bytes of an unfinished first line leave the server waiting for more on each of
        // these connections.
        hanging.back()->write ("GET /to", 7);
    }

    // Gives the server time to take the connections, so that stop() meets clients it is already
    // reading from.
    juce::Thread::sleep (100);
    const auto started = juce::Time::getMillisecondCounter();
    server->stop();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u * wirebank::test::timeScale);
}

TEST_F (HTTPServerTest, APortInUseLeavesTheServerQuietButStoppable)
{
    start();

    HTTPServer::Options options;
    // The first server still holds this port, so the second cannot bind it. Its constructor has to
    // return normally all the same.
    options.port = server->getPort();
    HTTPServer second (options);

    EXPECT_FALSE (second.isListening());
    EXPECT_EQ (second.getPort(), -1);
    second.stop();

    // The failed attempt must not have disturbed the server that owns the port.
    EXPECT_EQ (roundTrip (server->getPort(), getRequest ("/")), okReply ("Content-Type:text/html\r\n", statusBody));
}

TEST_F (HTTPServerTest, ListensOnLoopbackOnlyByDefault)
{
    start();

    // Another local address of this machine, when it has one, is not served.
    for (auto& address : juce::IPAddress::getAllAddresses())
    {
        // Only other IPv4 addresses are tried. On a machine that has none, the loop checks nothing
        // and the test passes.
        if (address.isIPv6 || address == juce::IPAddress::local())
            continue;

        juce::StreamingSocket socket;
        EXPECT_FALSE (socket.connect (address.toString(), server->getPort(), 500)) << address.toString();
    }
}

namespace
{
    /** A strict JSON checker (RFC 8259), as a browser's JSON.parse reads: JUCE's
        own reader takes escapes no other reader does. */
    class StrictJson
    {
    public:
        static bool isValid (const std::string& text)
        {
            StrictJson json (text);
            json.blanks();
            // After the one value only blanks may follow, so "{} x" fails because the position
            // stops short of the end.
            return json.value (0) && (json.blanks(), json.at == text.size());
        }

    private:
        explicit StrictJson (const std::string& t) : text (t) {}

        // A reference is enough because the checker lives only inside isValid(), whose argument
        // outlives it.
        const std::string& text;
        size_t at = 0;

        // Returns a zero at the end of the text, so callers can test the next character without
        // checking the bounds first.
        char peek() const { return at < text.size() ? text[at] : '\0'; }
        void blanks() { while (at < text.size() && std::strchr (" \t\r\n", text[at]) != nullptr) ++at; }
        // Moves on only when the whole word matches, so value() can try its alternatives one after
        // another from the same place.
        bool literal (const char* word) { const auto n = std::strlen (word); return text.compare (at, n, word) == 0 && (at += n, true); }

        // Expects the position on the opening quote and, on success, leaves it just past the
        // closing one.
        bool string()
        {
            if (peek() != '"')
                return false;

            for (++at; at < text.size(); ++at)
            {
                // Taken as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and pass
                // for control characters.
                const auto c = (unsigned char) text[at];

                if (c == '"')
                    return ++at, true;

                // JSON allows control characters in a string only as escapes. This is the rule
                // that the topic name test relies on.
                if (c < 0x20)
                    return false;

                if (c == '\\')
                {
                    // A backslash at the very end reads the string's terminating zero. That needs
                    // a test of its own below, since strchr also finds the terminator of the list
                    // it searches.
                    const auto e = peek() == '\0' ? '\0' : text[++at];

                    if (e == 'u')
                    {
                        // Ends on the fourth hex digit, and the outer loop's own step then moves
                        // past it.
                        for (int i = 0; i < 4; ++i)
                            if (++at >= text.size() || ! std::isxdigit ((unsigned char) text[at]))
                                return false;
                    }
                    else if (std::strchr ("\"\\/bfnrt", e) == nullptr || e == '\0')
                    {
                        return false;
                    }
                }
            }

            return false;
        }

        bool number()
        {
            const auto start = at;
            if (peek() == '-') ++at;
            while (std::isdigit ((unsigned char) peek())) ++at;
            if (peek() == '.') { ++at; while (std::isdigit ((unsigned char) peek())) ++at; }
            if (peek() == 'e' || peek() == 'E') { ++at; if (peek() == '+' || peek() == '-') ++at; while (std::isdigit ((unsigned char) peek())) ++at; }
            // Nothing consumed means that no number starts here. As number() is the last
            // alternative in value(), this is also how an unexpected character is refused.
            return at > start;
        }

        bool value (int depth)
        {
            // Bounds the recursion. The outermost value has depth 0, so an array inside 65 others
            // is refused.
            if (depth > 64)
                return false;

            blanks();

            if (peek() == '"') return string();
            if (peek() == '[' || peek() == '{')
            {
                const auto close = peek() == '[' ? ']' : '}';
                const bool object = close == '}';
                ++at;
                blanks();

                // Empty containers are settled before the loop, so inside it a value must follow
                // every comma and "[1,]" fails.
                if (peek() == close)
                    return ++at, true;

                for (;;)
                {
                    blanks();

                    // For an object this reads the key, any blanks and the colon, and steps past
                    // the colon; an array goes straight to its value.
                    if (object && ! (string() && (blanks(), peek() == ':') && (++at, true)))
                        return false;

                    if (! value (depth + 1))
                        return false;

                    blanks();

                    if (peek() == close)
                        return ++at, true;

                    if (peek() != ',')
                        return false;

                    ++at;
                }
            }

            return literal ("true") || literal ("false") || literal ("null") || number();
        }
    };

    std::string bodyOf (const std::string& reply)
    {
        const auto end = reply.find ("\r\n\r\n");
        // A reply without a blank line gives an empty body, which StrictJson refuses, so a dropped
        // connection cannot pass as valid JSON.
        return end == std::string::npos ? std::string() : reply.substr (end + 4);
    }

    const std::string badRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length:0\r\n\r\n";
}

TEST_F (HTTPServerTest, ARefusedFloodIsCountedNotLoggedOneByOne)
{
    CapturedLog log;
    start();

    // One request for each ground of refusal: a foreign origin, a foreign host, an unsupported
    // method, and a foreign host with control characters in its path.
    const std::string refused[] = {
        getRequest ("/topics", "Origin: http://evil.example\r\n"),
        "GET /topics HTTP/1.1\r\nHost: rebound.example\r\n\r\n",
        "DELETE /topics/a HTTP/1.1\r\nHost: localhost\r\n\r\n",
        "GET /\x1b[2J\rforged HTTP/1.1\r\nHost: evil\r\n\r\n",
    };

    constexpr int floodSize = 600;

    // 600 requests over four kinds make 150 of each.
    for (int i = 0; i < floodSize; ++i)
        roundTrip (server->getPort(), refused[i % 4], 3000);

    // Stopped before the log is read, so the refusals counted up to the end have to be reported by
    // now.
    server->stop();

    juce::int64 loggedBytes = 0;
    int reportedRefusals = 0;

    for (const auto& line : log.getLines())
    {
        loggedBytes += (juce::int64) line.getNumBytesAsUTF8();
        EXPECT_FALSE (line.startsWith ("Server request")) << line;

        // The refusals may be spread over several report lines, so the numbers that follow this
        // prefix are added up.
        if (line.startsWith ("Server refused "))
            reportedRefusals += line.fromFirstOccurrenceOf ("Server refused ", false, false).getIntValue();
    }

    EXPECT_EQ (reportedRefusals, floodSize);
    // 4096 bytes for 600 refusals is less than 7 bytes each, so a line for every refusal could not
    // fit.
    EXPECT_LT (loggedBytes, 4096) << log.getLines().joinIntoString ("\n");
}

TEST_F (HTTPServerTest, AnAcceptedRequestIsLoggedAsOneEscapedLineOfSaneLength)
{
    CapturedLog log;
    start();

    // Holds an escape sequence, a carriage return with text that looks like a log entry of its
    // own, and 5000 further characters to go past the length limit.
    const std::string line = "GET /\x1b]0;owned\x07\rFAKE 12:00:00  Server startup" + std::string (5000, 'x') + " HTTP/1.1";
    roundTrip (server->getPort(), line + "\r\nHost: localhost\r\n\r\n");
    server->stop();

    juce::StringArray requests;

    for (const auto& logged : log.getLines())
        if (logged.startsWith ("Server request: "))
            requests.add (logged);

    ASSERT_EQ (requests.size(), 1) << log.getLines().joinIntoString ("\n");
    const auto& logged = requests[0];
    EXPECT_LE (logged.length(), 300);
    // Each control character has to appear as visible text, with the carriage return as \x0d, so
    // the made-up entry stays inside the real line.
    EXPECT_TRUE (logged.contains ("\\x1b]0;owned\\x07\\x0dFAKE")) << logged;

    for (auto p = logged.getCharPointer(); ! p.isEmpty();)
        EXPECT_GE ((int) p.getAndAdvance(), 0x20) << logged;
}

TEST_F (HTTPServerTest, TopicNamesWithControlCharactersKeepTheListValidJson)
{
    // A name made inside the application (a patch module, a script) may hold any character.
    for (const auto* name : { "bell\a", "escape\x1b[0m", "quote\"back\\slash", "line\nbreak", "del\x7f", "plain" })
        MessageBus::getInstance()->getTopic (name);

    start();
    const auto listed = bodyOf (roundTrip (server->getPort(), getRequest ("/topics")));
    EXPECT_TRUE (StrictJson::isValid (listed)) << listed;

    // Reading the list back shows that the escapes stand for the original names, which valid
    // syntax alone would not prove.
    const auto parsed = juce::JSON::parse (juce::String (listed));
    ASSERT_TRUE (parsed.isArray()) << listed;
    EXPECT_TRUE (parsed.getArray()->contains ("bell\a"));
    EXPECT_TRUE (parsed.getArray()->contains ("line\nbreak"));

    // Through the server such names are refused.
    EXPECT_EQ (roundTrip (server->getPort(), putRequest ("{\"new\\u0007name\": 1}")), badRequest);
    EXPECT_EQ (roundTrip (server->getPort(), getRequest ("/topics/x\x07y")), badRequest);
    EXPECT_FALSE (exists ("new\aname"));
    EXPECT_FALSE (exists ("x\ay"));

    MessageBus::getInstance()->updateTopic ("bell\a", 0.25f);
    const auto one = bodyOf (roundTrip (server->getPort(), getRequest ("/topics/plain")));
    EXPECT_TRUE (StrictJson::isValid (one)) << one;
}

TEST_F (HTTPServerTest, ValuesAFloatCannotHoldAreRefused)
{
    start();
    MessageBus::getInstance()->updateTopic ("level", 0.5f);

    struct Case { const char* what; std::string value; bool stored; float expected; };
    // Values are pasted into the body as they stand, so the quoted ones arrive as strings. Size
    // alone does not decide: 12345678901234567890 is about 1.2e19, well within a float's range,
    // yet is refused. Leading zeros in an exponent do not matter, so 2e0000000000000001 is 2 times
    // 10, or 20.
    const Case cases[] = {
        { "nan as text", "\"nan\"", false, 0.5f },
        { "inf as text", "\"inf\"", false, 0.5f },
        { "minus inf as text", "\"-inf\"", false, 0.5f },
        { "above the float range", "1e39", false, 0.5f },
        { "below it", "-1e39", false, 0.5f },
        { "beyond a double", "1e400", false, 0.5f },
        { "400 digits", std::string (400, '9'), false, 0.5f },
        { "20 digits", "12345678901234567890", false, 0.5f },
        { "21 digits and a fraction", "-123456789012345678901.5", false, 0.5f },
        { "an exponent no reader holds", "10e0006000000000", false, 0.5f },
        { "a quoted one", "\"10e0006000000000\"", false, 0.5f },
        { "a long exponent's zeros", "2e0000000000000001", true, 20.0f },
        { "the largest float", "3.4e38", true, 3.4e38f },
        { "an ordinary value", "0.75", true, 0.75f },
        { "a quoted number", "\"2\"", true, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto body = "{\"level\": " + c.value + "}";
        const auto reply = roundTrip (server->getPort(), putRequest (body));

        EXPECT_EQ (reply, c.stored ? okReply (putHeaders, body) : badRequest);
        EXPECT_FLOAT_EQ (topic ("level"), c.expected);
        // Puts the starting value back, as a refused row expects to find 0.5 and not what the row
        // before it stored.
        MessageBus::getInstance()->updateTopic ("level", 0.5f);
    }
}

TEST_F (HTTPServerTest, AChildProcessStartedWhileListeningDoesNotKeepThePort)
{
    start();
    // Kept now because the server is gone by the time the port is needed again.
    const auto port = server->getPort();

    // As a file dialog or a scan worker is started while the server runs.
    juce::ChildProcess child;
    // A child process can inherit open descriptors. If the listening socket were among them, the
    // port would stay taken for as long as this child runs, and 30 seconds outlasts the checks
    // below.
    ASSERT_TRUE (child.start (juce::StringArray { "sleep", "30" }, 0));

    server.reset();

    HTTPServer::Options options;
    options.port = port;
    HTTPServer next (options);
    EXPECT_TRUE (next.isListening()) << "a child process still holds port " << port;
    next.stop();

    // Otherwise the child would go on sleeping after the test.
    child.kill();
}
