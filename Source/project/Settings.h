#pragma once

#include <juce_core/juce_core.h>

/** The application's general preferences, loaded from ~/.Wirebank/settings.xml
    on first use and written back whole by save() when the settings dialogs
    change a value. The one instance lives until the program exits. Message
    thread only; the first-use construction is thread-safe. */
class Settings
{
public:
    /** The one instance; the first call builds it with the defaults and loads the file over them. */
    static Settings& getInstance();

    /** ~/.Wirebank/settings.xml; creates the folder ~/.Wirebank when it is missing. */
    static juce::File getSettingsFile();

    /** Reads the settings file over the fields: a missing file, a folder in its
        place or a file that is not well-formed XML leaves the fields as they are; a
        missing attribute gives its field the default. Returns whether a file was read. */
    bool load();

    /** Writes all seven fields (and the remote-control and assistant ones when set) to the settings file through a temporary file.
        Returns false (and logs) when the file could not be written. */
    bool save() const;

    /** The root element save() writes. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Sets every field from the attributes of a settings element. */
    void readFrom (const juce::XmlElement& element);

    static constexpr double minStretchBlock = 0.05, maxStretchBlock = 0.3;
    static constexpr double minStretchInterval = 0.005, maxStretchInterval = 0.08;

    int newTrackOutputType = 0;                 // 0 AudioOut, 1 AuxOut
    bool openPluginWindowAutomatically = false;
    double stretchBlockPercent = 0.18;          // fraction of one second
    double stretchIntervalPercent = 0.02;       // fraction of one second
    bool stretchFormantPreservation = true;
    bool showSplashOnStartup = true;
    bool autoTrackArming = false;

    // The remote-control server listens on the loopback address only unless
    // this is set; web pages from the listed origins (blank- or comma-separated,
    // e.g. "http://studio.local:3000") may use it besides loopback pages.
    // Written only when they differ from the default.
    bool remoteControlAllInterfaces = false;
    juce::String remoteControlAllowedOrigins;

    // The assistant's messages endpoint; written only when it differs from
    // the default. Requests go only to an https address (plain http only to
    // the loopback address, for local test services).
    static constexpr const char* defaultAssistantEndpoint = "https://api.anthropic.com/v1/messages";
    juce::String assistantEndpoint { defaultAssistantEndpoint };

    /** A record with the defaults; the application uses getInstance(). */
    Settings() = default;

private:
    JUCE_DECLARE_NON_COPYABLE (Settings)
};
