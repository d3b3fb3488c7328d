#include "FakeMessagesEndpoint.h"

#include "Support/TemporaryHome.h"

#include "project/MidiRegion.h"
#include "project/Track.h"
#include "scripting/AssistantCommand.h"
#include "scripting/ChatGPTInterface.h"
#include "scripting/ClaudeApiKeyDialog.h"
#include "scripting/ClaudeApiKeyStore.h"
#include "ui/arrangement/TrackNavigator.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
const juce::String secretKey = "sk-ant-test-0123456789";

/** Keeps every line written to the application log while it exists. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock lock (mutex);
        text << message << "\n";
    }

    juce::String getText() const
    {
        const juce::ScopedLock lock (mutex);
        return text;
    }

private:
    juce::Logger* previous;
    juce::CriticalSection mutex;
    juce::String text;
};

int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
}

juce::String textBlocks (const juce::String& first)
{
    return "{\"id\":\"msg_1\",\"content\":[{\"type\":\"thinking\",\"thinking\":\"x\"},{\"type\":\"text\",\"text\":"
           + juce::JSON::toString (first) + "},{\"type\":\"text\",\"text\":\"later\"}]}";
}

/** Pumps the message loop until done() or about five seconds have passed. */
template <typename Done>
bool waitFor (Done done)
{
    for (int i = 0; i < 500 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return done();
}
} // namespace

//==============================================================================
TEST (AssistantClient, SendsOnePostWithTheHeadersInOrderAndTheBodyAndReturnsTheFirstTextBlock)
{
    FakeMessagesEndpoint endpoint;
    ASSERT_TRUE (endpoint.isListening());
    endpoint.reply (200, textBlocks ("{\"notes\":[]}"));

    LogCapture log;
    ChatGPTInterface client (secretKey, "claude-sonnet-4-6", endpoint.getUrl());
    EXPECT_EQ (client.sendPrompt (juce::CharPointer_UTF8 ("Spiel eine Melodie \xc3\xbc ")), "{\"notes\":[]}");

    const auto requests = endpoint.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests.front();
    const auto head = request.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    const auto body = request.fromFirstOccurrenceOf ("\r\n\r\n", false, false);

    EXPECT_TRUE (head.startsWith ("POST /v1/messages HTTP/1.1\r\n")) << head;
    const int contentType = head.indexOf ("\r\nContent-Type: application/json\r\n");
    const int keyHeader = head.indexOf ("\r\nx-api-key: " + secretKey + "\r\n");
    const int version = head.indexOf ("\r\nanthropic-version: 2023-06-01");
    EXPECT_TRUE (contentType > 0 && keyHeader > contentType && version > keyHeader) << head;

    EXPECT_TRUE (body.startsWith ("{\"model\": \"claude-sonnet-4-6\", \"max_tokens\": 4096, \"system\": ")) << body;
    const auto parsed = juce::JSON::parse (body);
    EXPECT_EQ (parsed["system"].toString(), ChatGPTInterface::getSystemText());
    EXPECT_EQ (parsed["messages"].size(), 1);
    EXPECT_EQ (parsed["messages"][0]["role"].toString(), "user");
    EXPECT_EQ (parsed["messages"][0]["content"].toString(), juce::String (juce::CharPointer_UTF8 ("Spiel eine Melodie \xc3\xbc ")));
    EXPECT_FALSE (body.containsChar ('\n'));

    EXPECT_FALSE (log.getText().contains (secretKey));
}

TEST (AssistantClient, AnswersOtherThanATextBlockBecomeItsErrorTexts)
{
    FakeMessagesEndpoint endpoint;
    ChatGPTInterface client (secretKey, "claude-sonnet-4-6", endpoint.getUrl());

    const struct { int status; juce::String body; juce::String answer; } cases[] {
        { 200, "{\"content\":[{\"type\":\"tool_use\"}]}", "Error: Unerwartete Antwort von Claude: {\"content\":[{\"type\":\"tool_use\"}]}" },
        { 200, "{\"content\":\"text\"}", "Error: Unerwartete Antwort von Claude: {\"content\":\"text\"}" },
        { 201, "not json", "Error: Unerwartete Antwort von Claude: not json" },
        { 401, "{\"type\":\"error\",\"error\":{\"type\":\"authentication_error\",\"message\":\"invalid x-api-key\"}}",
          "Error: Claude API HTTP 401 - invalid x-api-key" },
        { 529, "{\"error\":{}}", "Error: Claude API HTTP 529" },
        { 500, juce::String::repeatedString ("[", 100000), "Error: Claude API HTTP 500" },   // too deep to parse safely
    };

    for (const auto& c : cases)
    {
        endpoint.reply (c.status, c.body);
        EXPECT_EQ (client.sendPrompt ("x "), c.answer) << c.status;
    }
}

