/*
 * Serves HTTP requests from a single thread with a poll loop over non-blocking sockets. run()
 * waits for activity, lets serve() read or write each ready connection, accepts new ones, then
 * drops those finished or past their deadline. serve() feeds an HTTPRequest until it is complete,
 * asks respond() for the reply and sends it over as many rounds as the socket needs. respond()
 * checks the sender before it touches the MessageBus. The connection list and the counters have no
 * lock, so they belong to the server thread while it runs.
 */
#include "scripting/HTTPServer.h"

#include "scripting/JsonDepth.h"
#include "scripting/MessageBus.h"
#include "NumberText.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    // A round of run() waits at most pollIntervalMs for activity, so 2000 ms leaves time for about
    // 100 rounds to notice the stop.
    constexpr int stopTimeoutMs = 2000;
    constexpr int pollIntervalMs = 20;
    constexpr int maxJsonDepth = 32;
    // Counts characters of the input, not of the output: an escaped one takes four, so a logged
    // line can reach 800 characters plus the dots.
    constexpr int maxLoggedCharacters = 200;
    constexpr juce::uint32 refusalReportIntervalMs = 10000;

    juce::String replyWith (const juce::String& headerLines, const juce::String& body)
    {
        // Content-Length counts bytes, not characters: a body of one "é" is 2. Each line in
        // headerLines must bring its own "\r\n", since the next header follows directly.
        return "HTTP/1.1 200 OK\r\n" + headerLines + "Content-Length:"
               + juce::String ((int) body.getNumBytesAsUTF8()) + "\r\n\r\n" + body;
    }

    const char* const statusPage = "<html><head><title>Wirebank server</title></head><body><h1>Wirebank</h1>"
                                   "<p>Server is running .</p></body></html>\r\n";

    /** The host part of "host[:port]" or "[v6]:port", lower-cased. */
    juce::String hostPart (const juce::String& authority)
    {
        // The closing bracket is kept, so "[::1]:8080" gives "[::1]", the form
        // isLoopbackAuthority() compares with. Splitting such an address at its first colon would
        // leave just "[".
        if (authority.startsWithChar ('['))
            return authority.upToFirstOccurrenceOf ("]", true, false).toLowerCase();

        return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    }

    bool isPortOrEmpty (const juce::String& authority)
    {
        const auto afterHost = authority.startsWithChar ('[') ? authority.fromFirstOccurrenceOf ("]", false, false)
                                                              : authority.fromFirstOccurrenceOf (":", true, false);
        if (afterHost.isEmpty())
            return true;

        // A colon and one to five digits: ":8080" passes, while a bare ":" or "[::1]x", which
        // leaves "x", does not.
        return afterHost.startsWithChar (':') && afterHost.length() > 1 && afterHost.length() <= 6
               && afterHost.substring (1).containsOnly ("0123456789");
    }

    bool isLoopbackAuthority (const juce::String& authority)
    {
        const auto host = hostPart (authority);
        return (host == "localhost" || host == "127.0.0.1" || host == "[::1]") && isPortOrEmpty (authority);
    }

    const std::string badRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length:0\r\n\r\n";

    bool hasControlCharacters (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c < 0x20 || c == 0x7f)
                return true;
        }

        return false;
    }

    /** One log line: control characters as \xNN (so a request cannot forge
        lines or drive a terminal), cut to a sane length. */
    juce::String escapedForLog (const juce::String& text)
    {
        juce::String result;
        int characters = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++characters)
        {
            if (characters == maxLoggedCharacters)
                return result + "...";

            const auto c = p.getAndAdvance();

            // The backslash is escaped as well, to \x5c, so a literal "\x0a" sent by a client
            // cannot be confused with an escaped newline in the log. Padding turns the newline's
            // hex "a" into "0a".
            if (c < 0x20 || c == 0x7f || c == '\\')
                result << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
            else
                result << juce::String::charToString (c);
        }

        return result;
    }

    /** JUCE writes the bell character as "\a", which JSON does not know;
        everything else it escapes by JSON's rules. Every backslash in its
        output starts an escape (a backslash of the text is doubled), so the
        pairs can be walked from the left. */
    juce::String withJsonEscapes (const juce::String& json)
    {
        if (! json.containsChar ('\\'))
            return json;

        juce::String result;
        result.preallocateBytes (json.getNumBytesAsUTF8() + 16);

        for (auto p = json.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            // A backslash with nothing after it is copied as it stands, since there is no second
            // character to read.
            if (c != '\\' || p.isEmpty())
            {
                result << juce::String::charToString (c);
                continue;
            }

            // The character is consumed together with its backslash. In \\a the first pair is the
            // doubled backslash and the a is plain text; looking for \a without pairing would
            // wrongly turn it into a bell.
            const auto escaped = p.getAndAdvance();
            result << (escaped == 'a' ? juce::String ("\\u0007") : "\\" + juce::String::charToString (escaped));
        }

        return result;
    }
}

