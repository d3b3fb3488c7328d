/*
 * Gives each XML loader of the application a document nested 100000 levels deep and checks that it
 * refuses the content and falls back to its default or empty result. Running out of stack would
 * end the whole process, so each loader runs in a child process, which the parent test starts with
 * the loader's name in an environment variable. Parent and child share one table, and the child
 * looks up its entry there. The other tests call the XML reader directly, with texts around the
 * depth limit, damaged texts and a FIFO in place of a file.
 */
#include "app/QuickstartComponent.h"
#include "app/docking/DockLayoutStore.h"
#include "app/docking/DockManager.h"
#include "engine/PluginDescriptionFolder.h"
#include "engine/SubprocessPluginScanner.h"
#include "graph/ModuleUtils.h"
#include "project/CheckedPropertiesFile.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"
#include "ui/main/DeviceStateFile.h"
#include "ui/main/FolderMenus.h"
#include "ui/main/PluginMenu.h"

#include "Support/CapturedLog.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <sys/stat.h>

namespace
{
    // Empty in a normal run, where the child's test skips itself.
    constexpr const char* loaderVariable = "WIREBANK_DEEP_XML_LOADER";

    // About 700 KB; JUCE's reader, which descends once per element, runs out
    // of stack long before the end of it.
    juce::String deepDocument (const juce::String& rootTag)
    {
        constexpr int depth = 100000;
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + ">"
               + juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth)
               + "</" + rootTag + ">\n";
    }

    // A failed ASSERT leaves only this function. The loader then still runs, but the test is
    // already marked as failed.
    void write (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // The part of the reader's message before the number, so these checks do not depend on the
    // limit itself.
    const juce::String tooDeep = "nested deeper than";

    // Built by JUCE's own createXml, so the good file has the form that a plug-in description
    // really takes.
    juce::String pluginDescription (const juce::String& name)
    {
        juce::PluginDescription description;
        description.name = name;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = "/usr/lib/vst3/" + name + ".vst3";
        description.manufacturerName = "Test";
        return description.createXml()->toString();
    }

    /** One loader: writes its hostile file, loads it, checks the outcome. */
    struct Loader
    {
        const char* name;
        std::function<void()> run;
    };

    // The entries overwrite files at the application's default paths, so they must run only under
    // a temporary home. Each entry does its own checks and returns nothing; the names are the keys
    // that the child searches for.
    const std::vector<Loader>& loaders()
    {
        static const std::vector<Loader> table {
            { "settings", []
              {
                  write (Settings::getSettingsFile(), deepDocument ("WirebankSettings"));
                  // The capture starts before the load, so that the refusal can be found in it
                  // afterwards.
                  CapturedLog log;
                  Settings settings;
                  EXPECT_FALSE (settings.load());
                  EXPECT_TRUE (settings.showSplashOnStartup) << "a default was lost";
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();
              } },
            { "recent files", []
              {
                  write (Project::getRecentFilesFile(), deepDocument ("RecentFiles"));
                  CapturedLog log;
                  auto& project = *Project::getInstance();
                  project.loadRecentFileList();
                  EXPECT_TRUE (project.recentFiles.isEmpty());
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();
              } },
            { "audio device state", []
              {
                  write (DeviceStateFile::getDefaultFile(), deepDocument ("DEVICESETUP"));
                  CapturedLog log;
                  // An empty optional is how this reader reports that there is no usable state.
                  EXPECT_FALSE (DeviceStateFile (DeviceStateFile::getDefaultFile()).read().has_value());
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();
              } },
            { "dock layout", []
              {
                  const auto file = docking::DockLayoutStore::getDefaultFile();
                  write (file, deepDocument ("Layout"));
                  CapturedLog log;
                  docking::DockManager manager;
                  EXPECT_FALSE (docking::DockLayoutStore (file).restore (manager));
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();
              } },
            { "plug-in descriptions", []
              {
                  // The hostile file costs only itself: the good one beside it is read.
                  const auto folder = PluginDescriptionFolder::getFolder();
                  write (folder.getChildFile ("Hostile"), deepDocument ("PLUGIN"));
                  write (folder.getChildFile ("Good"), pluginDescription ("Good"));
                  CapturedLog log;
                  const auto read = PluginDescriptionFolder::read (folder);
                  // Stops the entry here if the count is wrong, as the next line needs an element
                  // at index 0.
                  ASSERT_EQ (read.size(), 1);
                  EXPECT_EQ (read.getReference (0).name, "Good");
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();

                  // The plug-in menu reads the same folder.
                  PluginMenu::build (folder);
              } },
            { "plug-in scan reply", []
              {
                  juce::OwnedArray<juce::PluginDescription> found;
                  // Takes the reply as text, so no file is written; the check is that no
                  // description was added.
                  SubprocessPluginScanner::addDescriptionsFrom (deepDocument ("PLUGINS"), found);
                  EXPECT_TRUE (found.isEmpty());
              } },
            { "patch and side file", []
              {
                  CapturedLog log;
                  juce::ValueTree tree;
                  EXPECT_TRUE (ModuleUtils::parsePatch (deepDocument ("Module"), tree).failed());
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();
              } },
            { "user module", []
              {
                  // The answer is a plain bool, so a module that cannot be read has to count as no
                  // instrument.
                  const auto file = wirebank::getUserFolder().getChildFile ("modules/Deep.wrk");
                  write (file, deepDocument ("Module"));
                  EXPECT_FALSE (FolderMenus::isInstrumentModule (file));
              } },
            { "quick-start properties", []
              {
                  const auto file = QuickstartComponent::getPropertiesFile();
                  write (file, deepDocument ("PROPERTIES"));
                  CapturedLog log;
                  // This call cannot report an error, so the default value is the sign that the
                  // refused file had no effect.
                  EXPECT_TRUE (QuickstartComponent::getShowOnStartup()) << "the default";
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();
                  // The damaged file gets ".damaged" added to its whole name, extension included.
                  EXPECT_TRUE (file.getSiblingFile (file.getFileName() + ".damaged").existsAsFile()) << "kept for the user";
              } },
            { "plug-in list properties", []
              {
                  const auto file = wirebank::getUserFolder().getChildFile ("plugin.properties");
                  write (file, deepDocument ("PROPERTIES"));
                  CapturedLog log;
                  // Even for a refused file the caller gets an object it can use, only without
                  // properties in it.
                  const auto properties = wirebank::openCheckedPropertiesFile (file);
                  EXPECT_TRUE (properties->getAllProperties().size() == 0);
                  EXPECT_TRUE (log.getText().contains (tooDeep)) << log.getText();
              } },
        };

        return table;
    }
}

