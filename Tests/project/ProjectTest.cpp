/*
 * Drives the one Project shared by the whole process through its defaults, undo history, tempo
 * changes and snapshots. Since the tests work on the same object, those that change its tempo,
 * buffer size, sample rate or audio files set them back at the end, and the defaults test depends
 * on finding them unchanged. Tempo changes are observed through a change listener and a FastBus
 * subscription, snapshots through loadSnapshot and publishSnapshot, including from a second
 * thread.
 */
#include "project/Project.h"
#include "project/ProjectConfig.h"
#include "scripting/FastBus.h"
#include "ui/widgets/ElegantDarkLookAndFeel.h"

#include "project/ConcurrentCalls.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    };

    // An edit of a chosen size, so the undo manager's unit limit can be reached.
    struct SizedAction : juce::UndoableAction
    {
        explicit SizedAction (int unitsToReport) : units (unitsToReport) {}
        // JUCE's UndoManager records an action only if perform succeeds, and clears its history if
        // undo fails, so both must return true for the step counts to hold.
        bool perform() override { return true; }
        bool undo() override { return true; }
        int getSizeInUnits() override { return units; }
        int units;
    };

    // Counts by really undoing: undo returns false once nothing is left to undo. The undone steps
    // stay available for redo until the history is cleared.
    int countUndoSteps (juce::UndoManager& undoManager)
    {
        int steps = 0;

        while (undoManager.undo())
            ++steps;

        return steps;
    }
}

TEST (Project, StartsWithItsDefaults)
{
    auto* project = Project::getInstance();
    ASSERT_NE (project, nullptr);

    EXPECT_EQ (project->name, "empty Project");
    EXPECT_EQ (project->trackLength, 600);
    EXPECT_EQ (project->sampleRate.load(), 44100.0);
    EXPECT_EQ (project->bufferSize.load(), 128);
    EXPECT_EQ (project->tempo.load(), 120.0f);
    EXPECT_TRUE (project->snapToGrid);
    EXPECT_TRUE (project->untitled);
    EXPECT_FALSE (project->dirty);
    EXPECT_EQ (project->layoutMode, 0);
    EXPECT_NE (project->lookAndFeel, nullptr);
    ASSERT_NE (project->config, nullptr);
    EXPECT_TRUE (project->config->tracks.empty());
    EXPECT_NE (project->loadSnapshot(), nullptr);
}

TEST (Project, ConcurrentFirstUseMakesOneProject)
{
    // A second instance made in a race would show up as an address that differs from the one this
    // thread gets.
    for (auto* project : callFromThreads (8, [] { return Project::getInstance(); }))
        EXPECT_EQ (project, Project::getInstance());
}

TEST (Project, UndoManagerKeepsThirtyTransactionsBeyondThirtyThousandUnits)
{
    struct Case { int transactions; int unitsEach; int expectedUndoSteps; };

    // In the last case 100 times 500 is 50000 units; dropping the 40 oldest leaves 30000, hence 60
    // undo steps.
    const Case cases[] = {
        { 40, 700, 40 },    // 28000 units: under the limit, all kept
        { 40, 1000, 30 },   // over the limit: trimmed, but never below 30 transactions
        { 100, 500, 60 },   // trimmed down to 30000 units
    };

    auto& undoManager = *Project::getInstance()->getUndoManager();

    for (const auto& c : cases)
    {
        // Units and steps left from the case before would otherwise count towards this one.
        undoManager.clearUndoHistory();

        for (int i = 0; i < c.transactions; ++i)
        {
            // Without a new transaction each time, JUCE would gather the actions into one, and a
            // single undo would take them all back.
            undoManager.beginNewTransaction();
            undoManager.perform (new SizedAction (c.unitsEach));
        }

        EXPECT_EQ (countUndoSteps (undoManager), c.expectedUndoSteps)
            << c.transactions << " transactions of " << c.unitsEach << " units";
    }

    undoManager.clearUndoHistory();
}

