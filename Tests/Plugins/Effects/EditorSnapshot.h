#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "Support/TestArtifacts.h"

#include <set>

/** The effect editors' screenshot: the component drawn into an image, which
    is also written as a PNG into the test artifacts folder. */
namespace EditorSnapshot
{
    inline juce::Image take (juce::Component& component, const juce::String& fileName)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        const auto file = getTestArtifactsFolder().getChildFile (fileName);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << fileName;
        return image;
    }

    /** Distinct colours on a 3-pixel grid: a drawn editor shows hundreds, a
        blank or half-drawn one a handful. */
    inline size_t countColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return colours.size();
    }
}
