/*
 * Drives the table-based preset manager through its fixture, which registers three factory presets
 * and names "Init" as the current one without loading it. Tests put preset files into the
 * temporary home, rescan so that the manager lists them, then load by name or by combined index
 * and read the processor's parameters back. The later tests carry the current name through host
 * state, restore from a second thread, and check which calls touch the disk.
 */
#include <gtest/gtest.h>

#include "TablePresetFixture.h"

#include <thread>

using KitTablePresets = TablePresetFixture;

TEST_F (KitTablePresets, ListsUserFilesInNaturalOrderIgnoringCase)
{
    for (const auto* name : { "Pad 10.xy1preset", "Pad 2.xy1preset", "Lead.xy1preset", "bass.xy1preset", "notes.txt" })
        writeUserFile (name, 1.0f);
    ASSERT_TRUE (folder().getChildFile ("sub").createDirectory().wasOk());
    // The subfolder's file has the right extension, so its absence from the list shows that the
    // scan stays in the top folder.
    writeUserFile ("sub/Deep.xy1preset", 1.0f);

    manager.rescanUserPresets();
    // Digits compare as numbers, which puts "Pad 2" before "Pad 10"; plain text order would
    // reverse them.
    EXPECT_EQ (manager.userPresetNames, (juce::StringArray { "bass", "Lead", "Pad 2", "Pad 10" }));
    EXPECT_EQ (manager.getCombinedNames(), (juce::StringArray { "Init", "Dark", "Bright", "bass", "Lead", "Pad 2", "Pad 10" }));
}

TEST_F (KitTablePresets, FactoryPresetsSetEveryParameterSnappedToItsSteps)
{
    int notified = 0;
    manager.onCurrentPresetChanged = [&notified] { ++notified; };

    manager.loadPreset ("Dark");
    EXPECT_FLOAT_EQ (processor.value ("gain"), -6.0f);
    EXPECT_NEAR (processor.value ("cutoff"), 300.0f, 0.01f);
    EXPECT_FLOAT_EQ (processor.value ("steps"), 4.0f);   // 4.4 snapped to whole steps
    EXPECT_FLOAT_EQ (processor.value ("mode"), 1.0f);
    EXPECT_EQ (manager.getCurrentPresetName(), "Dark");
    // The callback has already run when loadPreset returns, since no message loop runs in this
    // test.
    EXPECT_EQ (notified, 1);

    // An unknown name is ignored: no parameter source, no change of the current name and no second
    // notification.
    manager.loadPreset ("Nowhere");
    EXPECT_EQ (manager.getCurrentPresetName(), "Dark");
    EXPECT_EQ (notified, 1);
}

TEST_F (KitTablePresets, CombinedIndicesCountFactoryPresetsFirst)
{
    writeUserFile ("First.xy1preset", -12.0f);
    writeUserFile ("Second.xy1preset", -3.0f);
    manager.rescanUserPresets();

    // Factory presets take indices 0 to 2, so 3 is "First" and 4 is "Second". Index 5 below is one
    // past the end.
    manager.loadPresetByIndex (3);
    EXPECT_EQ (manager.getCurrentPresetName(), "First");
    EXPECT_FLOAT_EQ (processor.value ("gain"), -12.0f);
    EXPECT_EQ (manager.getCurrentIndex(), 3);

    manager.loadPresetByIndex (5);
    manager.loadPresetByIndex (-1);
    EXPECT_EQ (manager.getCurrentPresetName(), "First");

    // A name without a preset behind it is still accepted as current; its index is then -1.
    manager.setCurrentPresetName ("Deleted Meanwhile");
    EXPECT_EQ (manager.getCurrentIndex(), -1);
}

