#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioRecorderModule;
class Module;
class SynthEditor;

/** Opens what a double-click on the patch canvas opens: a module's own
    editor (sampler, step sequencer, audio recorder) in the project's document tabs, a hosted
    plug-in's window, the geometry viewer's window, or a nested patch editor
    on a composite module in the opening editor's tabs. Message thread. */
class ModuleEditorTabs
{
public:
    /** Shows the module's editor: an open tab of the sampler's editor is
        selected again; a step sequencer gets a further tab each time; a
        plug-in opens its window. Modules without an editor: nothing. */
    static void openModuleEditor (Module& module);

    /** Selects the "Audio recorder" tab bound to the recorder's index, or
        adds one. */
    static void openRecorderTab (juce::TabbedComponent& documentTabs, AudioRecorderModule& recorder);

    /** Selects the tab of the nested editor on module when one is open,
        otherwise builds one in a viewport that opener keeps and deletes.
        Returns the nested editor. */
    static SynthEditor* openNestedEditor (SynthEditor& opener, Module& module);
};