TEST (Project, TempoChangeIsBroadcastOnlyWhenItDiffers)
{
    auto* project = Project::getInstance();
    ChangeCounter counter;
    project->addChangeListener (&counter);
    project->setTempo (120.0f);
    // JUCE delivers change messages later, through the message loop. Dispatching them here calls
    // the listeners at once, so the counts below are up to date.
    project->dispatchPendingMessages();

    EXPECT_FALSE (project->setTempo (120.0f));
    project->dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 0);

    EXPECT_TRUE (project->setTempo (96.5f));
    project->dispatchPendingMessages();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (project->tempo.load(), 96.5f);

    // The counter lives on the stack, so it must be detached before the test returns.
    project->removeChangeListener (&counter);
    project->setTempo (120.0f);
}

TEST (Project, TempoSetByTheTransportReachesTheTempoTopic)
{
    auto* project = Project::getInstance();
    std::vector<float> heard;
    const auto id = FastBus::subscribe<float> ("tempo", [&heard] (const FastTopic<float>& t) { heard.push_back (t.getValue()); });

    EXPECT_TRUE (project->setTempoAndPublish (87.0f));
    EXPECT_FALSE (project->setTempoAndPublish (87.0f));
    // Nothing is dispatched or awaited here, so the value must arrive before setTempoAndPublish
    // returns, and the repeated 87 must not be heard.
    EXPECT_EQ (heard, std::vector<float> { 87.0f });
    EXPECT_EQ (project->tempo.load(), 87.0f);

    // The handler refers to the local vector and must be gone before it is.
    FastBus::unsubscribe<float> ("tempo", id);
    project->setTempoAndPublish (120.0f);
}

TEST (Project, PublishedSnapshotCarriesTheProjectValuesAndTree)
{
    auto* project = Project::getInstance();
    project->tempo = 133.0f;
    project->bufferSize = 256;
    project->sampleRate = 48000.0;
    project->audioFiles["a1"] = "/tmp/a1.wav";

    // Holding the old snapshot across the publish lets the checks below show that publishing makes
    // a new object and leaves this one as it was.
    const auto before = project->loadSnapshot();
    const auto tempoBefore = before->tempo;
    const auto published = project->publishSnapshot();

    ASSERT_NE (published, nullptr);
    EXPECT_NE (published, before);
    EXPECT_EQ (project->loadSnapshot(), published);
    EXPECT_EQ (before->tempo, tempoBefore) << "a reader keeps the old snapshot intact";

    EXPECT_EQ (published->name, "empty Project");
    EXPECT_EQ (published->trackLength, 600);
    EXPECT_EQ (published->sampleRate, 48000.0);
    EXPECT_EQ (published->bufferSize, 256);
    EXPECT_EQ (published->tempo, 133.0f);
    EXPECT_EQ (published->audioFiles.at ("a1"), "/tmp/a1.wav");
    // Publishing also carries the tempo over into the config.
    EXPECT_EQ (project->config->tempo, 133.0f);

    const auto& tree = published->projectTree;
    ASSERT_TRUE (tree.hasType ("Project"));
    ASSERT_EQ (tree.getNumProperties(), 5);
    // The order of the properties counts as well as their names: entry i must be property i of the
    // tree.
    const char* order[] = { "trackLength", "name", "sampleRate", "bufferSize", "tempo" };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]);

    EXPECT_EQ (tree.getNumChildren(), 0);

    project->tempo = 120.0f;
    project->bufferSize = 128;
    project->sampleRate = 44100.0;
    project->audioFiles.clear();
}

TEST (Project, SnapshotReadersOnOtherThreadsSeeWholeSnapshots)
{
    auto* project = Project::getInstance();
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };

    std::thread reader ([&]
    {
        while (! stop.load())
        {
            // One local keeps the tree and the field from the same snapshot. The tree's tempo is
            // read as a double and narrowed to float, so it can be compared exactly with the
            // field.
            const auto snapshot = project->loadSnapshot();

            // Each published snapshot keeps the tempo in its tree consistent with its field.
            if (snapshot->projectTree.isValid()
                && (float) (double) snapshot->projectTree["tempo"] != snapshot->tempo)
                ++torn;
        }
    });

    // The tempo differs in each round, from 100 to 599, so a mix of two snapshots would show as a
    // mismatch.
    for (int i = 0; i < 500; ++i)
    {
        project->tempo = 100.0f + (float) i;
        project->publishSnapshot();
    }

    // Must come before the join, or the reader would loop forever.
    stop = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    project->tempo = 120.0f;
}
