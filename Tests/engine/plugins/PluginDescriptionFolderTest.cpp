/*
 * Checks how a list of plug-in descriptions turns into one XML file per plug-in and is read back,
 * with made-up descriptions so that no plug-in has to exist. The name tests work on strings alone.
 * The folder tests keep their files in a temporary home and compare the whole listing as one
 * string, so a surplus file shows up just as a missing one does. The last test hands a written
 * folder to PluginManager and compares its unsorted and sorted lists.
 */
#include "FolderListing.h"

#include "engine/PluginDescriptionFolder.h"
#include "engine/PluginManager.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    juce::PluginDescription describe (const juce::String& name, const juce::String& format, const juce::String& identifier)
    {
        juce::PluginDescription description;
        description.name = name;
        description.pluginFormatName = format;
        description.fileOrIdentifier = identifier;
        description.manufacturerName = "Wirebank";
        return description;
    }

    juce::String joined (const juce::StringArray& names)
    {
        return names.joinIntoString ("|");
    }

    class DescriptionFolder : public TemporaryHomeTest
    {
    protected:
        juce::File folder() const { return home().getChildFile (".Wirebank/plugins"); }
    };
}

TEST (PluginDescriptionNames, StayInsideTheFolder)
{
    // A separator, a control character, a ".." and a leading dot become one underscore each, outer
    // blanks go, and a name with nothing left becomes "_". In "../escape" the ".." gives one
    // underscore and the "/" another, hence "__escape".
    const struct { const char* name; const char* safe; } cases[] {
        { "Gain", "Gain" },
        { "EQ 3/4", "EQ 3_4" },
        { "a\\b", "a_b" },
        { "..", "_" },
        { "../escape", "__escape" },
        { ".hidden", "_hidden" },
        { "x..y", "x_y" },
        { "tab\tand\nline", "tab_and_line" },
        { "  blanks  ", "blanks" },
        { "", "_" },
        { "/", "_" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginDescriptionFolder::safeName (juce::String::fromUTF8 (c.name)), c.safe) << c.name;

    EXPECT_EQ (PluginDescriptionFolder::safeName (juce::String::fromUTF8 ("Größe ÜBER")), juce::String::fromUTF8 ("Größe ÜBER"));

    // The limit counts bytes, not characters: "ä" takes two bytes in UTF-8, so 300 of them are 600
    // bytes and at most 100 fit into 200. More than 90 left shows that the cut comes close to the
    // limit.
    const auto longName = PluginDescriptionFolder::safeName (juce::String::repeatedString (juce::String::fromUTF8 ("ä"), 300));
    EXPECT_LE (longName.getNumBytesAsUTF8(), 200u);
    EXPECT_GT (longName.length(), 90);
}

TEST (PluginDescriptionNames, APluginInTwoFormatsKeepsBothAndTheVst3KeepsThePlainName)
{
    const juce::Array<juce::PluginDescription> list {
        describe ("Gain", "LV2", "urn:gain"),
        describe ("Gain", "VST3", "/p/Gain.vst3"),
        describe ("Gain", "LV2", "urn:gain-2"),
        describe ("Other", "LV2", "urn:other"),
        describe ("Gain (LV2)", "VST3", "/p/Odd.vst3"),
    };

    // VST3 names are given out first, so "Gain" and "Gain (LV2)" are gone before the LV2 ones get
    // a turn. "urn:gain" finds both taken and ends as "Gain (LV2 2)", "urn:gain-2" gets the next
    // number, and "Other" has no rival and needs no suffix.
    const juce::StringArray expected { "Gain (LV2 2)", "Gain", "Gain (LV2 3)", "Other", "Gain (LV2)" };
    EXPECT_EQ (joined (PluginDescriptionFolder::assignFileNames (list)), joined (expected));

    // The names follow the plug-ins, not their order in the list.
    juce::Array<juce::PluginDescription> reversed;
    for (int i = list.size(); --i >= 0;)
        reversed.add (list[i]);
    // Same pairs, other order: "urn:gain-2" now comes before "urn:gain" and must still get the 3.
    juce::StringArray expectedReversed;
    for (int i = expected.size(); --i >= 0;)
        expectedReversed.add (expected[i]);
    EXPECT_EQ (joined (PluginDescriptionFolder::assignFileNames (reversed)), joined (expectedReversed));

    // A long name still leaves room for the format and ends unique.
    const auto longName = juce::String::repeatedString ("n", 400);
    const auto names = PluginDescriptionFolder::assignFileNames ({ describe (longName, "VST3", "/a"), describe (longName, "LV2", "urn:a") });
    EXPECT_NE (names[0], names[1]);
    // The name has to be shortened before the suffix is added; cutting afterwards would drop the
    // suffix and leave both names equal.
    EXPECT_TRUE (names[1].endsWith (" (LV2)"));
}

TEST_F (DescriptionFolder, WritingMakesTheFolderAnImageOfTheListAndIsStableOnRewrite)
{
    ASSERT_TRUE (folder().createDirectory().wasOk());
    ASSERT_TRUE (folder().getChildFile ("Removed Plugin").replaceWithText ("<PLUGIN name=\"Removed Plugin\"/>"));
    // The folder mirrors the list completely, so even a hidden file that never was a description
    // has to go. fileNamesIn() would list it, as it does not skip hidden files.
    ASSERT_TRUE (folder().getChildFile (".hand made").replaceWithText ("whatever"));

    const juce::Array<juce::PluginDescription> list {
        describe ("Gain", "VST3", "/p/Gain.vst3"),
        describe ("Gain", "LV2", "urn:gain"),
        describe ("../../outside", "LV2", "urn:evil"),
    };

    ASSERT_TRUE (PluginDescriptionFolder::write (folder(), list).wasOk());
    EXPECT_EQ (fileNamesIn (folder()), juce::String ("Gain|Gain (LV2)|____outside"));
    // One step up from the plugins folder is .Wirebank and two are the home, the places an
    // unchanged "../../outside" could reach.
    EXPECT_FALSE (home().getChildFile (".Wirebank/outside").exists());
    EXPECT_FALSE (home().getChildFile ("outside").exists());

    const auto xml = juce::parseXML (folder().getChildFile ("Gain (LV2)"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGIN");
    // The file stores the assigned name, not the plug-in's own "Gain". That keeps a rewrite
    // stable: read back, the two names already differ and get no further suffix.
    EXPECT_EQ (xml->getStringAttribute ("name"), "Gain (LV2)");
    EXPECT_EQ (xml->getStringAttribute ("file"), "urn:gain");

    // Read back and written again: the same files with the same names.
    const auto reread = PluginDescriptionFolder::read (folder());
    ASSERT_EQ (reread.size(), 3);
    ASSERT_TRUE (PluginDescriptionFolder::write (folder(), reread).wasOk());
    EXPECT_EQ (fileNamesIn (folder()), juce::String ("Gain|Gain (LV2)|____outside"));

    // An empty list empties the folder.
    ASSERT_TRUE (PluginDescriptionFolder::write (folder(), {}).wasOk());
    EXPECT_EQ (fileNamesIn (folder()), juce::String());
}

TEST_F (DescriptionFolder, AFailedWriteKeepsTheOldFileAndStillRemovesTheStaleOnes)
{
    ASSERT_TRUE (folder().createDirectory().wasOk());
    ASSERT_TRUE (folder().getChildFile ("Stale").replaceWithText ("<PLUGIN name=\"Stale\"/>"));
    ASSERT_TRUE (folder().getChildFile ("Kept").replaceWithText ("<PLUGIN name=\"Kept\" file=\"old\"/>"));

    // "Blocked" cannot be written: a folder of that name stands in the way.
    ASSERT_TRUE (folder().getChildFile ("Blocked").createDirectory().wasOk());
    ASSERT_TRUE (folder().getChildFile ("Blocked/inside").replaceWithText ("x"));

    const auto result = PluginDescriptionFolder::write (folder(), { describe ("Kept", "VST3", "/new/Kept.vst3"),
                                                                    describe ("Blocked", "VST3", "/new/Blocked.vst3") });
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Blocked"));
    // One entry that fails does not end the write: "Stale" is still removed and "Kept" is still
    // replaced, while the obstacle stays.
    EXPECT_EQ (fileNamesIn (folder()), juce::String ("Blocked|Kept"));
    EXPECT_EQ (juce::parseXML (folder().getChildFile ("Kept"))->getStringAttribute ("file"), "/new/Kept.vst3");
}

TEST_F (DescriptionFolder, ReadingSkipsFilesThatAreNoPluginDescription)
{
    ASSERT_TRUE (folder().createDirectory().wasOk());
    ASSERT_TRUE (folder().getChildFile ("Not XML").replaceWithText ("just text <"));
    ASSERT_TRUE (folder().getChildFile ("Other root").replaceWithText ("<SOMETHING name=\"x\"/>"));
    ASSERT_TRUE (PluginDescriptionFolder::write (folder(), { describe (".Hidden", "VST3", "/h.vst3") }).wasOk());
    // The write() above cleared out both foreign files, so they are put back for read() to meet.
    ASSERT_TRUE (folder().getChildFile ("Not XML").replaceWithText ("just text <"));
    ASSERT_TRUE (folder().getChildFile ("Other root").replaceWithText ("<SOMETHING name=\"x\"/>"));
    // A hidden file with a valid description, placed without write(): reading goes by the content,
    // not by the file name.
    ASSERT_TRUE (folder().getChildFile (".dotfile").replaceWithText (describe ("Dotted", "LV2", "urn:d").createXml()->toString()));

    juce::StringArray names;
    for (const auto& description : PluginDescriptionFolder::read (folder()))
        names.add (description.name);
    names.sort (false);
    EXPECT_EQ (joined (names), juce::String ("Dotted|_Hidden"));

    EXPECT_TRUE (PluginDescriptionFolder::read (home().getChildFile ("missing")).isEmpty());
}

TEST_F (DescriptionFolder, TheManagerListsTheNamesFromTheFolderAndSortsThemOnce)
{
    ASSERT_TRUE (PluginDescriptionFolder::write (folder(), { describe ("beta", "VST3", "/b"), describe ("Alpha", "VST3", "/a"),
                                                             describe ("Gamma", "LV2", "urn:g") }).wasOk());
    PluginManager manager;
    EXPECT_TRUE (manager.getAvailablePlugins().isEmpty());
    EXPECT_TRUE (manager.getFormatManager().getNumFormats() >= 2);

    manager.addNamesFromDescriptionFolder();
    // A copy, so sorting it leaves the manager's own order alone. This sort respects case, which
    // puts the capitals before "beta".
    auto available = manager.getAvailablePlugins();
    available.sort (false);
    EXPECT_EQ (joined (available), juce::String ("Alpha|Gamma|beta"));

    const auto& sorted = manager.getPlugins();
    EXPECT_EQ (joined (sorted), juce::String ("Alpha|beta|Gamma"));

    // A name added after the first getPlugins() call reaches the available names but not the
    // sorted list, which stays the same object with the same contents.
    manager.addPluginName ("aardvark");
    EXPECT_EQ (&manager.getPlugins(), &sorted);
    EXPECT_EQ (joined (manager.getPlugins()), juce::String ("Alpha|beta|Gamma"));
    EXPECT_TRUE (manager.getAvailablePlugins().contains ("aardvark"));
}