TEST_F (KitTablePresets, RefusesForeignFilesAndNamesThatLeaveTheFolder)
{
    // The file name and extension fit, but the root type differs from the processor's state type.
    // A gain of -20 would show that it had been applied.
    writeUserFile ("Foreign.xy1preset", -20.0f, "ZZ9State");
    manager.rescanUserPresets();
    manager.loadPreset ("Foreign");
    EXPECT_FLOAT_EQ (processor.value ("gain"), 0.0f);
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");

    // A valid preset file one level up must not be reachable by name.
    writeUserFile ("../Outside.xy1preset", -20.0f);
    // Proves that the file is there, so the refusals below come from the name and not from a
    // missing file.
    ASSERT_TRUE (folder().getSiblingFile ("Outside.xy1preset").existsAsFile());
    manager.loadPreset ("../Outside");
    EXPECT_FLOAT_EQ (processor.value ("gain"), 0.0f);
    EXPECT_EQ (manager.getUserPresetFile ("../Outside"), juce::File());
    EXPECT_TRUE (manager.writeUserPreset ("../Outside").failed());
    EXPECT_FALSE (manager.deleteUserPresetFile ("../Outside"));
    EXPECT_TRUE (folder().getSiblingFile ("Outside.xy1preset").existsAsFile());
}

TEST_F (KitTablePresets, HostStateCarriesTheCurrentPresetName)
{
    manager.loadPreset ("Bright");
    const auto state = manager.createHostState();
    EXPECT_EQ (state.getProperty ("currentPreset").toString(), "Bright");

    KitTestProcessor otherProcessor { "XY1State" };
    // This manager has no factory presets and never scans, so the name "Bright" can come from
    // nowhere but the state.
    PresetManager other { otherProcessor.apvts, { "XY-1", ".xy1preset" } };
    EXPECT_TRUE (other.restoreFromHostState (state));
    EXPECT_EQ (other.getCurrentPresetName(), "Bright");
    EXPECT_FLOAT_EQ (otherProcessor.value ("gain"), 3.0f);

    // A ValueTree is a shared reference; without the copy, removing the property would change
    // state too.
    auto withoutName = state.createCopy();
    withoutName.removeProperty ("currentPreset", nullptr);
    EXPECT_TRUE (other.restoreFromHostState (withoutName));
    EXPECT_EQ (other.getCurrentPresetName(), "Init");

    juce::ValueTree foreign ("ZZ9State");
    EXPECT_FALSE (other.restoreFromHostState (foreign));
    EXPECT_EQ (other.getCurrentPresetName(), "Init");
}

TEST_F (KitTablePresets, ARestoreOnAnotherThreadNotifiesOnTheMessageThread)
{
    manager.loadPreset ("Dark");
    const auto state = manager.createHostState();
    // Moves away from "Dark" so that the restore has something to change. The callback is set
    // after this, which keeps these loads out of the count.
    manager.loadPreset ("Init");

    std::atomic<int> calls { 0 };
    std::atomic<bool> onMessageThread { false };
    manager.onCurrentPresetChanged = [&]
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++calls;
    };

    std::thread hostThread ([&] { manager.restoreFromHostState (state); });
    // The message loop is not running during the join, so a restore that waited for the message
    // thread would hang here.
    hostThread.join();
    EXPECT_EQ (calls.load(), 0);   // the restore did not wait for the message thread

    // Lets the queued notification be delivered on this thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (onMessageThread.load());
    EXPECT_EQ (manager.getCurrentPresetName(), "Dark");
}

// An LV2 build instantiates every plug-in in the builder's home: listing and
// loading presets write nothing there, only a save makes the folder.
TEST_F (KitTablePresets, OnlyASaveCreatesThePresetFolder)
{
    manager.rescanUserPresets();
    manager.loadPreset ("Missing");
    EXPECT_EQ (manager.getUserPresetFile ("Missing").getParentDirectory(), folder());
    // Looks one level above the preset folder, so a half-made path would be noticed as well.
    EXPECT_FALSE (folder().getParentDirectory().exists());

    ASSERT_TRUE (manager.writeUserPreset ("First").wasOk());
    EXPECT_TRUE (folder().getChildFile ("First.xy1preset").existsAsFile());
}
