#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace RIF1
{
    /** Calls an owner's callback member on the message thread: at once when
        the caller is on it, otherwise posted there, where it runs only if the
        owner still exists and calls the callback set at that moment. The
        managers use it so that a host that restores its state on another
        thread never makes the editor's components move off the message thread. */
    class MessageThreadNotifier
    {
    public:
        template <typename Owner>
        void notify (Owner& owner, std::function<void()> Owner::* callback)
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                if (auto& function = owner.*callback)
                    function();
                return;
            }

            std::weak_ptr<bool> ownerAlive = alive;
            juce::MessageManager::callAsync ([&owner, callback, ownerAlive]
            {
                if (ownerAlive.lock() == nullptr)
                    return;
                if (auto& function = owner.*callback)
                    function();
            });
        }

    private:
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    };
}
