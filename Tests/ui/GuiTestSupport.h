#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "Support/TestArtifacts.h"

/** Writes what a component shows to build/test-artifacts/<name>.png, for a
    person to look at; returns the picture. */
inline juce::Image saveSnapshot (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = getTestArtifactsFolder().getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return image;
}

/** Lets posted messages and modal callbacks run. */
inline void deliverMessages (int milliseconds = 100)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
