/*
 * Checks how Project keeps its list of recent paths, both in memory and in recent.xml under a
 * temporary home. The Project outlives each test, so the fixture empties the list before and after
 * it. Some tests add paths and read the file back, others write a file first and then load it or
 * add to it. Together they fix the rules: at most six entries with the oldest first, no
 * duplicates, and a list that stays usable when the file cannot be read or written.
 */
#include "project/Project.h"

#include "Support/TemporaryHome.h"

namespace
{
    // Collects what the code under test logs.
    struct CapturingLogger : juce::Logger
    {
        CapturingLogger() { juce::Logger::setCurrentLogger (this); }
        // JUCE keeps only a raw pointer to the current logger, so it is reset before this object
        // goes away.
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };

    // Turns short names into full paths: "a" becomes "/music/a.wbp".
    juce::StringArray paths (std::initializer_list<const char*> names)
    {
        juce::StringArray result;

        for (auto* name : names)
            result.add (juce::String ("/music/") + name + ".wbp");

        return result;
    }

    // Parses the file directly instead of calling loadRecentFileList, so that writing is checked
    // apart from loading. A missing or malformed file gives an empty list, a child without a path
    // an empty string.
    juce::StringArray readRecentFile (const juce::File& file)
    {
        juce::StringArray result;
        const auto xml = juce::parseXML (file);

        if (xml != nullptr)
            for (auto* child : xml->getChildIterator())
                result.add (child->getStringAttribute ("path"));

        return result;
    }
}

class RecentFiles : public TemporaryHomeTest
{
protected:
    void SetUp() override { project().recentFiles.clear(); }
    void TearDown() override { project().recentFiles.clear(); }

    static Project& project() { return *Project::getInstance(); }

    juce::File recentFile() const { return home().getChildFile (".Wirebank/recent.xml"); }

    // ASSERT_TRUE needs a void function and leaves only this helper, so after a failure the
    // calling test still runs on.
    void addAll (const juce::StringArray& list)
    {
        for (auto& path : list)
            ASSERT_TRUE (project().addRecentFile (path));
    }

    void writeRecentFile (const juce::String& text) const
    {
        // The folder may not exist yet in a new home, and the file cannot be written without it.
        ASSERT_TRUE (recentFile().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (recentFile().replaceWithText (text));
    }
};

TEST_F (RecentFiles, SeventhDistinctPathDropsTheOldest)
{
    addAll (paths ({ "a", "b", "c", "d", "e", "f", "g" }));

    // Seven paths compete for six places, so "a", the first one added, has to go.
    EXPECT_EQ (project().recentFiles, paths ({ "b", "c", "d", "e", "f", "g" }));
    EXPECT_EQ (readRecentFile (recentFile()), project().recentFiles);

    const auto xml = juce::parseXML (recentFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("RecentFiles"));
    EXPECT_EQ (xml->getNumChildElements(), 6);
}

TEST_F (RecentFiles, ReaddingAListedPathLeavesTheListAsItIs)
{
    addAll (paths ({ "a", "b", "c", "d", "e", "f" }));

    // "c" is third and stays third: adding it again does not move it to the newest end.
    EXPECT_TRUE (project().addRecentFile ("/music/c.wbp"));

    EXPECT_EQ (project().recentFiles, paths ({ "a", "b", "c", "d", "e", "f" }));
    EXPECT_EQ (readRecentFile (recentFile()), project().recentFiles);
}

TEST_F (RecentFiles, PathsDifferingInCaseAreDistinct)
{
    addAll ({ "/music/Song.wbp", "/music/song.wbp" });
    EXPECT_EQ (project().recentFiles.size(), 2);
}

TEST_F (RecentFiles, AFileWithNineEntriesLoadsAsItsSixNewest)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RecentFiles>\n");

    for (auto& path : paths ({ "1", "2", "3", "4", "5", "6", "7", "8", "9" }))
        text << "  <File path=\"" << path << "\"/>\n";

