/*
 * Tests the logger and its panel, the installer for carried folders, the crash report helpers and
 * the splash screen by calling them inside the test process. Most cases lay out real files below
 * the fixture's temporary home and then read back what the code under test left there. The logger
 * and the settings are shared instances that outlive a test, so tests that count log lines first
 * read past the older ones, and the splash test sets its setting before relying on it. Button
 * clicks arrive through the message loop, which has to run briefly before their effect can be
 * checked.
 */
#include "app/CarriedDataInstaller.h"
#include "app/CrashHandler.h"
#include "app/LogView.h"
#include "app/SplashScreenComponent.h"
#include "app/WirebankLogger.h"
#include "project/Settings.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
    // Creates the parent folders first, so a test can build a whole tree by naming just its files.
    // The file is handed back so that a caller can keep it while writing it.
    juce::File writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // Builds the string from pointer and length, because one of the trim cases holds NUL bytes
    // that would end a C string early.
    std::string readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }
}

using ShellFiles = TemporaryHomeTest;

TEST_F (ShellFiles, LogTrimKeepsTheLastMebibyteFromALineStartAndAlwaysCuts)
{
    constexpr juce::int64 max = 1024 * 1024;

    struct Case { const char* description; std::string content; std::string expectedStart; juce::int64 expectedSize; };
    const std::string exact ((size_t) max, 'a');
    // 100 + (max - 50) + 1 + 49 bytes make max + 100, so the last MiB starts at the first 'y'. The
    // cut then moves on past the line break and leaves the 49 'z'.
    const std::string withBreak = std::string (100, 'x') + std::string ((size_t) max - 50, 'y') + "\n" + std::string (49, 'z');
    const std::string noBreak ((size_t) max * 2, 'q');
    // Of max + 10 bytes the last MiB starts at byte 10, still inside the NULs, and there is no
    // line break to move to, so the full max bytes stay.
    const std::string nulBytes = std::string ((size_t) max, '\0') + std::string (10, 'n');
    // A tail that starts inside a three-byte character: the cut moves to the next whole one.
    const std::string splitCharacter = "ab" + std::string ("\xe2\x80\x94") + std::string ((size_t) max - 2, 'w');

    // In the split character case the total is 2 + 3 + (max - 2) = max + 3 bytes, so the last MiB
    // starts at byte 3, the second byte of the dash. Skipping its two remaining bytes leaves max -
    // 2. The expected NUL start is built with a length, since a plain literal would compare as
    // empty.
    const Case cases[] = {
        { "exactly one MiB stays", exact, "aaa", max },
        { "one byte more is cut after the first line break", withBreak, "zzz", 49 },
        { "no line break: cut to the last MiB anyway", noBreak, "qqq", max },
        { "NUL bytes do not stop the cut", nulBytes, std::string (3, '\0'), max },
        { "never inside a UTF-8 character", splitCharacter, "www", max - 2 },
    };

    const auto file = home().getChildFile ("log.txt");

    for (const auto& c : cases)
    {
        writeBytes (file, c.content);
        ASSERT_TRUE (WirebankLogger::trimToTail (file, max)) << c.description;
        const auto result = readBytes (file);
        EXPECT_EQ ((juce::int64) result.size(), c.expectedSize) << c.description;
        EXPECT_EQ (result.substr (0, 3), c.expectedStart) << c.description;
    }

    // The cases all reuse one log file, so a second file here could only be something the trimming
    // had left.
    EXPECT_EQ (home().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left behind";
}

TEST_F (ShellFiles, LoggerKeepsTheNewest4000LinesAndThePanelShowsThemOnce)
{
    auto& logger = WirebankLogger::get();
    juce::int64 lastSeen = 0;
    logger.readSince (lastSeen);  // whatever earlier tests logged

    LogView view;
    // Polling first takes in the lines of earlier tests, and Clear then removes them, so the
    // counts below cover this test's lines alone.
    view.poll();
    view.getClearButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (view.getDocument().getNumCharacters(), 0);

    for (int i = 1; i <= 5000; ++i)
        logger.logMessage ("line " + juce::String (i));

    // 5000 lines go into a buffer that keeps 4000, so the oldest one left is 5000 - 4000 + 1 =
    // 1001.
    const auto entries = logger.readSince (lastSeen);
    ASSERT_EQ (entries.size(), 4000u);
    EXPECT_TRUE (entries.front().second.endsWith ("  line 1001"));
    EXPECT_TRUE (entries.back().second.endsWith ("  line 5000"));
    EXPECT_TRUE (entries.front().second.matchesWildcard ("??:??:??  line 1001", false)) << entries.front().second;

    // The panel keeps its own read position: the readSince call above has already fetched these
    // lines, yet the panel still receives all 4000.
    EXPECT_EQ (view.poll(), 4000) << "the panel shows only what the buffer still holds";
    EXPECT_TRUE (view.getDocument().getAllContent().startsWith (entries.front().second));

    view.getClearButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    logger.logMessage ("after clear");
    // Clearing empties the document but does not rewind the panel's position, so the next poll
    // brings just the one new line.
    EXPECT_EQ (view.poll(), 1);
    EXPECT_TRUE (view.getDocument().getAllContent().endsWith ("  after clear\n"));
    EXPECT_EQ (view.getDocument().getAllContent().indexOf ("line"), -1) << "cleared lines do not come back";
}

TEST_F (ShellFiles, TheLogFileStaysWithinItsCapWhileRunning)
{
    auto& logger = WirebankLogger::get();
    logger.openLogFile ("Wirebank", "test");
    const auto file = logger.getOpenLogFile();
    ASSERT_TRUE (file.existsAsFile());

    // Three times the cap, as a flood of requests or a chatty plug-in writes it.
    const auto line = juce::String::repeatedString ("x", 1000);
    // Each line is longer than 1000 bytes, as a number and a time stamp are added to the 1000 'x',
    // so this many lines amount to about three times the cap or more.
    const auto lines = 3 * (int) (WirebankLogger::maxFileBytes / 1000);

    for (int i = 0; i < lines; ++i)
    {
        logger.logMessage (juce::String (i) + " " + line);
        // Checked after each line, because a size taken at the end would miss a file that had
        // grown in between. The 2048 bytes leave room for about two such lines above the cap.
        ASSERT_LE (file.getSize(), WirebankLogger::maxFileBytes + 2048) << "after line " << i;
    }

    logger.logMessage ("the newest line");
    logger.closeLogFile();

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.trimEnd().endsWith ("the newest line"));
    EXPECT_TRUE (text.contains ("  " + juce::String (lines - 1) + " x")) << "the newest lines are kept";
    EXPECT_FALSE (text.contains ("  0 x")) << "the oldest are gone";
}