TEST (AssistantClient, NeverFollowsARedirectAndSendsTheKeyNowhereElse)
{
    FakeMessagesEndpoint elsewhere, endpoint;
    endpoint.reply (307, "{}", "Location: " + elsewhere.getUrl() + "\r\n");

    ChatGPTInterface client (secretKey, "claude-sonnet-4-6", endpoint.getUrl());
    EXPECT_EQ (client.sendPrompt ("x "), "Error: Claude API HTTP 307");
    EXPECT_EQ (endpoint.getNumConnections(), 1);
    juce::Thread::sleep (200);
    EXPECT_EQ (elsewhere.getNumConnections(), 0);
}

TEST (AssistantClient, WithoutAKeyOrWithAnEndpointItMayNotUseNothingIsSent)
{
    FakeMessagesEndpoint endpoint;
    LogCapture log;

    ChatGPTInterface keyless ({}, "claude-sonnet-4-6", endpoint.getUrl());
    EXPECT_EQ (keyless.sendPrompt ("x "), juce::String (juce::CharPointer_UTF8 ("Error: Kein Claude API Key gesetzt. \xc3\x9c" "ber File > Claude API Key... eintragen.")));

    // Plain http only to loopback: to any other host the key would travel in clear.
    ChatGPTInterface plain (secretKey, "claude-sonnet-4-6", "http://example.invalid:" + juce::String (endpoint.getPort()) + "/v1/messages");
    EXPECT_EQ (plain.sendPrompt ("x "), "Error: Verbindung zur Claude API fehlgeschlagen.");

    juce::Thread::sleep (100);
    EXPECT_EQ (endpoint.getNumConnections(), 0);
    EXPECT_TRUE (log.getText().contains ("endpoint refused"));
    EXPECT_FALSE (log.getText().contains (secretKey));

    const struct { const char* url; bool allowed; } endpoints[] {
        { "https://api.anthropic.com/v1/messages", true }, { "HTTPS://api.anthropic.com/v1/messages", true },
        { "http://127.0.0.1:9000/v1/messages", true }, { "http://localhost/v1/messages", true }, { "http://[::1]:80/x", true },
        { "http://api.anthropic.com/v1/messages", false }, { "http://127.0.0.1.example.com/x", false }, { "ftp://127.0.0.1/x", false },
        { "file:///etc/passwd", false }, { "", false }, { "https://", false }, { "http://127.0.0.1@evil.example/x", false },
        { "http://localhost:99999/x", true }, { "127.0.0.1:8080/v1/messages", false },
    };

    for (const auto& e : endpoints)
        EXPECT_EQ (ChatGPTInterface::isAllowedEndpoint (e.url), e.allowed) << e.url;
}

TEST (AssistantClient, ANoAnswerIsAFailedConnection)
{
    int closedPort = 0;
    {
        FakeMessagesEndpoint gone;
        closedPort = gone.getPort();
    }

    ChatGPTInterface client (secretKey, "claude-sonnet-4-6", "http://127.0.0.1:" + juce::String (closedPort) + "/v1/messages");
    EXPECT_EQ (client.sendPrompt ("x "), "Error: Verbindung zur Claude API fehlgeschlagen.");
}

TEST (AssistantClient, TheSystemTextHasItsFourteenLines)
{
    const auto text = ChatGPTInterface::getSystemText();
    EXPECT_EQ (text.length(), 634);

    const auto lines = juce::StringArray::fromTokens (text, "\n", "");
    ASSERT_EQ (lines.size(), 14);
    EXPECT_TRUE (lines[1].isEmpty() && lines[12].isEmpty());
    EXPECT_EQ (lines[7], "    { \"pitch\": 60, \"start\": 0.0, \"length\": 0.5 },");
    EXPECT_TRUE (lines[13].endsWith ("darf variabel sein."));
    EXPECT_TRUE (juce::JSON::parse (lines.joinIntoString ("\n", 2, 10)).isObject());
}

