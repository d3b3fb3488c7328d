/*
 * Keeps the keys of validated plug-ins in a text file in the user's home folder. keyFor builds a
 * key, contains looks it up and add appends it; nothing is cached in memory, so each lookup reads
 * the file afresh.
 */
#include "engine/PluginValidationCache.h"

#include "project/AtomicFileWriter.h"

namespace PluginValidationCache
{
    juce::File getFile()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
            .getChildFile (".Wirebank").getChildFile ("plugin_validation_ok");
    }

    juce::String keyFor (const juce::PluginDescription& description)
    {
        auto time = description.lastFileModTime;
        // An identifier that is not an absolute path becomes an empty File, and the description's
        // own time is used.
        const juce::File file (juce::File::isAbsolutePath (description.fileOrIdentifier) ? description.fileOrIdentifier : juce::String());

        if (file != juce::File() && file.exists())
            time = file.getLastModificationTime();

        // An id of 255 and a time of 5000 ms give "ff:5000".
        return juce::String::toHexString ((int) description.uniqueId).toLowerCase()
             + ":" + juce::String (time.toMilliseconds());
    }

    bool contains (const juce::String& key)
    {
        const auto file = getFile();

        if (! file.existsAsFile())
            return false;

        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        // Compares whole lines and minds the case, which is why keyFor settles on lower case.
        return lines.contains (key);
    }

    bool add (const juce::String& key)
    {
        const auto file = getFile();

        if (contains (key))
            return true;

        if (! file.getParentDirectory().createDirectory())
            return false;

        auto text = file.existsAsFile() ? file.loadFileAsString() : juce::String();

        // A file cut short before its last line end still gets a line of its own for the key.
        if (text.isNotEmpty() && ! text.endsWith ("\n"))
            text << "\r\n";

        text << key << "\r\n";

        const auto written = wirebank::AtomicFileWriter::writeText (file, text);

        if (written.failed())
            juce::Logger::writeToLog ("Plug-in validation not remembered: " + written.getErrorMessage());

        return written.wasOk();
    }
}
