#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** Lets hosted plug-in editors and instances go only from rounds of the event
    loop in which that is safe (see LaterRound).

    JUCE's Linux event loop first collects the callbacks of every ready file
    descriptor and then calls them one after the other. A VST3 editor hands
    its plug-in's descriptors to the host's run loop, which lives as long as
    any VST3 instance does, and closing the editor takes them off again.

    Two things go wrong when that happens in the wrong round. A modal loop
    (a question box, a file chooser) run from a callback refills the list the
    outer round is still walking; when the outer round goes on, it calls
    entries whose descriptors have gone since, so no editor may close in a
    round after such a loop. And a descriptor callback collected before an
    editor closed still runs afterwards in that round, so the run loop and
    the instance must outlive it.

    Every path that replaces or removes a plug-in (New, Open, the example
    patches, scripts, the console, a failed open, a module deleted) ends in
    closeEditor and release, whatever ran before it in the round. So an
    editor is hidden at once and destroyed from a later round, and instances
    released until the round after that are held until then.

    Message thread. Whatever is still held goes at shutdown (releaseAll, or
    with JUCE's DeletedAtShutdown objects at the latest). */
class PluginInstanceRelease final : private juce::DeletedAtShutdown
{
public:
    ~PluginInstanceRelease() override;

    /** Hides the editor's window now and destroys it from a later round;
        instances released from now until the round after that are held. */
    static void closeEditor (std::unique_ptr<juce::Component> editorWindow);

    /** Destroys the instance now, or holds it until a later round while an
        editor is closing. */
    static void release (std::unique_ptr<juce::AudioPluginInstance> instance);

    /** Destroys every closing editor and then every held instance now
        (shutdown, after the windows went). */
    static void releaseAll();

    /** Instances waiting for a later round. */
    static int getNumHeld();

    /** Editor windows waiting for a later round. */
    static int getNumClosingEditors();

    JUCE_DECLARE_SINGLETON (PluginInstanceRelease, false)

private:
    PluginInstanceRelease() = default;

    void destroyClosingEditors();
    void destroyHeld();

    std::vector<std::unique_ptr<juce::Component>> closingEditors;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> held;
    bool editorsScheduled = false;
    bool instancesScheduled = false;
};
