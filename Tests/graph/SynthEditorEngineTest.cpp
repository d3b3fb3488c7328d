/*
 * Checks that SynthEditor stops and restarts the engine through a shared EnginePause, publishes
 * the state on FastBus and leaves the audio callback lock free. The pause test puts its own device
 * manager into the AudioManager singleton and must restore the former one at the end.
 */
#include "graph/Module.h"
#include "project/AudioManager.h"
#include "scripting/FastBus.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    bool callbackLockIsFree (juce::AudioDeviceManager& deviceManager)
    {
        bool free = false;

        // Tried from a second thread because the lock is re-entrant: a thread already holding it
        // could enter again, and the result would wrongly be true.
        std::thread other ([&]
        {
            auto& lock = deviceManager.getAudioCallbackLock();
            free = lock.tryEnter();

            if (free)
                lock.exit();
        });

        other.join();
        return free;
    }
}

TEST (SynthEditorEngine, PausingNeverTakesTheCallbackLockAndDoesNotNest)
{
    juce::AudioDeviceManager deviceManager;
    auto* audioManager = AudioManager::getInstance();
    auto* previous = audioManager->getDeviceManager();
    audioManager->setDeviceManager (&deviceManager);
    std::shared_ptr<EnginePause> pause;

    {
        SynthEditor editor (44100.0, 512);
        // Sharing ownership keeps the pause alive after the editor is gone, so it can still be
        // read below the inner block.
        pause = editor.enginePause;

        // Resuming an engine that was never paused ends no pause.
        editor.setRunning (true);
        EXPECT_TRUE (editor.running);
        EXPECT_TRUE (FastBus::getInstance().getTopic<bool> ("running").getValue());
        EXPECT_FALSE (pause->isPaused());

        editor.setRunning (false);
        EXPECT_FALSE (FastBus::getInstance().getTopic<bool> ("running").getValue());
        EXPECT_TRUE (pause->isPaused());
        EXPECT_TRUE (callbackLockIsFree (deviceManager));  // the device callback never waits

        // If pauses were counted, two stops and one start would leave the engine paused.
        editor.setRunning (false);  // no second pause
        editor.setRunning (true);
        EXPECT_FALSE (pause->isPaused());

        editor.setRunning (false);
        EXPECT_TRUE (pause->isPaused());
    }

    // An editor that goes while paused lets the engine run again.
    EXPECT_FALSE (pause->isPaused());
    EXPECT_TRUE (callbackLockIsFree (deviceManager));
    // deviceManager is a local, so the singleton must let go of it before the test returns.
    audioManager->setDeviceManager (previous);
}

TEST (SynthEditorEngine, EditorReportsItsRateBlockSizeAndRoot)
{
    SynthEditor editor (96000.0, 256);

    EXPECT_FLOAT_EQ (editor.getSampleRate(), 96000.0f);
    EXPECT_FLOAT_EQ (editor.getBufferSize(), 256.0f);
    ASSERT_NE (editor.root, nullptr);
    EXPECT_EQ (editor.root->getName(), "Root");
    EXPECT_EQ (editor.selection.root, editor.root.get());
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 800);
    EXPECT_FALSE (editor.isDirty());

    editor.setDirty (true);
    EXPECT_TRUE (editor.isDirty());
}
