/*
 * Helpers that run the JUCE message loop by hand and draw, compare or count pixels in images.
 * Timers and asynchronous callbacks need a running loop, so tests call these on the message thread
 * before they assert.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include "Support/SanitizerBuild.h"

namespace widgettest
{
    /** Runs the message loop until done() holds or the time is up; returns done(). */
    inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (timeoutMs * wirebank::test::timeScale);

        /* done() is asked before the first 5 ms slice, so a condition that already holds returns
           at once. */
        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        /* Asked again because the last slice may have fulfilled the condition as the time ran out. */
        return done();
    }

    /* ms is used as given, without pumpUntil's timeScale factor. */
    inline void pump (int ms = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    /** A transparent ARGB image drawn by draw. */
    inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    inline bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        /* Images of different size are unequal, and the loops below can then use a's bounds for
           both. */
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& matches)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += matches (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    }
}
