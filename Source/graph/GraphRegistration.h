#pragma once

#include <vector>

class MixerPanel;
class Module;
class SynthEditor;

/** How the graph actions tie modules that meet the audio device or the mixer
    (AudioOut, AudioIn, AuxOut, BusOut) to the patch editor's mixer panel, and
    untie them, their bus subscriptions and the editor's broadcasts again when
    a module leaves the patch, so that no strip, mixer channel, panel list or
    topic keeps a module that is out of the patch (its buffer would go on
    reaching the device) or that is deleted later.

    Message thread; the caller holds the AudioManager engine lock. */
class GraphRegistration
{
public:
    enum class Outcome
    {
        notRouted,   // not a device or mixer module: nothing to do
        registered,
        refused      // no room on the device
    };

    /** Registers a module that is being added: it joins the panel's list of
        its type and gets a strip; an AudioOut or AudioIn takes the name of its
        device channel, an AuxOut or BusOut "Aux n" / "Bus n"; a new output
        strip starts at 0.75, the others at the module's volume. With a device,
        an AudioOut is refused when twice the registered outputs reach the
        active output channels (except the first on a device with exactly two
        output names), an AudioIn likewise with the inputs; without a device
        the channels are named "Out n" / "In n" and nothing is refused. Starts
        the editor's engine after a registration. Without a mixer panel nothing
        is registered. */
    static Outcome registerAdded (SynthEditor& editor, Module& module);

    /** Takes module and every module inside it out of the editor's change
        broadcasts, out of the message bus (subscriber modules) and out of the
        mixer panel (strip, mixer channel, list entry). Returns the modules
        that the panel held, for restore. */
    static std::vector<Module*> withdrawTree (SynthEditor& editor, Module& module);

    /** Puts back what withdrawTree took: the modules it returned get new
        strips, subscribers listen to their topics again, and module and
        every module inside it listen to the editor. */
    static void restoreTree (SynthEditor& editor, Module& module, const std::vector<Module*>& registered);

    /** The device and mixer modules at every depth inside container (not
        container itself). */
    static std::vector<Module*> routingModulesInside (Module& container);

    /** Withdraws one module from the panel; returns whether the panel held it. */
    static bool withdraw (MixerPanel& panel, Module& module);

    GraphRegistration() = delete;
};
