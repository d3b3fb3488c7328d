/*
 * Sends scan and validate requests to worker processes and checks the answer, the time taken and
 * that no worker is left behind. Each request goes through run, which blocks until the coordinator
 * returns; found then turns a scan's payload into descriptions. The fixtures cover a plug-in that
 * works, one that crashes and one that hangs, so a missing answer is told apart by how long it
 * took. The last test goes through SubprocessPluginScanner instead of the fixture's own
 * coordinator.
 */
#include "FixturePlugins.h"

#include "engine/PluginScanCoordinator.h"
#include "engine/PluginScanProtocol.h"
#include "engine/SubprocessPluginScanner.h"

#include "Support/SanitizerBuild.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace PluginScanProtocol;

namespace
{
    /** Requests to real workers of the built application, from a home that
        holds the fixtures as a user's plug-ins. */
    class PluginScanWorkers : public TemporaryHomeTest
    {
    protected:
        // The order given here fixes the indices used below: vst3Paths[0] is the gain fixture, [1]
        // the crashing one and [2] the hanging one.
        PluginScanWorkers()
        {
            vst3Paths = FixturePlugins::install (home(), { FixturePlugins::gain, FixturePlugins::crash, FixturePlugins::hang });
        }

        struct Outcome
        {
            // Keeps a worker that gave no reply apart from one that replied with an empty payload.
            bool answered = false;
            juce::String payload;
            double seconds = 0.0;
        };

        // The two checks after the call run for every request, whether it was answered, timed out,
        // cancelled or could not start, so each test that uses run also covers the clean-up.
        Outcome run (const juce::MemoryBlock& request, int limitMs, std::function<bool()> cancel = nullptr)
        {
            Outcome outcome;
            const auto start = juce::Time::getMillisecondCounterHiRes();
            outcome.answered = coordinator.runRequest (request, limitMs, std::move (cancel), outcome.payload);
            outcome.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

            EXPECT_EQ (coordinator.getWorkerPid(), -1);
            EXPECT_EQ (FixturePlugins::countChildProcesses(), 0) << "a worker outlived its request";
            return outcome;
        }

        // The returned array owns the descriptions, so pointers taken from it are valid just as
        // long as it lives.
        static juce::OwnedArray<juce::PluginDescription> found (const juce::String& payload)
        {
            juce::OwnedArray<juce::PluginDescription> result;
            SubprocessPluginScanner::addDescriptionsFrom (payload, result);
            return result;
        }

        juce::PluginDescription lv2Description (const juce::String& uri)
        {
            juce::LV2PluginFormat lv2;  // reads ~/.lv2 of the temporary home
            return FixturePlugins::describe (lv2, uri);
        }

        // Members are built in this order before the constructor's body installs the fixtures, and
        // destroyed in reverse, so the coordinator is gone before useApplication is.
        FixturePlugins::UseBuiltApplicationAsWorker useApplication;
        juce::StringArray vst3Paths;
        PluginScanCoordinator coordinator;
    };
}

TEST_F (PluginScanWorkers, ScanFindsTheTypesOfAVst3BundleAndAnLv2Uri)
{
    const auto vst3 = run (makeScanRequest ("VST3", vst3Paths[0]), scanTimeLimitMs);
    ASSERT_TRUE (vst3.answered);
    EXPECT_TRUE (vst3.payload.startsWith ("<?xml")) << vst3.payload;
    auto types = found (vst3.payload);
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "Wirebank Fixture Gain");
    EXPECT_EQ (types[0]->pluginFormatName, "VST3");
    EXPECT_EQ (types[0]->fileOrIdentifier, vst3Paths[0]);
    EXPECT_EQ (juce::parseXML (vst3.payload)->getTagName(), "PLUGINS");

    const auto lv2 = run (makeScanRequest ("LV2", FixturePlugins::gain.lv2Uri), scanTimeLimitMs);
    ASSERT_TRUE (lv2.answered);
    // Assigning the new list frees the VST3 descriptions, so nothing taken from the first list may
    // be used after this.
    types = found (lv2.payload);
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->pluginFormatName, "LV2");
    EXPECT_EQ (types[0]->fileOrIdentifier, FixturePlugins::gain.lv2Uri);
}

TEST_F (PluginScanWorkers, AFormatTheWorkerLacksAnswersWithNothingFound)
{
    for (const auto* format : { "AudioUnit", "" })
    {
        const auto outcome = run (makeScanRequest (format, vst3Paths[0]), scanTimeLimitMs);
        EXPECT_TRUE (outcome.answered) << format;
        // An unknown format is no failure: the worker replies, and the payload is empty.
        EXPECT_EQ (outcome.payload, "") << format;
    }

    // A file that holds no plug-in: answered, with an empty list.
    const auto outcome = run (makeScanRequest ("VST3", home().getChildFile ("nothing.vst3").getFullPathName()), scanTimeLimitMs);
    EXPECT_TRUE (outcome.answered);
    EXPECT_EQ (found (outcome.payload).size(), 0);
}

