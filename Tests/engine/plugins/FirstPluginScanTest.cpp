/*
 * Runs the first plug-in scan against a temporary home in which a fixture plug-in is installed,
 * once to the end and once cancelled. The order is the same in both tests: install, start, wait
 * for the end, then keepFound() to store the results in the description folder. After that,
 * isNeeded() must answer false, even for a cancelled scan.
 */
#include "FixturePlugins.h"

#include "engine/FirstPluginScan.h"
#include "engine/PluginDescriptionFolder.h"

#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

namespace
{
    class FirstPluginScanTest : public TemporaryHomeTest
    {
    protected:
        // The formats look for plug-ins in this test's home.
        FirstPluginScanTest() { formats.addDefaultFormats(); }

        /** The standard folders' plug-ins, less the machine's own (hundreds
            of LV2 plug-ins here), which only take time. */
        static juce::StringArray fixturesAmongTheStandardFiles (juce::AudioPluginFormat& format)
        {
            juce::StringArray fixtures;
            // VST3 files are recognised by the fixture's name in their path, LV2 plug-ins by their
            // URI.
            for (const auto& file : FirstPluginScan::standardFiles (format))
                if (file.contains ("Wirebank Fixture Gain") || file == FixturePlugins::gain.lv2Uri)
                    fixtures.add (file);
            return fixtures;
        }

        static bool waitUntilFinished (FirstPluginScan& scan)
        {
            // Polls every 50 ms for up to two minutes, multiplied by timeScale. On a timeout the
            // state itself is returned, so the caller's assertion fails.
            for (int waited = 0; waited < 120000 * wirebank::test::timeScale && ! scan.isFinished(); waited += 50)
                juce::Thread::sleep (50);

            return scan.isFinished();
        }

        FixturePlugins::UseBuiltApplicationAsWorker useApplication;
        juce::AudioPluginFormatManager formats;
        juce::File folder { PluginDescriptionFolder::getFolder() };
    };
}

TEST_F (FirstPluginScanTest, FindsThePluginsInTheHomesVst3AndLv2FoldersAndKeepsThemAsDescriptions)
{
    FixturePlugins::install (home(), { FixturePlugins::gain });
    ASSERT_TRUE (FirstPluginScan::isNeeded (folder));

    FirstPluginScan scan (formats, fixturesAmongTheStandardFiles);
    scan.start();
    ASSERT_TRUE (waitUntilFinished (scan));
    EXPECT_FALSE (scan.wasCancelled());
    EXPECT_EQ (scan.getProgress(), 1.0);
    EXPECT_EQ (scan.getNumFound(), 2) << "one plug-in each from ~/.vst3 and ~/.lv2";

    ASSERT_TRUE (scan.keepFound (folder).wasOk());
    juce::StringArray names;
    for (const auto& description : PluginDescriptionFolder::read (folder))
        names.add (description.name + " " + description.pluginFormatName);
    // Sorted so that the comparison does not depend on the order in which the descriptions are
    // read; "(" sorts before "V", which puts the LV2 entry first.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), "Wirebank Fixture Gain (LV2) LV2|Wirebank Fixture Gain VST3");
    EXPECT_FALSE (FirstPluginScan::isNeeded (folder)) << "the next start does not scan again";
}

TEST_F (FirstPluginScanTest, ACancelledScanKeepsWhatItFoundAndIsNotRepeated)
{
    FixturePlugins::install (home(), { FixturePlugins::gain });

    FirstPluginScan scan (formats, fixturesAmongTheStandardFiles);
    scan.start();
    // Cancelling straight after the start leaves it to timing whether no plug-in or one was found,
    // so the checks below compare with getNumFound() and not with a fixed number.
    scan.cancel();
    ASSERT_TRUE (waitUntilFinished (scan));
    EXPECT_TRUE (scan.wasCancelled());
    EXPECT_LT (scan.getNumFound(), 2);

    ASSERT_TRUE (scan.keepFound (folder).wasOk());
    // The folder has to exist even if the scan found nothing to put in it.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (PluginDescriptionFolder::read (folder).size(), scan.getNumFound());
    EXPECT_FALSE (FirstPluginScan::isNeeded (folder));
}
