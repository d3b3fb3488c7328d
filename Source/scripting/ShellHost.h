#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class AudioEngine;
class SynthEditor;
class TrackNavigator;

/** What the shell's commands reach of the main window: the patch editor
    (with its root module and mixer panel), the arrangement, the engine's
    flags, and the two things only the window can start. The main window
    fills it once, before it registers the commands, and outlives them.
    Message thread. */
struct ShellHost
{
    SynthEditor* patchEditor = nullptr;
    TrackNavigator* navigator = nullptr;
    AudioEngine* engine = nullptr;

    /** Starts the offline export of seconds of the arrangement into a WAV
        file (no Ogg or MP3 beside it) and shows its progress; returns at once,
        ok when the export thread is running. */
    std::function<juce::Result (const juce::File& file, double seconds)> startExport;

    /** Opens the plug-in manager window with its scan; empty: the plug-in
        manager's own scanPlugins(). */
    std::function<void()> openPluginScan;
};
