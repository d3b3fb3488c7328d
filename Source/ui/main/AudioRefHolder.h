#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

/** The content of a dock panel whose display the audio callback feeds (the
    level meter, the spectrum): it owns the display, fills its area with it,
    publishes the display's address in the callback's pointer once it exists
    and withdraws it before the display goes. Between the two it waits out a
    callback that already read the pointer (by entering and leaving the
    device's callback lock), so the callback never writes into a display
    being deleted, whoever closes the panel. Message thread. */
template <typename Display>
class AudioRefHolder : public juce::Component
{
public:
    AudioRefHolder (std::atomic<Display*>& publishedPointer, std::unique_ptr<Display> display,
                    const juce::CriticalSection& audioCallbackLock)
        : ref (publishedPointer), callbackLock (audioCallbackLock), child (std::move (display))
    {
        addAndMakeVisible (*child);
        ref.store (child.get());
    }

    ~AudioRefHolder() override
    {
        auto* published = child.get();
        ref.compare_exchange_strong (published, nullptr);
        {
            const juce::ScopedLock waitForCallback (callbackLock);
        }
        child = nullptr;
    }

    void resized() override
    {
        if (child != nullptr)
            child->setBounds (getLocalBounds());
    }

    Display* getDisplay() const noexcept { return child.get(); }

private:
    std::atomic<Display*>& ref;
    const juce::CriticalSection& callbackLock;
    std::unique_ptr<Display> child;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRefHolder)
};