//==============================================================================
namespace
{
class ChatInstruction : public TemporaryHomeTest
{
protected:
    juce::String run (const juce::String& answer) { return AssistantCommand::tryExecuteChatInstruction (answer, &navigator); }

    MidiRegion* lastRegion() const
    {
        auto* track = navigator.getCurrentTrack();
        return track == nullptr || track->getRegions().empty() ? nullptr
                                                               : dynamic_cast<MidiRegion*> (track->getRegions().back().get());
    }

    TrackNavigator navigator;
};
} // namespace

TEST_F (ChatInstruction, RepliesForAnswersThatMakeNoRegion)
{
    const juce::String noObject = juce::CharPointer_UTF8 ("Claude-Antwort enth\xc3\xa4lt kein JSON-Objekt.");
    const juce::String invalid = juce::CharPointer_UTF8 ("Ung\xc3\xbcltige Zahl in der Claude-Antwort: keine MIDI-Region erstellt.");
    navigator.addTrack (Track::MIDI, 44100.0);

    const struct { juce::String answer; juce::String reply; } cases[] {
        { "Error: Verbindung zur Claude API fehlgeschlagen.", noObject },
        { "{\"action\": \"create_midi_region\", \"notes\": [", noObject },
        { "{ not json }", "Claude-Antwort konnte nicht als JSON-Objekt geparst werden." },
        { "{\"action\": \"play\"}", "Unbekannte Aktion: \"play\"." },
        { "{}", "Unbekannte Aktion: \"\"." },
        { "{\"action\": \"CREATE-MIDI-REGION\"}", "Keine Noten gefunden." },
        { "{\"action\": \"midi region\", \"notes\": 3}", "Keine Noten gefunden." },
        { "{\"action\": \"midiregion\", \"length_beats\": 1e300, \"notes\": []}", invalid },
        { "{\"action\": \"midiregion\", \"length_beats\": 50000, \"notes\": []}", invalid },
        { "{\"notes\": [{\"pitch\": 60, \"start\": 1e30, \"length\": 1}]}", invalid },
        { "{\"notes\": [{\"pitch\": 60, \"start\": 0, \"length\": 1e39}]}", invalid },
        { "{\"notes\": [{\"pitch\": 1e300, \"start\": 0, \"length\": 1}]}", invalid },
        { "{\"notes\": [" + juce::String::repeatedString ("[", 5000) + "]}", "Claude-Antwort konnte nicht als JSON-Objekt geparst werden." },
        // Numbers JUCE's reader overflows on are not read, nor quoted ones read as a number.
        { "{\"notes\": [{\"pitch\": 60, \"start\": 0, \"length\": 1e0006000000000}]}", "Claude-Antwort konnte nicht als JSON-Objekt geparst werden." },
        { "{\"notes\": [{\"pitch\": 123456789012345678901, \"start\": 0, \"length\": 1}]}", "Claude-Antwort konnte nicht als JSON-Objekt geparst werden." },
        { "{\"notes\": [{\"pitch\": 60, \"start\": \"1e0006000000000\", \"length\": 1}]}", invalid },
    };

    for (const auto& c : cases)
        EXPECT_EQ (run (c.answer), c.reply) << c.answer;

    EXPECT_TRUE (navigator.getCurrentTrack()->getRegions().empty());

    TrackNavigator empty;
    EXPECT_EQ (AssistantCommand::tryExecuteChatInstruction ("{\"notes\": []}", &empty), "Kein aktiver Track.");
}

