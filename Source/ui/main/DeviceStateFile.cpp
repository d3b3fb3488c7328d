/*
 * Loads and saves one XML file of audio device settings. Failures are not thrown: read answers
 * with no value and write with false, so the caller can carry on without a saved state.
 */
#include "ui/main/DeviceStateFile.h"

#include "project/AtomicFileWriter.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"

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
    // A missing file is an ordinary case and is not logged, unlike one that exists but cannot be
    // read.
    if (! file.existsAsFile())
        return std::nullopt;

    const auto read = wirebank::readXmlFile (file);

    if (read.result.failed())
    {
        juce::Logger::writeToLog ("Audio device state ignored, " + read.result.getErrorMessage() + ": " + file.getFullPathName());
        return std::nullopt;
    }

    return read.xml->toString();
}

bool DeviceStateFile::write (const juce::XmlElement& state) const
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";

    const auto folder = file.getParentDirectory().createDirectory();
    // If the folder cannot be created, its error stands in for the write result, so one test and
    // one log line cover both steps.
    const auto written = folder.wasOk() ? wirebank::AtomicFileWriter::writeXml (file, state, format) : folder;

    if (written.wasOk())
        return true;

    juce::Logger::writeToLog ("Could not write the audio device state: " + written.getErrorMessage());
    return false;
}