TEST_F (ShellFiles, LoggerAcceptsLinesFromManyThreads)
{
    auto& logger = WirebankLogger::get();
    juce::int64 lastSeen = 0;
    logger.readSince (lastSeen);

    std::vector<std::thread> threads;

    // 4 threads with 500 lines each make 2000, well below the 4000 the buffer holds, so a smaller
    // count would mean lost lines and not dropped old ones.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&logger, t] { for (int i = 0; i < 500; ++i) logger.logMessage ("thread " + juce::String (t)); });

    for (auto& thread : threads)
        thread.join();

    const auto entries = logger.readSince (lastSeen);
    ASSERT_EQ (entries.size(), 2000u);

    // Neighbouring numbers that differ by exactly one also show that no two threads were given the
    // same number.
    for (size_t i = 1; i < entries.size(); ++i)
        ASSERT_EQ (entries[i].first, entries[i - 1].first + 1) << "sequence numbers have no gaps";
}

TEST_F (ShellFiles, CarriedFoldersGoOnlyIntoMissingOrEmptyTargets)
{
    const auto root = home().getChildFile ("carried");
    writeBytes (root.getChildFile ("InitialData/macros/hello.js"), "print(1)");
    // The extra folder level checks that the copy goes down into subfolders.
    writeBytes (root.getChildFile ("InitialData/modules/sub/osc.wrk"), "<x/>");
    writeBytes (root.getChildFile ("InitialPlugins/VST3/ZZ-1.vst3/Contents/x86_64-linux/ZZ-1.so"), "new");
    writeBytes (root.getChildFile ("InitialPlugins/VST3/YY-1.vst3/Contents/x86_64-linux/YY-1.so"), "new");
    writeBytes (root.getChildFile ("InitialPlugins/VST3/readme.txt"), "not a bundle");
    writeBytes (root.getChildFile ("InitialPlugins/LV2/ZZ-1.lv2/manifest.ttl"), "new");

    const auto user = home().getChildFile (".Wirebank");
    const auto vst3 = home().getChildFile (".vst3"), lv2 = home().getChildFile (".lv2");

    // The user's macros hold only a hidden file: left alone. Modules exist but are empty: filled.
    writeBytes (user.getChildFile ("macros/.keep"), "k");
    user.getChildFile ("modules").createDirectory();
    // An installed older build is never replaced.
    writeBytes (vst3.getChildFile ("YY-1.vst3/Contents/x86_64-linux/YY-1.so"), "old");
    // What an interrupted copy left behind is cleared, not taken for an installed bundle.
    writeBytes (lv2.getChildFile (".ZZ-1.lv2.installing/half"), "half");

    CarriedDataInstaller::installAll (root, user, vst3, lv2);

    // The hidden .keep file counts as content, so the macros folder is not empty and receives
    // nothing.
    EXPECT_FALSE (user.getChildFile ("macros/hello.js").exists());
    EXPECT_EQ (user.getChildFile ("modules/sub/osc.wrk").loadFileAsString(), "<x/>");
    EXPECT_EQ (vst3.getChildFile ("ZZ-1.vst3/Contents/x86_64-linux/ZZ-1.so").loadFileAsString(), "new");
    EXPECT_EQ (vst3.getChildFile ("YY-1.vst3/Contents/x86_64-linux/YY-1.so").loadFileAsString(), "old");
    EXPECT_FALSE (vst3.getChildFile ("readme.txt").exists());
    EXPECT_EQ (lv2.getChildFile ("ZZ-1.lv2/manifest.ttl").loadFileAsString(), "new");
    EXPECT_FALSE (lv2.getChildFile (".ZZ-1.lv2.installing").exists());

    // A bundle the user deleted comes back at the next start.
    vst3.getChildFile ("ZZ-1.vst3").deleteRecursively();
    // The second run finds the first run's results in place and has just the deleted bundle to
    // bring back, since whether to copy is decided by what exists in the target.
    CarriedDataInstaller::installAll (root, user, vst3, lv2);
    EXPECT_TRUE (vst3.getChildFile ("ZZ-1.vst3/Contents/x86_64-linux/ZZ-1.so").existsAsFile());
}

