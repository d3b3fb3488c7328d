/*
 * Pins down the bytes and strings of the plug-in scan protocol, and the keys and file that record
 * which plug-ins passed validation. A validate request is checked first byte by byte and then
 * through Reader, so writer and reader are held to one layout; replies make the same round trip
 * through makeReply and readReply. The cache tests share state through the one file that getFile
 * names, so each first sets up a ScopedTemporaryHome to start from an empty home.
 */
#include "engine/PluginScanProtocol.h"
#include "engine/PluginValidationCache.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace PluginScanProtocol;

TEST (PluginScanProtocol, LimitsAndNamesAreTheAgreedOnes)
{
    // The limits and the prefix are spelled out as literals, so changing a constant fails here
    // until this list is changed too.
    EXPECT_EQ (scanTimeLimitMs, 90000);
    EXPECT_EQ (validateTimeLimitMs, 30000);
    EXPECT_EQ (waitStepMs, 200);
    EXPECT_EQ (keepAliveMs, 10000);
    EXPECT_EQ (getCommandLinePrefix(), "--wirebankPluginScan:");
}

TEST (PluginScanProtocol, WorkerFindsItsPipeNameInTheCommandLine)
{
    // The prefix has to open the command line once outer spaces are trimmed, and the name ends at
    // the next space. A missing colon, a missing name or a word in front of the prefix gives an
    // empty name.
    const struct { const char* commandLine; const char* pipe; } cases[] {
        { "--wirebankPluginScan:p1a2b", "p1a2b" },
        { "  --wirebankPluginScan:p1a2b  ", "p1a2b" },
        { "--wirebankPluginScan:p1a2b --other words", "p1a2b" },
        { "--wirebankPluginScan:", "" },
        { "--wirebankPluginScan", "" },
        { "runTests", "" },
        { "x --wirebankPluginScan:p1", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pipeNameFromCommandLine (c.commandLine), c.pipe) << c.commandLine;
}

TEST (PluginScanProtocol, ValidateRequestLaysOutItsFieldsWithoutPadding)
{
    juce::PluginDescription description;
    description.name = "Gain";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/x/Gain.vst3";

    const auto request = makeValidateRequest (description, 48000.0, 256);
    const auto* bytes = static_cast<const char*> (request.getData());

    // strcmp reads up to a zero byte, so this also proves that the command is zero-terminated. Its
    // 8 letters and that zero are the 9 bytes skipped below.
    ASSERT_EQ (std::strcmp (bytes, "VALIDATE"), 0);
    const auto xmlText = juce::String::fromUTF8 (bytes + 9);
    EXPECT_TRUE (xmlText.startsWith ("<?xml")) << xmlText;
    EXPECT_TRUE (xmlText.contains ("<PLUGIN")) << xmlText;
    EXPECT_TRUE (xmlText.contains ("\r\n"));

    // getNumBytesAsUTF8 leaves out the terminator, hence the + 1. The exact size then rules out
    // padding before or after the 8-byte rate and the 4-byte block size.
    const size_t numbersAt = 9 + (size_t) xmlText.getNumBytesAsUTF8() + 1;
    ASSERT_EQ (request.getSize(), numbersAt + 8 + 4);

    // 48000.0 is 0x40E7700000000000: little-endian, its low bytes first.
    const juce::uint8 expectedRate[] { 0, 0, 0, 0, 0, 0x70, 0xe7, 0x40 };
    EXPECT_EQ (std::memcmp (bytes + numbersAt, expectedRate, 8), 0);
    // 256 is 0x100, so in little-endian order the second byte is the 1.
    const juce::uint8 expectedBlock[] { 0, 1, 0, 0 };
    EXPECT_EQ (std::memcmp (bytes + numbersAt + 8, expectedBlock, 4), 0);

    // Rates and block sizes that are not positive fall back to 44100 and 512.
    Reader reader (makeValidateRequest (description, 0.0, -1));
    EXPECT_EQ (reader.readString(), "VALIDATE");
    EXPECT_EQ (descriptionFromText (reader.readString())->fileOrIdentifier, "/x/Gain.vst3");
    EXPECT_EQ (reader.readDouble(), 44100.0);
    EXPECT_EQ (reader.readInt(), 512);
    // Reading the last field exactly to its end still counts as complete; one more readInt runs
    // past the data and turns isComplete false.
    EXPECT_TRUE (reader.isComplete());
    reader.readInt();
    EXPECT_FALSE (reader.isComplete());
}

TEST (PluginScanProtocol, ARepliesPayloadCountsOnlyBehindTheMarker)
{
    EXPECT_EQ (readReply (makeReply ("OK")), juce::String ("OK"));
    // An empty payload is still a reply: the optional holds an empty string, unlike the nullopt
    // expected for the broken replies below.
    EXPECT_EQ (readReply (makeReply ("")), juce::String());

    juce::MemoryOutputStream wrongMarker;
    // One letter too many, so comparing just the start of the marker would wrongly accept it.
    wrongMarker.writeString ("WRKSCANRESULTX");
    wrongMarker.writeString ("OK");
    EXPECT_FALSE (readReply (wrongMarker.getMemoryBlock()).has_value());

    EXPECT_FALSE (readReply (juce::MemoryBlock ("WRKSCANRESULT", 13)).has_value());  // no zero byte
    EXPECT_FALSE (readReply ({}).has_value());
}

//==============================================================================
TEST (PluginValidationKey, IsTheUnsignedHexIdAndTheFileTime)
{
    const auto time = juce::Time (1700000000123);
    // The id is printed as 32 unsigned bits in lower-case hex without leading zeros, so -1 becomes
    // ffffffff and not "-1".
    const struct { int id; const char* key; } cases[] {
        { 0x1, "1:1700000000123" },
        { 0xABCDEF, "abcdef:1700000000123" },
        { -1, "ffffffff:1700000000123" },
        { (int) 0x80000000u, "80000000:1700000000123" },
        { 0, "0:1700000000123" },
    };

    for (const auto& c : cases)
    {
        juce::PluginDescription description;
        description.uniqueId = c.id;
        // This identifier names no file on disk, so the key has to fall back on lastFileModTime.
        description.fileOrIdentifier = "https://example.invalid/no-file";
        description.lastFileModTime = time;
        EXPECT_EQ (PluginValidationCache::keyFor (description), c.key);
    }
}

TEST (PluginValidationKey, FollowsThePluginFileAsItIsNow)
{
    const ScopedTemporaryHome home;
    const auto bundle = home.getHome().getChildFile ("Thing.vst3");
    ASSERT_TRUE (bundle.createDirectory().wasOk());
    ASSERT_TRUE (bundle.setLastModificationTime (juce::Time (1600000000000)));

    juce::PluginDescription description;
    description.uniqueId = 0x2a;
    description.fileOrIdentifier = bundle.getFullPathName();
    // Differs from the bundle's own time on purpose: the expected key shows that the time on disk
    // wins over the one in the description.
    description.lastFileModTime = juce::Time (1500000000000);   // when it was scanned

    EXPECT_EQ (PluginValidationCache::keyFor (description), "2a:1600000000000");

    // Replaced or touched after the scan: a new key, so it is validated again.
    ASSERT_TRUE (bundle.setLastModificationTime (juce::Time (1600000005000)));
    EXPECT_EQ (PluginValidationCache::keyFor (description), "2a:1600000005000");
}

TEST (PluginValidationCache, HoldsEachKeyOnceOnItsOwnCrLfLine)
{
    const ScopedTemporaryHome home;
    const auto file = home.getHome().getChildFile (".Wirebank/plugin_validation_ok");
    EXPECT_EQ (PluginValidationCache::getFile(), file);

    EXPECT_FALSE (PluginValidationCache::contains ("1:2"));
    ASSERT_TRUE (PluginValidationCache::add ("1:2"));  // creates the folder and the file
    // Adding a key that is already there succeeds without writing a second line.
    ASSERT_TRUE (PluginValidationCache::add ("1:2"));
    ASSERT_TRUE (PluginValidationCache::add ("ab:3"));
    EXPECT_EQ (file.loadFileAsString(), "1:2\r\nab:3\r\n");

    EXPECT_TRUE (PluginValidationCache::contains ("ab:3"));
    // Keys match as whole lines: neither the front part of a stored key nor a longer key that
    // starts with one is found.
    EXPECT_FALSE (PluginValidationCache::contains ("ab"));
    EXPECT_FALSE (PluginValidationCache::contains ("1:23"));

    // A file whose last line lost its line end still gets the key on a line of its own.
    ASSERT_TRUE (file.replaceWithText ("ff:9", false, false, nullptr));
    ASSERT_TRUE (PluginValidationCache::add ("1:2"));
    EXPECT_EQ (file.loadFileAsString(), "ff:9\r\n1:2\r\n");
    EXPECT_TRUE (PluginValidationCache::contains ("ff:9"));
}

TEST (PluginValidationCache, AFolderThatCannotBeMadeIsReportedNotIgnored)
{
    const ScopedTemporaryHome home;
    // A file where the folder should be.
    ASSERT_TRUE (home.getHome().getChildFile (".Wirebank").replaceWithText ("not a folder"));
    // add has to create .Wirebank first, and the file of that name blocks it. The lookup
    // afterwards simply finds nothing.
    EXPECT_FALSE (PluginValidationCache::add ("1:2"));
    EXPECT_FALSE (PluginValidationCache::contains ("1:2"));
}