// Runs in a child process only (started by the test below), since before the
// mend each of these loads ended the process.
TEST (DeepXml, LoaderInAChildProcess)
{
    const auto name = juce::SystemStats::getEnvironmentVariable (loaderVariable, {});

    if (name.isEmpty())
        GTEST_SKIP() << "runs in a child process";

    const auto found = std::find_if (loaders().begin(), loaders().end(), [&name] (const auto& l) { return name == l.name; });
    // An unknown name must fail, or a renamed entry would pass without testing anything.
    ASSERT_NE (found, loaders().end()) << name;
    found->run();
}

using DeepXmlLoaders = TemporaryHomeTest;

// The loaders run one after another, each in a fresh process, so that a crash in one is reported
// under its name. The home directory is shared by all of them.
TEST_F (DeepXmlLoaders, EachRefusesAHundredThousandLevelsAndTheProcessLives)
{
    for (const auto& loader : loaders())
    {
        SCOPED_TRACE (loader.name);
        juce::StringPairArray environment;
        environment.set (loaderVariable, loader.name);
        const auto child = runTestInChild ("DeepXml.LoaderInAChildProcess", environment, 60000);

        // A process ended by a signal, as on a stack overflow, has no exit code. Only the end of
        // the output is shown, because that is where the cause of death stands.
        ASSERT_TRUE (child.exitCode.has_value()) << "the process died or hung:\n" << child.output.getLastCharacters (4000);
        EXPECT_EQ (*child.exitCode, 0) << child.output.getLastCharacters (4000);
        // An exit code of 0 would also come from a skipped test; this text shows that the loader
        // ran.
        EXPECT_TRUE (child.output.contains ("[  PASSED  ] 1 test")) << child.output.getLastCharacters (4000);
    }
}

TEST (DeepXml, TheReaderTakesWhatTheProgramWritesAndSaysWhyItRefuses)
{
    struct Case { const char* description; juce::String text; bool read; juce::String error; };
    // The first two cases pin the limit from both sides: 256 nested elements are read, 257 are
    // refused. The others each break a different rule and must be refused with the matching
    // reason.
    const Case cases[] = {
        { "256 levels", juce::String::repeatedString ("<a>", 256) + juce::String::repeatedString ("</a>", 256), true, {} },
        { "257 levels", juce::String::repeatedString ("<a>", 257) + juce::String::repeatedString ("</a>", 257), false, "nested deeper than 256" },
        { "cut off", "<a><b></b>", false, "not well-formed XML" },
        { "empty", "", false, "no root element" },
        // Found by fuzzing: JUCE's reader walked past the end of this text.
        { "stray lead bytes", juce::String::fromUTF8 ("<?xml versi\xff\xff\xffK\" a?>\n<a/>"), false, "not valid UTF-8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto read = wirebank::readXml (c.text);
        EXPECT_EQ (read.result.wasOk(), c.read) << read.result.getErrorMessage();
        // The document is there exactly when the result is ok, so callers may test either.
        EXPECT_EQ (read.xml != nullptr, c.read);
        EXPECT_TRUE (read.result.getErrorMessage().contains (c.error)) << read.result.getErrorMessage();
    }
}

TEST_F (DeepXmlLoaders, AFifoInPlaceOfAFileIsRefusedWithoutWaiting)
{
    const auto fifo = home().getChildFile ("settings.xml");
    // Opening a FIFO for reading blocks until a writer appears, and there is none here. The reader
    // has to look at the kind of file before opening it; otherwise this test would hang instead of
    // failing.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto read = wirebank::readXmlFile (fifo);
    EXPECT_TRUE (read.result.failed());
    EXPECT_EQ (read.result.getErrorMessage(), "not a regular file");
}
