#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The audio device state of the last settings dialog, ~/.Wirebank/config.xml:
    the XML that juce::AudioDeviceManager::createStateXml produces. Read once
    at start-up, written (through a temporary file and a rename; a failure is
    logged and reported) when the settings dialog closes. Message thread. */
class DeviceStateFile
{
public:
    explicit DeviceStateFile (juce::File file);

    /** ~/.Wirebank/config.xml. */
    static juce::File getDefaultFile();

    /** The saved state as XML text (with its header), or none when the file
        is missing, a folder, or not XML. */
    std::optional<juce::String> read() const;

    /** Writes the state as UTF-8 XML, creating the folder; false (logged)
        when it could not be written. */
    bool write (const juce::XmlElement& state) const;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
