#pragma once

#include <juce_core/juce_core.h>

/** Collects the lines written to juce::Logger while it is alive. Lines may
    come from any thread; read them with getLines() while other threads may
    still log, or through lines once they have stopped. */
class CapturedLog : public juce::Logger
{
public:
    CapturedLog()  { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

    juce::StringArray getLines() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

    juce::String getText() const { return getLines().joinIntoString ("\n"); }

    int countStartingWith (const juce::String& prefix) const
    {
        int count = 0;

        for (auto& line : getLines())
            if (line.startsWith (prefix))
                ++count;

        return count;
    }

    juce::StringArray lines;

private:
    juce::CriticalSection lock;
};
