#pragma once

#include <juce_core/juce_core.h>

/** True inside JUCE's LV2 build tool, which makes every plug-in once to write
    its description files: the misbehaving fixtures behave there, or their
    bundles could not be built. */
inline bool isLoadedByPluginBuildTool()
{
    return juce::File ("/proc/self/exe").getLinkedTarget().getFileName().startsWith ("juce_lv2_helper");
}