TEST_F (ChatInstruction, MakesTheRegionAndItsNotesInBeatsOf44100Samples)
{
    auto* track = navigator.addTrack (Track::MIDI, 48000.0);
    track->midiChannel = 16;
    navigator.setSamplePosition (1280);
    ASSERT_EQ (navigator.getSamplePosition(), 1280);

    const struct
    {
        juce::String answer;
        juce::String reply;
        int numSamples;
        std::vector<std::tuple<bool, int, int, juce::int64>> messages;   // note on?, channel, pitch, time in the region
    } cases[] {
        { "Hier ist sie:\n```json\n{\"action\": \"create_midi_region\", \"track\": \"x}\", \"length_beats\": 16, \"notes\": ["
          "{\"pitch\": 60, \"start\": 0.5, \"length\": 0.5}, {\"pitch\": 130, \"start\": 1, \"length\": 0.25}]}\n```\nViel Spass!",
          "MIDI-Region erstellt: 2 Noten, 16.0 beats.", 705600,
          { { true, 16, 60, 22050 }, { false, 16, 60, 44100 }, { true, 16, 2, 44100 }, { false, 16, 2, 55125 } } },
        { "[{\"action\": \"play\", \"length_beats\": 2.25, \"notes\": [{}], \"text\": \"a \\\" } b\"}, {\"x\": 1}]",
          "MIDI-Region erstellt: 1 Noten, 2.3 beats.", 99225,
          { { true, 16, 0, 0 }, { false, 16, 0, 0 } } },
        { "{\"action\": \"midi_region\", \"notes\": []}", "MIDI-Region erstellt: 0 Noten, 0.0 beats.", 0, {} },
    };

    for (const auto& c : cases)
    {
        const auto before = track->getRegions().size();
        EXPECT_EQ (run (c.answer), c.reply) << c.answer;
        ASSERT_EQ (track->getRegions().size(), before + 1) << c.answer;

        auto* region = lastRegion();
        ASSERT_NE (region, nullptr);
        EXPECT_EQ (region->getStartPosition(), 1280);
        EXPECT_EQ (region->getNumSamples(), c.numSamples) << c.answer;

        const auto& stored = region->getMessageList();
        ASSERT_EQ (stored.size(), c.messages.size()) << c.answer;

        for (size_t i = 0; i < stored.size(); ++i)
        {
            const auto [on, channel, pitch, time] = c.messages[i];
            EXPECT_EQ (stored[i].isNoteOn(), on) << i;
            EXPECT_EQ (stored[i].getChannel(), channel) << i;
            EXPECT_EQ (stored[i].getNoteNumber(), pitch) << i;
            EXPECT_EQ ((juce::int64) stored[i].getTimeStamp(), time) << i;
            EXPECT_EQ (stored[i].getVelocity(), on ? 100 : 0) << i;
        }
    }

    track->midiChannel = 0;
    EXPECT_EQ (run ("{\"notes\": [{\"pitch\": 64, \"length\": 1}]}"), "MIDI-Region erstellt: 1 Noten, 0.0 beats.");
    EXPECT_EQ (lastRegion()->getMessageList().front().getChannel(), 1);
    EXPECT_EQ (lastRegion()->getNumSamples(), 44100);   // grown to the last note
}

//==============================================================================
TEST_F (ChatInstruction, TheCommandRunsTheRequestOffTheMessageThreadAndRepliesWhenTheAnswerArrives)
{
    FakeMessagesEndpoint endpoint;
    endpoint.reply (200, textBlocks ("{\"action\":\"create_midi_region\",\"length_beats\":4,\"notes\":[{\"pitch\":62,\"start\":0,\"length\":1}]}"));
    navigator.addTrack (Track::MIDI, 44100.0);

    ChatGPTInterface client (secretKey, "claude-sonnet-4-6", endpoint.getUrl());
    AssistantCommand command ([&client] { return &client; }, &navigator);
    CommandParser parser;
    command.registerCommands (parser);
    ASSERT_EQ (parser.helpTexts.at ("claude"), "Frage an Claude senden");
    ASSERT_EQ (parser.helpTexts.at ("chatgpt"), "Frage an Claude senden (alias)");

    std::vector<std::string> replies;
    const auto collect = [&replies] (const std::string& r) { replies.push_back (r); };

    parser.deferredCommands.at ("chatgpt") ({}, collect);
    ASSERT_EQ (replies, std::vector<std::string> { "Usage: claude <frage>" });

    parser.deferredCommands.at ("claude") ({ "eine", "Melodie" }, collect);
    EXPECT_TRUE (client.isBusy());
    EXPECT_EQ (replies.size(), 1u) << "the reply came before the answer";

    ASSERT_TRUE (waitFor ([&replies] { return replies.size() == 2; }));
    EXPECT_EQ (replies.back(), "MIDI-Region erstellt: 1 Noten, 4.0 beats.");
    EXPECT_FALSE (client.isBusy());
    EXPECT_EQ (lastRegion()->getNumSamples(), 176400);

    const auto body = endpoint.getRequests().front().fromFirstOccurrenceOf ("\r\n\r\n", false, false);
    EXPECT_EQ (juce::JSON::parse (body)["messages"][0]["content"].toString(), "eine Melodie ");

    // Without a key nothing goes out, and the reply says why.
    client.apiKey = {};
    parser.deferredCommands.at ("claude") ({ "noch", "eine" }, collect);
    ASSERT_TRUE (waitFor ([&replies] { return replies.size() == 3; }));
    EXPECT_EQ (juce::String::fromUTF8 (replies.back().c_str()),
               juce::String (juce::CharPointer_UTF8 ("Error: Kein Claude API Key gesetzt. \xc3\x9c" "ber File > Claude API Key... eintragen.")));
    EXPECT_EQ (endpoint.getNumConnections(), 1);
}

