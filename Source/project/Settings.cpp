#include "project/Settings.h"

#include "NumberText.h"
#include "project/AtomicFileWriter.h"
#include "project/UserFolder.h"
#include "project/XmlWellFormedness.h"

namespace
{
    // Present values are true when their first character after leading white
    // space is 1, t, T, y or Y; the writer writes 1 and 0.
    bool readBool (const juce::XmlElement& element, const juce::String& attribute, bool fallback)
    {
        if (! element.hasAttribute (attribute))
            return fallback;

        const auto first = element.getStringAttribute (attribute).trimStart()[0];
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }

    // The leading decimal number of the text (0 when there is none), kept within the range.
    double readDecimal (const juce::XmlElement& element, const juce::String& attribute,
                        double fallback, double minimum, double maximum)
    {
        if (! element.hasAttribute (attribute))
            return fallback;

        const auto text = element.getStringAttribute (attribute);
        const auto value = NumberText::toDouble (text);
        return juce::jlimit (minimum, maximum, std::isfinite (value) ? value : minimum);
    }
}

Settings& Settings::getInstance()
{
    static Settings instance;

    // Both statics are initialised once, in order and thread-safely, so no
    // caller sees the record before the file has been read over it.
    static const bool loadedOnce = [] { instance.load(); return true; }();
    juce::ignoreUnused (loadedOnce);

    return instance;
}

juce::File Settings::getSettingsFile()
{
    return wirebank::getUserFolder().getChildFile ("settings.xml");
}

bool Settings::load()
{
    const auto file = getSettingsFile();

    if (! file.existsAsFile())
        return false;

    // A damaged or hostile file is refused whole: every value keeps its default.
    const auto read = wirebank::readXmlFile (file);

    if (read.result.failed())
    {
        juce::Logger::writeToLog ("Settings file ignored, " + read.result.getErrorMessage() + ": " + file.getFullPathName());
        return false;
    }

    readFrom (*read.xml);
    return true;
}

void Settings::readFrom (const juce::XmlElement& element)
{
    newTrackOutputType = element.getStringAttribute ("newTrackOutputType", "AudioOut") == "AuxOut" ? 1 : 0;
    openPluginWindowAutomatically = readBool (element, "openPluginWindowAutomatically", false);
    stretchBlockPercent = readDecimal (element, "stretchBlockPercent", 0.18, minStretchBlock, maxStretchBlock);
    stretchIntervalPercent = readDecimal (element, "stretchIntervalPercent", 0.02, minStretchInterval, maxStretchInterval);
    stretchFormantPreservation = readBool (element, "stretchFormantPreservation", true);
    showSplashOnStartup = readBool (element, "showSplashOnStartup", true);
    autoTrackArming = readBool (element, "autoTrackArming", false);
    remoteControlAllInterfaces = readBool (element, "remoteControlAllInterfaces", false);
    remoteControlAllowedOrigins = element.getStringAttribute ("remoteControlAllowedOrigins");
    assistantEndpoint = element.getStringAttribute ("assistantEndpoint", defaultAssistantEndpoint);
}

std::unique_ptr<juce::XmlElement> Settings::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("WirebankSettings");

    // Attribute order is what earlier files hold; keep it.
    element->setAttribute ("newTrackOutputType", newTrackOutputType == 1 ? "AuxOut" : "AudioOut");
    element->setAttribute ("openPluginWindowAutomatically", openPluginWindowAutomatically ? 1 : 0);
    element->setAttribute ("stretchBlockPercent", stretchBlockPercent);
    element->setAttribute ("stretchIntervalPercent", stretchIntervalPercent);
    element->setAttribute ("stretchFormantPreservation", stretchFormantPreservation ? 1 : 0);
    element->setAttribute ("showSplashOnStartup", showSplashOnStartup ? 1 : 0);
    element->setAttribute ("autoTrackArming", autoTrackArming ? 1 : 0);

    if (remoteControlAllInterfaces)
        element->setAttribute ("remoteControlAllInterfaces", 1);

    if (remoteControlAllowedOrigins.isNotEmpty())
        element->setAttribute ("remoteControlAllowedOrigins", remoteControlAllowedOrigins);

    if (assistantEndpoint != defaultAssistantEndpoint)
        element->setAttribute ("assistantEndpoint", assistantEndpoint);

    return element;
}

bool Settings::save() const
{
    const auto file = getSettingsFile();

    const auto written = wirebank::AtomicFileWriter::writeXml (file, *createXml());

    if (written.wasOk())
        return true;

    juce::Logger::writeToLog ("Could not write the settings: " + written.getErrorMessage());
    return false;
}
