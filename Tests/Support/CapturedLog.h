/*
 * Makes itself JUCE's current logger while it lives, so each logged message lands in lines in
 * arrival order.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Collects the lines written to juce::Logger while it is alive. */
class CapturedLog : public juce::Logger
{
public:
    CapturedLog()  { juce::Logger::setCurrentLogger (this); }
    /* Leaves no current logger set, whichever one was current before construction. */
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    int countStartingWith (const juce::String& prefix) const
    {
        int count = 0;

        for (auto& line : lines)
            if (line.startsWith (prefix))
                ++count;

        return count;
    }

    juce::StringArray lines;
};