TEST_F (ShellFiles, ACopyThatFailsLeavesNoTargetBehind)
{
    const auto root = home().getChildFile ("carried");
    writeBytes (root.getChildFile ("InitialPlugins/VST3/ZZ-1.vst3/plugin.so"), "x");
    const auto unreadable = writeBytes (root.getChildFile ("InitialPlugins/VST3/ZZ-1.vst3/secret"), "x");
    ASSERT_TRUE (unreadable.setReadOnly (true));
    ::chmod (unreadable.getFullPathName().toRawUTF8(), 0);

    // Root is not bound by permission bits, so the copy would succeed and there would be no
    // failure to observe.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";

    const auto vst3 = home().getChildFile (".vst3");
    // One unreadable file out of two fails the whole bundle: the result is 0 and even the readable
    // plugin.so must not remain in the target.
    EXPECT_EQ (CarriedDataInstaller::installBundles (root.getChildFile ("InitialPlugins/VST3"), ".vst3", vst3), 0);
    EXPECT_FALSE (vst3.getChildFile ("ZZ-1.vst3").exists()) << "a failed copy leaves nothing a later start would skip";
}

TEST (CrashReportNames, TimeIsFormattedWithoutTheLibraryLikeJuceFormatsIt)
{
    // The offset is in seconds and is added to the UTC time: 9:34:05 with 3600 becomes 10:34:05,
    // and 23:59:59 with -3600 becomes 22:59:59. The file name pads its fields to a fixed width,
    // while the text leaves day and hour unpadded. 1709164799 and 1709164800 lie on either side of
    // the midnight before a leap day, and 951782400 checks that 2000, divisible by 400, is a leap
    // year.
    struct Case { juce::int64 utc; int offset; const char* file; const char* time; };
    const Case cases[] = {
        { 0, 0, "crash-19700101-000000.log", "1 Jan 1970 0:00:00" },
        { 1797240845, 0, "crash-20261214-093405.log", "14 Dec 2026 9:34:05" },
        { 1797240845, 3600, "crash-20261214-103405.log", "14 Dec 2026 10:34:05" },
        { 1709164799, 0, "crash-20240228-235959.log", "28 Feb 2024 23:59:59" },
        { 1709164800, 0, "crash-20240229-000000.log", "29 Feb 2024 0:00:00" },
        { 1704067199, -3600, "crash-20231231-225959.log", "31 Dec 2023 22:59:59" },
        { 951782400, 0, "crash-20000229-000000.log", "29 Feb 2000 0:00:00" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (CrashHandler::reportFileName (c.utc, c.offset), c.file) << c.utc;
        EXPECT_EQ (CrashHandler::reportTimeText (c.utc, c.offset), c.time) << c.utc;
    }
}

TEST_F (ShellFiles, ReportsNewerThanThePreviousStartAreOfferedOnce)
{
    const auto folder = CrashHandler::getCrashDir();
    ASSERT_TRUE (folder.createDirectory());

    const auto now = juce::Time::getCurrentTime();
    // Sets the modification time by hand, because reports are chosen by comparing that time with
    // the startup marker's.
    const auto make = [&folder] (const juce::String& name, juce::Time modified)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("report");
        file.setLastModificationTime (modified);
        return file;
    };

    // No marker yet: every report with a real time counts.
    make ("crash-20260101-000000.log", now - juce::RelativeTime::hours (5));
    const auto newest = make ("crash-20260102-000000.log", now - juce::RelativeTime::hours (1));
    // This file carries the latest time of all and the folder below has a fitting name, so
    // together they check that a report must both match the name pattern and be a regular file.
    make ("notes.txt", now);
    folder.getChildFile ("crash-folder.log").createDirectory();

    // Taking the reports also renews the startup marker, which is why the same call further down
    // returns nothing for the same files.
    const auto first = CrashHandler::takeReportsSinceLastStart();
    ASSERT_EQ (first.size(), 2);
    EXPECT_EQ (first.getFirst(), newest);

    const auto message = CrashHandler::describeReports (first);
    EXPECT_TRUE (message.contains ("2 crash reports were saved to:\n" + folder.getFullPathName())) << message;
    EXPECT_TRUE (message.contains ("Most recent: crash-20260102-000000.log")) << message;
    EXPECT_TRUE (message.endsWith ("Show in file manager?"));

    EXPECT_TRUE (CrashHandler::takeReportsSinceLastStart().isEmpty()) << "offered at one start only";

    juce::Thread::sleep (20);
    // Dated one second ahead, so the report is clearly later than the marker even where file times
    // are coarse.
    make ("crash-20260103-000000.log", juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1));
    const auto one = CrashHandler::takeReportsSinceLastStart();
    ASSERT_EQ (one.size(), 1);
    EXPECT_TRUE (CrashHandler::describeReports (one).contains ("1 crash report were saved to:"));

    // A crash within the clock tick of the start: the report carries the
    // marker's very time (files take their times from a coarse clock).
    ASSERT_TRUE (one.getFirst().deleteFile());   // dated a second ahead, it would count again
    struct stat marker {};
    // Read after the last call that renewed the marker, so this is the time the next call compares
    // with.
    ASSERT_EQ (::stat (CrashHandler::getStartupMarker().getFullPathName().toRawUTF8(), &marker), 0);
    const auto sameTick = folder.getChildFile ("crash-20260104-000000.log");
    ASSERT_TRUE (sameTick.replaceWithText ("report"));
    const timespec times[2] { marker.st_mtim, marker.st_mtim };
    // Sets access and modification time to the nanosecond. juce::Time holds whole milliseconds and
    // could not reproduce the marker's time exactly. That the report still counts shows that equal
    // times are included.
    ASSERT_EQ (::utimensat (AT_FDCWD, sameTick.getFullPathName().toRawUTF8(), times, 0), 0);
    const auto early = CrashHandler::takeReportsSinceLastStart();
    ASSERT_EQ (early.size(), 1);
    EXPECT_EQ (early.getFirst(), sameTick);
}