// State of one accepted client. It owns the descriptor, so erasing it from the list is what closes
// the socket. It moves one way: reading the request, then replying, then finished.
struct HTTPServer::Connection
{
    explicit Connection (int descriptor) : fd (descriptor) {}
    ~Connection() { ::close (fd); }

    const int fd;  // accepted close-on-exec, so no child process keeps a client waiting
    HTTPRequest request;
    std::string reply;
    // Bytes of reply the socket has already taken; sending resumes from here in a later round.
    size_t sent = 0;
    // Set once on accepting and not extended by traffic, so a client that trickles bytes gains no
    // time.
    juce::uint32 deadline = 0;
    bool replying = false;
    // serve() only sets this flag and run() erases the connection afterwards, so the list does not
    // change while it is being walked.
    bool finished = false;
};

HTTPServer::HTTPServer (Options serverOptions)
    : juce::Thread ("Server"), options (std::move (serverOptions))
{
    listener = std::make_unique<juce::StreamingSocket>();
    listening = listener->createListener (options.port, options.allInterfaces ? juce::String() : "127.0.0.1");

    if (listening)
    {
        // Accepting must never block the loop: a client may vanish between poll
        // and accept. Close-on-exec: a child process (a file dialog, a scan
        // worker) that outlives the application must not keep the port.
        const auto handle = listener->getRawSocketHandle();
        ::fcntl (handle, F_SETFL, ::fcntl (handle, F_GETFL) | O_NONBLOCK);
        ::fcntl (handle, F_SETFD, ::fcntl (handle, F_GETFD) | FD_CLOEXEC);
        boundPort = listener->getBoundPort();
    }

    juce::Logger::writeToLog ("Server startup");

    if (! listening)
        juce::Logger::writeToLog ("Server could not listen on port " + juce::String (options.port)
                                  + "; remote control is off");

    // Set before the thread starts, because run() tests it at once and would leave. The thread
    // also reads listener and listening without a lock, so they must be settled by now.
    running = true;
    startThread();
}

// The thread uses this object's members, so it has to end before they are destroyed.
HTTPServer::~HTTPServer()
{
    stop();
}

void HTTPServer::stop()
{
    // Cleared before the listener closes, so that run(), waking from poll, sees it and does not go
    // on to use the closed socket.
    running = false;

    if (listener != nullptr)
        listener->close();

    stopThread (stopTimeoutMs);
    // Touched only after the wait above, since the list is the thread's own while it runs.
    connections.clear();
}