TEST_F (ChatInstruction, TheCommandRepliesWhatFailedWhenTheServiceCannotBeReachedOrRefuses)
{
    int closedPort = 0;
    {
        FakeMessagesEndpoint gone;
        closedPort = gone.getPort();
    }

    FakeMessagesEndpoint refusing;
    refusing.reply (401, "{\"type\":\"error\",\"error\":{\"type\":\"authentication_error\",\"message\":\"invalid x-api-key\"}}");

    struct Case { juce::String endpoint; juce::String reply; };
    const Case cases[] {
        { "http://127.0.0.1:" + juce::String (closedPort) + "/v1/messages", "Error: Verbindung zur Claude API fehlgeschlagen." },
        { refusing.getUrl(), "Error: Claude API HTTP 401 - invalid x-api-key" },
    };

    for (const auto& c : cases)
    {
        ChatGPTInterface client (secretKey, "claude-sonnet-4-6", c.endpoint);
        AssistantCommand command ([&client] { return &client; }, &navigator);
        CommandParser parser;
        command.registerCommands (parser);

        std::vector<std::string> replies;
        parser.deferredCommands.at ("claude") ({ "eine", "Melodie" }, [&replies] (const std::string& r) { replies.push_back (r); });
        ASSERT_TRUE (waitFor ([&replies] { return replies.size() == 1; })) << c.endpoint;
        EXPECT_EQ (juce::String::fromUTF8 (replies.back().c_str()), c.reply);
    }
}

TEST_F (ChatInstruction, AClientDestroyedMidRequestDeliversNothing)
{
    FakeMessagesEndpoint endpoint;
    endpoint.reply (200, textBlocks ("{\"notes\":[]}"));
    bool delivered = false;

    {
        ChatGPTInterface client (secretKey, "claude-sonnet-4-6", endpoint.getUrl());
        client.sendPromptAsync ("x ", [&delivered] (const juce::String&) { delivered = true; });
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_FALSE (delivered);
}

//==============================================================================
TEST_F (ChatInstruction, TheKeyFileIsOwnerOnlyAndHoldsTheKeyAlone)
{
    const auto file = ClaudeApiKeyStore::getKeyFile();
    EXPECT_EQ (file, home().getChildFile (".Wirebank/claude_api_key.txt"));
    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    EXPECT_EQ (ClaudeApiKeyStore::load(), "");

    // A key file someone made readable for all is replaced by an owner-only one.
    file.replaceWithText ("old");
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);

    ChatGPTInterface client ("old", "claude-sonnet-4-6", "https://api.anthropic.com/v1/messages");
    ASSERT_TRUE (ClaudeApiKeyDialog::apply ("  " + secretKey + "\n", &client).wasOk());
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (file.loadFileAsString(), secretKey);
    EXPECT_EQ (client.apiKey, secretKey);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary file was left";

    // Read back trimmed of a line feed an editor added.
    file.replaceWithText (secretKey + "\n");
    EXPECT_EQ (ClaudeApiKeyStore::load(), secretKey);

    // An empty key gives an empty file.
    ASSERT_TRUE (ClaudeApiKeyStore::save ("").wasOk());
    EXPECT_EQ (file.getSize(), 0);
}

TEST_F (ChatInstruction, AKeyThatCannotBeWrittenIsReportedWithoutTheKey)
{
    // A file where the folder should be stops the write whoever runs the test.
    const auto notAFolder = home().getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    const auto outcome = ClaudeApiKeyStore::save (secretKey, notAFolder.getChildFile ("claude_api_key.txt"));
    EXPECT_TRUE (outcome.failed());
    EXPECT_TRUE (outcome.getErrorMessage().contains (notAFolder.getFullPathName()));
    EXPECT_FALSE (outcome.getErrorMessage().contains (secretKey));

    const auto inPlace = home().getChildFile ("folder");
    inPlace.createDirectory();
    EXPECT_TRUE (ClaudeApiKeyStore::save (secretKey, inPlace).failed());
    EXPECT_EQ (ClaudeApiKeyStore::load (inPlace), "");
}
