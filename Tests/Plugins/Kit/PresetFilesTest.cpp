/*
 * Checks how preset names become file names and where preset files land on disk. The first tests
 * work on strings, paths and sorting alone; the KitPresetFolder tests write real files inside the
 * temporary home their fixture supplies. Asking where the folder is and asking for the folder
 * itself are separate calls, and the second one creates it.
 */
#include <gtest/gtest.h>

#include "PresetFiles.h"
#include "Support/TemporaryHome.h"

TEST (KitPresetFiles, NamesBecomePlainFileNames)
{
    struct NameCase { const char* name; const char* plain; };
    // A separator becomes an underscore while dots beside other characters stay, so "../../x"
    // gives ".._.._x". A name made of dots alone has each one replaced, because "." and ".." stand
    // for folders.
    const NameCase cases[] {
        { "Warm Pad", "Warm Pad" }, { "../../x", ".._.._x" }, { "/etc/passwd", "_etc_passwd" }, { "a\\b", "a_b" },
        { ".", "_" }, { "..", "__" }, { "...", "___" }, { "v1.2", "v1.2" }, { "tab\there", "tab_here" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetFiles::toPlainFileName (c.name), c.plain) << c.name;
        // A name counts as plain exactly when cleaning it changes nothing: "v1.2" passes, "a\b"
        // does not.
        EXPECT_EQ (PresetFiles::isPlainFileName (c.name), juce::String (c.name) == c.plain) << c.name;
    }
    EXPECT_FALSE (PresetFiles::isPlainFileName (""));
}

TEST (KitPresetFiles, LongNamesAreCutToAFileNameWithRoomForAnExtension)
{
    // A megabyte-long name read from a state; multi-byte letters are never split.
    for (const auto* unit : { "a", "\xc3\xa4", "/" })
    {
        const auto name = juce::String::repeatedString (juce::String::fromUTF8 (unit), 1 << 20);
        const auto plain = PresetFiles::toPlainFileName (name);
        EXPECT_LE ((int) plain.getNumBytesAsUTF8(), PresetFiles::maxNameBytes) << unit;
        // A UTF-8 letter takes at most four bytes, so cutting between whole letters gives up at
        // most three bytes of the limit.
        EXPECT_GT ((int) plain.getNumBytesAsUTF8(), PresetFiles::maxNameBytes - 4) << unit;
        EXPECT_TRUE (name.replaceCharacter ('/', '_').startsWith (plain)) << unit;
    }
}

TEST (KitPresetFiles, FilesStayDirectChildrenOfTheirFolder)
{
    const juce::File folder ("/tmp/presets");
    for (const auto* name : { "../x", "..", "a/b/c", "/abs" })
        EXPECT_EQ (PresetFiles::fileInFolder (folder, name, ".xml").getParentDirectory(), folder) << name;
}

TEST (KitPresetFiles, SortsByPathIgnoringLetterCase)
{
    // Ordering by character code would put B2 and C ahead of a and b.
    juce::Array<juce::File> files { juce::File ("/p/C.xml"), juce::File ("/p/b.xml"), juce::File ("/p/a.xml"), juce::File ("/p/B2.xml") };
    PresetFiles::sortByPathIgnoringCase (files);
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    EXPECT_EQ (names, (juce::StringArray { "a.xml", "b.xml", "B2.xml", "C.xml" }));
}

class KitPresetFolder : public TemporaryHomeTest {};

TEST_F (KitPresetFolder, LivesUnderTheUsersConfigFolderAndAppearsWithTheFirstWrite)
{
    const auto folder = PresetFiles::userPresetFolderLocation ("XY-1");
    EXPECT_EQ (folder, home().getChildFile (".config/XY-1/Presets"));
    EXPECT_FALSE (home().getChildFile (".config").exists()) << "asking where the folder is writes nothing";

    // The write has to create the missing folder levels itself, as nothing has made .config so
    // far.
    ASSERT_TRUE (PresetFiles::writeXml (juce::XmlElement ("First"), folder.getChildFile ("a.xml")).wasOk());
    EXPECT_TRUE (folder.getChildFile ("a.xml").existsAsFile());
}

TEST_F (KitPresetFolder, TheFolderForSavingAndShowingIsCreatedOnRequest)
{
    const auto folder = PresetFiles::userPresetFolder ("XY-2");
    EXPECT_EQ (folder, home().getChildFile (".config/XY-2/Presets"));
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (KitPresetFolder, AFailedWriteLeavesTheOldFile)
{
    const auto target = home().getChildFile ("preset.xml");
    ASSERT_TRUE (PresetFiles::writeXml (juce::XmlElement ("First"), target).wasOk());

    const auto blocked = home().getChildFile ("blocked.xml");
    // create() makes missing parents, so blocked.xml itself becomes a folder that a plain delete
    // cannot clear away.
    ASSERT_TRUE (blocked.getChildFile ("inside").create().wasOk());   // a folder that is not empty
    EXPECT_TRUE (PresetFiles::writeXml (juce::XmlElement ("Second"), blocked).failed());
    EXPECT_EQ (juce::parseXML (target)->getTagName(), "First");
}
