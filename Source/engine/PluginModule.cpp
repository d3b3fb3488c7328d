#include "engine/PluginModule.h"

#include "graph/Event.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "project/UserFolder.h"

#include <exception>

namespace
{
    // A name stands for one file directly inside the description folder.
    bool isPlainFileName (const juce::String& name)
    {
        return name.isNotEmpty()
            && ! name.containsAnyOf ("/\\")
            && ! name.contains ("..")
            && ! juce::File::isAbsolutePath (name)
            && name.trim() == name;
    }
}

PluginModule::PluginModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Plugin");
}

PluginModule::~PluginModule() = default;

juce::File PluginModule::getDescriptionFolder()
{
    return wirebank::getUserFolder().getChildFile ("plugins");
}

bool PluginModule::selectPlugin (juce::String name)
{
    if (name.isEmpty() || name == pluginName)
        return instance != nullptr;

    if (! isPlainFileName (name))
    {
        juce::Logger::writeToLog ("PluginModule: refused plug-in name \"" + name + "\": not a file name in "
                                  + getDescriptionFolder().getFullPathName());
        return false;
    }

    const auto folder = getDescriptionFolder();
    const auto descriptionFile = folder.getChildFile (name);

    // Kept either way, so that a patch still names its plug-in after a save.
    pluginName = name;

    if (descriptionFile.getParentDirectory() != folder || ! descriptionFile.existsAsFile())
    {
        juce::Logger::writeToLog ("PluginModule: no description file for plug-in \"" + name + "\"");
        return false;
    }

    juce::Logger::writeToLog ("PluginModule: plug-in \"" + name + "\" cannot be loaded: plug-in hosting is not available");
    return false;
}

juce::String PluginModule::getPluginState()
{
    if (instance == nullptr)
        return heldState;

    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return juce::Base64::toBase64 (block.getData(), block.getSize());
}

bool PluginModule::setPluginState (juce::String state)
{
    juce::MemoryOutputStream decoded;

    if (! juce::Base64::convertFromBase64 (decoded, state))
    {
        juce::Logger::writeToLog ("PluginModule::setPluginState: " + pluginName + " state is not valid Base64; not restored.");
        return false;
    }

    if (instance == nullptr)
    {
        heldState = state;
        return true;
    }

    try
    {
        instance->setStateInformation (decoded.getData(), static_cast<int> (decoded.getDataSize()));
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("PluginModule::setPluginState: " + pluginName + " threw during restore: " + e.what());
        return false;
    }
    catch (...)
    {
        juce::Logger::writeToLog ("PluginModule::setPluginState: " + pluginName + " threw unknown exception during restore.");
        return false;
    }

    return true;
}

void PluginModule::eventReceived (Event* event)   { delete event; }

void PluginModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "L", "", true },
                               { Terminal::IN, Terminal::AUDIO, "R", "", true },
                               { Terminal::OUT, Terminal::AUDIO, "L", "", true },
                               { Terminal::OUT, Terminal::AUDIO, "R", "", true },
                               { Terminal::IN, Terminal::EVENT, "G", "", true } });
}

juce::String PluginModule::getCategory()   { return "FX"; }