TEST_F (PluginScanWorkers, ValidationRunsAPluginThatWorksAndNamesWhyOneCannotBeMade)
{
    const auto scan = run (makeScanRequest ("VST3", vst3Paths[0]), scanTimeLimitMs);
    auto types = found (scan.payload);
    ASSERT_EQ (types.size(), 1);

    const auto ok = run (makeValidateRequest (*types[0], 48000.0, 128), validateTimeLimitMs);
    ASSERT_TRUE (ok.answered);
    EXPECT_EQ (ok.payload, "OK");

    const auto lv2 = run (makeValidateRequest (lv2Description (FixturePlugins::gain.lv2Uri), 44100.0, 512), validateTimeLimitMs);
    ASSERT_TRUE (lv2.answered);
    EXPECT_EQ (lv2.payload, "OK");

    // A copy with just the path changed, so the failure comes from the absent file and not from
    // some other field.
    auto missing = *types[0];
    missing.fileOrIdentifier = home().getChildFile ("gone.vst3").getFullPathName();
    const auto failed = run (makeValidateRequest (missing, 44100.0, 512), validateTimeLimitMs);
    ASSERT_TRUE (failed.answered);
    EXPECT_TRUE (failed.payload.startsWith ("FAIL:")) << failed.payload;
    // "FAIL:" is 5 characters long, so a longer payload must carry text after it.
    EXPECT_GT (failed.payload.length(), 5) << "the reason is named";
}

TEST_F (PluginScanWorkers, APluginThatCrashesIsReportedWithinAWaitStep)
{
    const auto description = lv2Description (FixturePlugins::crash.lv2Uri);
    // Stops the test if the fixture could not be described; otherwise an empty description could
    // leave the request unanswered or failing for another reason.
    ASSERT_EQ (description.fileOrIdentifier, FixturePlugins::crash.lv2Uri);

    const auto outcome = run (makeValidateRequest (description, 44100.0, 512), validateTimeLimitMs);
    EXPECT_FALSE (outcome.answered);
    // The worker's start-up takes a moment; the crash itself is seen within a
    // step, not after the keep-alive (10 s) or the limit (30 s). (A sanitizer
    // build's worker first writes the runtime's report of the crash.)
    EXPECT_LT (outcome.seconds, 8.0 * wirebank::test::timeScale);
}

TEST_F (PluginScanWorkers, AHangingPluginRunsIntoTheLimitAndItsWorkerIsEnded)
{
    const auto description = lv2Description (FixturePlugins::hang.lv2Uri);
    ASSERT_EQ (description.fileOrIdentifier, FixturePlugins::hang.lv2Uri);

    // A limit of 1.5 s replaces the usual 30 s to keep the test short.
    const auto outcome = run (makeValidateRequest (description, 44100.0, 512), 1500);
    EXPECT_FALSE (outcome.answered);
    // The lower bound, one 200 ms wait step under the limit, shows that the request really waited
    // and did not fail early.
    EXPECT_GE (outcome.seconds, 1.3);
    EXPECT_LT (outcome.seconds, 6.0 * wirebank::test::timeScale);
}

TEST_F (PluginScanWorkers, ACancelledScanStopsAtTheNextStep)
{
    const auto description = lv2Description (FixturePlugins::hang.lv2Uri);
    // The callback says yes on its third call, and the exact count shows that it is not asked
    // again after that. The hanging plug-in keeps the worker from answering first.
    int asked = 0;
    const auto outcome = run (makeValidateRequest (description, 44100.0, 512), validateTimeLimitMs,
                              [&asked] { return ++asked >= 3; });
    EXPECT_FALSE (outcome.answered);
    EXPECT_EQ (asked, 3);
    EXPECT_LT (outcome.seconds, 6.0 * wirebank::test::timeScale);
}

TEST_F (PluginScanWorkers, AnUnknownCommandGetsNoReply)
{
    juce::MemoryOutputStream request;
    // A well-formed string that is not a command the worker answers. The caller waits out its 1 s
    // limit, which the lower bound on the time confirms.
    request.writeString ("LIST");
    const auto outcome = run (request.getMemoryBlock(), 1000);
    EXPECT_FALSE (outcome.answered);
    EXPECT_GE (outcome.seconds, 0.9);
}

TEST_F (PluginScanWorkers, AWorkerThatCannotBeStartedFailsAtOnce)
{
    PluginScanCoordinator::setWorkerExecutable (home().getChildFile ("no-such-program"));
    const auto outcome = run (makeScanRequest ("VST3", vst3Paths[0]), scanTimeLimitMs);
    EXPECT_FALSE (outcome.answered);
    // Far below the 90 s scan limit: a failed start must not be waited on as if a worker were
    // running.
    EXPECT_LT (outcome.seconds, 1.0);
}

TEST_F (PluginScanWorkers, TheCustomScannerCountsACrashAsAFailedFile)
{
    SubprocessPluginScanner scanner;
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> result;

    EXPECT_TRUE (scanner.findPluginTypesFor (vst3, result, vst3Paths[0]));
    EXPECT_EQ (result.size(), 1);

    // Emptied so that the size of 0 below shows that the crashed scan added nothing.
    result.clear();
    EXPECT_FALSE (scanner.findPluginTypesFor (vst3, result, vst3Paths[1]));  // crashes while scanned
    EXPECT_EQ (result.size(), 0);
    // The children are counted after scanFinished, so no worker may remain once the scan has
    // ended; nothing is asked about the time between two files.
    scanner.scanFinished();
    EXPECT_EQ (FixturePlugins::countChildProcesses(), 0);
}
