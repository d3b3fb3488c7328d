#include "ui/main/DeviceStateFile.h"

#include "project/UserFolder.h"

DeviceStateFile::DeviceStateFile (juce::File fileToUse)
    : file (std::move (fileToUse))
{
}

juce::File DeviceStateFile::getDefaultFile()
{
    return wirebank::getUserFolder().getChildFile ("config.xml");
}

std::optional<juce::String> DeviceStateFile::read() const
{
    if (! file.existsAsFile())
        return std::nullopt;

    const auto xml = juce::XmlDocument::parse (file);

    if (xml == nullptr)
        return std::nullopt;

    return xml->toString();
}

bool DeviceStateFile::write (const juce::XmlElement& state) const
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";

    // XmlElement::writeTo goes through a temporary file and a rename.
    if (file.getParentDirectory().createDirectory() && state.writeTo (file, format))
        return true;

    juce::Logger::writeToLog ("Could not write the audio device state to " + file.getFullPathName());
    return false;
}
