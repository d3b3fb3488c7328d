#pragma once

#include <juce_core/juce_core.h>

/** Installs what the application carries beside its executable at start-up:
    InitialData/macros and InitialData/modules into ~/.Wirebank (only into a
    folder that is missing or empty, so a folder the user has filled is never
    touched) and the plug-in bundles of InitialPlugins/VST3 into ~/.vst3 and
    InitialPlugins/LV2 into ~/.lv2 (a bundle already there is never replaced).

    Every copy goes to a temporary sibling first and is renamed into place
    only when complete, so a failed copy never leaves a half-installed folder
    that a later start would take for an installed one. Message thread. */
class CarriedDataInstaller
{
public:
    /** Installs everything from the folder that holds InitialData and InitialPlugins. */
    static void installAll (const juce::File& carriedDataRoot, const juce::File& userFolder,
                            const juce::File& vst3Folder, const juce::File& lv2Folder);

    /** The folder the running executable lies in. */
    static juce::File getCarriedDataRoot();

    /** Copies source's contents to target when source is a folder and target
        is missing or empty. Returns whether target now holds the copy. */
    static bool installFolder (const juce::File& source, const juce::File& target);

    /** Copies each bundle (a folder whose name ends with extension) directly
        inside sourceKind into targetFolder, unless it is there already.
        Returns the number of bundles installed. */
    static int installBundles (const juce::File& sourceKind, const juce::String& extension, const juce::File& targetFolder);

private:
    /** Copies source to target through a temporary sibling of target. */
    static bool copyIntoPlace (const juce::File& source, const juce::File& target);
};