TEST_F (ShellFiles, SplashSizeFollowsThePictureAndItsToggleWritesTheSetting)
{
    // The expected heights are the picture's height plus 56: 300 + 56 = 356. 1560 x 1008 is
    // reduced to a width of 800, which gives a height of 516.9, cut to 516, and 516 + 56 = 572.
    // The small picture is not enlarged, and without a picture the size is 720 x (480 + 56).
    struct Case { int width, height, expectedWidth, expectedHeight; };
    const Case cases[] = { { 1560, 1008, 800, 572 }, { 400, 300, 400, 356 }, { 0, 0, 720, 536 } };

    for (const auto& c : cases)
    {
        const auto picture = c.width > 0 ? juce::Image (juce::Image::RGB, c.width, c.height, true) : juce::Image();
        EXPECT_EQ (SplashScreenComponent::sizeFor (picture), juce::Rectangle<int> (c.expectedWidth, c.expectedHeight)) << c.width;
    }

    const auto carried = SplashScreenComponent::getPicture();
    EXPECT_EQ (carried.getBounds(), juce::Rectangle<int> (1560, 1008));

    auto& settings = Settings::getInstance();
    settings.showSplashOnStartup = true;
    const auto file = Settings::getSettingsFile();
    file.deleteFile();

    SplashScreenComponent splash;
    // The toggle says "don't show", so it is the inverse of the setting: off while
    // showSplashOnStartup is true.
    EXPECT_FALSE (splash.getDontShowToggle().getToggleState());

    splash.getDontShowToggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_FALSE (settings.showSplashOnStartup);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("showSplashOnStartup"), "0");

    // The second click checks the way back and leaves the shared setting at true, as it was when
    // the splash was made.
    splash.getDontShowToggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_TRUE (settings.showSplashOnStartup);
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("showSplashOnStartup"), "1");
}