void HTTPServer::run()
{
    std::vector<pollfd> descriptors;

    while (running && ! threadShouldExit())
    {
        // Rebuilt each round, because connections come and go and a connection that starts
        // replying waits for a different event.
        descriptors.clear();

        if (listening)
            descriptors.push_back ({ listener->getRawSocketHandle(), POLLIN, 0 });

        // Writability is asked for only while replying. An idle socket can nearly always take
        // data, so asking for it during reading would make poll return at once and the loop spin.
        for (auto& connection : connections)
            descriptors.push_back ({ connection->fd,
                                     (short) (connection->replying ? POLLOUT : POLLIN), 0 });

        // Happens only when the port could not be bound; the sleep keeps the thread idle yet quick
        // to notice a stop.
        if (descriptors.empty())
        {
            sleep (pollIntervalMs);
            continue;
        }

        // A failing poll returns immediately, so the sleep prevents a busy loop. The revents
        // fields were set to 0 above, so nothing is served on a failure.
        if (::poll (descriptors.data(), (nfds_t) descriptors.size(), pollIntervalMs) < 0 && errno != EINTR)
            sleep (pollIntervalMs);

        if (! running)
            break;

        // While listening, entry 0 is the listener and connection i sits at entry i + 1; otherwise
        // the two indexes are equal.
        const auto firstConnection = listening ? 1u : 0u;
        const auto polledConnections = descriptors.size() - firstConnection;

        // Existing connections are served before new ones are accepted: acceptPending() may erase
        // the first and append others, which would break the pairing of indexes. Error and hang-up
        // events count as well, so that recv or send in serve() can report what happened.
        for (size_t i = 0; i < polledConnections; ++i)
            if (descriptors[firstConnection + i].revents != 0)
                serve (*connections[i]);

        if (listening && (descriptors[0].revents & POLLIN) != 0)
            acceptPending();

        const auto now = juce::Time::getMillisecondCounter();

        // The millisecond counter wraps at 32 bits, so the signed difference is tested instead of
        // comparing the times. With a deadline of 0x10 just past the wrap and now at 0xFFFFFFF0,
        // the difference is -32 and the connection stays.
        connections.erase (std::remove_if (connections.begin(), connections.end(), [now] (const auto& c)
                           {
                               return c->finished || (juce::int32) (now - c->deadline) >= 0;
                           }),
                           connections.end());

        if (refusedRequests > 0 && now - lastRefusalReport >= refusalReportIntervalMs)
            reportRefusals (now);
    }

    connections.clear();
    // Logs the refusals counted since the last report, which would otherwise be lost at shutdown.
    reportRefusals (juce::Time::getMillisecondCounter());
}

void HTTPServer::reportRefusals (juce::uint32 now)
{
    // A flood of refused requests costs one line per interval, not one per request.
    if (refusedRequests > 0)
        juce::Logger::writeToLog ("Server refused " + juce::String (refusedRequests)
                                  + (refusedRequests == 1 ? " request" : " requests")
                                  + " (malformed, or a method, Host or Origin not accepted)");

    refusedRequests = 0;
    // Starts a new interval even when there was nothing to log.
    lastRefusalReport = now;
}

