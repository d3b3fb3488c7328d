#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// JUCE's LV2 wrapper runs each plug-in's message thread (its timers and async
// calls) beside the host's threads. A host makes, saves, restores and
// destroys the plug-in on a thread of its own: none of these may run while the
// message thread is inside a callback of that plug-in, or the callback works
// on what the host call changes or frees (a parameter tree destroyed during
// its timer's flush could restart that timer from freed memory).
// The fixture spends nearly all of its message thread's time in callbacks and
// counts every host call that came while one ran.

namespace
{
    /** The fixture's library, held loaded while the host loads and unloads it,
        and its count of host calls that overlapped a callback. */
    class FixtureLibrary
    {
    public:
        FixtureLibrary()
        {
            const auto libraries = juce::File (FIXTURESLOWMESSAGES_LV2).findChildFiles (juce::File::findFiles, false, "*.so");
            if (libraries.size() == 1)
                handle = ::dlopen (libraries[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            if (handle != nullptr)
                count = reinterpret_cast<int (*)()> (::dlsym (handle, "wirebankFixtureHostCallsDuringMessages"));
        }

        ~FixtureLibrary()
        {
            if (handle != nullptr)
                ::dlclose (handle);
        }

        bool isLoaded() const { return count != nullptr; }
        int hostCallsDuringMessages() const { return count(); }

    private:
        void* handle = nullptr;
        int (*count)() = nullptr;
    };
}

TEST (Lv2WrapperThreads, HostCallsWaitUntilThePluginsMessageThreadIsBetweenMessages)
{
    const ScopedTemporaryHome temporaryHome;
    const FixtureLibrary library;
    ASSERT_TRUE (library.isLoaded()) << ::dlerror();

    const auto formatCase = HostedPluginFormats::bothFormats ({}, FIXTURESLOWMESSAGES_LV2, FIXTURESLOWMESSAGES_LV2_URI)[1];
    const auto format = formatCase.createFormat();
    const auto identifier = formatCase.identifier (*format);
    ASSERT_TRUE (identifier.isNotEmpty());

    // Made and restored when loaded; made again, saved, restored and destroyed
    // on each preparation (JUCE's LV2 host makes a new instance for it); saved
    // and restored; destroyed at the end. Each round runs beside callbacks.
    {
        auto plugin = HostedPluginFormats::load (*format, identifier, 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        for (int round = 0; round < 4; ++round)
        {
            plugin->prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
            plugin->releaseResources();
            const auto state = HostedPluginFormats::stateOf (*plugin);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        }
    }
    EXPECT_EQ (library.hostCallsDuringMessages(), 0);
}
