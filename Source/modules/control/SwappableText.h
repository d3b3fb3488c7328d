#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>

/** A text that the message thread replaces while other threads read it
    without lock or allocation. Every text ever set is kept until the holder
    goes, so a reader's reference stays valid however often the text changes;
    the holder grows by one string per change, which only the user makes. */
class SwappableText
{
public:
    SwappableText() : current (&kept.emplace_back()) {}

    /** Message thread. */
    void set (const juce::String& text)
    {
        if (text == *current.load (std::memory_order_acquire))
            return;

        current.store (&kept.emplace_back (text), std::memory_order_release);
    }

    /** Any thread; valid as long as the holder lives. */
    const juce::String& get() const noexcept { return *current.load (std::memory_order_acquire); }

private:
    std::deque<juce::String> kept;
    std::atomic<const juce::String*> current;

    JUCE_DECLARE_NON_COPYABLE (SwappableText)
};