// Takes every waiting client in one go. The loop ends when accept4 fails, which it does on an
// empty queue only because the listener is non-blocking.
void HTTPServer::acceptPending()
{
    for (;;)
    {
        // The flags apply as the descriptor is created, leaving no moment in which a child process
        // could inherit it, as a separate fcntl call would.
        const int fd = ::accept4 (listener->getRawSocketHandle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

        if (fd < 0)
            return;

        // At the cap the oldest connection goes: it has waited longest and is
        // the one most likely to be a stalled client.
        if ((int) connections.size() >= options.maxConnections)
            connections.erase (connections.begin());

        auto connection = std::make_unique<Connection> (fd);
        connection->deadline = juce::Time::getMillisecondCounter() + (juce::uint32) options.requestDeadlineMs;
        // Appending keeps the list in order of arrival, which is why the first entry is the oldest
        // when the cap is reached.
        connections.push_back (std::move (connection));
    }
}

// Does one step for a ready connection: a single read, or as much sending as the socket allows. A
// request completed by the read goes straight on to sending without waiting for another poll.
void HTTPServer::serve (Connection& connection)
{
    const auto handle = connection.fd;

    if (! connection.replying)
    {
        // One read per round lets the other connections have their turn; poll reports the socket
        // again while bytes remain. A request of the largest size, 24576 bytes, takes at least six
        // reads.
        char received[4096];
        const auto count = ::recv (handle, received, sizeof (received), MSG_DONTWAIT);

        HTTPRequest::State state;

        // A count of 0 means the peer has shut its sending side and may still be waiting for a
        // reply. A negative count is an error only if it is not one of the "try again" codes.
        if (count > 0)
            state = connection.request.append (received, (size_t) count);
        else if (count == 0)
            state = connection.request.finishAtEndOfStream();
        else
            state = (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? HTTPRequest::State::incomplete
                                                                                 : HTTPRequest::State::invalid;

        if (state == HTTPRequest::State::invalid)
        {
            ++refusedRequests;
            connection.finished = true;
            return;
        }

        if (state != HTTPRequest::State::complete)
            return;

        auto reply = respond (connection.request);

        // No reply means the connection is dropped in silence. A 403 does carry a reply, so
        // respond() counts that one itself and it is not counted twice.
        if (! reply.has_value())
        {
            ++refusedRequests;
            connection.finished = true;
            return;
        }

        // Kept in the connection because sending can stretch over several rounds.
        connection.reply = std::move (*reply);
        connection.replying = true;
    }

    // Sends what the socket takes now; the rest when poll says it can take more.
    while (connection.sent < connection.reply.size())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error code; the default SIGPIPE
        // would end the whole application. If 200 of 300 bytes are taken, the next call starts at
        // byte 200 with 100 left.
        const auto count = ::send (handle, connection.reply.data() + connection.sent,
                                   connection.reply.size() - connection.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0)
        {
            connection.sent += (size_t) count;
            continue;
        }

        // The connection stays in its replying state, so the next round polls it for writability.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;

        connection.finished = true;
        return;
    }

    // Unread input left behind would make closing reset the connection and
    // could destroy the reply on its way, so the write side is shut first and
    // what is left is read away.
    ::shutdown (handle, SHUT_WR);
    char discarded[1024];

    // Stops as soon as nothing is queued, so a client that is still connected cannot hold the loop
    // here by staying quiet.
    while (::recv (handle, discarded, sizeof (discarded), MSG_DONTWAIT) > 0) {}

    connection.finished = true;
}

bool HTTPServer::isAllowedOrigin (const juce::String& origin) const
{
    const auto trimmed = origin.trim().trimCharactersAtEnd ("/");

    for (auto& listed : options.allowedOrigins)
        if (trimmed.equalsIgnoreCase (listed.trim().trimCharactersAtEnd ("/")))
            return true;

    return trimmed.startsWithIgnoreCase ("http://") && isLoopbackAuthority (trimmed.substring (7));
}

bool HTTPServer::isAllowedBrowserRequest (const HTTPRequest& request) const
{
    // A request without Origin passes this test, since command-line and similar clients do not
    // send one. A missing Host, by contrast, reads as empty and is refused below unless all
    // interfaces are open.
    if (request.hasHeader ("Origin") && ! isAllowedOrigin (request.getHeader ("Origin")))
        return false;

    // A host name rebound to 127.0.0.1 arrives with its own name here.
    if (! options.allInterfaces && ! isLoopbackAuthority (request.getHeader ("Host")))
        return false;

    return true;
}

// Looks the topic up before asking the bus for it, so only names not yet known count towards the
// cap. PUT requests draw on the same counter.
float HTTPServer::readTopicValue (const juce::String& name)
{
    auto* bus = MessageBus::getInstance();

    if (auto* topic = bus->findTopic (name))
        return topic->getValue();

    // Past the cap a read answers as for a new topic without making one.
    if (createdTopics >= options.maxCreatedTopics)
        return 0.0f;

    ++createdTopics;
    return bus->getTopic (name)->getValue();
}

// Answers in three ways: a full reply, an error reply with a status, or nullopt, on which serve()
// closes without a word. Uses the request only through its text and headers, and changes the bus
// only after the origin and host checks.
std::optional<std::string> HTTPServer::respond (const HTTPRequest& request)
{
    const auto text = request.getText();
    const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false).trimCharactersAtEnd ("\r");

    juce::StringArray words;
    // "GET /topics/gain HTTP/1.1" gives three words; the method and the path are required, the
    // version is not looked at.
    words.addTokens (firstLine, " ", {});

    if (words.size() < 2)
        return std::nullopt;

    const auto& method = words[0];
    const auto& path = words[1];
    const bool isGet = method.equalsIgnoreCase ("GET");
    const bool isOptions = method.equalsIgnoreCase ("OPTIONS");
    const bool isPut = method.equalsIgnoreCase ("PUT");

    if (! (isGet || isOptions || isPut))
        return std::nullopt;

    if (! isAllowedBrowserRequest (request))
    {
        ++refusedRequests;
        return std::string ("HTTP/1.1 403 Forbidden\r\nContent-Length:0\r\n\r\n");
    }

    // Logged only once it passed the checks, so refused requests cannot fill the log.
    juce::Logger::writeToLog ("Server request: " + escapedForLog (firstLine));

    juce::String reply;

    if (isGet)
    {
        juce::StringArray pathParts;
        // "/topics/gain" splits into an empty part, "topics" and "gain", which is why the name is
        // part 2 and fewer than three parts name no topic.
        pathParts.addTokens (path, "/", {});

        if (! path.startsWith ("/topics"))
        {
            reply = replyWith ("Content-Type:text/html\r\n", statusPage);
        }
        else if (path.endsWith ("/topics"))
        {
            juce::Array<juce::var> names;

            for (auto& name : MessageBus::getInstance()->getTopicNames())
                names.add (name);

            reply = replyWith ("Content-Type:text/json\r\n", withJsonEscapes (juce::JSON::toString (juce::var (names))));
        }
        else if (pathParts.size() < 3)
        {
            // "/topicsfoo": no topic named; the status page answers.
            reply = replyWith ("Content-Type:text/html\r\n", statusPage);
        }
        else
        {
            const auto name = pathParts[2];

            // Tested before the value is read, because reading an unknown name creates its topic.
            if (hasControlCharacters (name))
                return badRequest;

            auto object = std::make_unique<juce::DynamicObject>();
            // The topic's name is itself the key, so the reply has the form {"gain": 0.5}.
            object->setProperty (name, (double) readTopicValue (name));

            juce::MemoryOutputStream body;
            object->writeAsJSON (body, 4, false, 15);
            reply = replyWith ("Content-Type:text/json\r\n", withJsonEscapes (body.toString()));
        }
    }
    else if (isOptions)
    {
        // The answer to a browser's preflight: before a cross-origin PUT with a JSON content type
        // it asks with OPTIONS, and sends the PUT only if these headers allow it. The Max-Age of
        // 1728000 seconds is 20 days.
        reply = replyWith ("Content-Type:application/json\r\n"
                           "Access-Control-Allow-Origin: *\r\n"
                           "Access-Control-Allow-Methods: PUT, OPTIONS\r\n"
                           "Access-Control-Allow-Headers: Content-Type\r\n"
                           "Access-Control-Request-Method: PUT\r\n"
                           "Access-Control-Request-Headers:X-PINGOTHER, Content-Type\r\n"
                           "Access-Control-Max-Age: 1728000\r\n"
                           "Connection: keep-alive\r\n",
                           {});
    }
    else
    {
        // The path only has to begin with "/topics"; the topic to set is named in the body.
        if (! path.startsWith ("/topics"))
            return std::nullopt;

        // Takes what follows the last newline, which for a body on one line is everything after
        // the head's blank line. The JSON therefore has to be sent as a single line.
        const auto body = text.fromLastOccurrenceOf ("\n", false, false);
        juce::var parsed;

        // Anything but an object changes nothing and gets no reply.
        if (! wirebank::isShallowJson (body, maxJsonDepth))
            return std::nullopt;

        // JUCE's reader overflows on a number it cannot hold, so such a body
        // is never read; in an object it is no float either.
        if (! wirebank::hasReadableNumbers (body))
            return body.trimStart().startsWithChar ('{') ? std::optional<std::string> (badRequest) : std::nullopt;

        if (juce::JSON::parse (body, parsed).failed() || parsed.getDynamicObject() == nullptr)
            return std::nullopt;

        // Only the first property counts: {"gain": 0.5, "pan": 1} sets gain and leaves pan alone.
        const auto& properties = parsed.getDynamicObject()->getProperties();
        const auto name = properties.size() > 0 ? properties.getName (0).toString() : juce::String();
        // Going through the text lets a JSON number and a number in quotes take the same path.
        const auto value = properties.size() > 0 ? NumberText::toDouble (properties.getValueAt (0).toString()) : 0.0;

        // A topic holds a finite float; a name is one line of plain text.
        if (hasControlCharacters (name) || ! std::isfinite (value) || std::abs (value) > FLT_MAX)
            return badRequest;

        auto* bus = MessageBus::getInstance();

        // At the cap, topics that exist can still be set. A new name is not stored, yet the client
        // gets the usual reply.
        if (bus->findTopic (name) != nullptr || createdTopics < options.maxCreatedTopics)
        {
            if (bus->findTopic (name) == nullptr)
                ++createdTopics;

            // The narrowing is defined because the range was checked first: 1e39 exceeds FLT_MAX,
            // about 3.4e38, and was answered with a bad request.
            bus->updateTopic (name, (float) value);
        }

        reply = replyWith ("Content-Type:application/json\r\n"
                           "Access-Control-Allow-Origin: *\r\n"
                           "Access-Control-Allow-Methods: PUT\r\n"
                           "Access-Control-Allow-Headers: Content-Type\r\n"
                           "Access-Control-Max-Age: 1728000\r\n",
                           body);
    }

    // The conversion yields UTF-8, the encoding in which replyWith() counted the body.
    return reply.toStdString();
}
