#include "ExportRig.h"

#include "Support/FakePluginInstance.h"
#include "Support/MessageLoop.h"

#include "engine/PluginModule.h"
#include "graph/RemoveSelectedAction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
/** A hosted instance that logs each switch between realtime and offline
    processing and each block, with the thread it came on: plug-in hosts
    expect the switch on the message thread, never while a block runs. */
class ModeProbe final : public FakeInstance
{
public:
    struct Entry
    {
        bool isBlock = false;
        bool nonRealtime = false;      // the value switched to, or the mode a block ran in
        bool onMessageThread = false;
    };

    void setNonRealtime (bool newValue) noexcept override
    {
        FakeInstance::setNonRealtime (newValue);
        add ({ false, newValue, juce::MessageManager::existsAndIsCurrentThread() });
    }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        add ({ true, isNonRealtime(), juce::MessageManager::existsAndIsCurrentThread() });
    }

    std::vector<Entry> entries() const
    {
        const juce::ScopedLock lock (logLock);
        return log;
    }

    bool switchedBackToRealtime() const
    {
        const auto all = entries();
        return ! all.empty() && ! all.back().isBlock && ! all.back().nonRealtime;
    }

private:
    void add (Entry entry)
    {
        const juce::ScopedLock lock (logLock);
        log.push_back (entry);
    }

    juce::CriticalSection logLock;
    std::vector<Entry> log;
};

/** A plug-in instrument track whose plug-in module hosts a ModeProbe. */
class ExportOfflineModeTest : public ExportRig
{
public:
    ExportOfflineModeTest()
    {
        probe = addTrackHosting<ModeProbe> ("Probe", track);
    }

    Track* track = nullptr;
    ModeProbe* probe = nullptr;
};
} // namespace

// The export switches the hosted plug-ins to offline processing for its run
// and back afterwards, both on the message thread (the export thread never
// waits for it), whether the export runs to its end, is stopped, goes away
// while running (quit) or had the plug-in's module taken out of the patch
// meanwhile (the removal is undoable, so the plug-in may play live again).
TEST_F (ExportOfflineModeTest, PluginsRunOfflineForTheExportAndAreSwitchedBackOnTheMessageThread)
{
    struct Case
    {
        const char* name;
        std::function<void (ExportOfflineModeTest&, std::unique_ptr<BounceThread>&,
                            std::unique_ptr<RemoveSelectedAction>&)> whilePaused;
    };

    const Case cases[] = {
        { "runs to its end", [] (auto&, auto&, auto&) {} },
        { "is stopped", [] (auto&, auto& thread, auto&) { thread->signalThreadShouldExit(); } },
        { "goes away while running", [] (auto&, auto& thread, auto&) { thread.reset(); } },
        { "loses its module from the patch",
          [] (auto& test, auto&, auto& removal)
          {
              for (auto* module : *test.editor.root->modules)
                  module->setSelected (module == test.track->instrument);

              removal = std::make_unique<RemoveSelectedAction> (&test.editor);
              ASSERT_TRUE (removal->perform());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PluginModule* module = track->instrument;
        ASSERT_NE (probe, nullptr);
        ASSERT_FALSE (probe->isNonRealtime());
        const auto before = probe->entries().size();

        BounceThread::Options options;
        options.file = folder.getChildFile ("mode.wav");
        options.seconds = 0.5;

        // The export waits after its first block until the test lets it go
        // on or asks it to stop.
        juce::WaitableEvent paused, goOn;
        std::atomic<bool> pausedOnce { false };
        const auto pauseOnce = [&] (float)
        {
            if (pausedOnce.exchange (true))
                return;

            paused.signal();

            while (! goOn.wait (1) && ! juce::Thread::currentThreadShouldExit()) {}
        };

        std::unique_ptr<RemoveSelectedAction> removal;
        auto thread = std::make_unique<BounceThread> (setup(), options, pauseOnce);
        ASSERT_TRUE (thread->startThread());
        ASSERT_TRUE (paused.wait (60000));
        c.whilePaused (*this, thread, removal);
        goOn.signal();

        if (thread != nullptr)
        {
            ASSERT_TRUE (thread->waitForThreadToExit (60000));
        }

        ASSERT_TRUE (wirebank::test::runMessageLoopUntil ([this] { return probe->switchedBackToRealtime(); }, 5000));

        const auto all = probe->entries();
        std::vector<ModeProbe::Entry> switches;
        int blocks = 0;

        for (size_t i = before; i < all.size(); ++i)
        {
            if (! all[i].isBlock)
            {
                switches.push_back (all[i]);
                continue;
            }

            ++blocks;
            EXPECT_TRUE (all[i].nonRealtime) << "block " << blocks << " ran in realtime mode";
            EXPECT_EQ (switches.size(), 1u) << "block " << blocks << " ran outside the export's offline run";
        }

        EXPECT_GT (blocks, 0);
        ASSERT_EQ (switches.size(), 2u);
        EXPECT_TRUE (switches[0].nonRealtime);
        EXPECT_TRUE (switches[0].onMessageThread);
        EXPECT_FALSE (switches[1].nonRealtime);
        EXPECT_TRUE (switches[1].onMessageThread);
        EXPECT_FALSE (probe->isNonRealtime());

        thread.reset();

        if (removal != nullptr)
            removal->undo();

        ASSERT_EQ (track->instrument, module);
    }
}