    writeRecentFile (text + "</RecentFiles>\n");
    project().loadRecentFileList();

    // The file lists the oldest first, so entries 1 to 3 are the ones left out.
    EXPECT_EQ (project().recentFiles, paths ({ "4", "5", "6", "7", "8", "9" }));
}

TEST_F (RecentFiles, LoadingMergesWithoutDuplicatesAndIgnoresTheRootName)
{
    project().recentFiles.add ("/music/b.wbp");
    writeRecentFile ("<?xml version=\"1.0\"?><Whatever><File path=\"/music/a.wbp\"/>"
                     "<File path=\"/music/b.wbp\"/><File/></Whatever>");

    // The first load skips "b", which is already listed, and appends "a" and the empty path of the
    // bare File element. The second load finds all three present and adds nothing.
    project().loadRecentFileList();
    project().loadRecentFileList();

    EXPECT_EQ (project().recentFiles, juce::StringArray ({ "/music/b.wbp", "/music/a.wbp", "" }));
}

TEST_F (RecentFiles, AMissingOrMalformedFileLeavesTheListUnchanged)
{
    project().recentFiles.add ("/music/kept.wbp");

    // No file has been written at this point, so this is the missing case; the malformed one
    // follows.
    project().loadRecentFileList();
    EXPECT_EQ (project().recentFiles, juce::StringArray ({ "/music/kept.wbp" }));

    writeRecentFile ("<RecentFiles><File path=\"/music/x.wbp\"");
    project().loadRecentFileList();
    EXPECT_EQ (project().recentFiles, juce::StringArray ({ "/music/kept.wbp" }));
}

TEST_F (RecentFiles, AFailedWriteIsReportedAndLogged)
{
    // A folder that is not empty where the file should be: nothing can replace it.
    ASSERT_TRUE (recentFile().getChildFile ("keep").create().wasOk());
    // Installed after the set-up, so that it collects only what addRecentFile logs.
    CapturingLogger logger;

    EXPECT_FALSE (project().addRecentFile ("/music/a.wbp"));

    EXPECT_EQ (project().recentFiles, juce::StringArray ({ "/music/a.wbp" })) << "the list keeps the change";
    ASSERT_EQ (logger.lines.size(), 1);
    EXPECT_TRUE (logger.lines[0].contains ("recent.xml"));
    // The failed write must not have removed the folder that stood in its way.
    EXPECT_TRUE (recentFile().isDirectory());
}

TEST_F (RecentFiles, RewritingReplacesTheFileWithoutLeavingTemporaries)
{
    addAll (paths ({ "a", "b" }));
    addAll (paths ({ "c" }));

    EXPECT_EQ (readRecentFile (recentFile()), paths ({ "a", "b", "c" }));
    // The folder may hold recent.xml and nothing else; a temporary file left by one of the three
    // writes would raise the count.
    EXPECT_EQ (recentFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (RecentFiles, AddingBeforeTheListWasReadKeepsTheStoredPaths)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RecentFiles>\n");

    for (auto& path : paths ({ "1", "2", "3", "4", "5", "6" }))
        text << "  <File path=\"" << path << "\"/>\n";

    writeRecentFile (text + "</RecentFiles>\n");

    // A start that opens a project at once records it before anything read the file.
    ASSERT_TRUE (project().addRecentFile ("/music/new.wbp"));

    // The six stored paths and the new one make seven, so "1" is dropped although this test never
    // loaded the list itself.
    const auto expected = paths ({ "2", "3", "4", "5", "6", "new" });
    EXPECT_EQ (project().recentFiles, expected);
    EXPECT_EQ (readRecentFile (recentFile()), expected);

    // A stored path added again keeps its place.
    ASSERT_TRUE (project().addRecentFile ("/music/3.wbp"));
    EXPECT_EQ (readRecentFile (recentFile()), expected);
}
