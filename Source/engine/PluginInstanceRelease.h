#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** Destroys hosted plug-in instances only once the event loop has finished
    the round of callbacks in which a plug-in editor closed (see LaterRound).

    JUCE's Linux event loop first collects the callbacks of every ready file
    descriptor and then calls them one after the other. A VST3 editor hands
    its plug-in's descriptors to the host's run loop, which lives as long as
    any VST3 instance does. When an editor closes and the last instance goes
    in the same round, a descriptor callback collected before the close still
    runs afterwards, on a run loop that has gone. So while an editor closed in
    the current round, instances are held and destroyed from a later round.

    Message thread. Whatever is still held goes at shutdown (releaseAll, or
    with JUCE's DeletedAtShutdown objects at the latest). */
class PluginInstanceRelease final : private juce::DeletedAtShutdown
{
public:
    ~PluginInstanceRelease() override;

    /** Called as a plug-in editor is about to close: instances released from
        now until the next round of the event loop are held. */
    static void editorClosing();

    /** Destroys the instance now, or holds it until the next round when an
        editor closed in this one. */
    static void release (std::unique_ptr<juce::AudioPluginInstance> instance);

    /** Destroys every held instance now (shutdown, after the windows went). */
    static void releaseAll();

    /** Instances waiting for the next round. */
    static int getNumHeld();

    JUCE_DECLARE_SINGLETON (PluginInstanceRelease, false)

private:
    PluginInstanceRelease() = default;

    void destroyHeld();

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> held;
    bool editorClosedThisRound = false;
};
