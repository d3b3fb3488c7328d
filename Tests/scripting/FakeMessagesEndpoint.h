/*
 * A single background thread takes a connection, reads one request, records it, sends the reply
 * the test has set and closes, then waits for the next connection. Connections are therefore
 * served one after another, and requests are kept in the order they were accepted. The test side
 * shares the reply and the recorded requests with that thread under one mutex, and the connection
 * count through an atomic. A reply stays in force for later requests until reply() replaces it.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <vector>
#include "Support/SanitizerBuild.h"

/** A stand-in for the assistant's messages service on 127.0.0.1: it
    accepts connections, records each whole request (head and body as
    received) and answers with the status, extra headers and body it was
    given. It answers "Expect: 100-continue" as a real server does. */
class FakeMessagesEndpoint : private juce::Thread
{
public:
    FakeMessagesEndpoint() : juce::Thread ("FakeMessagesEndpoint")
    {
        /* Port 0 lets the system pick a free port, so getPort() and getUrl() mean something only
           once this has succeeded. */
        listening = listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~FakeMessagesEndpoint() override
    {
        /* The thread uses the listener and the other members, so it has to end before they go. Its
           loops wait at most 50 ms between checks of the exit flag. */
        stopThread (4000 * wirebank::test::timeScale);
        listener.close();
    }

    bool isListening() const noexcept { return listening; }
    int getPort() const noexcept { return listener.getBoundPort(); }
    juce::String getUrl (const juce::String& path = "/v1/messages") const { return "http://127.0.0.1:" + juce::String (getPort()) + path; }

    void reply (int statusToSend, const juce::String& bodyToSend, const juce::String& extraHeaders = {})
    {
        const juce::ScopedLock lock (mutex);
        status = statusToSend;
        body = bodyToSend;
        headers = extraHeaders;
    }

    std::vector<juce::String> getRequests() const
    {
        const juce::ScopedLock lock (mutex);
        return requests;
    }

    int getNumConnections() const noexcept { return connections.load(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
            {
                /* Counted before anything is read, so the number can run ahead of
                   getRequests().size(). */
                ++connections;
                serve (*client);
            }
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock received;
        int bodyStart = -1, contentLength = 0;
        bool continued = false;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (5000 * wirebank::test::timeScale);

        while (juce::Time::getMillisecondCounter() < deadline && ! threadShouldExit())
        {
            if (client.waitUntilReady (true, 50) != 1)
                continue;

            char buffer[4096];
            const int n = client.read (buffer, sizeof (buffer), false);

            if (n <= 0)
                break;

            received.append (buffer, (size_t) n);
            const auto text = received.toString();

            if (bodyStart < 0 && (bodyStart = text.indexOf ("\r\n\r\n")) >= 0)
            {
                bodyStart += 4;

                for (const auto& line : juce::StringArray::fromLines (text.substring (0, bodyStart)))
                {
                    if (line.startsWithIgnoreCase ("Content-Length:"))
                        contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();

                    if (line.startsWithIgnoreCase ("Expect:") && ! continued)
                    {
                        continued = true;
                        /* A client that sent Expect may hold its body back until this interim
                           reply (25 bytes) arrives. */
                        client.write ("HTTP/1.1 100 Continue\r\n\r\n", 25);
                    }
                }
            }

            /* With a head of 120 bytes and a Content-Length of 30, reading ends at 150 bytes.
               Without that header the length stays 0 and the head alone completes the request. */
            if (bodyStart >= 0 && (int) received.getSize() >= bodyStart + contentLength)
                break;
        }

        juce::String answer;

        {
            const juce::ScopedLock lock (mutex);
            /* Recorded before the answer goes out, so a client that has its reply can already find
               its request here. */
            requests.push_back (received.toString());
            answer << "HTTP/1.1 " << status << " Status\r\nContent-Type: application/json\r\n" << headers
                   << "Content-Length: " << (int) body.getNumBytesAsUTF8() << "\r\nConnection: close\r\n\r\n" << body;
        }

        client.write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());
        client.close();
    }

    juce::StreamingSocket listener;
    bool listening = false;
    juce::CriticalSection mutex;
    int status = 200;
    juce::String body, headers;
    std::vector<juce::String> requests;
    std::atomic<int> connections { 0 };
};
